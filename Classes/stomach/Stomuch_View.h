// The stomach check: eight cavities hide on the patient's insides under a dark
// hider; lifting the finger with the finder over a cavity finds it, against a clock.
#pragma once

#include <array>

#include "common/SceneCommon.h"
#include "common/XTLayer.h"
#include "fw/action.h"
#include "fw/label.h"
#include "fw/menu.h"
#include "fw/particle_system.h"

class Stomuch_View : public XTLayer {
public:
    static fw::Scene* scene();
    static Stomuch_View* create();
    bool init() override;

    void Timer_Count();
    void Back_LevelAction();
    void keyBackClicked() override;

    // The scene takes raw touches itself: no gesture hooks run here.
    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;

    static constexpr int kLayouts = 7;
    static const std::array<std::array<fw::Vec2, 8>, kLayouts> kCavityLayouts;

    fw::Sprite* cavity(int i) const { return cavities[i]; }
    bool found(int i) const { return cavityFound[i]; }
    fw::Sprite* finderSprite() const { return finder; }
    fw::Sprite* hider() const { return blackHider; }
    fw::Label* timeText() const { return goodJob.plateText; }
    fw::MenuItemImage* levelItem() const { return levelButton; }
    fw::Label* goodJobTitle() const { return goodJob.title; }
    int layout() const { return layout_; }
    int seconds() const { return elapsedSeconds; }

private:
    void keepPoint(const fw::TouchSet& touches);

    fw::Vec2 touchPoint;
    DesignSpace space;
    // The level button is a little flatter than the design scale.
    static constexpr float kLevelButtonHeight = 0.8f;
    fw::Sprite* background = nullptr;
    fw::MenuItemImage* levelButton = nullptr;
    fw::Menu* levelMenu = nullptr;
    std::array<fw::Sprite*, 8> cavities{};
    std::array<bool, 8> cavityFound{};
    fw::Sprite* blackHider = nullptr;
    fw::Sprite* finder = nullptr;
    fw::Sprite* heart = nullptr;
    fw::Ref<fw::Animation> heartAnimation;
    fw::Ref<fw::Action> heartBeatOnce;
    fw::Ref<fw::Action> heartBeatForever;
    GoodJobPanel goodJob;
    int elapsedSeconds = 0;
    int layout_ = 0;
};
