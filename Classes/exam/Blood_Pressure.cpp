#include "exam/Blood_Pressure.h"

#include <cstdio>

#include "common/Globals.h"
#include "common/Patients.h"
#include "shell/GoogleAnalytics.h"
#include "shell/MenuPanel.h"
#include "shell/Patient_Selection.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/log.h"

namespace {

constexpr const char* kReadingFont = "BEBAS";
// Tags for actions that are stopped on their own, apart from the rest.
constexpr int kReturnActionTag = 801;

std::string readingText(float degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", degrees);
    return text;
}
}  // namespace

fw::Scene* Blood_Pressure::scene() { return sceneWith<Blood_Pressure>(); }
Blood_Pressure* Blood_Pressure::create() { return createLayer<Blood_Pressure>(); }

bool Blood_Pressure::init() {
    if (!XTLayer::init()) return false;
    space = beginScene(this);
    const DesignSpace& ds = space;
    const int patient = currentPatient();
    auto place = [&](fw::Node* n, float x, float y, int z) { ds.place(this, n, x, y, z); };
    auto sprite = [&](const std::string& file, float x, float y, int z = 0) {
        fw::Sprite* s = fw::Sprite::create(file);
        place(s, x, y, z);
        return s;
    };

    background_ = sprite("Blood_Pressure_Bg.png", 384, 512);
    background_->setBleeds(true);
    sprite(patientInfo(patient).bloodPressureArm, 384, 512);
    cuff_ = sprite("Blood_Pressure_Pad.png", 440, 686);
    sprite("Blood_Pressure_Meter.png", 190, 290);
    needle_ = sprite("Blood_Pressure_Meterline.png", 190, 400);
    // The needle turns about the dial's hub, which sits near its top right corner.
    needle_->setAnchorPoint({0.83f, 0.73f});
    needle_->setRotation(0.f);
    sprite("Blood_Pressure_Part.png", 492, 56);

    pumpItem_ = fw::MenuItemImage::create("Blood_Pressure_Pump1.png", "Blood_Pressure_Pump2.png", this,
                                          &Blood_Pressure::Blood_Pressure_PumpAction);
    pumpItem_->setScale(ds.sx, ds.sy);
    // A panel, not a plain menu: the press must also reach this layer, whose
    // release handler lets the needle sink.
    pumpMenu_ = MenuPanel::create(pumpItem_, nullptr);
    pumpMenu_->setPosition(ds.at(615, 275));
    addChild(pumpMenu_, 0);

    readingLabel_ = fw::Label::create("0", kReadingFont, 70);
    readingLabel_->setColor(fw::kBlack);
    place(readingLabel_, 190, 320, 0);

    const DropInButton back = addDropInButton(this, &Blood_Pressure::Back_LevelAction, ds, {70, 700}, 100);
    backItem_ = back.item;

    goodJob_ = GoodJobPanel::build(this, ds, patient, {"Blood Pressure", kTitleFont, 100, 45}, {"0", kReadingFont, 100, 40});

    hintArrow_ = sprite("Arrow_Notify.png", 650, 550);
    hintArrow_->setRotation(180.f);
    hintArrow_->runAction(
        fw::repeatForever(fw::sequence({fw::moveTo(1.f, ds.at(650, 560)), fw::moveTo(1.f, ds.at(650, 540))})));

    reading_ = 0.f;
    pumpingStarted_ = false;
    idleSeconds_ = 0;
    pumpSoundStarted_ = false;
    schedule(&Blood_Pressure::Blood_Pressure_Cheking_Done, 0.1f);
    schedule(&Blood_Pressure::Blood_Pressure_Cheking_Player, 1.0f);
    GoogleAnalytics::sendScreen("Quibbleton_Blood_Pressure");
    return true;
}

