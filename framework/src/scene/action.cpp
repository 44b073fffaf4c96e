/*
 * Implements the timed behaviours that animate nodes, and the factory functions that hand them out
 * autoreleased. An action gets startWithTarget first, which resets its state and records where the
 * node begins, and then step, which turns elapsed time into progress from 0 to 1 and passes it to
 * update, where the node changes. Sequences and repeats override step to split the time among
 * child runs and carry the remainder onward, while an easing wrapper bends the progress and calls
 * its child's update directly. Callbacks can stop an action in the middle of a step, so the
 * composites check stopped_ and target_ again between children.
 */
#include "fw/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fw/log.h"
#include "fw/node.h"
#include "fw/progress_timer.h"
#include "fw/sprite.h"
#include "fw/texture.h"

namespace fw {

namespace {
// Tolerance for accumulated time. Frame steps rarely add up to a duration exactly, so an action
// this close to its end counts as finished instead of needing one more frame.
constexpr double kEps = 1e-6;

// Hands the creator's reference to the autorelease pool. The result must be held by a node, a
// parent action or a Ref before the pool drains, which Director::mainLoop does at the end of a
// frame.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

ActionInterval* asInterval(Action* a) { return dynamic_cast<ActionInterval*>(a); }

// Infinity comes from a RepeatAction with times 0 and spreads upwards: a sequence sums its
// children's durations and a spawn takes the longest, so a parent of an endless child is endless
// too.
bool endless(const Action* a) { return std::isinf(a->getDuration()); }

// Time the action can still absorb before it is done. Composites hand a child exactly this much
// and keep the rest for themselves. An action that is not an interval needs no time, so it gets 0.
double remainingOf(Action* a) {
    if (auto* iv = asInterval(a)) return std::max(0.0, static_cast<double>(iv->getDuration()) - iv->getElapsed());
    return 0.0;
}
}  // namespace

// ----- base -----

void Action::startWithTarget(Node* target) {
    target_ = target;
    // Clearing the flag here lets a stopped action be started again.
    stopped_ = false;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

void ActionInterval::step(float dt) {
    if (done_ || !target_) return;
    // Summed as a double, so many small float steps lose little precision over a long action.
    elapsed_ += dt;
    float t = 1.f;
    // A zero duration skips this line and keeps t at 1, so such an action completes on its first
    // step, even with dt 0. Otherwise, 0.5 elapsed of 2.0 gives t = 0.25.
    if (duration_ > 0.f && elapsed_ + kEps < duration_) t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    if (t >= 1.f) {
        // Raised to the full duration when the tolerance ended the action slightly early, so that
        // remainingOf reports 0 and not a tiny rest.
        elapsed_ = std::max<double>(elapsed_, duration_);
        done_ = true;
    }
    // Kept last: update may run a callback that releases this action, so step reads no member
    // after it.
    update(t);
}

bool ActionInterval::isDone() const { return done_; }

// ----- property actions -----

namespace {

// Moves to a point or by an offset. The absolute form writes positions between the recorded start
// and end, overriding other changes to the position; the relative form adds only the difference
// since its last update.
class MoveAction : public ActionInterval {
public:
    MoveAction(float d, Vec2 v, bool relative) : ActionInterval(d), v_(v), relative_(relative) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        start_ = n->getPosition();
        end_ = relative_ ? start_ + v_ : v_;
        // Each run counts its offset from zero. Without this, a repeated relative move would
        // subtract the previous pass's whole offset on its first update.
        applied_ = {};
    }
    void update(float t) override {
        if (!target_) return;
        if (relative_) {
            // A relative move adds its progress to wherever the node is now, so
            // it combines with other moves and with the game placing the node.
            const Vec2 offset = v_ * t;
            // With v_ = (100, 0), t = 0.25 adds 25 and a following t = 0.75 adds 50. If an easing
            // curve goes back, the difference turns negative and the node moves back with it.
            target_->setPosition(target_->getPosition() + (offset - applied_));
            applied_ = offset;
            return;
        }
        // Tests for exactly 1 because a back easing can pass values above 1, which must carry the
        // node beyond the end point for a moment. At 1 itself the end is written as is, free of
        // rounding.
        target_->setPosition(t == 1.f ? end_ : start_ + (end_ - start_) * t);
    }
    Action* clone() const override { return new MoveAction(duration_, v_, relative_); }

private:
    Vec2 applied_;
    Vec2 v_, start_, end_;
    bool relative_;
};

class ScaleAction : public ActionInterval {
public:
    ScaleAction(float d, float sx, float sy, bool relative) : ActionInterval(d), sx_(sx), sy_(sy), relative_(relative) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        x0_ = n->getScaleX();
        y0_ = n->getScaleY();
        // A relative scale multiplies: a node at 2 scaled by 1.5 ends at 3. The factor is applied
        // to the scale found at this start, so repeats compound.
        x1_ = relative_ ? x0_ * sx_ : sx_;
        y1_ = relative_ ? y0_ * sy_ : sy_;
    }
    void update(float t) override {
        if (!target_) return;
        if (t == 1.f) target_->setScale(x1_, y1_);
        else target_->setScale(x0_ + (x1_ - x0_) * t, y0_ + (y1_ - y0_) * t);
    }
    Action* clone() const override { return new ScaleAction(duration_, sx_, sy_, relative_); }

private:
    float sx_, sy_, x0_ = 1, y0_ = 1, x1_ = 1, y1_ = 1;
    bool relative_;
};

class RotateToAction : public ActionInterval {
public:
    RotateToAction(float d, float deg) : ActionInterval(d), dst_(deg) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        // Turn the short way round, as a dial would.
        start_ = std::fmod(n->getRotation(), 360.f);
        // From 350 to 10 the raw difference is -340, which becomes +20, so the node turns through
        // 360 and ends at 370, not at 10. A difference of exactly 180 is left as it is.
        diff_ = std::fmod(dst_, 360.f) - start_;
        if (diff_ > 180.f) diff_ -= 360.f;
        if (diff_ < -180.f) diff_ += 360.f;
    }
    void update(float t) override {
        if (!target_) return;
        target_->setRotation(start_ + diff_ * t);
    }
    Action* clone() const override { return new RotateToAction(duration_, dst_); }

private:
    float dst_, start_ = 0, diff_ = 0;
};

