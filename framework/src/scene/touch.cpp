/*
 * Hands touches to registered delegates, lowest priority number first. Targeted entries are asked
 * first, one touch at a time, and the touches nobody swallowed then go to the standard entries as
 * one set. A targeted entry that accepts a touch in Began keeps its id in claimed, and gets the
 * later phases only of touches it claimed. Entries are shared pointers so that a running
 * dispatch() sees the removed flag set by remove() and removeAll().
 */
#include "fw/log.h"
#include "fw/touch.h"

#include <algorithm>

#include "fw/node.h"

namespace fw {

void TouchDispatcher::insertSorted(std::vector<std::shared_ptr<Entry>>& list, std::shared_ptr<Entry> e) {
    // Among equal priorities the newest registration comes first: it belongs to
    // the node added last, which is drawn on top of the others.
    auto it = std::lower_bound(list.begin(), list.end(), e->priority,
                               [](const std::shared_ptr<Entry>& x, int p) { return x->priority < p; });
    // The iterator stands before the first entry of equal priority: adding 0 to {-1, 0, 5} inserts
    // at index 1.
    list.insert(it, std::move(e));
}

void TouchDispatcher::addTargeted(Node* node, TargetedTouchDelegate* d, int priority, bool swallows) {
    if (!node || !d) return;
    // A second registration changes nothing, even with another delegate or priority; call remove()
    // first to change them. The standard list is checked separately, so one node may be in both.
    for (auto& e : targeted_)
        if (e->node == node && !e->removed) return;  // already registered
    auto e = std::make_shared<Entry>();
    e->node = node;
    e->targeted = d;
    e->priority = priority;
    e->swallows = swallows;
    insertSorted(targeted_, std::move(e));
}

void TouchDispatcher::addStandard(Node* node, StandardTouchDelegate* d, int priority) {
    if (!node || !d) return;
    for (auto& e : standard_)
        if (e->node == node && !e->removed) return;
    auto e = std::make_shared<Entry>();
    e->node = node;
    e->standard = d;
    e->priority = priority;
    insertSorted(standard_, std::move(e));
}

void TouchDispatcher::remove(Node* node) {
    for (auto* list : {&targeted_, &standard_}) {
        // Mark before erasing: a dispatch() in progress holds its own list of these entries and
        // would otherwise still call the delegate.
        for (auto& e : *list)
            if (e->node == node) e->removed = true;
        std::erase_if(*list, [](const std::shared_ptr<Entry>& e) { return e->removed; });
    }
}

void TouchDispatcher::removeAll() {
    for (auto* list : {&targeted_, &standard_}) {
        for (auto& e : *list) e->removed = true;
        list->clear();
    }
}

bool TouchDispatcher::isRegistered(const Node* node) const {
    for (auto* list : {&targeted_, &standard_})
        for (auto& e : *list)
            if (e->node == node && !e->removed) return true;
    return false;
}

void TouchDispatcher::dispatch(TouchPhase phase, const TouchSet& touches) {
    if (!enabled_ || touches.empty()) return;
    TouchSet remaining = touches;

    // Handlers may register, unregister or destroy nodes while we call them:
    // work on a copy and skip entries that were removed meanwhile.
    std::vector<std::shared_ptr<Entry>> handlers = targeted_;
    for (auto& e : handlers) {
        if (remaining.empty()) break;
        for (std::size_t i = 0; i < remaining.size();) {
            // Tested for each touch, since the callback for the previous one may have removed this
            // entry.
            if (e->removed) break;
            Ref<Touch> touch = remaining[i];
            const int id = touch->getID();
            bool claimedHere = false;
            // Keeps the node alive through the callback, even if the handler drops the last other
            // reference.
            Ref<Node> keep(e->node);
            if (phase == TouchPhase::Began) {
                if (e->targeted->touchBegan(touch.get())) {
                    // A delegate that unregisters itself inside touchBegan() records no claim, but
                    // the touch still counts as taken and can be swallowed.
                    if (!e->removed) e->claimed.push_back(id);
                    claimedHere = true;
                }
            } else {
                auto it = std::find(e->claimed.begin(), e->claimed.end(), id);
                if (it != e->claimed.end()) {
                    claimedHere = true;
                    // The claim is erased before the callback, because a nested dispatch() could
                    // change the list and invalidate the iterator.
                    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) e->claimed.erase(it);
                    if (phase == TouchPhase::Moved) e->targeted->touchMoved(touch.get());
                    else if (phase == TouchPhase::Ended) e->targeted->touchEnded(touch.get());
                    else e->targeted->touchCancelled(touch.get());
                }
            }
            // Erasing moves the next touch to index i, so i advances only when the touch stays for
            // later handlers.
            if (claimedHere && e->swallows) remaining.erase(remaining.begin() + static_cast<long>(i));
            else ++i;
        }
    }

    if (remaining.empty()) return;
    // Copied only now, so standard handlers registered by the targeted callbacks above are
    // included.
    handlers = standard_;
    for (auto& e : handlers) {
        if (e->removed) continue;
        Ref<Node> keep(e->node);
        switch (phase) {
            case TouchPhase::Began: e->standard->touchesBegan(remaining); break;
            case TouchPhase::Moved: e->standard->touchesMoved(remaining); break;
            case TouchPhase::Ended: e->standard->touchesEnded(remaining); break;
            case TouchPhase::Cancelled: e->standard->touchesCancelled(remaining); break;
        }
    }
}

}  // namespace fw