void Blood_Pressure::Blood_Pressure_PumpAction() {
    // The bob would carry the arrow back on screen, so it stops with it.
    hintArrow_->stopAllActions();
    hintArrow_->setVisible(false);
    hintArrow_->setPosition(kOffScreen);
    idleSeconds_ = 0;
    pumpingStarted_ = true;

    const float cuffWidth = cuff_->getScaleX();
    if (cuffWidth < kCuffMaxWidth * space.sx)
        cuff_->setScaleX(static_cast<float>(static_cast<double>(cuffWidth) + kCuffStep));

    // Read where the needle is now, mid-rise included, so quick presses stack.
    const float angle = needle_->getRotation();
    if (angle < kNeedleTop) {
        needle_->stopAllActions();
        needle_->runAction(fw::rotateTo(0.2f, angle + kNeedleStep));
    }
}

void Blood_Pressure::Blood_Pressure_Cheking_Player() {
    if (!pumpingStarted_) return;
    if (!pumpSoundStarted_) {
        auto& audio = fw::Director::shared().audio();
        audio.stopAllEffects();
        audio.playEffect("BloodPressure.mp3", true);
        pumpSoundStarted_ = true;
    }
    ++idleSeconds_;
}

void Blood_Pressure::Blood_Pressure_Cheking_Done() {
    if (idleSeconds_ != kIdleSecondsToFinish) {
        reading_ = needle_->getRotation();
        readingLabel_->setString(readingText(reading_));
        return;
    }
    finishCheck();
}

void Blood_Pressure::finishCheck() {
    idleSeconds_ = kFinishedIdleSeconds;
    unschedule(&Blood_Pressure::Blood_Pressure_Cheking_Done);
    unschedule(&Blood_Pressure::Blood_Pressure_Cheking_Player);
    pumpMenu_->setEnabled(false);
    setTouchEnabled(false);

    // The reading is what the needle showed at the end, before it falls back.
    reading_ = needle_->getRotation();
    cuff_->stopAllActions();
    cuff_->runAction(fw::scaleTo(2.f, space.sx, space.sy));
    needle_->stopAllActions();
    needle_->runAction(fw::rotateTo(2.f, 0.f));

    fw::ParticleSystem* confetti = fw::ParticleSystem::create("Stomuch_Level_Complete.plist");
    confetti->setScale(space.sx, space.sy);
    confetti->setPosition(space.at(384, 544));
    addChild(confetti, 100);
    celebration_ = fw::WeakRef<fw::ParticleSystem>(confetti);

    goodJob_.setVisible(true);
    goodJob_.plateText->setString(readingText(reading_));

    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("GoodJob.mp3");

    fw::Action* back = fw::sequence({fw::delayTime(kReturnDelay), fw::callFunc(this, &Blood_Pressure::Back_LevelAction)});
    back->setTag(kReturnActionTag);
    runAction(back);
}

void Blood_Pressure::Back_LevelAction() {
    // Leaving by the back button during the end's wait must not pop a second time.
    stopActionByTag(kReturnActionTag);
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("BtnpressSound.mp3");
    requestExamTouchesBack();
    fw::Director::shared().popScene();
}

// The room beneath is left behind for good: patient selection becomes the only scene.
void Blood_Pressure::keyBackClicked() { fw::Director::shared().replaceAllScenes(Patient_Selection::scene()); }

void Blood_Pressure::touchesBegan(const fw::TouchSet&) { touchedAgain(); }

void Blood_Pressure::touchesMoved(const fw::TouchSet&) { touchedAgain(); }

void Blood_Pressure::touchesEnded(const fw::TouchSet&) {
    touchedAgain();
    // Above the low mark every release gives some pressure back; the next
    // press cuts the fall short and climbs from wherever the needle got to.
    const float angle = needle_->getRotation();
    if (angle > kNeedleSinkFrom && angle < kNeedleTop) {
        needle_->stopAllActions();
        const auto drop = static_cast<float>(20 + fw::Director::shared().random().next() % 10);
        needle_->runAction(fw::rotateTo(2.f, angle - drop));
    }
}
