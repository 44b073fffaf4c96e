// The desktop host: a portrait window, the mouse as a finger (Ctrl adds a
// second finger mirrored about the window centre), Escape/Backspace as the
// back key, arrow keys as tilt, focus as background/foreground. Frames are
// drawn by the GPU renderer in the window's OpenGL ES 3 context, or with
// --renderer software (or without a usable context) by the software renderer.
#include <SDL.h>

#include <string>

#include "AppDelegate.h"
#include "common/HostBridge.h"
#include "common/demoClass.h"
#include "fw/director.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/render_backend.h"
#include "fw/texture.h"
#include "headless/runner.h"
#include "desktop/sdl_audio.h"
#include "desktop/sdl_window.h"

namespace {

// Logs message boxes like the headless host, and shows them for real.
class DesktopHostBridge : public RecordingHostBridge {
public:
    void showMessageBox(const std::string& title, const std::string& text) override {
        RecordingHostBridge::showMessageBox(title, text);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
    }
};

}  // namespace

int runDesktop(const RunOptions& opt, const std::vector<ReplayEvent>& replay) {
    std::string whyNot;
    const WindowDrawing drawing = opt.renderer == "software" ? WindowDrawing::Software : WindowDrawing::Gl;
    auto window = DesktopWindow::open(opt.windowGiven ? opt.windowW : 0, opt.windowGiven ? opt.windowH : 0,
                                      "Quibbleton Clinic", &whyNot,
                                      opt.letterbox ? FitMode::Letterbox : opt.fill ? FitMode::Fill : FitMode::Exact, drawing);
    if (!window) {
        fw::log("desktop: %s, running headless", whyNot.c_str());
        return runHeadless(opt, replay);
    }
    auto& d = fw::Director::shared();
    d.setClock(std::make_shared<fw::SystemClock>());
    d.setFrameSize(window->frameWidth(), window->frameHeight());
    d.audio().setBackend(makeSdlAudioBackend());
    setHostBridge(std::make_unique<DesktopHostBridge>());
    keepRecords(false);  // nothing in the window reads them
    // The GPU keeps a texture per picture: they go when the texture cache lets the pictures go.
    d.setPicturesReleasedHook([&window] { window->releaseUnusedTextures(); });

    AppDelegate app(opt.scene);
    d.setApplication(&app);
    if (!app.applicationDidFinishLaunching()) return 1;
    for (const auto& b : opt.banners) nativeScaleMyView(b);

    fw::Image frame;
    std::vector<fw::DrawQuad> quads;
    std::vector<WindowEvent> events;
    bool mouseDown = false, secondFinger = false;
    int shots = 0;
    std::uint64_t framesRun = 0;
    bool open = true;
    while (open) {
        events.clear();
        open = window->poll(events);
        for (const WindowEvent& e : events) {
            const float w = static_cast<float>(d.frameWidth()), h = static_cast<float>(d.frameHeight());
            auto fingers = [&](float x, float y) {
                std::vector<fw::RawTouch> t{{1, x, y}};
                if (secondFinger) t.push_back({2, w - x, h - y});
                return t;
            };
            switch (e.kind) {
                case WindowEvent::Kind::MouseDown:
                    // A press on a letterbox border touches nothing; one that
                    // starts inside and strays out stays on the view's edge.
                    if (!e.inView) break;
                    mouseDown = true;
                    secondFinger = e.ctrl;
                    d.queueTouches(fw::TouchPhase::Began, fingers(e.x, e.y));
                    break;
                case WindowEvent::Kind::MouseMove:
                    if (mouseDown) d.queueTouches(fw::TouchPhase::Moved, fingers(e.x, e.y));
                    break;
                case WindowEvent::Kind::MouseUp:
                    if (mouseDown) d.queueTouches(fw::TouchPhase::Ended, fingers(e.x, e.y));
                    mouseDown = secondFinger = false;
                    break;
                case WindowEvent::Kind::KeyBack: d.queueBackKey(); break;
                case WindowEvent::Kind::Tilt: d.queueAcceleration({e.ax, e.ay, e.az, d.timeSeconds()}); break;
                case WindowEvent::Kind::FocusLost:
                    // As a phone does when another app takes the screen: the touch under way is cancelled.
                    if (mouseDown) d.queueTouches(fw::TouchPhase::Cancelled, fingers(e.x, e.y));
                    mouseDown = secondFinger = false;
                    app.applicationDidEnterBackground();
                    break;
                case WindowEvent::Kind::FocusGained: app.applicationWillEnterForeground(); break;
                case WindowEvent::Kind::Screenshot: {
                    const std::string path = fw::FileUtils::shared().writableFile("screenshot-" + std::to_string(++shots) + ".png");
                    // What the window shows, from whichever renderer drew it.
                    fw::Image shown;
                    const fw::Image& shot = window->readFrame(shown) ? shown : frame;
                    if (fw::savePngFile(path, shot, false)) fw::log("screenshot saved: %s", path.c_str());
                    break;
                }
                case WindowEvent::Kind::Resized: d.setFrameSize(e.width, e.height); break;
                case WindowEvent::Kind::Quit: open = false; break;
            }
        }
        // A stopped director (in the background) neither runs nor redraws; a
        // frame that shows what the last one showed is neither drawn nor sent.
        if (d.isAnimating()) {
            d.mainLoop(static_cast<float>(d.getAnimationInterval()));
            ++framesRun;
            if (!window->usesGl()) {
                if (d.drawSceneIfChanged(frame)) window->present(frame);
            } else {
                d.buildDrawList(quads);
                const int w = d.frameWidth(), h = d.frameHeight();
                if (d.drawListChanged(quads) && !window->presentQuads(quads, w, h)) {
                    // The GPU could not draw this one: the same quads in software.
                    if (frame.width != w || frame.height != h) frame = fw::Image(w, h);
                    d.renderer().clear(frame, fw::Color4B{0, 0, 0, 255});
                    d.renderer().draw(quads, frame);
                    window->present(frame);
                }
            }
        }
        window->waitForNextFrame();
    }
    fw::log("desktop: %llu frames run, %llu shown, %llu late", static_cast<unsigned long long>(framesRun),
            static_cast<unsigned long long>(window->presentCount()),
            static_cast<unsigned long long>(window->lateFrames()));
    d.setPicturesReleasedHook(nullptr);
    d.setApplication(nullptr);
    return 0;
}
