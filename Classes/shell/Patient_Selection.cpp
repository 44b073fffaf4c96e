/*
 * Lays out one card per row of kPatientTable and carries the choice on to the next screen. A
 * pressed card calls choosePatient, which stores the number in the global
 * Patient_Selection_Global, wiggles the card and starts a delayed call to Open_Level. Open_Level
 * then turns the page to Level_Selection.
 */
#include "shell/Patient_Selection.h"

#include "common/Globals.h"
#include "common/Patients.h"
#include "shell/GoogleAnalytics.h"
#include "shell/HelloWorld.h"
#include "shell/Level_Selection.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/action.h"
#include "fw/log.h"

fw::Scene* Patient_Selection::scene() { return sceneWith<Patient_Selection>(); }
Patient_Selection* Patient_Selection::create() { return createLayer<Patient_Selection>(); }

bool Patient_Selection::init() {
    if (!fw::Layer::init()) return false;
    const DesignSpace ds = beginScene(this);
    demoClass::ZylPromotion_ShowMoreButton();
    demoClass::ShowFullScreenAd();

    fw::Sprite* bg = ds.place(this, fw::Sprite::create("Patient_Bg1.png"), 384, 512);
    bg->setBleeds(true);
    // Repeating a file name holds that picture longer: the five Patient_Bg2 entries in a row last
    // five frame times.
    bg->runAction(fw::repeatForever(fw::animate(fw::Animation::create(
        {"Patient_Bg1.png", "Patient_Bg2.png", "Patient_Bg2.png", "Patient_Bg2.png", "Patient_Bg2.png",
         "Patient_Bg2.png", "Patient_Bg1.png", "Patient_Bg2.png"},
        0.3f))));

    for (const Patient& p : kPatientTable) {
        fw::MenuItemImage* card = fw::MenuItemImage::create(p.selectionCard, p.selectionCard, this,
                                                            [this, n = p.number](fw::MenuItem*) { choosePatient(n); });
        card->setScale(ds.sx, ds.sy);
        addChild(singleButtonMenu(card, ds.at(p.selectionCardAt.x, p.selectionCardAt.y)), 0);
        // Patient numbers start at 1 and slots at 0, so every number in the table must lie between
        // 1 and kPatientCount.
        patients_[p.number - 1] = card;
    }
    backMenu_ = addDropInButton(this, &Patient_Selection::Back_LevelAction, ds, {70, 850}).menu;
    GoogleAnalytics::sendScreen("Quibbleton_Patient_Selection");
    return true;
}

void Patient_Selection::choosePatient(int n) {
    // The wait outlasts the wiggle below: three turns of 0.2 s take 0.6 s, which leaves the card
    // at rest for 0.2 s before the page turns.
    runAction(fw::sequence({fw::delayTime(0.8f), fw::callFunc(this, &Patient_Selection::Open_Level)}));
    patients_[n - 1]->runAction(
        fw::sequence({fw::rotateTo(0.2f, 10.f), fw::rotateTo(0.2f, -10.f), fw::rotateTo(0.2f, 0.f)}));
    // Stored at once, so the choice is already in place when Open_Level builds the next scene.
    Patient_Selection_Global = n;
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("Patient_Selection.mp3");
    setTouchEnabled(false);
}

void Patient_Selection::Open_Level() { fw::Director::shared().replaceScene(pageTurn(Level_Selection::scene())); }

void Patient_Selection::Back_LevelAction() {
    fw::Director::shared().replaceScene(pageTurn(HelloWorld::scene(), true));
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("BtnpressSound.mp3");
}

// The back key changes scene directly, without the page turn and sound of the back button.
void Patient_Selection::keyBackClicked() { fw::Director::shared().replaceScene(HelloWorld::scene()); }

void Patient_Selection::touchesBegan(const fw::TouchSet& t) { touchPoint_ = t[0]->getLocation(); }
void Patient_Selection::touchesMoved(const fw::TouchSet& t) { touchPoint_ = t[0]->getLocation(); }
void Patient_Selection::touchesEnded(const fw::TouchSet& t) {
    touchPoint_ = t[0]->getLocation();
    fw::log("--->  X : %3.0f  Y : %3.0f", touchPoint_.x, touchPoint_.y);
}
