// Scenes and the transitions between them.
#pragma once

#include <vector>

#include "fw/node.h"
#include "fw/texture.h"

namespace fw {

class Scene : public Node {
public:
    // New scenes pivot their scaling about their centre; a game that scales
    // its scenes towards an edge sets the pivot in the director's enter hook.
    static Scene* create();
    Scene();
    ~Scene() override;
    bool init() override;
    // Pictures prefetched for the scenes this one leads to stay cached while it
    // runs or waits covered on the stack, and go when it stops for good.
    void keepPrefetch(TextureCache::Hold hold) { holds_.push_back(hold); }
    void cleanup() override;

private:
    void dropHolds();
    std::vector<TextureCache::Hold> holds_;
};

class TransitionScene : public Scene {
public:
    enum class Kind { PageTurn, FadeUp };
    // The target scene is shown when the transition ends.
    static TransitionScene* create(Kind kind, float duration, Scene* target, bool backwards = false);
    bool init(Kind kind, float duration, Scene* target, bool backwards);

    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    Kind getKind() const { return kind_; }
    bool isBackwards() const { return backwards_; }
    float getDuration() const { return duration_; }
    float progress() const;
    // The scene that was running when the transition took over; kept for
    // drawing only, it no longer runs. Set by the director.
    void setOutScene(Scene* out) { out_ = out; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(DrawContext& ctx, const Affine& parentToTarget, float parentOpacity) override;

private:
    void tick(float dt);
    void finish();

    Kind kind_ = Kind::PageTurn;
    float duration_ = 0.5f;
    double elapsed_ = 0;
    bool backwards_ = false;
    bool finished_ = false;
    Ref<Scene> in_;
    Ref<Scene> out_;
};

}  // namespace fw