// Turns by an angle from the rotation found at the start, with no wrapping, so 720 makes two full
// turns. It writes start plus progress, so a rotation set by other code during the run is
// overwritten.
class RotateByAction : public ActionInterval {
public:
    RotateByAction(float d, float deg) : ActionInterval(d), delta_(deg) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        start_ = n->getRotation();
    }
    void update(float t) override {
        if (target_) target_->setRotation(start_ + delta_ * t);
    }
    Action* clone() const override { return new RotateByAction(duration_, delta_); }

private:
    float delta_, start_ = 0;
};

// Moves along a straight line with parabolic hops added to y. As in MoveAction, the relative form
// adds differences and the absolute form writes positions.
class JumpAction : public ActionInterval {
public:
    JumpAction(float d, Vec2 v, float h, int jumps, bool relative)
        : ActionInterval(d), v_(v), height_(h), jumps_(std::max(0, jumps)), relative_(relative) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        start_ = n->getPosition();
        // Turning a target point into an offset here lets update use one formula for both forms.
        delta_ = relative_ ? v_ : v_ - start_;
        applied_ = {};
    }
    void update(float t) override {
        if (!target_) return;
        // Position within the current hop, from 0 to 1. With 2 jumps, t = 0.25 gives 0.5, the top
        // of the first hop. Zero jumps give 0 throughout, which leaves a plain straight move.
        const float frac = t == 1.f ? 0.f : std::fmod(t * static_cast<float>(jumps_), 1.f);
        // The factor 4 makes the parabola peak at height_: at frac 0.5, 4 * 0.5 * 0.5 is 1. At
        // frac 0 the hop adds nothing, so each one starts on the line.
        const Vec2 offset{delta_.x * t, height_ * 4.f * frac * (1.f - frac) + delta_.y * t};
        if (relative_) {
            // Hops in place follow the node wherever the game puts it.
            target_->setPosition(target_->getPosition() + (offset - applied_));
            applied_ = offset;
            return;
        }
        target_->setPosition(t == 1.f ? start_ + delta_ : start_ + offset);
    }
    Action* clone() const override { return new JumpAction(duration_, v_, height_, jumps_, relative_); }

