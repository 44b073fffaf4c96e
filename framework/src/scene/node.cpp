/*
 * Keeps the scene tree and drives what hangs on each node: transforms, entering and leaving,
 * actions, timers and drawing. Children are owned through references while parent_ is a plain back
 * pointer, so whatever takes a child out must clear it. Callbacks may change the lists being
 * walked, so the walks use copies, or mark entries as stopped or removed and sweep them once
 * stepping ends. Drawing goes from visit down the sorted children, with transform and opacity
 * multiplied on the way, and ends as quads in the DrawContext.
 */
#include "fw/node.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "fw/action.h"
#include "fw/director.h"
#include "fw/log.h"
#include "fw/render_backend.h"
#include "fw/scene.h"

namespace fw {

namespace {
// Breaks ties between equal z values. One counter serves all nodes and no number is given twice,
// so the order of siblings is fully determined.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Node* Node::create() { return makeAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Children may outlive us through other references; they must not point back.
    for (auto& c : children_) c->parent_ = nullptr;
    for (auto& a : actions_) a->detachTarget();
}

Affine Node::nodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // With the flag set, position_ places the corner of the unscaled box and the anchor is only a
    // pivot. A 100 by 100 box at (10, 10) with its anchor in the middle and scale 2 gets x = 60,
    // then tx = 60 - 2 * 50 = -40: it grows evenly around 60.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Clockwise rotation in a y-up space.
    const float r = -degToRad(rotation_);
    const float cr = std::cos(r), sr = std::sin(r);
    Affine m{cr * scaleX_, sr * scaleX_, -sr * scaleY_, cr * scaleY_, x, y};
    // Pivot about the anchor point.
    m.tx -= m.a * ap.x + m.c * ap.y;
    m.ty -= m.b * ap.x + m.d * ap.y;
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the nearest parent first
    // and the root last.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, size_.width, size_.height));
}

// ----- tree -----

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }
void Node::addChild(Node* child, int z, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    if (!child) {
        log("addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log("addChild: node already has a parent; ignored");
        return;
    }
    // The walk starts at this node, so adding a node to itself is refused as well. A cycle would
    // make the upward loops here endless.
    for (Node* p = this; p; p = p->parent_) {
        if (p == child) {
            log("addChild: a node cannot be its own descendant; ignored");
            return;
        }
    }
    insertChild(child, z);
    // Under a parent that is not running, the child waits for the parent's onEnter.
    if (running_) child->onEnter();
}

// Appends without sorting and without onEnter; sortedChildren puts the list in order when it is
// next asked for.
void Node::insertChild(Node* child, int z) {
    child->z_ = z;
    child->arrival_ = nextArrival();
    child->parent_ = this;
    children_.emplace_back(child);
    childrenDirty_ = true;
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference, and the child must outlive its own onExit and cleanup.
    Ref<Node> keep(child);
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
}

void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    std::vector<Ref<Node>> old;
    // Emptying the list first means callbacks can't disturb this loop: a child that removes itself
    // in onExit is no longer found by removeChild, which then returns without doing anything.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (doCleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    // A fresh number moves the child behind its equals in the list, so it draws after them even
    // when z is unchanged.
    child->arrival_ = nextArrival();
    childrenDirty_ = true;
}

void Node::setZOrder(int z) {
    // Without a parent the value is just stored, and addChild without a z uses it later.
    if (parent_) parent_->reorderChild(this, z);
    else z_ = z;
}

// Looks at direct children only; among equal tags the first in the current list order wins.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Gives null when the topmost node is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

const std::vector<Ref<Node>>& Node::sortedChildren() {
    if (childrenDirty_) {
        std::stable_sort(children_.begin(), children_.end(), [](const Ref<Node>& a, const Ref<Node>& b) {
            if (a->z_ != b->z_) return a->z_ < b->z_;
            return a->arrival_ < b->arrival_;
        });
        childrenDirty_ = false;
    }
    return children_;
}

