#include "fw/director.h"

#include <algorithm>

#include "fw/application.h"
#include "fw/log.h"
#include "fw/object.h"
#include "fw/render_backend.h"
#include "fw/texture.h"

namespace fw {

Director& Director::shared() {
    static Director* instance = new Director();  // lives for the process: nodes reach it from destructors
    return *instance;
}

Director::Director() : clock_(std::make_shared<ManualClock>()) { audio_.setClockSource(&time_); }

void Director::reset() {
    AutoreleasePool::current().drain();
    next_.reset();
    if (running_) {
        if (running_->isRunning()) running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    for (auto& s : stack_) s->cleanup();
    stack_.clear();
    AutoreleasePool::current().drain();
    touches_.removeAll();
    touches_.setEnabled(true);
    liveTouches_.clear();
    strayTouches_.clear();
    fit_ = FitPolicy::Exact;
    keypadLayers_.clear();
    accelLayers_.clear();
    queue_.clear();
    releasePictures_ = false;
    frames_ = 0;
    time_ = 0;
    animating_ = true;
    audio_.reset();
    random_.seed(0x9E3779B97F4A7C15ull);
    app_ = nullptr;
    enterHook_ = nullptr;
    lastQuads_.clear();
    lastTarget_ = nullptr;
    TextureCache::shared().resumeLoader();
}

// ----- view -----

void Director::setFrameSize(int w, int h) {
    frameW_ = std::max(1, w);
    frameH_ = std::max(1, h);
}

PixelClip Director::designArea() const {
    if (fit_ == FitPolicy::Fill) return fitInside(frameW_, frameH_, design_);
    return {0, 0, frameW_, frameH_};
}

Vec2 Director::convertToGL(Vec2 px) const {
    if (fit_ == FitPolicy::Exact)
        return {px.x * design_.width / static_cast<float>(frameW_),
                (static_cast<float>(frameH_) - px.y) * design_.height / static_cast<float>(frameH_)};
    // As a letterboxing host maps its view: clamped to the edge, then scaled.
    const PixelClip a = designArea();
    const float w = static_cast<float>(a.x1 - a.x0), h = static_cast<float>(a.y1 - a.y0);
    const float x = std::clamp(px.x - static_cast<float>(a.x0), 0.f, w);
    const float y = std::clamp(px.y - static_cast<float>(a.y0), 0.f, h);
    return {x * design_.width / w, (h - y) * design_.height / h};
}

Affine Director::viewTransform() const {
    const PixelClip a = designArea();
    const float sx = static_cast<float>(a.x1 - a.x0) / design_.width;
    const float sy = static_cast<float>(a.y1 - a.y0) / design_.height;
    return Affine{sx, 0.f, 0.f, -sy, static_cast<float>(a.x0), static_cast<float>(a.y1)};
}

// ----- scenes -----

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("runWithScene: no scene");
        return;
    }
    if (running_ || next_) {
        replaceScene(scene);
        return;
    }
    enter(scene);
    stack_.emplace_back(scene);
    next_ = scene;
    cleanupOutgoing_ = true;
    applySceneChange();
}

void Director::enter(Scene* incoming) {
    // Until the change has let go of the outgoing scene's pictures.
    TextureCache::shared().pauseLoader();
    if (!enterHook_) return;
    Ref<Scene> keep(incoming);
    enterHook_(incoming, running_.get());
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("replaceScene: no scene");
        return;
    }
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    enter(scene);
    stack_.back() = scene;
    next_ = scene;
    cleanupOutgoing_ = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("pushScene: no scene");
        return;
    }
    enter(scene);
    stack_.emplace_back(scene);
    next_ = scene;
    cleanupOutgoing_ = false;
}

void Director::popScene() {
    if (stack_.size() <= 1) {
        log("popScene: nothing to pop back to");
        return;
    }
    stack_.pop_back();
    next_ = stack_.back();
    cleanupOutgoing_ = true;
}

void Director::replaceAllScenes(Scene* scene) {
    if (!scene) {
        log("replaceAllScenes: no scene");
        return;
    }
    if (stack_.size() > 1) {
        // The covered scenes are asleep already; they stop for good here.
        std::vector<Ref<Scene>> covered(stack_.begin(), stack_.end() - 1);
        stack_.erase(stack_.begin(), stack_.end() - 1);
        for (auto& s : covered) s->cleanup();
    }
    replaceScene(scene);
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(running_.get()) != nullptr; }

