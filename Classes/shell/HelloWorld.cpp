/*
 * Builds the home screen in init and then lets three strands run on it. StartAction shrinks the
 * doors and fades in a randomly picked patient, and a touch on that patient's box moves on to
 * Patient_Selection. The touch handlers share dragging_, which marks the dust piece that follows
 * the finger until touchesEnded tests the pieces against the bin. ActionOnSettingPanel serves the
 * three panel buttons by tag and uses one-shot timers to switch them back on. All of it places
 * things through space_, so that has to be set before anything else is built.
 */
#include "shell/HelloWorld.h"

#include "common/Globals.h"
#include "common/Patients.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Patient_Selection.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/action.h"
#include "fw/log.h"
#include "fw/render_texture.h"

namespace {
constexpr fw::Vec2 kPanelItemPoint{90, 700};
constexpr fw::Vec2 kPlayPoint{380, 390};
}  // namespace

fw::Scene* HelloWorld::scene() { return sceneWith<HelloWorld>(); }

HelloWorld* HelloWorld::create() { return createLayer<HelloWorld>(); }

bool HelloWorld::init() {
    if (!fw::Layer::init()) return false;
    // Kept as a member and not only as a local, because the panel, the dust and the share picture
    // still convert design points long after init has returned.
    space_ = beginScene(this, true);
    const DesignSpace& ds = space_;
    demoClass::ZylPromotion_ShowMoreButton();

    background_ = fw::Sprite::create("Home_Bg1.png");
    background_->setPosition(ds.at(384, 512));
    background_->setScale(space_.sx, space_.sy);
    background_->setBleeds(true);
    addChild(background_, 0);
    background_->runAction(fw::repeatForever(fw::sequence(
        {fw::delayTime(2.0f), fw::animate(fw::Animation::create({"Home_Bg1.png", "Home_Bg2.png"}, 0.3f))})));

    auto door = [&](const char* file, fw::Vec2 at, fw::Vec2 anchor) {
        fw::Sprite* s = fw::Sprite::create(file);
        s->setPosition(ds.at(at.x, at.y));
        s->setScale(space_.sx, space_.sy);
        s->setAnchorPoint(anchor);
        addChild(s, 0);
        return s;
    };
    // Each door is anchored at its outer bottom corner: the one at x 107 by its left edge, the one
    // at x 648 by its right. When StartAction scales their width to 0 they therefore fold outwards
    // and clear the doorway, instead of shrinking towards their own middles.
    rightDoor_ = door("Home_Right_Door.png", {107, 100}, {0, 0});
    leftDoor_ = door("Home_Left_Door.png", {648, 100}, {1, 0});
    middleDoor_ = door("Home_Middle_Door.png", {380, 395}, {0.5f, 0.5f});

    auto* more = fw::MenuItemImage::create("Home_More.png", "Home_More.png", this, &HelloWorld::MoreAction);
    more->setScale(ds.buttonScale());
    // Starts below the screen at y -200 and slides up to 140 in one second; StartAction sends it
    // back the same way.
    moreMenu_ = singleButtonMenu(more, ds.at(655, -200));
    addChild(moreMenu_, 0);
    moreMenu_->runAction(fw::moveTo(1.0f, ds.at(655, 140)));

    auto* play = fw::MenuItemImage::create("Home_Play.png", "Home_Play.png", this, &HelloWorld::StartAction);
    play->setScale(ds.buttonScale());
    // The anchor at the top centre makes the sign swing as if it hung from a nail. It starts at
    // -10 degrees, where each loop also ends, so the first swing runs the same 20 degrees as the
    // later ones.
    play->setAnchorPoint({0.5f, 1.0f});
    play->setRotation(-10.f);
    playMenu_ = singleButtonMenu(play, ds.at(kPlayPoint.x, kPlayPoint.y));
    addChild(playMenu_, 0);
    play->runAction(fw::repeatForever(fw::sequence({fw::rotateTo(2.0f, 10.f), fw::rotateTo(2.0f, -10.f)})));

    character_ = fw::Sprite::create(kPatientTable[0].homeCharacter);
    character_->setPosition(ds.at(384, 380));
    character_->setScale(space_.sx, space_.sy);
    character_->setVisible(false);
    addChild(character_, 0);
    // Besides being invisible, the patient is faded out here, so that the fade-in in StartAction
    // has a transparent picture to start from.
    character_->runAction(fw::fadeOut(0.1f));
    {
        // The cast can give a negative number, and % keeps the sign, so the count is added and the
        // remainder taken again. With a count of 4, -7 gives -3, then 1, which is a valid row.
        const auto r = static_cast<std::int32_t>(fw::Director::shared().random().next());
        const int k = ((r % kPatientCount) + kPatientCount) % kPatientCount;
        // If the picture cannot be loaded, the patient from row 0 set above stays in place.
        if (fw::Texture* t = fw::TextureCache::shared().addImage(kPatientTable[k].homeCharacter))
            character_->setTexture(t);
    }

    dustbin_ = fw::Sprite::create("Dustbin.png");
    dustbin_->setPosition(ds.at(-200, 123));
    dustbin_->setScale(space_.sx, space_.sy);
    addChild(dustbin_, 0);
    dustbin_->runAction(fw::moveTo(1.0f, ds.at(108, 123)));

    // The drop test uses this sprite and not dustbin_. It stands still from the start, so a drop
    // is judged the same way while the bin is still sliding in.
    dustbinTarget_ = fw::Sprite::create("Dustbin_Intersect.png");
    dustbinTarget_->setPosition(ds.at(100, 200));
    dustbinTarget_->setScale(space_.sx, space_.sy);
    addChild(dustbinTarget_, 0);

    static const char* kDust[] = {"Home_Dust1.png", "Home_Dust2.png", "Home_Dust3.png", "Home_Dust4.png"};
    for (int i = 0; i < 4; ++i) {
        dust_[i] = fw::Sprite::create(kDust[i]);
        dust_[i]->setPosition(ds.at(kDustHome[i].x, kDustHome[i].y));
        dust_[i]->setScale(0.f);
        addChild(dust_[i], 0);
        dust_[i]->runAction(fw::scaleTo(1.0f, space_.sx, space_.sy));
    }

    GoogleAnalytics::sendScreen("Quibbleton_HelloWorld");
    create_SettingPanel();
    return true;
}

