// What every scene of the game shares: the design-space factors, the
// scene-with-one-layer pattern, hit tests and picture names.
#pragma once

#include <string>
#include <utility>

#include "fw/director.h"
#include "fw/label.h"
#include "fw/layer.h"
#include "fw/menu.h"
#include "fw/scene.h"
#include "fw/sprite.h"

// Where a node waits while hidden: far outside any window, so it keeps its
// state and running actions and no hit test ever reaches it.
inline const fw::Vec2 kOffScreen{10000.f, 10000.f};
// Farther still, for what hides in the middle of a gesture or a share (the
// navigation buttons while something is dragged, the home Play sign).
inline const fw::Vec2 kFarOffScreen{100000000.f, 100000000.f};

// Hit tests on bounding boxes; a node that was never built is never hit.
inline bool overlaps(const fw::Node* a, const fw::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}
inline bool contains(const fw::Node* n, fw::Vec2 p) { return n && n->boundingBox().containsPoint(p); }

inline void playEffect(const char* file, bool loop = false) { fw::Director::shared().audio().playEffect(file, loop); }

// A picture's name from a pattern with one number in it ("Germs_ipad%d.png").
std::string numberedName(const char* pattern, int n);

// Window size and the two design factors, read once when a scene is built.
// The window the game reads is always the design space, so the factors are 1;
// they stay so that every layout reads as design points times the factors.
struct DesignSpace {
    fw::Size win;
    float sx = 1.f, sy = 1.f;
    static DesignSpace read() {
        DesignSpace d;
        d.win = fw::Director::shared().getWinSize();
        d.sx = d.win.width / fw::kDesignSize.width;
        d.sy = d.win.height / fw::kDesignSize.height;
        return d;
    }
    fw::Vec2 at(float x, float y) const { return {x * sx, y * sy}; }
    fw::Vec2 at(fw::Vec2 p) const { return at(p.x, p.y); }
    // Places a node at a design point, scaled by the two factors, as a child of parent.
    template <class N>
    N* place(fw::Node* parent, N* n, float x, float y, int z = 0) const {
        n->setPosition(at(x, y));
        n->setScale(sx, sy);
        parent->addChild(n, z);
        return n;
    }
    float buttonScale() const { return (sx + sy) / 2.f; }
};

// A new scene holding a freshly created layer of class L (nothing when the
// layer fails to build).
template <class L>
fw::Scene* sceneWith() {
    fw::Scene* scene = fw::Scene::create();
    scene->init();
    if (L* layer = L::create()) scene->addChild(layer);
    return scene;
}

// Two-step construction for layers: construct, init, autorelease.
template <class L, class... Args>
L* createLayer(Args&&... args) {
    L* layer = new L(std::forward<Args>(args)...);
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// What every scene but the splash does first when its layer is built: tells the
// host whether the home screen shows, turns on the back key and touches, and
// reads the design space for the rest of the build.
DesignSpace beginScene(fw::Layer* layer, bool homeScreen = false);

// A single image button in a menu of its own, at a design point.
fw::Menu* singleButtonMenu(fw::MenuItemImage* item, fw::Vec2 at, int z = 0);

inline constexpr const char* kBackButtonPicture = "Back_To_PlayArea.png";

// A button that waits above the top edge and drops in to a design point,
// bouncing three times, lower each time.
struct DropInButton {
    fw::MenuItemImage* item = nullptr;
    fw::Menu* menu = nullptr;
};
// The item is scaled (sx, sy * heightFactor); its menu is added to parent at z.
DropInButton addDropInButton(fw::Node* parent, fw::MenuItemImage* item, const DesignSpace& ds, fw::Vec2 to, int z = 0,
                             float heightFactor = 1.f);
template <class L>
DropInButton addDropInButton(L* layer, void (L::*action)(), const DesignSpace& ds, fw::Vec2 to, int z = 0,
                             const char* picture = kBackButtonPicture, float heightFactor = 1.f) {
    return addDropInButton(layer, fw::MenuItemImage::create(picture, picture, layer, action), ds, to, z, heightFactor);
}

// The end-of-check panel of the blood pressure check and the stomach check:
// background, turning stripe, title, the patient, a plate and a text on it;
// built hidden.
struct GoodJobPanel {
    struct Text {
        const char* text;
        const char* font;
        float size;
        int z;
    };
    fw::Sprite* background = nullptr;
    fw::Sprite* stripe = nullptr;
    fw::Label* title = nullptr;
    fw::Sprite* patient = nullptr;
    fw::Sprite* plate = nullptr;
    fw::Label* plateText = nullptr;

    static GoodJobPanel build(fw::Node* parent, const DesignSpace& ds, int patient, const Text& title,
                              const Text& plateText);
    void setVisible(bool shown) const;
};

// The font of the good-job titles (and of the stomach check's clock).
inline constexpr const char* kTitleFont = "Title_Font.ttf";

fw::TransitionScene* pageTurn(fw::Scene* target, bool backwards = false);
fw::TransitionScene* fadeUp(fw::Scene* target);

// A button's menu dropping in from above the top edge to `to` and bouncing three times, lower each time.
fw::Action* dropInBounce(fw::Vec2 to, float sy);
