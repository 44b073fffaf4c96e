/*
 * Sends requests to the Java side as static calls through hostBridge() and handles a view scale, a
 * finished share and an ad state. For the scale, nativeScaleMyView parses the text and sets the
 * shared ScalePixels before it calls ScaleMyView_Global, which reads that global to resize the
 * running scene. The two ad functions switch one stored flag on and off.
 */
#include "shell/demoClass.h"

#include <cctype>
#include <climits>

#include "common/Globals.h"
#include "shell/Banner.h"
#include "shell/HostBridge.h"
#include "fw/action.h"
#include "fw/director.h"
#include "fw/log.h"

#ifndef QC_JAVA_MAIN_ACTIVITY
#define QC_JAVA_MAIN_ACTIVITY "com/quibbleton/clinic/MainActivity"
#endif

namespace {
// JNI signature for a method that takes nothing and returns the activity, so the class path needs
// slashes and the closing semicolon.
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

// Both branches reach the same ratio; only the fixed edge differs. Anchor y 1.0 holds the top so
// the gap opens at the bottom, and 0.0 does the reverse.
void demoClass::ScaleMyView_Global() {
    auto& d = fw::Director::shared();
    fw::Scene* scene = d.getRunningScene();
    if (!scene) return;
    float r;
    if (bannerAtBottom()) {
        scene->setAnchorPoint({0.5f, 1.0f});
        r = static_cast<float>(static_cast<double>(ScalePixels / 100.0f) + 0.01);
    } else {
        scene->setAnchorPoint({0.5f, 0.0f});
        r = static_cast<float>(static_cast<double>(-(ScalePixels / 100.0f)) - 0.01);
        if (r < 0) r = -r;
    }
    // An unchanged ratio starts no animation and writes nothing to the store.
    if (r != scene->getScaleY()) {
        scene->runAction(fw::scaleTo(0.5f, 1.0f, r));
        d.store().setFloat(kKeyScaleRatio, r);
        d.store().flush();
    }
}

// Skips leading spaces, takes one sign and stops at the first non-digit: " -12px" gives -12, "px"
// gives 0.
int leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        any = true;
        // Growth stops once v reaches INT_MAX, so a long digit string cannot overflow the long
        // long before the clamp below.
        if (v < INT_MAX) v = v * 10 + (text[i] - '0');
    }
    if (!any) return 0;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(negative ? -v : v);
}

void nativeScaleMyView(const std::string& text) {
    const int n = leadingInteger(text);
    // The 0.01 added later makes up for this 1: "90" gives 89, then 0.89 + 0.01 = 0.90.
    ScalePixels = static_cast<float>(n - 1);
    demoClass::ScaleMyView_Global();
    fw::log("%d View Scale", n);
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