// All three buttons share one callback and one resting point. The tag is what tells them apart in
// ActionOnSettingPanel, and the shared point is what makes the closed panel a single stack.
fw::MenuItemImage* HelloWorld::panelItem(const char* picture, int tag) {
    auto* item = fw::MenuItemImage::create(picture, picture, this, &HelloWorld::ActionOnSettingPanel);
    item->setTag(tag);
    item->setScale(space_.sx, 0.8f * space_.sy);
    item->setPosition(space_.at(kPanelItemPoint));
    return item;
}

void HelloWorld::create_SettingPanel() {
    settingItem_ = panelItem("setting.png", kSettingTag);
    soundItem_ = panelItem(sound_On_Off == 1 ? "soundon.png" : "soundoff.png", kSoundTag);
    shareItem_ = panelItem("share.png", kShareTag);
    // Sound and share first, so the setting button is drawn on top of the stack.
    panelMenu_ = fw::Menu::createWithArray({soundItem_, shareItem_, settingItem_});
    // Item positions count from the menu, so this lift adds to their own y of 700 and the row sits
    // at design height 970.
    panelMenu_->setPosition(0, 270 * space_.sy);
    addChild(panelMenu_, 5);
    // While the panel is closed these two lie under the setting button, so they must not react;
    // EnabledPanel switches them on after the panel has opened.
    soundItem_->setEnabled(false);
    shareItem_->setEnabled(false);
    panelOpen_ = 0;
}

// Changes visibility only and leaves panelOpen_ alone: the share step uses this pair to keep the
// buttons out of its picture, whatever state the panel is in.
void HelloWorld::ShowSettingPanel() {
    for (auto* i : {settingItem_, soundItem_, shareItem_}) i->setVisible(true);
}
void HelloWorld::HideSettingPanel() {
    for (auto* i : {settingItem_, soundItem_, shareItem_}) i->setVisible(false);
}
// Runs from a one-shot timer after opening or sharing. Closing the panel has to cancel that timer,
// or the stacked buttons would come alive again.
void HelloWorld::EnabledPanel() {
    soundItem_->setEnabled(true);
    shareItem_->setEnabled(true);
}
void HelloWorld::DisabledPanel() {
    soundItem_->setEnabled(false);
    shareItem_->setEnabled(false);
}
// Timer callback that ends the touch pause begun by the share button.
void HelloWorld::TouchEnable() { setTouchEnabled(true); }
void HelloWorld::More_delay() { demoClass::ZylPromotion_ShowMoreButton(); }