void Node::onEnter() {
    // Set before the children enter, so that a sibling added by a child's onEnter is entered by
    // addChild itself. It is not in the copy below, and a child that already runs is skipped.
    running_ = true;
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added during the walk is not entered under a parent that is
    // leaving.
    running_ = false;
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Ends actions and timers for the whole subtree but leaves the tree itself intact. Called from
// inside a step, it only marks them, and the step sweeps them up.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    wantsUpdate_ = false;
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// ----- actions -----

Action* Node::runAction(Action* action) {
    if (!action) {
        log("runAction: null action ignored");
        return nullptr;
    }
    Ref<Action> a(action);
    // One action object cannot drive two nodes at once: a kept animation that
    // is still running somewhere runs here as a copy.
    if (a->getTarget() && !a->isStopped()) a = Ref<Action>::adopt(a->clone());
    a->startWithTarget(this);
    actions_.push_back(a);
    // This may be the copy and not the object passed in, so a caller who wants to stop it later
    // must keep the returned pointer.
    return a.get();
}

void Node::stopAllActions() {
    for (auto& a : actions_) a->markStopped();
    // stepActions walks the list by index, so during a step entries are only marked and leave in
    // its final sweep.
    if (!steppingActions_) actions_.clear();
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action) a->markStopped();
    if (!steppingActions_)
        std::erase_if(actions_, [](const Ref<Action>& a) { return a->isStopped(); });
}

void Node::stopActionByTag(int tag) {
    for (auto& a : actions_)
        if (a->getTag() == tag && !a->isStopped()) {
            // stopAction may erase from the list being walked, so the loop has to end right after
            // it.
            stopAction(a.get());
            return;
        }
}

Action* Node::getActionByTag(int tag) const {
    for (auto& a : actions_)
        if (a->getTag() == tag && !a->isStopped()) return a.get();
    return nullptr;
}

std::size_t Node::numberOfRunningActions() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](const Ref<Action>& a) { return !a->isStopped(); }));
}

void Node::stepActions(float dt) {
    if (actions_.empty()) return;
    // A step may remove this node from its parent and drop the last outside reference.
    Ref<Node> keep(this);
    steppingActions_ = true;
    // Actions started while stepping take their first step next frame.
    const std::size_t n = actions_.size();
    for (std::size_t i = 0; i < n && i < actions_.size(); ++i) {
        // Holds its own reference: a step that starts another action can make the vector
        // reallocate.
        Ref<Action> a = actions_[i];
        if (a->isStopped()) continue;
        a->step(dt);
        // An action that stopped itself during the step needs no second mark.
        if (!a->isStopped() && a->isDone()) a->markStopped();
    }
    steppingActions_ = false;
    std::erase_if(actions_, [](const Ref<Action>& a) { return a->isStopped(); });
}

// ----- timers -----

void Node::schedule(TimerKey key, TimerFn fn, float interval, unsigned repeat, float delay) {
    for (auto& t : timers_) {
        if (t.key == key && !t.removed) {
            // Scheduling again replaces the earlier schedule.
            t.removed = true;
        }
    }
    // While stepTimers runs, erasing would shift the entries its index still has to reach, so
    // marked ones stay until it sweeps them.
    if (!steppingTimers_) std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    Timer t;
    t.key = key;
    t.fn = std::move(fn);
    t.interval = std::max(0.f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.f, delay);
    // A delay of zero or less means the first firing follows the interval rule instead.
    t.useDelay = delay > 0.f;
    timers_.push_back(std::move(t));
}

void Node::unschedule(TimerKey key) {
    for (auto& t : timers_)
        if (t.key == key) t.removed = true;
    if (!steppingTimers_) std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

void Node::unscheduleAllTimers() {
    for (auto& t : timers_) t.removed = true;
    if (!steppingTimers_) timers_.clear();
}

bool Node::isScheduled(TimerKey key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.key == key && !t.removed; });
}

std::size_t Node::numberOfTimers() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; }));
}

void Node::stepTimers(float dt) {
    if (timers_.empty()) return;
    Ref<Node> keep(this);
    steppingTimers_ = true;
    // Timers added by a callback land beyond this count and begin with the next frame.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n && i < timers_.size(); ++i) {
        if (timers_[i].removed) continue;
        timers_[i].elapsed += dt;
        // Fire at most once per frame: a timer slower than the frame never
        // catches up in a burst, and one running every frame gets the frame's dt.
        Timer& t = timers_[i];
        bool fire = false;
        if (t.useDelay) {
            if (t.elapsed + kTimeEpsilon >= t.delay) {
                fire = true;
                t.useDelay = false;
                // Time beyond the delay counts towards the first interval: a delay of 1.0 reached
                // at 1.25 leaves 0.25.
                t.elapsed -= t.delay;
                if (t.elapsed < kTimeEpsilon) t.elapsed = 0;
            }
        } else if (t.interval <= 0 || t.elapsed + kTimeEpsilon >= t.interval) {
            fire = true;
            // The remainder is carried over, so the rhythm does not drift. With interval 0.5 and
            // frames of 0.2 the timer fires at 0.6 and keeps 0.1, then fires again two frames
            // later at 0.5. A zero interval uses up all the elapsed time.
            const double used = t.interval > 0 ? t.interval : t.elapsed;
            t.elapsed -= used;
            if (t.elapsed < kTimeEpsilon) t.elapsed = 0;
        }
        if (!fire) continue;
        // repeat counts the firings still to come after this one, so a timer scheduled with 2
        // fires three times.
        const bool last = t.repeat == 0;
        if (!last && t.repeat != kRepeatForever) --t.repeat;
        // Marked before the call, so isScheduled is already false inside the last callback, and a
        // new schedule under the same key made there is kept.
        if (last) t.removed = true;
        // The callback may schedule (and so grow timers_): copy what we call.
        TimerFn fn = timers_[i].fn;
        // From here on t may dangle, as the callback can grow the vector.
        fn(dt);
    }
    steppingTimers_ = false;
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

