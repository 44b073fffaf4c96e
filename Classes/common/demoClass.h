// The game's side of the host bridge: promotion, advertising, sharing, the
// back key of the first screens, and the banner scaling the host asks for.
#pragma once

#include <string>

#include "common/BannerText.h"

class demoClass {
public:
    static void ZylPromotion_ShowHomeScreenPopup(bool homeScreen);
    static void ZylPromotion_ShowMoreButton();
    static void ZylPromotion_HideMoreButton();
    static void ShowFullScreenAd();
    static void Open_Share_Sheet();
    static void getInstance();
    // Shrinks the running scene towards the banner's far edge by ScalePixels.
    static void ScaleMyView_Global();
};

// The host's native callbacks (the JNI glue and the desktop/headless hosts call these).
void nativeScaleMyView(const std::string& text);
void nativeSaveShareCallback();
void nativeIsAdColonyAdAvailable();
void nativeAdColonyVideoShown();


