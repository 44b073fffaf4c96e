// Timed actions. An action runs on one node (its target), which owns it; a
// finite action ends exactly on its target value.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fw/object.h"
#include "fw/types.h"

namespace fw {

class Node;
class Texture;

class Action : public Object {
public:
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh, unstarted copy.
    virtual Action* clone() const = 0;
    // The duration for sequencing; instant actions are 0, endless ones infinite.
    virtual float getDuration() const { return 0.f; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isStopped() const { return stopped_; }
    void markStopped() { stopped_ = true; }
    void detachTarget() { target_ = nullptr; stopped_ = true; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    bool stopped_ = false;
};

// An action with a duration, driven by update(t) with t running 0..1.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }
    // t in [0, 1]; called with exactly 1 at the end.
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float duration) : duration_(duration > 0.f ? duration : 0.f) {}
    float duration_ = 0.f;
    double elapsed_ = 0.0;
    bool done_ = false;
};

// Runs once, at its first step.
class ActionInstant : public ActionInterval {
public:
    ActionInstant() : ActionInterval(0.f) {}
};

// ----- factories (all return autoreleased actions) -----

ActionInterval* moveTo(float duration, Vec2 p);
ActionInterval* moveBy(float duration, Vec2 delta);
ActionInterval* scaleTo(float duration, float s);
ActionInterval* scaleTo(float duration, float sx, float sy);
ActionInterval* scaleBy(float duration, float s);
ActionInterval* rotateTo(float duration, float degrees);
ActionInterval* rotateBy(float duration, float degrees);
ActionInterval* jumpTo(float duration, Vec2 p, float height, int jumps);
ActionInterval* jumpBy(float duration, Vec2 delta, float height, int jumps);
ActionInterval* fadeIn(float duration);
ActionInterval* fadeOut(float duration);
ActionInterval* fadeTo(float duration, std::uint8_t opacity);
ActionInterval* tintTo(float duration, Color3B c);
ActionInterval* delayTime(float duration);
ActionInterval* sequence(std::initializer_list<Action*> actions);
ActionInterval* sequence(const std::vector<Action*>& actions);
ActionInterval* spawn(std::initializer_list<Action*> actions);
ActionInterval* repeat(Action* action, unsigned times);
Action* repeatForever(Action* action);
ActionInterval* easeBounceOut(ActionInterval* inner);
ActionInterval* easeBounceIn(ActionInterval* inner);
ActionInterval* easeBackOut(ActionInterval* inner);
ActionInterval* easeBackIn(ActionInterval* inner);
// Percentage of a progress timer (see fw/progress_timer.h).
ActionInterval* progressTo(float duration, float percent);
ActionInterval* show();
ActionInterval* hide();
ActionInterval* place(Vec2 p);
ActionInterval* removeSelf();
// Calls fn once. The callback is dropped if `owner` is gone by then, so a
// callback into a scene can never outlive it.
ActionInterval* callFunc(Object* owner, std::function<void()> fn);
template <class T>
ActionInterval* callFunc(T* owner, void (T::*method)()) {
    return callFunc(owner, [owner, method] { (owner->*method)(); });
}

// ----- frame animation -----

class Animation : public Object {
public:
    struct Frame {
        Ref<Texture> texture;
        std::string file;
    };
    // Frames from image files (through the image cache); missing files are
    // skipped with a log line.
    static Animation* create(const std::vector<std::string>& files, float delayPerFrame);
    bool init(const std::vector<std::string>& files, float delayPerFrame);

    const std::vector<Frame>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    float duration() const { return delay_ * static_cast<float>(frames_.size()); }
    void setRestoreOriginalFrame(bool v) { restore_ = v; }
    bool restoreOriginalFrame() const { return restore_; }

private:
    std::vector<Frame> frames_;
    float delay_ = 0.f;
    bool restore_ = false;
};

// Plays an animation on a sprite target.
ActionInterval* animate(Animation* animation);

}  // namespace fw