private:
    Vec2 v_, start_, delta_, applied_;
    float height_;
    int jumps_;
    bool relative_;
};

// Changes opacity over time. In and Out run over the full range whatever the node's opacity is at
// the start, so a half-transparent node jumps to 0 or 255 first; only To begins from the current
// value.
class FadeAction : public ActionInterval {
public:
    enum Kind { In, Out, To };
    FadeAction(float d, Kind k, std::uint8_t to) : ActionInterval(d), kind_(k), to_(to) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        from_ = kind_ == In ? 0 : kind_ == Out ? 255 : n->getOpacity();
        end_ = kind_ == In ? 255 : kind_ == Out ? 0 : to_;
    }
    void update(float t) override {
        if (!target_) return;
        const float v = from_ + (static_cast<float>(end_) - from_) * t;
        // Back easings push v outside 0 to 255, so it is clamped before the narrowing cast, which
        // could not represent such a value.
        target_->setOpacity(t == 1.f ? end_ : static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)));
    }
    Action* clone() const override { return new FadeAction(duration_, kind_, to_); }

private:
    Kind kind_;
    std::uint8_t to_;
    float from_ = 0;
    std::uint8_t end_ = 0;
};

class TintAction : public ActionInterval {
public:
    TintAction(float d, Color3B c) : ActionInterval(d), to_(c) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        from_ = n->getColor();
    }
    void update(float t) override {
        if (!target_) return;
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
            // Rounds to the nearest step: halfway from 0 to 255 is 127.5, which becomes 128.
            return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
        };
        target_->setColor(t >= 1.f ? to_ : Color3B{mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }
    Action* clone() const override { return new TintAction(duration_, to_); }

private:
    Color3B to_, from_;
};

// Changes nothing on the node; the inherited step still counts the time, which is what holds up
// the next child of a sequence.
class DelayAction : public ActionInterval {
public:
    explicit DelayAction(float d) : ActionInterval(d) {}
    void update(float) override {}
    Action* clone() const override { return new DelayAction(duration_); }
};

// Fills a ProgressTimer towards a percentage. On another kind of node it has no visible effect but
// still takes its full duration.
class ProgressToAction : public ActionInterval {
public:
    ProgressToAction(float d, float p) : ActionInterval(d), to_(p) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        auto* pt = dynamic_cast<ProgressTimer*>(n);
        from_ = pt ? pt->getPercentage() : 0.f;
        if (from_ >= 100.f) from_ = 0.f;  // a full bar starts again from empty
    }
    void update(float t) override {
        if (auto* pt = dynamic_cast<ProgressTimer*>(target_)) pt->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
    }
    Action* clone() const override { return new ProgressToAction(duration_, to_); }

private:
    float to_, from_ = 0;
};

// ----- instant actions -----

class FnInstant : public ActionInstant {
public:
    explicit FnInstant(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void update(float t) override {
        // Progress below 1 is ignored, so under an easing wrapper the function waits for the end.
        if (target_ && t >= 1.f) fn_(target_);
    }
    Action* clone() const override { return new FnInstant(fn_); }

private:
    std::function<void(Node*)> fn_;
};

// Runs a callback on behalf of an owner that it refers to only weakly, so a pending action does
// not keep the owner alive. If the owner has gone by then, the callback is skipped.
class CallFuncAction : public ActionInstant {
public:
    CallFuncAction(WeakRef<Object> owner, std::function<void()> fn) : owner_(std::move(owner)), fn_(std::move(fn)) {}
    void update(float t) override {
        if (t < 1.f || !target_ || stopped_) return;
        if (!owner_) return;
        // Holds the owner until the callback returns, even if the callback drops the last other
        // reference to it.
        Ref<Object> keep(owner_.get());
        auto fn = fn_;  // the call may release this action
        fn();
    }
    Action* clone() const override { return new CallFuncAction(owner_, fn_); }

private:
    WeakRef<Object> owner_;
    std::function<void()> fn_;
};

// ----- composition -----

class SequenceAction : public ActionInterval {
public:
    // The base class is initialised before children_, so the durations are summed before the
    // vector is moved from.
    explicit SequenceAction(std::vector<Ref<Action>> children)
        : ActionInterval(totalDuration(children)), children_(std::move(children)) {}