void Director::applySceneChange() {
    if (!next_) return;
    Ref<Scene> next = std::move(next_);
    next_.reset();
    Ref<Scene> old = running_;
    if (old == next) return;
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    if (transition && old) transition->setOutScene(old.get());
    if (old) {
        if (old->isRunning()) old->onExit();
        // A loop would otherwise play on over whatever comes next, however the
        // scene was left (replaced, popped or covered by a push).
        audio_.stopLoopsOf(old.get());
        // A pushed-over scene keeps its state; a replaced one stops for good.
        // A transition takes care of its own target (see TransitionScene).
        if (cleanupOutgoing_) old->cleanup();
    }
    running_ = next;
    releasePictures_ = true;
    // Loops started during a transition belong to the scene it brings in.
    audio_.setLoopOwner(transition && transition->getInScene() ? transition->getInScene() : running_.get());
    if (!running_->isRunning()) running_->onEnter();
}

// ----- frames -----

void Director::mainLoop(float dt) {
    if (!animating_) return;
    AutoreleasePool& pool = AutoreleasePool::current();
    ++frames_;
    time_ += dt;
    clock_->advance(dt);

    drainInput();

    // Timers, then actions, then per-frame updates, over a snapshot of the
    // running tree: whatever a callback adds waits for the next frame, whatever
    // it removes is skipped.
    // Scratch lists are kept between frames so a frame allocates nothing here.
    std::vector<Node*>& raw = tickRaw_;
    std::vector<Ref<Node>>& nodes = tickNodes_;
    nodes.clear();
    auto gather = [&](Node* root) {
        raw.clear();
        collectNodes(root, [](Node* n) { return n->isRunning(); }, raw);
        for (Node* n : raw)
            if (n->numberOfTimers() || n->numberOfRunningActions() || n->wantsUpdate()) nodes.emplace_back(n);
    };
    if (running_) {
        gather(running_.get());
        if (auto* t = dynamic_cast<TransitionScene*>(running_.get()); t && t->getInScene()) gather(t->getInScene());
    }
    for (auto& n : nodes)
        if (n->isRunning()) n->stepTimers(dt);
    for (auto& n : nodes)
        if (n->isRunning()) n->stepActions(dt);
    for (auto& n : nodes)
        if (n->isRunning() && n->wantsUpdate()) n->update(dt);
    nodes.clear();
    raw.clear();

    applySceneChange();

    pool.drain();
    // Once the scene that went has let go of its pictures: what the new one
    // does not use leaves memory (the game's prefetches stay held).
    if (releasePictures_) {
        releasePictures_ = false;
        TextureCache::shared().releaseUnused();
        if (renderer_) renderer_->sceneChanged();
        if (picturesReleased_) picturesReleased_();
    }
    TextureCache::shared().resumeLoader();
}

RenderBackend& Director::renderer() {
    if (!renderer_) renderer_ = makeSoftwareRenderer();
    return *renderer_;
}

void Director::setRenderer(std::unique_ptr<RenderBackend> r) {
    renderer_ = std::move(r);
    lastTarget_ = nullptr;
}

namespace {

// Two quads draw the same pixels when every input of the renderer matches; a
// picture counts only with a known version, since its texels may have moved.
bool sameQuad(const DrawQuad& a, const DrawQuad& b) {
    if (a.image != b.image) return false;
    if (a.image && (a.imageVersion == 0 || a.imageVersion != b.imageVersion)) return false;
    return a.src == b.src && a.dest == b.dest && a.flipX == b.flipX && a.flipY == b.flipY &&
           a.toTarget == b.toTarget && a.color == b.color && a.blend == b.blend && a.clipped == b.clipped &&
           (!a.clipped || a.clip == b.clip);
}

// Quads wholly outside the frame change no pixel: scenes park pictures and
// keep emitters running far off screen, which must not count as a change.
// A pixel of margin covers the soft edge of a rotated quad.
bool offFrame(const DrawQuad& q, const Rect& frame) {
    const Rect r = q.toTarget.applyToRect(q.dest);
    return r.maxX() < frame.minX() - 1.f || r.minX() > frame.maxX() + 1.f || r.maxY() < frame.minY() - 1.f ||
           r.minY() > frame.maxY() + 1.f;
}

}  // namespace

void Director::collectQuads(std::vector<DrawQuad>& quads) {
    quads.clear();
    if (!running_) return;
    const Size target(static_cast<float>(frameW_), static_cast<float>(frameH_));
    DrawContext ctx;
    ctx.quads = &quads;
    ctx.target = target;
    Affine view = viewTransform();
    if (fit_ == FitPolicy::Fill) {
        // Drawn as if the design space were the whole frame, and moved into
        // place by whole pixels: it comes out as a frame of its own size shows it.
        const PixelClip a = designArea();
        ctx.originX = a.x0, ctx.originY = a.y0;
        view.tx -= static_cast<float>(a.x0);
        view.ty -= static_cast<float>(a.y0);
        ctx.clipped = ctx.bleeds = true;
        ctx.clip = {0, 0, a.x1 - a.x0, a.y1 - a.y0};
        ctx.window = view.inverse().applyToRect(
            Rect(static_cast<float>(-a.x0), static_cast<float>(-a.y0), target.width, target.height));
    }
    running_->visit(ctx, view, 1.f);
}

