// The game's application object: start-up and the background/foreground volumes.
#pragma once

#include <string>

#include "fw/application.h"

// The audio service's event record and the host-call record, which only the
// headless runner's dumps and the tests read: on at first; the hosts a player
// runs turn them off, so that hours of play do not pile up memory.
void keepRecords(bool on);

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