    static float totalDuration(const std::vector<Ref<Action>>& cs) {
        float d = 0.f;
        for (auto& c : cs) d += c->getDuration();
        return d;
    }
    float getDuration() const override { return duration_; }

    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        // Children are not started here but when their turn comes, so each one records the node as
        // the previous child left it.
        index_ = 0;
        childStarted_ = false;
        reached_ = 0.0;
    }
    void step(float dt) override {
        if (done_ || !target_) return;
        // advance works from reached_ and the children's own clocks; elapsed_ is kept for a parent
        // that asks how much time remains.
        elapsed_ += dt;
        advance(dt);
    }
    void update(float t) override {
        // Driven by an easing wrapper: move forward to the eased time.
        const double want = static_cast<double>(t) * duration_;
        // Only forward movement counts. When a bounce or back curve dips, the sequence waits until
        // progress passes its furthest point, since finished children cannot be undone.
        if (want > reached_) advance(want - reached_);
        if (t >= 1.f) finishAll();
    }
    bool isDone() const override { return done_; }
    Action* clone() const override {
        std::vector<Ref<Action>> cs;
        for (auto& c : children_) cs.push_back(Ref<Action>::adopt(c->clone()));
        return new SequenceAction(std::move(cs));
    }

private:
    // Spends the given time on the children in order. With children of 0.3 and 0.5, a step of 0.4
    // finishes the first with 0.3, then starts the second and gives it 0.1. Zero-length children
    // need no time, so several in a row run within one call. An empty list is done at once.
    void advance(double time) {
        // A child's callback may drop the last outside reference to this sequence while the loop
        // still uses its members.
        Ref<Action> self(this);
        reached_ += time;
        while (index_ < children_.size()) {
            if (stopped_ || !target_) return;
            Action* child = children_[index_].get();
            if (!childStarted_) {
                child->startWithTarget(target_);
                childStarted_ = true;
            }
            if (endless(child)) {
                // An endless child takes all the time and is never passed, so children after it do
                // not run.
                child->step(static_cast<float>(time));
                return;
            }
            const double need = remainingOf(child);
            if (time + kEps >= need) {
                child->step(static_cast<float>(need));
                // The child's callback may have stopped the sequence, in which case the next child
                // must not start.
                if (stopped_) return;
                time = std::max(0.0, time - need);
                if (time < kEps) time = 0.0;  // rounding of frame steps is not time
                ++index_;
                childStarted_ = false;
                continue;
            }
            child->step(static_cast<float>(time));
            return;
        }
        done_ = true;
    }
    void finishAll() {
        while (!done_ && !stopped_ && target_) advance(duration_ + 1.0);
    }

    std::vector<Ref<Action>> children_;
    std::size_t index_ = 0;
    bool childStarted_ = false;
    double reached_ = 0.0;
};

// Runs its children side by side from a common start and is done when the last of them is; with no
// children it finishes on its first step.
class SpawnAction : public ActionInterval {
public:
    explicit SpawnAction(std::vector<Ref<Action>> children)
        : ActionInterval(maxDuration(children)), children_(std::move(children)) {}
    static float maxDuration(const std::vector<Ref<Action>>& cs) {
        float d = 0.f;
        for (auto& c : cs) d = std::max(d, c->getDuration());
        return d;
    }
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        for (auto& c : children_) c->startWithTarget(n);
    }
    void step(float dt) override {
        if (done_ || !target_) return;
        Ref<Action> self(this);
        elapsed_ += dt;
        bool all = true;
        for (auto& c : children_) {
            if (stopped_) return;
            if (c->isDone()) continue;
            // Caps the step at what the child has left, so a child with 0.1 remaining gets 0.1 of
            // a 0.25 frame and its clock stops at its duration.
            const double rem = endless(c.get()) ? dt : std::min<double>(dt, remainingOf(c.get()));
            c->step(static_cast<float>(rem));
            if (!c->isDone()) all = false;
        }
        if (all) done_ = true;
    }
    void update(float t) override {
        for (auto& c : children_) {
            auto* iv = asInterval(c.get());
            if (!iv || endless(iv)) continue;
            const float d = iv->getDuration();
            // Converts shared progress to the child's own. In a spawn of 1.0, a child of 0.25 is
            // at 0.4 when t is 0.1, and is held at 1 from t = 0.25 on.
            iv->update(d <= 0.f ? 1.f : std::min(1.f, t * duration_ / d));
        }
        if (t >= 1.f) done_ = true;
    }
    Action* clone() const override {
        std::vector<Ref<Action>> cs;
        for (auto& c : children_) cs.push_back(Ref<Action>::adopt(c->clone()));
        return new SpawnAction(std::move(cs));
    }

