// The blood pressure check the examination room pushes over itself: the
// patient's arm lies in a cuff, each press of the pump widens the cuff and
// lifts the gauge's needle, each release lets a high needle sink a little, and
// a quiet spell after pumping ends the check with a good-job panel and a pop
// back to the room.
#pragma once

#include "common/SceneCommon.h"
#include "common/XTLayer.h"
#include "fw/action.h"
#include "fw/label.h"
#include "fw/menu.h"
#include "fw/particle_system.h"
#include "fw/sprite.h"

class MenuPanel;

class Blood_Pressure : public XTLayer {
public:
    static fw::Scene* scene();
    static Blood_Pressure* create();
    bool init() override;

    void Blood_Pressure_PumpAction();
    void Blood_Pressure_Cheking_Player();
    void Blood_Pressure_Cheking_Done();
    void Back_LevelAction();
    void keyBackClicked() override;

    // The check takes raw touches itself: no gesture hooks run here.
    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;

    // Idle seconds at which the check ends, and the value that marks it ended.
    static constexpr int kIdleSecondsToFinish = 3;
    static constexpr int kFinishedIdleSeconds = 4;
    static constexpr float kNeedleStep = 50.f;
    static constexpr float kNeedleTop = 360.f;
    static constexpr float kNeedleSinkFrom = 125.f;
    static constexpr float kCuffStep = 0.02f;
    static constexpr float kCuffMaxWidth = 1.2f;
    static constexpr float kReturnDelay = 3.f;

    // What tests read of the check; they change it only by touches and time.
    const fw::Sprite* cuffSprite() const { return cuff_; }
    const fw::Sprite* needleSprite() const { return needle_; }
    const fw::Sprite* hintArrow() const { return hintArrow_; }
    const fw::MenuItemImage* pumpItem() const { return pumpItem_; }
    const MenuPanel* pumpMenu() const { return pumpMenu_; }
    const fw::MenuItemImage* backItem() const { return backItem_; }
    const fw::Label* liveReadingLabel() const { return readingLabel_; }
    const fw::Label* finalReadingLabel() const { return goodJob_.plateText; }
    const fw::Sprite* goodJobBackground() const { return goodJob_.background; }
    const fw::ParticleSystem* celebration() const { return celebration_.get(); }
    float reading() const { return reading_; }
    bool pumpingStarted() const { return pumpingStarted_; }
    int idleSeconds() const { return idleSeconds_; }

    // The one door tests have in, for a needle angle no run of presses hits
    // exactly (a release at 125 or 359.5 degrees). Defined by the tests.
    struct TestAccess;
    friend struct TestAccess;

private:
    void finishCheck();
    void touchedAgain() { idleSeconds_ = 0; }

    DesignSpace space;
    fw::Sprite* background_ = nullptr;
    fw::Sprite* cuff_ = nullptr;
    fw::Sprite* needle_ = nullptr;
    fw::MenuItemImage* pumpItem_ = nullptr;
    MenuPanel* pumpMenu_ = nullptr;
    fw::Label* readingLabel_ = nullptr;
    fw::MenuItemImage* backItem_ = nullptr;
    fw::Sprite* hintArrow_ = nullptr;
    GoodJobPanel goodJob_;
    fw::WeakRef<fw::ParticleSystem> celebration_;
    float reading_ = 0.f;
    bool pumpingStarted_ = false;
    int idleSeconds_ = 0;
    bool pumpSoundStarted_ = false;
};
