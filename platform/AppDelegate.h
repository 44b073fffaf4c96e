// The game's application object: start-up and the background/foreground volumes.
#pragma once

#include <string>

#include "fw/application.h"

class AppDelegate : public fw::Application {
public:
    // firstScene empty: the splash, as every run starts.
    explicit AppDelegate(std::string firstScene = {}) : firstScene_(std::move(firstScene)) {}
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string firstScene_;
};
