// The application object of the Android build: the game's own, plus the
// full-screen advertisement, which lives on the host's activity base class.
#pragma once

#include "AppDelegate.h"
#include "shell/HostBridge.h"

namespace qcjni {

class JniAppDelegate : public AppDelegate {
public:
    void showInterstitialAd() override {
        hostBridge().callStatic({"activity_base", "showInterstitialAd", "()V", {}});
    }
};

}  // namespace qcjni
