/*
 * Runs the game loop without a window. runHeadless launches the application, then for each frame
 * asks an InputSource for the events due, routes them, takes the pictures asked for by time and
 * steps the director's main loop; once the source ends the run, the shots and dumps still owed are
 * written. ReplaySource feeds it from a list of events. The shot writer and banner handler are
 * process-wide pointers, so replacing one affects every later call, in a run or outside it.
 */
#include "runner.h"

#include <chrono>
#include <filesystem>

#include "AppDelegate.h"
#include "common/demoClass.h"
#include "dump.h"
#include "fw/director.h"
#include "fw/image.h"
#include "fw/log.h"

namespace {
// The default shot writer. It draws the scene afresh into an image of its own, so a shot works
// whether or not every frame is drawn.
bool drawFrameToPng(const std::string& path) {
    auto& d = fw::Director::shared();
    fw::Image frame;
    d.drawScene(frame);
    if (!fw::savePngFile(path, frame, false)) {
        fw::log("shot: could not write \"%s\"", path.c_str());
        return false;
    }
    return true;
}
ShotWriter gShot = &drawFrameToPng;
BannerHandler gBanner = &nativeScaleMyView;
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

void setShotWriter(ShotWriter w) { gShot = w; }
ShotWriter shotWriter() { return gShot; }
// The result tells whether the picture was written. runHeadless ignores it, so a failed shot does
// not change the exit status.
bool writeShot(const std::string& path) {
    if (!gShot) {
        fw::logOnce("no-shot", "shot: this build has no renderer; \"%s\" not written", path.c_str());
        return false;
    }
    return gShot(path);
}

void setBannerHandler(BannerHandler h) { gBanner = h; }
void sendBanner(const std::string& text) {
    if (gBanner) gBanner(text);
    else fw::log("banner \"%s\": no banner handler in this build", text.c_str());
}

namespace {
// A replay's events, each routed at the first frame that starts at or after its time.
class ReplaySource : public InputSource {
public:
    // Only a reference to `events` is kept, so the list must outlive the source.
    ReplaySource(const std::vector<ReplayEvent>& events, double until) : events_(events) {
        if (until < 0) until = events.empty() ? 5.0 : events.back().time + 1.0;
        // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not
        // lose one. With a last event at 2.5 s the run lasts 3.5 s, which is 210 frames.
        totalFrames_ = static_cast<long>(until * 60.0 + 0.5);
    }
    // The slack of 1e-9 absorbs rounding in the frame's start. An event at 0.5 s goes in at frame
    // 30, one at 0.51 s waits for frame 31 at 0.516667 s. next_ only moves forward, so the events
    // must be in time order.
    bool frame(long index, double start, std::vector<ReplayEvent>& out) override {
        if (index >= totalFrames_) return false;
        while (next_ < events_.size() && events_[next_].time <= start + 1e-9) out.push_back(events_[next_++]);
        return true;
    }
    void finish(std::vector<ReplayEvent>& out) override {
        out.insert(out.end(), events_.begin() + static_cast<long>(next_), events_.end());
    }

private:
    const std::vector<ReplayEvent>& events_;
    std::size_t next_ = 0;
    long totalFrames_ = 0;
};
}  // namespace

namespace {
// Checkpoints are dumps a replay test compares along the run; without a
// folder to keep them in, the run is only being watched, and they are skipped.
void writeCheckpoint(const RunOptions& opt, const std::string& name) {
    if (opt.checkpointDir.empty()) return;
    // With an error code a failure to create the folder does not throw, and the dump is attempted
    // all the same.
    std::error_code ec;
    std::filesystem::create_directories(opt.checkpointDir, ec);
    writeDump(opt.checkpointDir + "/" + name + ".json");
}
}  // namespace

int runHeadless(const RunOptions& opt, const std::vector<ReplayEvent>& events) {
    ReplaySource source(events, opt.until);
    return runHeadless(opt, source);
}

int runHeadless(const RunOptions& opt, InputSource& input) {
    auto& d = fw::Director::shared();
    keepRecords(opt.keepRecords);
    AppDelegate app(opt.scene);
    d.setApplication(&app);
    if (!app.applicationDidFinishLaunching()) return 1;

    std::vector<ReplayEvent> batch;
    // A copy, because shots are erased once written and `opt` is const.
    auto shots = opt.shotsAt;
    fw::Image picture;  // kept between frames, as a host keeps its frame buffer
    for (long frame = 0;; ++frame) {
        // Multiplied afresh from the frame number, so that rounding errors do not add up over a
        // long run.
        const double start = frame * kFrame;
        if (opt.everyFrame) opt.everyFrame();
        batch.clear();
        // Whatever a source adds while returning false is discarded; events still owed must come
        // from finish().
        if (!input.frame(frame, start, batch)) break;
        // Events due by the start of this frame go in, each as its own event.
        for (const ReplayEvent& e : batch) {
            // Replays are written in design points: they go in as they are.
            std::vector<fw::DesignTouch> fingers;
            for (const auto& f : e.fingers) fingers.push_back({f.id, {f.x, f.y}});
            // A shot, dump or checkpoint is written on the spot, before this frame's mainLoop, so
            // it shows the game as the previous frame left it.
            switch (e.kind) {
                case ReplayEvent::Kind::Down: d.queueDesignTouches(fw::TouchPhase::Began, fingers); break;
                case ReplayEvent::Kind::Move: d.queueDesignTouches(fw::TouchPhase::Moved, fingers); break;
                case ReplayEvent::Kind::Up: d.queueDesignTouches(fw::TouchPhase::Ended, fingers); break;
                case ReplayEvent::Kind::Cancel: d.queueDesignTouches(fw::TouchPhase::Cancelled, fingers); break;
                case ReplayEvent::Kind::Back: d.queueBackKey(); break;
                case ReplayEvent::Kind::Background: app.applicationDidEnterBackground(); break;
                case ReplayEvent::Kind::Foreground: app.applicationWillEnterForeground(); break;
                case ReplayEvent::Kind::Banner: sendBanner(e.text); break;
                case ReplayEvent::Kind::Tilt:
                    // Stamped with the frame's start, not with the event's own time, which may be
                    // a little earlier.
                    d.queueAcceleration({e.tilt[0], e.tilt[1], e.tilt[2], start});
                    break;
                case ReplayEvent::Kind::Shot: writeShot(e.text); break;
                case ReplayEvent::Kind::Dump: writeDump(e.text); break;
                case ReplayEvent::Kind::Checkpoint: writeCheckpoint(opt, e.text); break;
            }
        }
        // The whole list is scanned each frame, so the shots may be given in any order. erase
        // returns the next element, hence only the other branch advances.
        for (auto it = shots.begin(); it != shots.end();) {
            if (it->first <= start + 1e-9) {
                writeShot(it->second);
                it = shots.erase(it);
            } else {
                ++it;
            }
        }
        const auto begun = std::chrono::steady_clock::now();
        d.mainLoop(static_cast<float>(kFrame));
        const auto updated = std::chrono::steady_clock::now();
        if (opt.drawEveryFrame) {
            if (opt.drawFrame) opt.drawFrame();
            else d.drawScene(picture);
        }
        if (opt.onFrame) {
            const auto drawn = std::chrono::steady_clock::now();
            using Ms = std::chrono::duration<double, std::milli>;
            // Without drawing, the cost is reported as exactly 0 and not as the tiny gap between
            // two clock readings.
            opt.onFrame({frame, Ms(updated - begun).count(), opt.drawEveryFrame ? Ms(drawn - updated).count() : 0.0});
        }
    }
    // Events at or after the end still count (a final dump, say).
    batch.clear();
    // Only dumps, checkpoints and shots are honoured here; touches, banners and the rest are
    // dropped, as no frame follows to act on them.
    input.finish(batch);
    for (const ReplayEvent& e : batch) {
        if (e.kind == ReplayEvent::Kind::Dump) writeDump(e.text);
        if (e.kind == ReplayEvent::Kind::Checkpoint) writeCheckpoint(opt, e.text);
        if (e.kind == ReplayEvent::Kind::Shot) writeShot(e.text);
    }
    // What remains are the shots timed after the last frame's start; they show the final state.
    for (auto& s : shots) writeShot(s.second);
    // `app` is a local, so the director must let go of its address before this function returns.
    d.setApplication(nullptr);
    return 0;
}