private:
    std::vector<Ref<Action>> children_;
};

// Repeats `inner` `times` times (0 = forever), carrying left-over time across
// the restart so that a loop keeps its period exactly.
class RepeatAction : public ActionInterval {
public:
    RepeatAction(Action* inner, unsigned times)
        : ActionInterval(times == 0 ? 0.f : inner->getDuration() * static_cast<float>(times)), inner_(inner), times_(times) {}
    float getDuration() const override {
        return times_ == 0 ? std::numeric_limits<float>::infinity() : duration_;
    }
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        count_ = 0;
        inner_->startWithTarget(n);
    }
    void step(float dt) override {
        if (done_ || !target_) return;
        Ref<Action> self(this);
        elapsed_ += dt;
        double time = dt;
        // The loop below ends by using up time. An inner action of zero length uses none, so
        // repeating it there would spin until the guard stops it; an endless one has no pass end
        // to look for.
        if (inner_->getDuration() <= 0.f || endless(inner_.get())) {
            // Instant or endless inner action: one pass per frame at most.
            inner_->step(static_cast<float>(time));
            if (inner_->isDone()) restartOrFinish();
            return;
        }
        // With an inner action of 0.25, a step of 0.6 completes two passes and gives 0.1 to the
        // third. The guard bounds the work when a huge step meets a very short inner action.
        for (int guard = 0; guard < 10000; ++guard) {
            if (stopped_ || !target_) return;
            const double need = remainingOf(inner_.get());
            if (time + kEps < need) {
                inner_->step(static_cast<float>(time));
                return;
            }
            inner_->step(static_cast<float>(need));
            time = std::max(0.0, time - need);
            // The callback may have stopped the repeat, and restarting would clear the inner
            // action's own stopped_ flag.
            if (stopped_ || !restartOrFinish()) return;
            if (time <= kEps) {
                // The pass ended right on the frame, so the new one is stepped with no time. This
                // applies its opening state now, and a sequence also runs its leading zero-length
                // children in this frame.
                inner_->step(0.f);
                return;
            }
        }
    }
    void update(float t) override {}
    bool isDone() const override { return done_; }
    Action* clone() const override { return new RepeatAction(inner_->clone(), times_); }

    ~RepeatAction() override = default;

private:
    // True when the inner action starts again.
    bool restartOrFinish() {
        // With times_ = 3, the first two completed passes restart and the third finishes. For
        // times_ = 0 the count is not consulted.
        ++count_;
        if (times_ != 0 && count_ >= times_) {
            done_ = true;
            return false;
        }
        // A restart reads the node afresh, so a repeated rotateBy continues from the angle the
        // last pass reached.
        inner_->startWithTarget(target_);
        return true;
    }
    Ref<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;

};

