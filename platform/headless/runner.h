// Runs the game without a window: frames of exactly 1/60 s, input from a
// replay file, pictures and dumps on request.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fw/types.h"
#include "replay.h"

// What one frame cost the main thread, for timing real scenes.
struct FrameCost {
    long frame = 0;
    double updateMs = 0;  // input, timers, actions, particles and any scene change
    double drawMs = 0;    // drawing the frame: 0 unless every frame is drawn
};

struct RunOptions {
    bool headless = false;
    std::string replayFile;
    std::string scene;           // empty: the first scene
    double until = -1;           // seconds; -1: last replay event + 1 s, or 5 s without a replay
    int windowW = static_cast<int>(fw::kDesignSize.width), windowH = static_cast<int>(fw::kDesignSize.height);
    bool windowGiven = false;
    bool letterbox = false;      // --fit letterbox: frames of the design's shape inside the window
    bool fill = false;           // --fit fill: the whole window, the design space centred in it
    std::string dataDir;
    std::string checkpointDir;   // where a replay's checkpoints are dumped (NAME.json); empty: not at all
    std::string resourceDir;
    unsigned long long seed = 1;
    std::vector<std::pair<double, std::string>> shotsAt;
    std::vector<std::string> banners;  // desktop: sent to the banner callback once running
    void (*everyFrame)() = nullptr;    // headless: called as each frame begins (a watchdog's heartbeat)
    // Headless: draw every frame into one kept picture, as a device does, not only for shots.
    bool drawEveryFrame = false;
    // Which renderer draws the frames: "software" or "gl"; empty for the host's
    // default (software headless).
    std::string renderer;
    // Headless: draws a frame for --draw-every-frame instead of the software
    // renderer (set by `--renderer gl`).
    std::function<void()> drawFrame;
    // Headless: the records the dump reads (sounds, host calls); off is how a player's host runs.
    bool keepRecords = true;
    // Headless: told of every frame's cost, after the frame, on the main thread.
    std::function<void(const FrameCost&)> onFrame;
};

// Called for the replay's `shot` events and `--shot-at`; the renderer sets it.
using ShotWriter = bool (*)(const std::string& path);
void setShotWriter(ShotWriter w);
ShotWriter shotWriter();
bool writeShot(const std::string& path);

// Called for the replay's `banner` events; the start-up code sets it.
using BannerHandler = void (*)(const std::string& text);
void setBannerHandler(BannerHandler h);
void sendBanner(const std::string& text);

// Where the headless runner's input comes from, frame by frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `out` with the events to route at the start of frame `index`, which
    // begins at `start` seconds; false ends the run before that frame.
    virtual bool frame(long index, double start, std::vector<ReplayEvent>& out) = 0;
    // Events still owed once the frames are over (a final dump, say).
    virtual void finish(std::vector<ReplayEvent>& out) {}
};

// Returns the process exit status.
int runHeadless(const RunOptions& options, InputSource& input);
int runHeadless(const RunOptions& options, const std::vector<ReplayEvent>& events);
