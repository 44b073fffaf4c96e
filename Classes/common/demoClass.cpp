/*
 * Forwards promotion, ad and sharing requests to the host through hostBridge(), and handles the
 * calls the host makes back. Scaling takes two steps that share the global ScalePixels:
 * nativeScaleMyView checks the text and sets it, then ScaleMyView_Global turns it into a scale for
 * the running scene and stores that under kKeyScaleRatio. The two AdColony callbacks share one
 * stored flag, set when an ad is available and cleared once a video has been shown.
 */
#include "common/demoClass.h"

#include <cctype>
#include <optional>

#include "common/Globals.h"
#include "common/Banner.h"
#include "common/HostBridge.h"
#include "fw/action.h"
#include "fw/director.h"
#include "fw/log.h"

#ifndef QC_JAVA_MAIN_ACTIVITY
#define QC_JAVA_MAIN_ACTIVITY "com/quibbleton/clinic/MainActivity"
#endif

namespace {
// JNI signature for a method that takes no arguments and returns the activity object.
const std::string kReturnsActivity = std::string("()L") + QC_JAVA_MAIN_ACTIVITY + ";";

void mainActivityCall(const char* method) { hostBridge().callStatic({"main_activity", method, kReturnsActivity, {}}); }
}  // namespace

void demoClass::ZylPromotion_ShowHomeScreenPopup(bool homeScreen) {
    mainActivityCall(homeScreen ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::ZylPromotion_ShowMoreButton() { mainActivityCall("showMore"); }
void demoClass::ZylPromotion_HideMoreButton() { mainActivityCall("hideMore"); }

void demoClass::ShowFullScreenAd() { hostBridge().callStatic({"activity_base", "showInterstitialAd", "()V", {}}); }

void demoClass::Open_Share_Sheet() {
    hostBridge().callStatic({"bridge", "SaveImageAndroidJNI", "(Ljava/lang/String;)V", {"Image_Save.png"}});
}

void demoClass::getInstance() {
    fw::log("Open Web View......");
    mainActivityCall("getInstance");
    fw::log("Back Key Click");
}

void demoClass::ScaleMyView_Global() {
    auto& d = fw::Director::shared();
    fw::Scene* scene = d.getRunningScene();
    // With no running scene nothing is scaled or stored, but ScalePixels keeps its value for a
    // later call.
    if (!scene) return;
    float r;
    if (bannerAtBottom()) {
        scene->setAnchorPoint({0.5f, 1.0f});
        r = static_cast<float>(static_cast<double>(ScalePixels / 100.0f) + 0.01);
    } else {
        scene->setAnchorPoint({0.5f, 0.0f});
        r = static_cast<float>(static_cast<double>(-(ScalePixels / 100.0f)) - 0.01);
        // Both branches reach the same size and differ only in the anchor: for 49, the other gives
        // 0.49 + 0.01 = 0.5, and this one gives -0.5, made positive here.
        if (r < 0) r = -r;
    }
    // A scene already at this scale gets no animation and causes no store write.
    if (r != scene->getScaleY()) {
        scene->runAction(fw::scaleTo(0.5f, 1.0f, r));
        d.store().setFloat(kKeyScaleRatio, r);
        d.store().flush();
    }
}

void nativeScaleMyView(const std::string& text) {
    // Anything but a whole percentage would squeeze the scene to nothing (0
    // gives a scale of about 1e-10, which turns every stroke in the design
    // studio into a runaway) or stretch it past the screen.
    const std::optional<int> n = bannerPercent(text);
    if (!n) {
        std::string shown;
        // Control bytes become '?' so that they can't break up the log line.
        for (unsigned char c : text.substr(0, 40)) shown += c >= 0x20 && c != 0x7f ? static_cast<char>(c) : '?';
        fw::log("banner: \"%s%s\" is not a whole percentage from 1 to 100; the view keeps its scale", shown.c_str(),
                text.size() > 40 ? "..." : "");
        return;
    }
    // One less than the percentage, because ScaleMyView_Global adds 0.01 back: 50 is kept as 49
    // and becomes 0.5.
    ScalePixels = static_cast<float>(*n - 1);
    demoClass::ScaleMyView_Global();
    fw::log("%d View Scale", *n);
}

void nativeSaveShareCallback() { fw::log("Sharing Done"); }

void nativeIsAdColonyAdAvailable() {
    hostBridge().showMessageBox("AdColony ad Available", "AdColony ad Available");
    auto& store = fw::Director::shared().store();
    store.setBool("isAdColonyAdAvailable", true);
    store.flush();
}

void nativeAdColonyVideoShown() {
    hostBridge().showMessageBox("AdColony Video Compelte", "AdColony Video Compelte");
    auto& store = fw::Director::shared().store();
    store.setBool("isAdColonyAdAvailable", false);
    store.flush();
}
