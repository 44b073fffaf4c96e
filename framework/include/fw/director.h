// The scene module: nodes, sprites, actions, touch routing, menus, labels, particle nodes, canvases, the director.
// Depends on: core, store, render and media.

// The director runs scenes and frames: input, timers, actions, scene changes
// and drawing, in that order, once per frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fw/audio.h"
#include "fw/clock.h"
#include "fw/layer.h"
#include "fw/random.h"
#include "fw/render_backend.h"
#include "fw/scene.h"
#include "fw/store.h"
#include "fw/touch.h"

namespace fw {

class Application;
struct Image;

// One touch as a host reports it: frame pixels, origin top left.
struct RawTouch {
    int id = 0;
    float x = 0, y = 0;
};

// One touch in design points (origin bottom left), as replays and tests give them.
struct DesignTouch {
    int id = 0;
    Vec2 at;
};

// How the design space meets the frame.
enum class FitPolicy {
    // Each axis stretched to the frame on its own.
    Exact,
    // The design space at its own shape, as large as fits and centred; the
    // scenes' backgrounds bleed into the rest of the frame, everything else
    // keeps to the design space, and a touch that begins outside it touches nothing.
    Fill,
};

// Runs whenever a scene is about to be shown by run, replace or push (never by
// a pop): the incoming scene, and the running one it covers or replaces (null
// for the first). Where a game puts its policy for every new scene.
using SceneEnterHook = std::function<void(Scene* incoming, Scene* outgoing)>;

class Director {
public:
    static Director& shared();
    // Drops every scene, handler and service state; tests and hosts start from here.
    void reset();

