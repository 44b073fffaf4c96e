// The first scene of every run: the publisher's splash with a play picture.
#pragma once

#include "common/SceneCommon.h"
#include "fw/layer.h"
#include "fw/sprite.h"

class SplashActivity : public fw::Layer {
public:
    static fw::Scene* scene();
    static SplashActivity* create();
    bool init() override;

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    void keyBackClicked() override;
    // While the splash waits for the player, decode the home scene's pictures,
    // one per frame, so that the doors open without a stall.

    // Read-only, for tests: the splash picture and the Play picture.
    const fw::Sprite* splashSprite() const { return splash_; }
    const fw::Sprite* playSprite() const { return play_; }
    // Where Play sits, in design points (the landscape layout is turned on its side).
    static constexpr fw::Vec2 kPlayPortrait{398, 236};
    static constexpr fw::Vec2 kPlayLandscape{538, 203};

private:
    fw::Vec2 keepPoint(const fw::TouchSet& touches);
    DesignSpace space_;
    fw::Sprite* splash_ = nullptr;
    fw::Sprite* play_ = nullptr;
    fw::Vec2 touchPoint_;
};
