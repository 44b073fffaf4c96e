/*
 * Makes room for the banner through two stored values, reset at start-up and read again by a hook
 * each time it runs.
 */
#include "common/Banner.h"

#include "fw/director.h"

bool bannerAtBottom() { return fw::Director::shared().store().getBool(kKeyAdGravityBottom, false); }

void applyBannerToIncomingScene(fw::Scene* incoming, fw::Scene* outgoing) {
    auto& d = fw::Director::shared();
    if (outgoing) {
        outgoing->stopAllActions();
        outgoing->setScaleY(1.0f);
    }
    // With the banner at the bottom and a ratio of 0.9, the pivot holds the top edge and the
    // lowest tenth comes free.
    incoming->setAnchorPoint(bannerAtBottom() ? fw::Vec2{0.5f, 1.0f} : fw::Vec2{0.5f, 0.0f});
    incoming->setScaleY(1.0f);
    incoming->setScaleY(d.store().getFloat(kKeyScaleRatio, 1.0f));
}

void installBannerPolicy() {
    auto& d = fw::Director::shared();
    d.store().setFloat(kKeyScaleRatio, 1.0f);
    d.store().setBool(kKeyAdGravityBottom, false);
    d.store().flush();
    d.setSceneEnterHook(&applyBannerToIncomingScene);
}