// ----- drawing -----

namespace {
// Touching edges don't count: a rectangle from 10 to 20 does not meet a clip from 0 to 10.
bool meets(const Rect& r, const PixelClip& c) {
    return r.maxX() > static_cast<float>(c.x0) && r.minX() < static_cast<float>(c.x1) &&
           r.maxY() > static_cast<float>(c.y0) && r.minY() < static_cast<float>(c.y1);
}
}  // namespace

// Cuts a quad's own clip down to the context's: 0 to 50 inside 20 to 100 becomes 20 to 50. With a
// clip set, quads wholly outside it are dropped; without one they are queued unchecked.
void DrawContext::add(DrawQuad q) {
    if (!quads) return;
    if (clipped) {
        if (q.clipped)
            q.clip = {std::max(q.clip.x0, clip.x0), std::max(q.clip.y0, clip.y0), std::min(q.clip.x1, clip.x1),
                      std::min(q.clip.y1, clip.y1)};
        else
            q.clip = clip;
        q.clipped = true;
        if (!meets(q.toTarget.applyToRect(q.dest), q.clip)) return;
    }
    quads->push_back(q);
}

bool DrawContext::canShow(const Rect& r) const { return clipped ? meets(r, clip) : onTarget(r); }

bool DrawContext::roomAroundClip() const {
    if (!clipped || target.width <= 0 || target.height <= 0) return true;
    PixelClip around{-originX, -originY, static_cast<int>(target.width) - originX, static_cast<int>(target.height) - originY};
    if (bleedClipped)
        around = {std::max(around.x0, bleedClip.x0), std::max(around.y0, bleedClip.y0), std::min(around.x1, bleedClip.x1),
                  std::min(around.y1, bleedClip.y1)};
    // One side with space is enough. With origin 0 and a target 200 wide and 100 high, a clip
    // covering 0 to 200 and 0 to 100 leaves none, while one from 20 to 180 across does.
    return clip.x0 > around.x0 || clip.y0 > around.y0 || clip.x1 < around.x1 || clip.y1 < around.y1;
}

bool DrawContext::onTarget(const Rect& r) const {
    // A target without a size counts as unlimited.
    return target.width <= 0 || target.height <= 0 ||
           r.intersectsRect(Rect(static_cast<float>(-originX), static_cast<float>(-originY), target.width, target.height));
}

void Node::visit(DrawContext& ctx, const Affine& parentToTarget, float parentOpacity) {
    if (!visible_) return;
    const Affine m = parentToTarget * nodeToParentTransform();
    // Opacity multiplies down the tree: opacity_ 51 under a parent at 0.5 gives 0.5 * 0.2 = 0.1.
    const float opacity = parentOpacity * (opacity_ / 255.f);
    // This is the live list, so nothing called from the loops below may add or remove children of
    // this node.
    const auto& kids = sortedChildren();
    std::size_t i = 0;
    // Children with negative z come before the node's own draw and so lie behind it; z 0 and above
    // lie in front.
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(ctx, m, opacity);
    draw(ctx, m, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(ctx, m, opacity);
}

std::string Node::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates with malloc, so the buffer is freed this way; after a failure it is
    // null, which free accepts.
    std::free(demangled);
    return name;
}

// Depth first, testing a node before its children, so an ancestor wins over its descendants.
Node* findNode(Node* root, const std::function<bool(Node*)>& pred) {
    if (!root) return nullptr;
    if (pred(root)) return root;
    for (const auto& c : root->getChildren())
        if (Node* n = findNode(c.get(), pred)) return n;
    return nullptr;
}

// Visits in the same order as findNode but goes on below a match. The pointers in out own nothing
// and last only as long as the nodes.
void collectNodes(Node* root, const std::function<bool(Node*)>& pred, std::vector<Node*>& out) {
    if (!root) return;
    if (pred(root)) out.push_back(root);
    for (const auto& c : root->getChildren()) collectNodes(c.get(), pred, out);
}

}  // namespace fw