// Reshapes the progress of one inner action. The inherited step keeps the clock, and the inner
// action is driven through update alone, so its own elapsed_ and done_ are not advanced by a step.
class EaseAction : public ActionInterval {
public:
    enum Kind { BounceOut, BounceIn, BackOut, BackIn };
    EaseAction(ActionInterval* inner, Kind k) : ActionInterval(inner->getDuration()), inner_(inner), kind_(k) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        inner_->startWithTarget(n);
    }
    void update(float t) override {
        if (t >= 1.f) {
            // Passes exactly 1, so the inner action takes its exact-end branch whatever the curve
            // would compute.
            inner_->update(1.f);
            return;
        }
        inner_->update(ease(t));
    }
    Action* clone() const override {
        return new EaseAction(static_cast<ActionInterval*>(inner_->clone()), kind_);
    }
    ~EaseAction() override = default;

    // Four parabolas, each touching 1 where it meets the next. Since 7.5625 is 2.75 squared, the
    // first reaches 1 at t = 1 / 2.75; the later ones are shifted in time and raised, so the dips
    // get shallower: 0.75, 0.9375, 0.984375.
    static float bounceTime(float t) {
        if (t < 1.f / 2.75f) return 7.5625f * t * t;
        if (t < 2.f / 2.75f) {
            t -= 1.5f / 2.75f;
            return 7.5625f * t * t + 0.75f;
        }
        if (t < 2.5f / 2.75f) {
            t -= 2.25f / 2.75f;
            return 7.5625f * t * t + 0.9375f;
        }
        t -= 2.625f / 2.75f;
        return 7.5625f * t * t + 0.984375f;
    }
    float ease(float t) const {
        constexpr float overshoot = 1.70158f;
        switch (kind_) {
            case BounceOut: return bounceTime(t);
            // The same curve reversed in time and value: at t = 0.5 bounceTime gives 0.765625, so
            // this gives 0.234375.
            case BounceIn: return 1.f - bounceTime(1.f - t);
            case BackOut: {
                const float u = t - 1.f;
                // Overshoots before settling: at t = 0.5, u is -0.5 and the result is about 1.088.
                return u * u * ((overshoot + 1.f) * u + overshoot) + 1.f;
            }
            // Pulls back first, so early results are negative: at t = 0.5 it is about -0.088.
            case BackIn: return t * t * ((overshoot + 1.f) * t - overshoot);
        }
        return t;
    }

private:
    Ref<ActionInterval> inner_;
    Kind kind_;
};

class AnimateAction : public ActionInterval {
public:
    explicit AnimateAction(Animation* anim) : ActionInterval(anim ? anim->duration() : 0.f), anim_(anim) {}
    void startWithTarget(Node* n) override {
        ActionInterval::startWithTarget(n);
        // No frame index equals -1, so the first update of each run sets a frame even if the last
        // run ended on the same one.
        shown_ = -1;
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            // The Ref keeps the first picture alive while other frames are shown, so it can be put
            // back at the end.
            originalTexture_ = s->getTexture();
            originalFile_ = s->getTextureFile();
        }
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || !anim_ || anim_->frames().empty()) return;
        const auto& frames = anim_->frames();
        const int n = static_cast<int>(frames.size());
        if (t >= 1.f && anim_->restoreOriginalFrame()) {
            sprite->setDisplayFrame(originalTexture_.get(), originalFile_);
            return;
        }
        // Gives each frame an equal share of the progress: with 4 frames, t = 0.5 shows index 2.
        // At t = 1 the product is 4, one past the end, and min brings it back to 3.
        int index = std::min(n - 1, static_cast<int>(t * static_cast<float>(n)));
        // Several updates usually fall within one frame, so the sprite is touched only when the
        // index changes.
        if (index != shown_) {
            sprite->setDisplayFrame(frames[index].texture.get(), frames[index].file);
            shown_ = index;
        }
    }
    Action* clone() const override { return new AnimateAction(anim_.get()); }

private:
    Ref<Animation> anim_;
    Ref<Texture> originalTexture_;
    std::string originalFile_;
    int shown_ = -1;
};

// Takes a reference to each action, so the children outlive the pool that their factories put them
// in. Nulls are dropped, which lets a sequence or spawn continue with the rest.
std::vector<Ref<Action>> collect(const std::vector<Action*>& actions) {
    std::vector<Ref<Action>> out;
    for (Action* a : actions) {
        if (a) out.emplace_back(a);
        else log("sequence/spawn: null action skipped");
    }
    return out;
}

}  // namespace

