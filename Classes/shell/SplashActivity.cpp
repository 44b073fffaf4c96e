#include "shell/SplashActivity.h"

#include "shell/HelloWorld.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/log.h"

fw::Scene* SplashActivity::scene() { return sceneWith<SplashActivity>(); }
SplashActivity* SplashActivity::create() { return createLayer<SplashActivity>(); }

bool SplashActivity::init() {
    if (!fw::Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    space_ = DesignSpace::read();
    demoClass::ZylPromotion_HideMoreButton();

    const float w = space_.win.width, h = space_.win.height;
    if (w > h) {
        // A landscape window lays the landscape splash out in the design space turned on its side.
        space_.sx = w / fw::kDesignSize.height;
        space_.sy = h / fw::kDesignSize.width;
        splash_ = fw::Sprite::create("splash_trevolo_landscape.png");
        play_ = fw::Sprite::create("play_portrait.png");
        play_->setPosition(space_.at(kPlayLandscape));
    } else {
        // A square window fits neither picture: it shows the portrait splash
        // squeezed to the square, so the game still starts with a touch on Play.
        splash_ = fw::Sprite::create("splash_trevolo_portarit.png");
        play_ = fw::Sprite::create("play_portrait.png");
        play_->setPosition(space_.at(kPlayPortrait));
    }
    splash_->setBleeds(true);
    splash_->setPosition(w / 2, h / 2);
    splash_->setScale(space_.sx, space_.sy);
    play_->setScale(space_.sx, space_.sy);
    addChild(splash_, 0);
    addChild(play_, 0);
    // The home screen's pictures are decoding meanwhile (common/ScenePrefetch).
    return true;
}

fw::Vec2 SplashActivity::keepPoint(const fw::TouchSet& touches) {
    touchPoint_ = convertToNodeSpace(touches[0]->getLocation());
    return touchPoint_;
}

void SplashActivity::touchesBegan(const fw::TouchSet& touches) { keepPoint(touches); }
void SplashActivity::touchesMoved(const fw::TouchSet& touches) { keepPoint(touches); }

void SplashActivity::touchesEnded(const fw::TouchSet& touches) {
    const fw::Vec2 p = keepPoint(touches);
    if (play_ && play_->boundingBox().containsPoint(p)) {
        auto& audio = fw::Director::shared().audio();
        audio.playBackgroundMusic("MainScreen.mp3", true);
        audio.setBackgroundMusicVolume(10.0f);
        fw::Director::shared().replaceScene(HelloWorld::scene());
        fw::log("method called");
    }
    fw::log("ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
}

void SplashActivity::keyBackClicked() { demoClass::getInstance(); }
