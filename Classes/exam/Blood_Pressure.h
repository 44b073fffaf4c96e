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
    const fw::Sprite* cuffSprite() const { return Blood_Pressure_Pad; }
    const fw::Sprite* needleSprite() const { return Blood_Pressure_Meterline; }
    const fw::Sprite* hintArrow() const { return Arrow_Notify; }
    const fw::MenuItemImage* pumpItem() const { return Pump_Item; }
    const MenuPanel* pumpMenu() const { return Pump_Menu; }
    const fw::MenuItemImage* backItem() const { return Back_Item; }
    const fw::Label* liveReadingLabel() const { return Reading_Label; }
    const fw::Label* finalReadingLabel() const { return Good_Job.plateText; }
    const fw::Sprite* goodJobBackground() const { return Good_Job.background; }
    const fw::ParticleSystem* celebration() const { return Celebration_Particles.get(); }
    float reading() const { return Reading; }
    bool pumpingStarted() const { return Pumping_Started; }
    int idleSeconds() const { return Idle_Seconds; }

    // The one door tests have in, for a needle angle no run of presses hits
    // exactly (a release at 125 or 359.5 degrees). Defined by the tests.
    struct TestAccess;
    friend struct TestAccess;

private:
    void finishCheck();
    void touchedAgain() { Idle_Seconds = 0; }

    DesignSpace space;
    fw::Sprite* Blood_Pressure_Bg = nullptr;
    fw::Sprite* Blood_Pressure_Pad = nullptr;
    fw::Sprite* Blood_Pressure_Meterline = nullptr;
    fw::MenuItemImage* Pump_Item = nullptr;
    MenuPanel* Pump_Menu = nullptr;
    fw::Label* Reading_Label = nullptr;
    fw::MenuItemImage* Back_Item = nullptr;
    fw::Sprite* Arrow_Notify = nullptr;
    GoodJobPanel Good_Job;
    fw::WeakRef<fw::ParticleSystem> Celebration_Particles;
    float Reading = 0.f;
    bool Pumping_Started = false;
    int Idle_Seconds = 0;
    bool Pump_Sound_Started = false;
};