ActionInterval* moveTo(float d, Vec2 p) { return autoreleased(new MoveAction(d, p, false)); }
ActionInterval* moveBy(float d, Vec2 v) { return autoreleased(new MoveAction(d, v, true)); }
ActionInterval* scaleTo(float d, float s) { return autoreleased(new ScaleAction(d, s, s, false)); }
ActionInterval* scaleTo(float d, float sx, float sy) { return autoreleased(new ScaleAction(d, sx, sy, false)); }
ActionInterval* scaleBy(float d, float s) { return autoreleased(new ScaleAction(d, s, s, true)); }
ActionInterval* rotateTo(float d, float deg) { return autoreleased(new RotateToAction(d, deg)); }
ActionInterval* rotateBy(float d, float deg) { return autoreleased(new RotateByAction(d, deg)); }
ActionInterval* jumpTo(float d, Vec2 p, float h, int j) { return autoreleased(new JumpAction(d, p, h, j, false)); }
ActionInterval* jumpBy(float d, Vec2 v, float h, int j) { return autoreleased(new JumpAction(d, v, h, j, true)); }
ActionInterval* fadeIn(float d) { return autoreleased(new FadeAction(d, FadeAction::In, 255)); }
ActionInterval* fadeOut(float d) { return autoreleased(new FadeAction(d, FadeAction::Out, 0)); }
ActionInterval* fadeTo(float d, std::uint8_t o) { return autoreleased(new FadeAction(d, FadeAction::To, o)); }
ActionInterval* tintTo(float d, Color3B c) { return autoreleased(new TintAction(d, c)); }
ActionInterval* delayTime(float d) { return autoreleased(new DelayAction(d)); }
ActionInterval* sequence(std::initializer_list<Action*> a) { return sequence(std::vector<Action*>(a)); }
ActionInterval* sequence(const std::vector<Action*>& a) { return autoreleased(new SequenceAction(collect(a))); }
ActionInterval* spawn(std::initializer_list<Action*> a) { return autoreleased(new SpawnAction(collect(a))); }
ActionInterval* repeat(Action* a, unsigned times) {
    if (!a) return nullptr;
    // Zero means forever inside RepeatAction, so a request for 0 repeats is raised to 1 and cannot
    // become an endless loop.
    return autoreleased(new RepeatAction(a, std::max(1u, times)));
}
// Returns a plain Action, so the result cannot be passed directly to the easing functions, which
// take an ActionInterval.
Action* repeatForever(Action* a) {
    if (!a) return nullptr;
    return autoreleased(new RepeatAction(a, 0));
}
// Null passes through the easing factories, so a missing inner action reaches sequence or spawn as
// null and is skipped there.
ActionInterval* easeBounceOut(ActionInterval* i) { return i ? autoreleased(new EaseAction(i, EaseAction::BounceOut)) : nullptr; }
ActionInterval* easeBounceIn(ActionInterval* i) { return i ? autoreleased(new EaseAction(i, EaseAction::BounceIn)) : nullptr; }
ActionInterval* easeBackOut(ActionInterval* i) { return i ? autoreleased(new EaseAction(i, EaseAction::BackOut)) : nullptr; }
ActionInterval* easeBackIn(ActionInterval* i) { return i ? autoreleased(new EaseAction(i, EaseAction::BackIn)) : nullptr; }
ActionInterval* progressTo(float d, float p) { return autoreleased(new ProgressToAction(d, p)); }
ActionInterval* show() { return autoreleased(new FnInstant([](Node* n) { n->setVisible(true); })); }
ActionInterval* hide() { return autoreleased(new FnInstant([](Node* n) { n->setVisible(false); })); }
ActionInterval* place(Vec2 p) { return autoreleased(new FnInstant([p](Node* n) { n->setPosition(p); })); }
ActionInterval* removeSelf() { return autoreleased(new FnInstant([](Node* n) { n->removeFromParent(); })); }
ActionInterval* callFunc(Object* owner, std::function<void()> fn) {
    return autoreleased(new CallFuncAction(WeakRef<Object>(owner), std::move(fn)));
}
ActionInterval* animate(Animation* a) {
    if (!a) {
        log("animate: null animation");
        // A zero-length delay stands in, so the caller gets a usable action and a surrounding
        // sequence goes straight on.
        return autoreleased(new DelayAction(0.f));
    }
    return autoreleased(new AnimateAction(a));
}

// ----- Animation -----

Animation* Animation::create(const std::vector<std::string>& files, float delay) {
    return makeAutoreleased<Animation>(files, delay);
}

bool Animation::init(const std::vector<std::string>& files, float delay) {
    // A negative delay is raised to 0.
    delay_ = std::max(0.f, delay);
    for (const auto& f : files) {
        Ref<Texture> t = TextureCache::shared().addImage(f);
        // A picture that fails to load leaves no gap: later frames move up. The result can even be
        // an animation without frames, which still counts as created; AnimateAction checks for
        // that before it indexes.
        if (!t) continue;  // the cache has logged it
        frames_.push_back({t, f});
    }
    return true;
}

}  // namespace fw
