// Menus of image buttons. A touch that begins on an enabled item of an
// enabled menu fires the item at once, on touch down; the end of that touch
// only unselects it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fw/layer.h"
#include "fw/sprite.h"

namespace fw {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    MenuItem();
    bool init() override { return true; }
    // The callback is dropped if `owner` is gone by the time the item fires.
    void setCallback(Object* owner, Callback cb);
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item's box in its menu's coordinates.
    Rect rect() const { return boundingBox(); }

protected:
    WeakRef<Object> owner_;
    Callback callback_;
    bool hasOwner_ = false;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Object* owner, Callback cb);
    template <class T>
    static MenuItemImage* create(const std::string& normal, const std::string& selected, T* owner, void (T::*m)(Object*)) {
        return create(normal, selected, owner, [owner, m](MenuItem* item) { (owner->*m)(item); });
    }
    template <class T>
    static MenuItemImage* create(const std::string& normal, const std::string& selected, T* owner, void (T::*m)()) {
        return create(normal, selected, owner, [owner, m](MenuItem*) { (owner->*m)(); });
    }
    bool init(const std::string& normal, const std::string& selected);

    void setNormalImage(Sprite* s);
    void setSelectedImage(Sprite* s);
    void setDisabledImage(Sprite* s);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_img_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

private:
    void replaceImage(Sprite*& slot, Sprite* s);
    void updateImagesVisibility();
    Sprite* normal_ = nullptr;
    Sprite* selected_img_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    // Targeted, priority -128, swallowing what it claims.
    void registerWithTouchDispatcher() override;
    static constexpr int kHandlerPriority = -128;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    enum class State { Waiting, TrackingTouch };
    State state() const { return state_; }
    MenuItem* selectedItem() const { return selectedItem_.get(); }
    void onExit() override;

protected:
    // The visible, enabled item under the touch, topmost first.
    MenuItem* itemForTouch(Touch* touch);
    bool canTakeTouches() const;
    State state_ = State::Waiting;
    WeakRef<MenuItem> selectedItem_;  // an item removed mid-touch must not dangle
    bool enabled_ = true;
};

}  // namespace fw
