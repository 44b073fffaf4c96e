// The scene graph node: transform, visibility, colour, children, running
// actions and timers.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fw/object.h"
#include "fw/render_backend.h"
#include "fw/types.h"

namespace fw {

class Action;
class Scene;
// What a visit collects: the quads to draw, in order.
struct DrawContext {
    std::vector<DrawQuad>* quads = nullptr;
    // The picture drawn into, in pixels; nothing outside it needs drawing. Zero: unknown.
    Size target;
    // The target's pixel where the quads' pixel (0, 0) lands (see RenderBackend::drawAt).
    int originX = 0, originY = 0;
    // A frame larger than the design space (fill): what the scene draws keeps
    // to `clip`, so that what is parked just outside stays unseen...
    bool clipped = false;
    PixelClip clip;
    // ...and the sprites marked as backgrounds draw their bleed pictures
    // around the design space, unclipped, or kept to `bleedClip` (the frame
    // of a scene that a transition moves).
    bool bleeds = false;
    bool bleedClipped = false;
    PixelClip bleedClip;
    // The whole target in the root's points (zero: the design space), for
    // what has to cover all of it, such as a page turning.
    Rect window;

    // Appends a quad, clipped as the context says; one that would change no
    // pixel inside the clip is left out.
    void add(DrawQuad q);
    // Whether a rectangle in the quads' pixels can show anything: inside the
    // clip (when clipped), or on the target at all.
    bool canShow(const Rect& pixels) const;
    bool onTarget(const Rect& pixels) const;
    // Whether any of the target (within the bleed clip) lies outside the clip.
    bool roomAroundClip() const;
};

// Identifies a scheduled method so that scheduling it again replaces it.
struct TimerKey {
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    bool operator==(const TimerKey&) const = default;

    template <class M>
    static TimerKey of(M member) {
        static_assert(sizeof(M) <= sizeof(bytes));
        TimerKey k;
        std::memcpy(k.bytes.data(), &member, sizeof(M));
        return k;
    }
    static TimerKey named(std::uintptr_t id) {
        TimerKey k;
        std::memcpy(k.bytes.data(), &id, sizeof(id));
        k.bytes.back() = 0xA5;  // keeps named keys apart from member keys
        return k;
    }
};

inline constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

class Node : public Object {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // ----- transform -----
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // Scenes and layers are placed by their origin; their anchor only sets the
    // pivot of scaling and rotation.
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s) { size_ = s; }
    Size getContentSize() const { return size_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle mapped into the parent's coordinates.
    Rect boundingBox() const;

    // ----- appearance -----
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // ----- tree -----
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int z);
    Node* getChildByTag(int tag) const;
    const std::vector<Ref<Node>>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene() const;
    int getZOrder() const { return z_; }
    void setZOrder(int z);
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isRunning() const { return running_; }

    // Entering and leaving the running scene. Overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // ----- actions -----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions still running (a finished action no longer counts).
    std::size_t numberOfRunningActions() const;

    // ----- timers -----
    using TimerFn = std::function<void(float)>;
    // interval 0 runs every frame; repeat is the number of extra runs after the
    // first (kRepeatForever for no end); delay postpones the first run.
    void schedule(TimerKey key, TimerFn fn, float interval = 0.f, unsigned repeat = kRepeatForever, float delay = 0.f);
    void unschedule(TimerKey key);
    void unscheduleAllTimers();
    bool isScheduled(TimerKey key) const;
    std::size_t numberOfTimers() const;

    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0.f) {
        T* self = static_cast<T*>(this);
        schedule(TimerKey::of(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval);
    }
    template <class T>
    void schedule(void (T::*fn)(), float interval = 0.f) {
        T* self = static_cast<T*>(this);
        schedule(TimerKey::of(fn), [self, fn](float) { (self->*fn)(); }, interval);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        T* self = static_cast<T*>(this);
        schedule(TimerKey::of(fn), [self, fn](float dt) { (self->*fn)(dt); }, 0.f, 0, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(), float delay) {
        T* self = static_cast<T*>(this);
        schedule(TimerKey::of(fn), [self, fn](float) { (self->*fn)(); }, 0.f, 0, delay);
    }
    template <class M>
    void unschedule(M fn) { unschedule(TimerKey::of(fn)); }
    template <class M>
    bool isScheduled(M fn) const { return isScheduled(TimerKey::of(fn)); }

    // Per-frame update after timers and actions (particle systems use it).
    virtual void update(float dt) {}
    void scheduleUpdate() { wantsUpdate_ = true; }
    void unscheduleUpdate() { wantsUpdate_ = false; }
    bool wantsUpdate() const { return wantsUpdate_; }

    // Frame work, called by the director in this order.
    void stepTimers(float dt);
    void stepActions(float dt);

    // ----- drawing -----
    // Visits the subtree (children with negative z first, then this node, then
    // the rest), adding quads. parentOpacity is 0..1 and multiplies this node's.
    virtual void visit(DrawContext& ctx, const Affine& parentToTarget, float parentOpacity);
    virtual void draw(DrawContext& ctx, const Affine& toTarget, float opacity) {}

    // Children in drawing order.
    const std::vector<Ref<Node>>& sortedChildren();

    // A readable class name for dumps and logs.
    virtual std::string className() const;

protected:
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_ = kWhite;

private:
    struct Timer {
        TimerKey key;
        TimerFn fn;
        double interval = 0;
        unsigned repeat = kRepeatForever;  // remaining extra runs
        double delay = 0;
        double elapsed = 0;
        bool useDelay = false;
        bool removed = false;
    };
    void insertChild(Node* child, int z);

    std::vector<Ref<Node>> children_;
    Node* parent_ = nullptr;
    int z_ = 0;
    int tag_ = -1;
    std::uint64_t arrival_ = 0;
    bool running_ = false;
    bool childrenDirty_ = false;
    bool wantsUpdate_ = false;
    bool steppingActions_ = false;
    bool steppingTimers_ = false;
    std::vector<Ref<Action>> actions_;
    std::vector<Timer> timers_;
};

// Finds a descendant (depth first, including `root`) that satisfies `pred`.
Node* findNode(Node* root, const std::function<bool(Node*)>& pred);
void collectNodes(Node* root, const std::function<bool(Node*)>& pred, std::vector<Node*>& out);

}  // namespace fw
