#include "fw/scene.h"

#include <algorithm>
#include <cmath>

#include "fw/director.h"
#include "fw/log.h"
#include "fw/render_backend.h"

namespace fw {

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

Scene::Scene() {
    // The anchor only pivots scaling; the scene always covers the window from its origin.
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
}

Scene::~Scene() { dropHolds(); }

bool Scene::init() {
    setContentSize(Director::shared().getWinSize());
    return true;
}

void Scene::cleanup() {
    Node::cleanup();
    dropHolds();
}

void Scene::dropHolds() {
    for (TextureCache::Hold h : holds_) TextureCache::shared().dropHold(h);
    holds_.clear();
}

TransitionScene* TransitionScene::create(Kind kind, float duration, Scene* target, bool backwards) {
    return makeAutoreleased<TransitionScene>(kind, duration, target, backwards);
}

bool TransitionScene::init(Kind kind, float duration, Scene* target, bool backwards) {
    if (!target) {
        log("transition without a target scene");
        return false;
    }
    Scene::init();
    kind_ = kind;
    duration_ = std::max(0.f, duration);
    backwards_ = backwards;
    in_ = target;
    return true;
}

float TransitionScene::progress() const {
    if (duration_ <= 0.f) return 1.f;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (in_ && !in_->isRunning()) in_->onEnter();
    schedule(TimerKey::named(0x7AA5), [this](float dt) { tick(dt); }, 0.f);
}

void TransitionScene::onExit() {
    Scene::onExit();
    // A transition replaced before it finished takes its target down with it.
    if (!finished_ && in_ && in_->isRunning()) in_->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!finished_ && in_) in_->cleanup();
    out_.reset();
}

void TransitionScene::tick(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ + 1e-6 >= duration_) finish();
}

void TransitionScene::finish() {
    finished_ = true;
    unschedule(TimerKey::named(0x7AA5));
    out_.reset();
    Director::shared().replaceScene(in_.get());
}

namespace {

PixelClip pixelsOf(const Rect& r) {
    return {static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(r.minY())),
            static_cast<int>(std::lround(r.maxX())), static_cast<int>(std::lround(r.maxY()))};
}

// A scene drawn moved (a page folding, a scene lifting away): in a frame larger
// than the design space, its clip moves with it, and its backgrounds' bleed
// keeps to the frame (in the scene's points) moved the same way.
void visitMoved(Node* scene, DrawContext& ctx, const Affine& toTarget, Size win, const Rect& frame, float opacity) {
    if (!ctx.clipped) {
        scene->visit(ctx, toTarget, opacity);
        return;
    }
    DrawContext moved = ctx;
    moved.clip = pixelsOf(toTarget.applyToRect(Rect(0.f, 0.f, win.width, win.height)));
    moved.bleedClipped = true;
    moved.bleedClip = pixelsOf(toTarget.applyToRect(frame));
    scene->visit(moved, toTarget, opacity);
}

}  // namespace

void TransitionScene::visit(DrawContext& ctx, const Affine& parentToTarget, float parentOpacity) {
    if (!visible_) return;
    const Affine m = parentToTarget * nodeToParentTransform();
    const float t = progress();
    const Size win = getContentSize();
    // The whole frame in this scene's points: in a frame wider or taller than
    // the design space more than the design space.
    Rect frame(0.f, 0.f, win.width, win.height);
    if (ctx.window.size.width > 0 && ctx.window.size.height > 0)
        frame = nodeToParentTransform().inverse().applyToRect(ctx.window);
    if (kind_ == Kind::FadeUp) {
        // The old scene lifts away and fades out over the new one.
        if (in_) in_->visit(ctx, m, parentOpacity);
        if (out_) {
            const Affine lift = Affine::translation(0.f, win.height * 0.25f * t);
            visitMoved(out_.get(), ctx, m * lift, win, frame, parentOpacity * (1.f - t));
        }
        return;
    }
    // Page turn: the top page folds towards the spine on the left edge, so a
    // forward turn folds the old scene away and a backward turn unfolds the new one.
    // In a frame wider or taller than the design space the page is the whole
    // frame: its spine is the frame's left edge, its shadow as tall as the frame.
    const bool wholeFrame = frame != Rect(0.f, 0.f, win.width, win.height);
    Scene* under = backwards_ ? out_.get() : in_.get();
    Scene* page = backwards_ ? in_.get() : out_.get();
    const float fold = backwards_ ? t : 1.f - t;
    if (under) under->visit(ctx, m, parentOpacity);
    if (page && fold > 0.f) {
        Affine squeeze = Affine::scaling(fold, 1.f);
        float edge = win.width * fold;
        if (wholeFrame) {
            const float spine = frame.minX();
            squeeze = Affine::translation(spine, 0.f) * squeeze * Affine::translation(-spine, 0.f);
            edge = spine + (frame.maxX() - spine) * fold;
        }
        visitMoved(page, ctx, m * squeeze, win, frame, parentOpacity);
        // The lifted page throws a soft shadow along its free edge.
        if (ctx.quads) {
            for (int i = 0; i < 4; ++i) {
                DrawQuad q;
                q.dest = wholeFrame ? Rect(edge + static_cast<float>(i) * 8.f, frame.minY(), 8.f, frame.size.height)
                                    : Rect(edge + static_cast<float>(i) * 8.f, 0.f, 8.f, win.height);
                q.toTarget = m;
                const float alpha = 0.28f * (1.f - static_cast<float>(i) / 4.f) * std::min(1.f, fold * 4.f) * parentOpacity;
                q.color = Color4B{0, 0, 0, static_cast<std::uint8_t>(alpha * 255.f + 0.5f)};
                ctx.quads->push_back(q);
            }
        }
    }
}

}  // namespace fw