    // ----- view -----
    // The design space every layout is written in, stretched to the frame.
    void setDesignResolution(Size points) { design_ = points; }
    Size getDesignResolution() const { return design_; }
    Size getWinSize() const { return design_; }
    void setFrameSize(int widthPx, int heightPx);
    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    void setFitPolicy(FitPolicy fit) { fit_ = fit; }
    FitPolicy getFitPolicy() const { return fit_; }
    // Where the design space lies in the frame, in pixels.
    PixelClip designArea() const;
    // Frame pixels (origin top left) to design points (origin bottom left).
    // In fill, a pixel outside the design space counts as its nearest edge.
    Vec2 convertToGL(Vec2 viewPx) const;
    // Design points to frame pixels, for drawing.
    Affine viewTransform() const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    // ----- scenes -----
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Discards every scene on the stack, the covered ones too, and shows
    // `scene` alone (as a replace does).
    void replaceAllScenes(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    std::size_t sceneStackSize() const { return stack_.size(); }
    const std::vector<Ref<Scene>>& sceneStack() const { return stack_; }
    bool isInTransition() const;
    void setSceneEnterHook(SceneEnterHook hook) { enterHook_ = std::move(hook); }

    // ----- frames -----
    // One frame of dt seconds: input, timers, actions, particles, scene change.
    void mainLoop(float dt);
    // Draws the running scene into a frame of the current frame size.
    void drawScene(RenderBackend& backend, Image& frame);
    void drawScene(Image& frame) { drawScene(renderer(), frame); }
    // For hosts that show frames only when they change: when the scene's draw
    // list (quads, their pictures' versions, the frame size) is the one drawn
    // into this same frame last time, leaves the frame as it is and returns
    // false; otherwise draws it and returns true. Cheaper than drawing: the
    // scene is visited, nothing is rendered. `frame` must be the image last
    // drawn into (any other, or a plain drawScene in between, draws again).
    bool drawSceneIfChanged(Image& frame);
    // The running scene's draw list for the current frame size, quads wholly off
    // the frame dropped: what drawScene draws after its clear, in frame pixels
    // (in fill, moved from the design space's origin into place).
    void buildDrawList(std::vector<DrawQuad>& out);
    // For hosts drawing the list through another backend: true when `quads` is
    // not the list given last time (as drawSceneIfChanged tells), and keeps it
    // for the next call.
    bool drawListChanged(const std::vector<DrawQuad>& quads);
    // Called right after the pictures the new scene does not use are released
    // (after a scene change), so a host can drop their GPU copies too.
    void setPicturesReleasedHook(std::function<void()> hook) { picturesReleased_ = std::move(hook); }
    // The drawing backend canvases and pictures use (the software one unless a host sets another).
    RenderBackend& renderer();
    void setRenderer(std::unique_ptr<RenderBackend> r);
    // Host lifecycle: a stopped director runs no frames.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    std::uint64_t frameCount() const { return frames_; }
    double timeSeconds() const { return time_; }

    // ----- input (queued; routed at the start of the next frame) -----
    // Hosts give frame pixels; the director turns them into design points once,
    // and every handler reads Touch::getLocation().
    void queueTouches(TouchPhase phase, const std::vector<RawTouch>& touches);
    // Replays and tests give design points directly.
    void queueDesignTouches(TouchPhase phase, const std::vector<DesignTouch>& touches);
    void queueBackKey();
    void queueAcceleration(const Acceleration& a);
    // Routed at once.
    void dispatchTouches(TouchPhase phase, const std::vector<RawTouch>& touches);
    void dispatchDesignTouches(TouchPhase phase, const std::vector<DesignTouch>& touches);
    void dispatchBackKey();
    void dispatchAcceleration(const Acceleration& a);

    TouchDispatcher& touchDispatcher() { return touches_; }
    void addKeypadLayer(Layer* layer);
    void removeKeypadLayer(Layer* layer);
    void addAccelerometerLayer(Layer* layer);
    void removeAccelerometerLayer(Layer* layer);

    // ----- services -----
    Random& random() { return random_; }
    Clock& clock() { return *clock_; }
    void setClock(std::shared_ptr<Clock> c) { clock_ = std::move(c); }
    KeyValueStore& store() { return store_; }
    Audio& audio() { return audio_; }
    void setApplication(Application* app) { app_ = app; }
    Application* application() const { return app_; }

private:
    Director();
    void applySceneChange();
    void enter(Scene* incoming);
    void drainInput();

    // A touch with both of its places: where the host saw it and the design point.
    struct PlacedTouch {
        int id = 0;
        Vec2 view, location;
        bool outside = false;  // in fill: beyond the design space
    };
    PlacedTouch fromPixels(const RawTouch& r) const;
    PlacedTouch fromDesignPoint(const DesignTouch& t) const;
    void routeTouches(TouchPhase phase, const std::vector<PlacedTouch>& touches);
    void queuePlaced(TouchPhase phase, std::vector<PlacedTouch> touches);
    // The running scene's quads for a target of the frame's size.
    void collectQuads(std::vector<DrawQuad>& quads);
    // Those that can change a pixel of the frame, and the origin they are drawn at.
    void collectFrameQuads(std::vector<DrawQuad>& quads, int& ox, int& oy);

    struct QueuedInput {
        enum Kind { Touches, Back, Accel } kind;
        TouchPhase phase = TouchPhase::Began;
        std::vector<PlacedTouch> touches;
        Acceleration accel;
    };

    Size design_ = kDesignSize;
    FitPolicy fit_ = FitPolicy::Exact;
    int frameW_ = static_cast<int>(kDesignSize.width), frameH_ = static_cast<int>(kDesignSize.height);
    double interval_ = 1.0 / 60.0;
    bool stats_ = false;
    bool animating_ = true;
    std::uint64_t frames_ = 0;
    double time_ = 0;

    Ref<Scene> running_;
    Ref<Scene> next_;
    SceneEnterHook enterHook_;
    bool cleanupOutgoing_ = true;
    bool releasePictures_ = false;
    std::vector<Ref<Scene>> stack_;

    TouchDispatcher touches_;
    std::vector<std::pair<int, Ref<Touch>>> liveTouches_;
    // Fingers that came down outside the design space (fill): none of their
    // moves or ends reaches a node.
    std::vector<int> strayTouches_;
    std::vector<Layer*> keypadLayers_;
    std::vector<Layer*> accelLayers_;
    std::vector<QueuedInput> queue_;
    std::vector<Node*> tickRaw_;
    std::vector<Ref<Node>> tickNodes_;

    Random random_;
    std::shared_ptr<Clock> clock_;
    KeyValueStore store_;
    Audio audio_;
    Application* app_ = nullptr;
    std::unique_ptr<RenderBackend> renderer_;
    // What drawSceneIfChanged drew last, and where.
    std::vector<DrawQuad> lastQuads_;
    const std::uint8_t* lastTarget_ = nullptr;
    // What drawListChanged was given last, and for which frame size.
    std::vector<DrawQuad> hostQuads_;
    int hostW_ = -1, hostH_ = -1;
    std::function<void()> picturesReleased_;
};

}  // namespace fw
