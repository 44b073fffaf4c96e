// The application object a host runs: start-up and the background/foreground lifecycle.
#pragma once

namespace fw {

class Application {
public:
    virtual ~Application() = default;
    // Start-up: set up the view and run the first scene. False ends the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

}  // namespace fw
