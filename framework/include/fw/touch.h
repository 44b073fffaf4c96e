// Touches and their routing. Targeted handlers (one touch at a time, by
// priority, lowest number first) see a touch first and may swallow it; the
// standard multi-touch handlers of layers then get what nobody swallowed.
// Among equal priorities, the handler registered last (drawn on top) goes first.
#pragma once

#include <memory>
#include <vector>

#include "fw/object.h"
#include "fw/types.h"

namespace fw {

class Node;

class Touch : public Object {
public:
    int getID() const { return id_; }
    // Design points, origin bottom left (what the game works in).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // Frame pixels, origin top left (as the host reports them).
    Vec2 getLocationInView() const { return view_; }

    void set(int id, Vec2 view, Vec2 location) {
        id_ = id;
        previous_ = started_ ? location_ : location;
        if (!started_) start_ = location;
        started_ = true;
        view_ = view;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 view_, location_, previous_, start_;
    bool started_ = false;
};

using TouchSet = std::vector<Ref<Touch>>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A node that takes single touches.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    // True claims the touch: the rest of it comes here.
    virtual bool touchBegan(Touch* touch) = 0;
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}
};

// A node that takes touch sets.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const TouchSet& touches) {}
    virtual void touchesMoved(const TouchSet& touches) {}
    virtual void touchesEnded(const TouchSet& touches) {}
    virtual void touchesCancelled(const TouchSet& touches) {}
};

class TouchDispatcher {
public:
    void addTargeted(Node* node, TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandard(Node* node, StandardTouchDelegate* d, int priority = 0);
    // Removes every registration of the node.
    void remove(Node* node);
    void removeAll();
    bool isRegistered(const Node* node) const;

    void dispatch(TouchPhase phase, const TouchSet& touches);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    std::size_t handlerCount() const { return targeted_.size() + standard_.size(); }

private:
    struct Entry {
        Node* node = nullptr;
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::vector<int> claimed;  // ids of touches this handler claimed
    };
    static void insertSorted(std::vector<std::shared_ptr<Entry>>& list, std::shared_ptr<Entry> e);

    std::vector<std::shared_ptr<Entry>> targeted_;
    std::vector<std::shared_ptr<Entry>> standard_;
    std::vector<std::shared_ptr<Entry>> scratch_;
    bool enabled_ = true;
};

}  // namespace fw