void Director::collectFrameQuads(std::vector<DrawQuad>& quads, int& ox, int& oy) {
    collectQuads(quads);
    const PixelClip a = designArea();
    ox = fit_ == FitPolicy::Fill ? a.x0 : 0, oy = fit_ == FitPolicy::Fill ? a.y0 : 0;
    const Rect onFrame(static_cast<float>(-ox), static_cast<float>(-oy), static_cast<float>(frameW_),
                       static_cast<float>(frameH_));
    std::erase_if(quads, [&onFrame](const DrawQuad& q) { return offFrame(q, onFrame); });
}

bool Director::drawSceneIfChanged(Image& frame) {
    std::vector<DrawQuad> quads;
    int ox = 0, oy = 0;
    collectFrameQuads(quads, ox, oy);
    const bool sameFrame = lastTarget_ && frame.width == frameW_ && frame.height == frameH_ &&
                           frame.pixels.data() == lastTarget_;
    if (sameFrame && std::equal(quads.begin(), quads.end(), lastQuads_.begin(), lastQuads_.end(), sameQuad))
        return false;
    if (frame.width != frameW_ || frame.height != frameH_) frame = Image(frameW_, frameH_);
    RenderBackend& backend = renderer();
    backend.drawCleared(quads, frame, Color4B{0, 0, 0, 255}, ox, oy);
    lastQuads_ = std::move(quads);
    lastTarget_ = frame.pixels.data();
    return true;
}

void Director::buildDrawList(std::vector<DrawQuad>& out) {
    int ox = 0, oy = 0;
    collectFrameQuads(out, ox, oy);
    // In the frame's own pixels, for a backend that draws the frame whole.
    if (ox || oy) moveQuads(out, ox, oy);
}

bool Director::drawListChanged(const std::vector<DrawQuad>& quads) {
    const bool same = hostW_ == frameW_ && hostH_ == frameH_ &&
                      std::equal(quads.begin(), quads.end(), hostQuads_.begin(), hostQuads_.end(), sameQuad);
    hostQuads_ = quads;
    hostW_ = frameW_, hostH_ = frameH_;
    return !same;
}

void Director::drawScene(RenderBackend& backend, Image& frame) {
    lastTarget_ = nullptr;
    if (frame.width != frameW_ || frame.height != frameH_) frame = Image(frameW_, frameH_);
    std::vector<DrawQuad> quads;
    collectQuads(quads);
    const PixelClip a = designArea();
    const bool fill = fit_ == FitPolicy::Fill;
    backend.drawCleared(quads, frame, Color4B{0, 0, 0, 255}, fill ? a.x0 : 0, fill ? a.y0 : 0);
}

// ----- input -----

Director::PlacedTouch Director::fromPixels(const RawTouch& r) const {
    const Vec2 view{r.x, r.y};
    PlacedTouch p{r.id, view, convertToGL(view)};
    if (fit_ == FitPolicy::Fill) {
        const PixelClip a = designArea();
        p.outside = !(r.x >= static_cast<float>(a.x0) && r.x < static_cast<float>(a.x1) &&
                      r.y >= static_cast<float>(a.y0) && r.y < static_cast<float>(a.y1));
    }
    return p;
}

Director::PlacedTouch Director::fromDesignPoint(const DesignTouch& t) const {
    // Only for the record: the view place is where the frame shows the point.
    PlacedTouch p{t.id, viewTransform().apply(t.at), t.at};
    if (fit_ == FitPolicy::Fill) {
        // The same rule as for a host's pixels (its edges included), the same
        // edge for a finger that strays out.
        p.outside = !(t.at.x >= 0.f && t.at.x <= design_.width && t.at.y >= 0.f && t.at.y <= design_.height);
        p.location = {std::clamp(t.at.x, 0.f, design_.width), std::clamp(t.at.y, 0.f, design_.height)};
    }
    return p;
}

void Director::queuePlaced(TouchPhase phase, std::vector<PlacedTouch> touches) {
    QueuedInput q{QueuedInput::Touches};
    q.phase = phase;
    q.touches = std::move(touches);
    queue_.push_back(std::move(q));
}

void Director::queueTouches(TouchPhase phase, const std::vector<RawTouch>& touches) {
    std::vector<PlacedTouch> placed;
    for (const RawTouch& r : touches) placed.push_back(fromPixels(r));
    queuePlaced(phase, std::move(placed));
}

