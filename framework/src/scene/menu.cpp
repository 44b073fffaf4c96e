/*
 * Turns touches on a layer into the selection of menu items, and lays those items out around the
 * menu's origin. A touch is tested against the items from front to back, and the one hit is held
 * by weak reference while state_ is TrackingTouch. Ending, cancelling or leaving the scene
 * unselects it and returns the menu to Waiting, the state in which a new touch can be taken.
 * MenuItemImage keeps up to three sprites as children and shows one according to its enabled and
 * selected state.
 */
#include "fw/menu.h"

#include "fw/director.h"
#include "fw/log.h"

namespace fw {

// ----- MenuItem -----

MenuItem::MenuItem() { anchor_ = {0.5f, 0.5f}; }

void MenuItem::setCallback(Object* owner, Callback cb) {
    owner_ = WeakRef<Object>(owner);
    // Remembers that an owner was given, so activate can tell a callback without an owner, which
    // runs, from one whose owner has since died, which does not.
    hasOwner_ = owner != nullptr;
    callback_ = std::move(cb);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    if (hasOwner_ && !owner_) return;
    // The callback may drop the last other reference to this item or its owner, or set a new
    // callback; these two references and the copy keep all three alive until it returns.
    Ref<Node> keep(this);
    Ref<Object> keepOwner(owner_.get());
    auto cb = callback_;
    cb(this);
}

// ----- MenuItemImage -----

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    return makeAutoreleased<MenuItemImage>(normal, selected);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Object* owner, Callback cb) {
    MenuItemImage* item = create(normal, selected);
    if (item) item->setCallback(owner, std::move(cb));
    return item;
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected) {
    setNormalImage(Sprite::create(normal));
    if (!selected.empty()) setSelectedImage(Sprite::create(selected));
    return true;
}

// Swaps the sprite in one slot, taken by reference so the member itself changes. The slot is a
// plain pointer, and the reference held in the child list keeps the sprite alive. The new sprite
// must have no parent yet, because addChild turns away a node that has one.
void MenuItemImage::replaceImage(Sprite*& slot, Sprite* s) {
    if (slot == s) return;
    if (slot) removeChild(slot);
    slot = s;
    if (s) {
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        addChild(s);
    }
    updateImagesVisibility();
}

void MenuItemImage::setNormalImage(Sprite* s) {
    replaceImage(normal_, s);
    // The item's size follows the normal image alone; clearing that image leaves the last size in
    // place.
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemImage::setSelectedImage(Sprite* s) { replaceImage(selected_img_, s); }
void MenuItemImage::setDisabledImage(Sprite* s) { replaceImage(disabled_, s); }

void MenuItemImage::updateImagesVisibility() {
    Sprite* shown = normal_;
    // Disabled comes before selected. A disabled item without a disabled image goes on to the
    // selected test and then falls back to the normal image.
    if (!enabled_ && disabled_) shown = disabled_;
    else if (selected_ && selected_img_) shown = selected_img_;
    for (Sprite* s : {normal_, selected_img_, disabled_})
        if (s) s->setVisible(s == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}
void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}
void MenuItemImage::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImagesVisibility();
}

// ----- Menu -----

Menu* Menu::create() { return createWithArray({}); }
Menu* Menu::createWithItem(MenuItem* item) { return createWithArray({item}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->initWithArray(items)) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size win = Director::shared().getWinSize();
    // The layer ignores its anchor, so this puts the menu's local origin at the window's centre,
    // and items at (0, 0) appear there.
    setPosition(win.width / 2, win.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z keeps the array order as drawing order, with later items in front. A null entry
        // is skipped and uses up no z.
        if (item) addChild(item, z++);
    }
    setTouchEnabled(true);
    return true;
}

void Menu::registerWithTouchDispatcher() {
    Director::shared().touchDispatcher().addTargeted(this, this, kHandlerPriority, true);
}

bool Menu::canTakeTouches() const {
    if (state_ != State::Waiting || !visible_ || !enabled_) return false;
    // visible_ speaks for this node alone. A hidden ancestor hides the menu too, since visit stops
    // there, so the menu must refuse touches then as well.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const auto& kids = sortedChildren();
    // sortedChildren is in drawing order, so going backwards reaches the front item first, and
    // where items overlap the one drawn last wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // A box with no area (an item scaled to 0) is nothing to press, even
        // though a rectangle contains its own edges.
        const Rect r = item->rect();
        if (r.size.width > 0.f && r.size.height > 0.f && r.containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    if (!canTakeTouches()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    Ref<Node> keepMenu(this);
    Ref<Node> keepItem(item);
    // From here canTakeTouches refuses a second touch until the end, cancel or exit handler resets
    // the state.
    state_ = State::TrackingTouch;
    selectedItem_ = WeakRef<MenuItem>(item);
    item->selected();
    item->activate();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* item = itemForTouch(touch);
    // Acts only when the item under the touch changes. Sliding off every item leaves the selection
    // empty but tracking goes on, so sliding back selects again.
    if (item != selectedItem_.get()) {
        if (MenuItem* old = selectedItem_.get()) old->unselected();
        selectedItem_ = WeakRef<MenuItem>(item);
        if (item) item->selected();
    }
}

void Menu::touchEnded(Touch*) {
    if (MenuItem* i = selectedItem_.get()) i->unselected();
    selectedItem_ = {};
    state_ = State::Waiting;
}

void Menu::touchCancelled(Touch*) {
    if (MenuItem* i = selectedItem_.get()) i->unselected();
    selectedItem_ = {};
    state_ = State::Waiting;
}

void Menu::onExit() {
    // A menu leaving mid-touch never sees the end of it.
    if (state_ == State::TrackingTouch) {
        if (MenuItem* i = selectedItem_.get()) i->unselected();
        selectedItem_ = {};
        state_ = State::Waiting;
    }
    Layer::onExit();
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at -padding cancels the padding added after the last item. Widths 40 and 60 with
    // padding 5 give 105, so x starts at -52.5 and the centres land at -32.5 and 22.5. Those are
    // centres because MenuItem anchors in its middle.
    float width = -padding;
    for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.f;
    for (auto& c : sortedChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2.f, 0.f);
        x += w + padding;
    }
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5.f); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // y points up, so the stack starts at its upper edge and the lowest z ends up highest. Heights
    // 20 and 30 with padding 5 start at 27.5, with centres at 17.5 and -12.5.
    float y = height / 2.f;
    for (auto& c : sortedChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0.f, y - h / 2.f);
        y -= h + padding;
    }
}

}  // namespace fw
