#include "AppDelegate.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common/Globals.h"
#include "common/HostBridge.h"
#include "common/ScenePrefetch.h"
#include "common/Banner.h"
#include "shell/GoogleAnalytics.h"
#include "fw/director.h"
#include "fw/log.h"
#include "common/SceneRegistry.h"

#ifndef QC_ANALYTICS_PROPERTY_ID
#define QC_ANALYTICS_PROPERTY_ID "UA-00000000-1"
#endif


void keepRecords(bool on) {
    fw::Director::shared().audio().setRecording(on);
    setHostCallRecording(on);
}

bool AppDelegate::applicationDidFinishLaunching() {
#if defined(__GLIBC__)
    // Pictures are large and come and go with the scenes. After the first one
    // freed, glibc would raise its mmap threshold and keep later ones on the
    // heap, where freeing them seldom gives the memory back.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    registerGameScenes();
    GoogleAnalytics::setTrackerWithTrackingId(QC_ANALYTICS_PROPERTY_ID);

    auto& d = fw::Director::shared();
    d.setDesignResolution(fw::kDesignSize);
    d.setDisplayStats(false);
    d.setAnimationInterval(1.0 / 60.0);
    installBannerPolicy();
    // Every new scene gets the banner's room, and the pictures of where it leads start decoding.
    d.setSceneEnterHook([](fw::Scene* incoming, fw::Scene* outgoing) {
        applyBannerToIncomingScene(incoming, outgoing);
        prefetchWhereSceneLeads(incoming);
    });

    const std::string name = firstScene_.empty() ? "SplashActivity" : firstScene_;
    fw::Scene* first = SceneRegistry::shared().make(name);
    if (!first) {
        fw::log("start-up: scene \"%s\" is not in this build; starting on an empty scene", name.c_str());
        first = fw::Scene::create();
        first->init();
    }
    d.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto& d = fw::Director::shared();
    d.stopAnimation();
    if (sound_On_Off == 1) {
        d.audio().setEffectsVolume(0);
        d.audio().setBackgroundMusicVolume(0);
    }
}

void AppDelegate::applicationWillEnterForeground() {
    auto& d = fw::Director::shared();
    d.startAnimation();
    if (sound_On_Off == 1) {
        d.audio().setEffectsVolume(10.0f);
        d.audio().setBackgroundMusicVolume(10.0f);
    }
}
