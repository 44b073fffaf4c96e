// The application object of the Android build: the game's own. The full-screen
// advertisement is a bridge call like every other (demoClass::ShowFullScreenAd).
#pragma once

#include "AppDelegate.h"

namespace qcjni {

class JniAppDelegate : public AppDelegate {};

}  // namespace qcjni
