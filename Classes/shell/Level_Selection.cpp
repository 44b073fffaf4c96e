/*
 * Offers three rooms and a way back to Patient_Selection. Each room button hides the More button
 * and hands a scene name to openRoom, which asks SceneRegistry to build the scene and turns the
 * page to it. While resource files are still arriving, the name is parked in roomWaitedFor_ and a
 * timer calls openRoomOnceArrived until the room can be built.
 */
#include "shell/Level_Selection.h"

#include "common/Patients.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Patient_Selection.h"
#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "common/demoClass.h"
#include "fw/file_io.h"
#include "fw/log.h"

fw::Scene* Level_Selection::scene() { return sceneWith<Level_Selection>(); }
Level_Selection* Level_Selection::create() { return createLayer<Level_Selection>(); }

bool Level_Selection::init() {
    if (!fw::Layer::init()) return false;
    const DesignSpace ds = beginScene(this);
    demoClass::ZylPromotion_ShowMoreButton();

    ds.place(this, fw::Sprite::create("Level_Bg.png"), 384, 512)->setBleeds(true);

    // One row per room button: its picture, its design point and the member function it calls, so
    // a further room needs a row and a callback.
    struct Row { const char* picture; fw::Vec2 at; void (Level_Selection::*cb)(); };
    const Row rows[] = {
        {"Level_StoumuchView.png", {210, 715}, &Level_Selection::StoumuchViewAction},
        {"Level_DentistView.png", {384, 230}, &Level_Selection::DentistViewAction},
        {"Level_InquiryView.png", {530, 715}, &Level_Selection::InquiryViewAction},
    };
    for (const Row& r : rows) {
        auto* item = fw::MenuItemImage::create(r.picture, r.picture, this, r.cb);
        item->setScale(ds.sx, ds.sy);
        addChild(singleButtonMenu(item, ds.at(r.at.x, r.at.y)), 0);
    }
    backMenu_ = addDropInButton(this, &Level_Selection::Back_LevelAction, ds, {70, 850}).menu;
    GoogleAnalytics::sendScreen("Quibbleton_Level_Selection");
    return true;
}

void Level_Selection::openRoom(const char* sceneName) {
    // Where the rooms' files come in behind the first screens (the web page),
    // the room is built once they are all there, never with a picture missing.
    if (fw::FileUtils::shared().resourcesArriving()) {
        // Another press during the wait overwrites the name, so the last room chosen is the one
        // that opens.
        roomWaitedFor_ = sceneName;
        schedule(&Level_Selection::openRoomOnceArrived);
        return;
    }
    auto& d = fw::Director::shared();
    // A name the registry cannot make gives null; the player then stays on this screen, with a log
    // line.
    if (fw::Scene* room = SceneRegistry::shared().make(sceneName)) d.replaceScene(pageTurn(room));
    else fw::log("room \"%s\" is not in this build", sceneName);
    d.audio().stopAllEffects();
    d.audio().playEffect("Patient_Selection.mp3");
}

void Level_Selection::openRoomOnceArrived() {
    if (fw::FileUtils::shared().resourcesArriving()) return;
    // Stopped before openRoom is called, because openRoom may schedule this same timer again and a
    // later unschedule would cancel that.
    unschedule(fw::TimerKey::of(&Level_Selection::openRoomOnceArrived));
    // A local copy, since openRoom may write to roomWaitedFor_ while it still uses the name it was
    // given.
    const std::string room = roomWaitedFor_;
    openRoom(room.c_str());
}

void Level_Selection::DentistViewAction() {
    demoClass::ZylPromotion_HideMoreButton();
    openRoom("Dentist_View");
}

void Level_Selection::StoumuchViewAction() {
    demoClass::ZylPromotion_HideMoreButton();
    openRoom("Stomuch_View");
}

void Level_Selection::InquiryViewAction() {
    demoClass::ZylPromotion_HideMoreButton();
    // Unlike the other two rooms, this one depends on the patient: the name comes from the current
    // patient's table entry.
    openRoom(patientInfo(currentPatient()).examRoom);
}

void Level_Selection::Back_LevelAction() {
    fw::Director::shared().replaceScene(pageTurn(Patient_Selection::scene(), true));
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("BtnpressSound.mp3");
}

void Level_Selection::keyBackClicked() { fw::Director::shared().replaceScene(Patient_Selection::scene()); }

void Level_Selection::touchesBegan(const fw::TouchSet& t) { touchPoint_ = t[0]->getLocation(); }
void Level_Selection::touchesMoved(const fw::TouchSet& t) { touchPoint_ = t[0]->getLocation(); }
void Level_Selection::touchesEnded(const fw::TouchSet& t) { touchPoint_ = t[0]->getLocation(); }