void Director::queueDesignTouches(TouchPhase phase, const std::vector<DesignTouch>& touches) {
    std::vector<PlacedTouch> placed;
    for (const DesignTouch& t : touches) placed.push_back(fromDesignPoint(t));
    queuePlaced(phase, std::move(placed));
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<RawTouch>& touches) {
    std::vector<PlacedTouch> placed;
    for (const RawTouch& r : touches) placed.push_back(fromPixels(r));
    routeTouches(phase, placed);
}

void Director::dispatchDesignTouches(TouchPhase phase, const std::vector<DesignTouch>& touches) {
    std::vector<PlacedTouch> placed;
    for (const DesignTouch& t : touches) placed.push_back(fromDesignPoint(t));
    routeTouches(phase, placed);
}

void Director::queueBackKey() { queue_.push_back(QueuedInput{QueuedInput::Back}); }

void Director::queueAcceleration(const Acceleration& a) {
    QueuedInput q{QueuedInput::Accel};
    q.accel = a;
    queue_.push_back(std::move(q));
}

void Director::drainInput() {
    // Each event keeps its own place: a down and an up in one frame stay two events.
    auto queued = std::move(queue_);
    queue_.clear();
    for (auto& q : queued) {
        switch (q.kind) {
            case QueuedInput::Touches: routeTouches(q.phase, q.touches); break;
            case QueuedInput::Back: dispatchBackKey(); break;
            case QueuedInput::Accel: dispatchAcceleration(q.accel); break;
        }
        // A scene change asked for by this event takes effect before the next
        // one, so no event reaches a scene that is already on its way out.
        applySceneChange();
    }
}

void Director::routeTouches(TouchPhase phase, const std::vector<PlacedTouch>& placed) {
    TouchSet set;
    for (const PlacedTouch& r : placed) {
        auto it = std::find_if(liveTouches_.begin(), liveTouches_.end(), [&](auto& p) { return p.first == r.id; });
        const auto stray = std::find(strayTouches_.begin(), strayTouches_.end(), r.id);
        if (phase == TouchPhase::Began) {
            if (stray != strayTouches_.end()) strayTouches_.erase(stray);
            if (r.outside) {
                // Beyond the design space (the bleed of a fill frame): the
                // finger touches nothing until it lifts.
                if (it != liveTouches_.end()) {
                    log("touch %d began twice; the first is dropped", r.id);
                    liveTouches_.erase(it);
                }
                strayTouches_.push_back(r.id);
                continue;
            }
        } else if (stray != strayTouches_.end()) {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) strayTouches_.erase(stray);
            continue;
        }
        if (phase == TouchPhase::Began) {
            if (it != liveTouches_.end()) {
                log("touch %d began twice; the first is dropped", r.id);
                liveTouches_.erase(it);
            }
            Ref<Touch> t = Ref<Touch>::adopt(new Touch());
            t->set(r.id, r.view, r.location);
            liveTouches_.emplace_back(r.id, t);
            set.push_back(t);
        } else {
            if (it == liveTouches_.end()) {
                log("touch %d moved or ended without beginning; ignored", r.id);
                continue;
            }
            it->second->set(r.id, r.view, r.location);
            set.push_back(it->second);
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) liveTouches_.erase(it);
        }
    }
    if (set.empty() || isInTransition()) return;
    touches_.dispatch(phase, set);
}

void Director::dispatchBackKey() {
    if (isInTransition()) return;
    std::vector<Ref<Node>> layers(keypadLayers_.begin(), keypadLayers_.end());
    for (auto& n : layers) {
        auto* l = static_cast<Layer*>(n.get());
        if (std::find(keypadLayers_.begin(), keypadLayers_.end(), l) != keypadLayers_.end()) l->keyBackClicked();
    }
}

void Director::dispatchAcceleration(const Acceleration& a) {
    std::vector<Ref<Node>> layers(accelLayers_.begin(), accelLayers_.end());
    for (auto& n : layers) {
        auto* l = static_cast<Layer*>(n.get());
        if (std::find(accelLayers_.begin(), accelLayers_.end(), l) != accelLayers_.end()) l->didAccelerate(a);
    }
}

void Director::addKeypadLayer(Layer* l) {
    if (std::find(keypadLayers_.begin(), keypadLayers_.end(), l) == keypadLayers_.end()) keypadLayers_.push_back(l);
}
void Director::removeKeypadLayer(Layer* l) { std::erase(keypadLayers_, l); }
void Director::addAccelerometerLayer(Layer* l) {
    if (std::find(accelLayers_.begin(), accelLayers_.end(), l) == accelLayers_.end()) accelLayers_.push_back(l);
}
void Director::removeAccelerometerLayer(Layer* l) { std::erase(accelLayers_, l); }

}  // namespace fw