void HelloWorld::MoreAction() { fw::Director::shared().audio().playEffect("BtnpressSound.mp3"); }

void HelloWorld::StartAction() {
    auto& audio = fw::Director::shared().audio();
    demoClass::ZylPromotion_HideMoreButton();
    audio.playEffect("Ambulance.mp3");
    character_->setVisible(true);
    character_->runAction(fw::fadeIn(1.0f));
    // Moves that are still running, such as the More button's slide in, would pull against the
    // ones started below, so they are stopped first.
    for (fw::Node* n : {static_cast<fw::Node*>(leftDoor_), static_cast<fw::Node*>(rightDoor_),
                        static_cast<fw::Node*>(middleDoor_), static_cast<fw::Node*>(moreMenu_)})
        n->stopAllActions();
    leftDoor_->runAction(fw::scaleTo(1.0f, 0.f, space_.sy));
    rightDoor_->runAction(fw::scaleTo(1.0f, 0.f, space_.sy));
    middleDoor_->setVisible(false);
    moreMenu_->runAction(fw::moveTo(1.0f, space_.at(655, -200)));
    // Taking the sign off the screen also keeps Play from being pressed a second time.
    playMenu_->setPosition(kOffScreen);
}

void HelloWorld::ActionOnSettingPanel(fw::Object* sender) {
    auto* item = dynamic_cast<fw::MenuItem*>(sender);
    if (!item) return;
    auto& audio = fw::Director::shared().audio();
    // Stops the previous click by its id before playing the next, so that quick taps do not pile
    // up sounds.
    auto clickSound = [&] {
        audio.stopEffect(panelSoundId_);
        panelSoundId_ = audio.playEffect("other button.mp3");
    };
    switch (item->getTag()) {
        case kSettingTag:
            if (panelOpen_ == 0) {
                clickSound();
                panelOpen_ = 1;
                DisabledPanel();
                // A timer left from an earlier opening or share could fire too soon, so it is
                // dropped and a full second counted anew, the same time the buttons need to slide
                // out.
                unschedule(&HelloWorld::EnabledPanel);
                scheduleOnce(&HelloWorld::EnabledPanel, 1.0f);
                int i = 1;
                for (fw::MenuItemImage* it : {soundItem_, shareItem_}) {
                    it->stopAllActions();
                    it->setScale(space_.sx, 0.8f * space_.sy);
                    // Read after setScale, so the width is the one on screen. With sx 1 and a
                    // width of 80, sound goes to 90 + 95 = 185 and share to 90 + 190 = 280; the
                    // gap of 15 is not scaled.
                    const float w = it->boundingBox().size.width;
                    const fw::Vec2 to{kPanelItemPoint.x * space_.sx + static_cast<float>(i) * (w + 15.f), kPanelItemPoint.y * space_.sy};
                    it->runAction(fw::easeBackOut(fw::moveTo(1.0f, to)));
                    ++i;
                }
            } else {
                // Closing within a second of opening leaves the enabling timer pending; without
                // this it would switch on buttons that are back in the stack.
                unschedule(&HelloWorld::EnabledPanel);
                clickSound();
                panelOpen_ = 0;
                for (fw::MenuItemImage* it : {soundItem_, shareItem_}) {
                    it->stopAllActions();
                    it->setScale(space_.sx, 0.8f * space_.sy);
                    it->setEnabled(false);
                    it->runAction(fw::moveTo(1.0f, space_.at(kPanelItemPoint)));
                }
            }
            break;
        case kSoundTag: {
            clickSound();
            const char* picture;
            // The switch is a global, not a member, so it outlives this layer, and
            // create_SettingPanel picks the matching picture when the home screen is built again.
            if (sound_On_Off == 1) {
                sound_On_Off = 0;
                audio.setBackgroundMusicVolume(0);
                audio.setEffectsVolume(0);
                picture = "soundoff.png";
            } else {
                sound_On_Off = 1;
                audio.setBackgroundMusicVolume(10.0f);
                audio.setEffectsVolume(10.0f);
                picture = "soundon.png";
            }
            soundItem_->setNormalImage(fw::Sprite::create(picture));
            soundItem_->setSelectedImage(fw::Sprite::create(picture));
            break;
        }
        case kShareTag: {
            demoClass::ZylPromotion_HideMoreButton();
            // Panel and touches are both off for two seconds, which keeps a second press from
            // starting another capture while the first is being shared.
            DisabledPanel();
            scheduleOnce(&HelloWorld::EnabledPanel, 2.0f);
            scheduleOnce(&HelloWorld::More_delay, 0.5f);
            scheduleOnce(&HelloWorld::TouchEnable, 2.0f);
            setTouchEnabled(false);
            audio.playEffect("other button.mp3");
            fw::TextureCache::shared().removeAllTextures();
            fw::RenderTexture* canvas =
                fw::RenderTexture::create(static_cast<int>(space_.win.width), static_cast<int>(space_.win.height));
            // The Play sign and the panel have to be gone before the scene is drawn into the
            // canvas and are brought back after the file is written, so the saved picture shows
            // the home screen without its controls.
            playMenu_->setPosition(kFarOffScreen);
            HideSettingPanel();
            canvas->begin();
            // The parent is drawn, not this layer, so whatever else hangs beside the layer gets
            // into the picture too.
            canvas->drawNode(getParent());
            canvas->end();
            if (canvas->saveToFile("Image_Save.png", true)) fw::log("Image Captured Successfully");
            ShowSettingPanel();
            playMenu_->setPosition(space_.at(kPlayPoint));
            demoClass::Open_Share_Sheet();
            break;
        }
        default:
            break;
    }
}

