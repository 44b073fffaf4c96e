#include "shell/SplashActivity.h"

#include "shell/HelloWorld.h"
#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "shell/demoClass.h"
#include "fw/log.h"

namespace {
const bool registered = (SceneRegistry::shared().add("SplashActivity", &SplashActivity::scene), true);
}

fw::Scene* SplashActivity::scene() { return sceneWith<SplashActivity>(); }
SplashActivity* SplashActivity::create() { return createLayer<SplashActivity>(); }

bool SplashActivity::init() {
    if (!fw::Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    win_ = fw::Director::shared().getWinSize();
    demoClass::ZylPromotion_HideMoreButton();

    const float w = win_.width, h = win_.height;
    if (h > w) {
        sx_ = w / 768.0f;
        sy_ = h * 0.0009765625f;
        splash_ = fw::Sprite::create("splash_trevolo_portarit.png");
        play_ = fw::Sprite::create("play_portrait.png");
        play_->setPosition(sx_ * 398, sy_ * 236);
    } else if (w > h) {
        sx_ = w * 0.0009765625f;
        sy_ = h / 768.0f;
        splash_ = fw::Sprite::create("splash_trevolo_landscape.png");
        play_ = fw::Sprite::create("play_portrait.png");
        play_->setPosition(sx_ * 538, sy_ * 203);
    } else {
        // A square window fits neither picture: show the portrait splash
        // squeezed to the square, so the game still starts with a touch on Play.
        sx_ = w / 768.0f;
        sy_ = h * 0.0009765625f;
        splash_ = fw::Sprite::create("splash_trevolo_portarit.png");
        play_ = fw::Sprite::create("play_portrait.png");
        play_->setPosition(sx_ * 398, sy_ * 236);
    }
    splash_->setPosition(w / 2, h / 2);
    splash_->setScale(sx_, sy_);
    play_->setScale(sx_, sy_);
    addChild(splash_, 0);
    addChild(play_, 0);
    schedule(&SplashActivity::preloadHome, 0.f);
    return true;
}

void SplashActivity::preloadHome(float) {
    const auto& list = HelloWorld::pictures();
    if (preloaded_ >= list.size()) {
        unschedule(&SplashActivity::preloadHome);
        return;
    }
    fw::TextureCache::shared().addImage(list[preloaded_++]);
}

fw::Vec2 SplashActivity::keepPoint(const fw::TouchSet& touches) {
    const fw::Vec2 scenePoint = fw::Director::shared().convertToGL(touches[0]->getLocationInView());
    touchPoint_ = convertToNodeSpace(scenePoint);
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
