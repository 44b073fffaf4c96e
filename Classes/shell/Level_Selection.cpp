#include "shell/Level_Selection.h"

#include "common/Globals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Patient_Selection.h"
#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "shell/demoClass.h"
#include "fw/log.h"

namespace {
const bool registered = (SceneRegistry::shared().add("Level_Selection", &Level_Selection::scene), true);
}

fw::Scene* Level_Selection::scene() { return sceneWith<Level_Selection>(); }
Level_Selection* Level_Selection::create() { return createLayer<Level_Selection>(); }

bool Level_Selection::init() {
    if (!fw::Layer::init()) return false;
    demoClass::ZylPromotion_ShowHomeScreenPopup(false);
    demoClass::ZylPromotion_ShowMoreButton();
    setKeypadEnabled(true);
    setTouchEnabled(true);
    const DesignSpace ds = DesignSpace::read();

    fw::Sprite* bg = fw::Sprite::create("Level_Bg.png");
    bg->setPosition(ds.at(384, 512));
    bg->setScale(ds.sx, ds.sy);
    addChild(bg, 0);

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
    auto* back = fw::MenuItemImage::create("Back_To_PlayArea.png", "Back_To_PlayArea.png", this,
                                           &Level_Selection::Back_LevelAction);
    back->setScale(ds.sx, ds.sy);
    backMenu_ = singleButtonMenu(back, ds.at(70, 1150));
    addChild(backMenu_, 0);
    backMenu_->runAction(dropInBounce(ds.at(70, 850), ds.sy));
    GoogleAnalytics::sendScreen("Quibbleton_Level_Selection");
    return true;
}

void Level_Selection::openRoom(const char* sceneName) {
    auto& d = fw::Director::shared();
    if (fw::Scene* room = SceneRegistry::shared().make(sceneName)) d.replaceScene(pageTurn(room));
    else fw::log("room \"%s\" is not in this build", sceneName);
    d.audio().stopAllEffects();
    d.audio().playEffect("Patient_Selection.mp3");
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
    static const char* kRooms[] = {"Char1_Play_Area", "Char2_Play_Area", "Char3_Play_Area", "Char4_Play_Area"};
    if (Patient_Selection_Global < 1 || Patient_Selection_Global > 4) return;
    openRoom(kRooms[Patient_Selection_Global - 1]);
}

void Level_Selection::Back_LevelAction() {
    fw::Director::shared().replaceScene(pageTurn(Patient_Selection::scene(), true));
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("BtnpressSound.mp3");
}

void Level_Selection::keyBackClicked() { fw::Director::shared().replaceScene(Patient_Selection::scene()); }

void Level_Selection::touchesBegan(const fw::TouchSet& t) {
    touchPoint_ = fw::Director::shared().convertToGL(t[0]->getLocationInView());
}
void Level_Selection::touchesMoved(const fw::TouchSet& t) {
    touchPoint_ = fw::Director::shared().convertToGL(t[0]->getLocationInView());
}
void Level_Selection::touchesEnded(const fw::TouchSet& t) {
    touchPoint_ = fw::Director::shared().convertToGL(t[0]->getLocationInView());
}
