// What every scene of the game shares: the design-space factors and the
// scene-with-one-layer pattern.
#pragma once

#include <string>

#include "fw/director.h"
#include "fw/menu.h"
#include "fw/scene.h"
#include "fw/sprite.h"

// Where a node waits while hidden: far outside any window, so it keeps its
// state and running actions and no hit test ever reaches it.
inline const fw::Vec2 kOffScreen{10000.f, 10000.f};

// Window size and the two design factors, read once when a scene is built.
struct DesignSpace {
    fw::Size win;
    float sx = 1.f, sy = 1.f;
    static DesignSpace read() {
        DesignSpace d;
        d.win = fw::Director::shared().getWinSize();
        d.sx = d.win.width / 768.0f;
        d.sy = d.win.height * 0.0009765625f;
        return d;
    }
    fw::Vec2 at(float x, float y) const { return {x * sx, y * sy}; }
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
template <class L>
L* createLayer() {
    L* layer = new L();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A single image button in a menu of its own, at a design point.
fw::Menu* singleButtonMenu(fw::MenuItemImage* item, fw::Vec2 at, int z = 0);

fw::TransitionScene* pageTurn(fw::Scene* target, bool backwards = false);
fw::TransitionScene* fadeUp(fw::Scene* target);

// A button's menu dropping in from above the top edge to `to` and bouncing three times, lower each time.
fw::Action* dropInBounce(fw::Vec2 to, float sy);
