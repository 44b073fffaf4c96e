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

    // What tests and tools may look at, read-only: the cavities 0 to 7 and
    // whether each is found, the finder, the hider, the good-job texts, the
    // level button, the layout drawn and the seconds counted.
    const fw::Sprite* cavity(int i) const { return i >= 0 && i < 8 ? cavities[static_cast<std::size_t>(i)] : nullptr; }
    bool found(int i) const { return i >= 0 && i < 8 && cavityFound[static_cast<std::size_t>(i)]; }
    const fw::Sprite* finderSprite() const { return finder; }
    const fw::Sprite* hider() const { return blackHider; }
    const fw::Label* timeText() const { return goodJob.plateText; }
    const fw::MenuItemImage* levelItem() const { return levelButton; }
    const fw::Label* goodJobTitle() const { return goodJob.title; }
    int layout() const { return layout_; }
    int seconds() const { return elapsedSeconds; }
    // The one way in for tests (defined by them): placing a cavity where no
    // layout puts one.
    struct TestAccess;
    friend struct TestAccess;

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