// Follows the first finger only and needs a set with at least one touch in it.
fw::Vec2 HelloWorld::scenePoint(const fw::TouchSet& touches) {
    touchPoint_ = touches[0]->getLocation();
    return touchPoint_;
}

void HelloWorld::touchesBegan(const fw::TouchSet& touches) {
    const fw::Vec2 p = scenePoint(touches);
    // Where pieces overlap, the lowest index wins, and the break keeps it to one piece per touch.
    for (int i = 0; i < 4; ++i) {
        if (dust_[i]->boundingBox().containsPoint(p)) {
            dragging_[i] = true;
            break;
        }
    }
    if (character_->boundingBox().containsPoint(p))
        fw::Director::shared().replaceScene(pageTurn(Patient_Selection::scene()));
}

void HelloWorld::touchesMoved(const fw::TouchSet& touches) {
    const fw::Vec2 p = scenePoint(touches);
    for (int i = 0; i < 4; ++i) {
        if (dragging_[i]) {
            dust_[i]->setPosition(p);
            break;
        }
    }
}

void HelloWorld::touchesEnded(const fw::TouchSet& touches) {
    const fw::Vec2 p = scenePoint(touches);
    fw::log("--->  X : %3.0f  Y : %3.0f", p.x, p.y);
    auto& audio = fw::Director::shared().audio();
    // Goes over all four pieces, not just the dragged one. A piece that meets the target shrinks
    // away where it was dropped; the others are put on their home points, which changes nothing
    // for those that never left.
    for (int i = 0; i < 4; ++i) {
        if (dust_[i]->boundingBox().intersectsRect(dustbinTarget_->boundingBox())) {
            dust_[i]->runAction(fw::scaleTo(0.5f, 0.f));
            fw::ParticleSystem* sparkle = fw::ParticleSystem::create("Home_Clean_Particals.plist");
            sparkle->setScale(space_.sx, space_.sy);
            sparkle->setPosition(space_.at(105, 225));
            addChild(sparkle, 100);
            audio.stopAllEffects();
            audio.playEffect("Patient_Selection.mp3");
        } else {
            dust_[i]->setPosition(space_.at(kDustHome[i]));
        }
    }
    dragging_.fill(false);
}

void HelloWorld::touchesCancelled(const fw::TouchSet&) {
    for (int i = 0; i < 4; ++i)
        if (dragging_[i]) dust_[i]->setPosition(space_.at(kDustHome[i]));
    dragging_.fill(false);
}

void HelloWorld::keyBackClicked() { demoClass::getInstance(); }
