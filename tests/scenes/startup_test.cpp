/*
 * Checks how the game starts, how it reacts to calls coming in from the host, and what it calls in
 * return. Most tests run launch() and then look at the running scene, the key-value store, the log
 * or the recorded host calls. The stored banner ratio links many of them: a callback writes it,
 * replacing or pushing a scene applies it, and a launch resets it to 1. Values meant to differ
 * from the defaults are therefore written after launch(), except where the reset itself is tested.
 */
#include <algorithm>
#include <functional>

#include "common/Banner.h"
#include "shell/GoogleAnalytics.h"
#include "shell/SplashActivity.h"
#include "common/demoClass.h"
#include "fw/action.h"
#include "fw/log.h"
#include "game_fixture.h"

using namespace fw;

using StartupTest = GameFixture;

TEST_F(StartupTest, AFreshStartResetsTheBannerStateAndShowsTheSplash) {
    // Both values are the opposite of what a fresh start should leave, and they are flushed so
    // that the launch finds them on disk.
    director().store().setFloat(kKeyScaleRatio, 0.5f);
    director().store().setBool(kKeyAdGravityBottom, true);
    director().store().flush();
    launch();
    EXPECT_EQ(runningLayerClass(), "SplashActivity");
    // A second store on the same path reads what was really written. The fallbacks below, -1 and
    // true, differ from the expected values, so a missing key fails the test as well.
    KeyValueStore onDisk;
    onDisk.setPath(director().store().path());
    EXPECT_EQ(onDisk.getFloat(kKeyScaleRatio, -1), 1.0f);
    EXPECT_FALSE(onDisk.getBool(kKeyAdGravityBottom, true));
    EXPECT_EQ(running()->getScaleY(), 1.0f);
    EXPECT_EQ(running()->getAnchorPoint(), Vec2(0.5f, 0.f));
    ASSERT_FALSE(hostCallRecord().empty());
    // The tracker has to be set up before any other host call.
    EXPECT_EQ(hostCallRecord()[0].method, "setTrackerWithTrackingId");
    EXPECT_EQ(hostCalls("mainScreenTrue") + hostCalls("mainScreenFalse"), 0);  // the splash makes no such call
    EXPECT_EQ(hostCalls("hideMore"), 1);
}

TEST_F(StartupTest, BannerCallbackScalesAboutTheBottomEdgeOnce) {
    launch();
    Scene* s = running();
    nativeScaleMyView("90");
    EXPECT_TRUE(logContains("90 View Scale"));
    EXPECT_EQ(director().store().getFloat(kKeyScaleRatio), 0.9f);
    // Halfway through the half-second scaling the value lies strictly between 0.9 and 1; the next
    // quarter second completes it.
    seconds(0.25);
    EXPECT_GT(s->getScaleY(), 0.9f);
    EXPECT_LT(s->getScaleY(), 1.0f);
    seconds(0.25);
    EXPECT_EQ(s->getScaleY(), 0.9f);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.f));
    const std::size_t flushes = director().store().flushCount();
    // Repeating the same percentage must cost nothing: no further write to disk and no new
    // animation.
    nativeScaleMyView("90");
    frames(1);
    EXPECT_EQ(director().store().flushCount(), flushes);
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

namespace {
// A scene without layers, so its scale and anchor come from the director's handling and not from
// game code.
Scene* newScene() {
    Scene* s = Scene::create();
    s->init();
    return s;
}
}  // namespace

TEST_F(StartupTest, ScenesShownPivotAtTheEdgeAwayFromTheBanner) {
    launch();
    EXPECT_EQ(running()->getAnchorPoint(), Vec2(0.5f, 0.f));
    // With the banner at the bottom, the pivot moves to the top edge (y = 1) of the next scene
    // shown.
    director().store().setBool(kKeyAdGravityBottom, true);
    director().replaceScene(newScene());
    frames(1);
    EXPECT_EQ(running()->getAnchorPoint(), Vec2(0.5f, 1.f));
}

TEST_F(StartupTest, ReplaceAndPushApplyTheStoredRatioPopDoesNot) {
    launch();
    // Written straight to the store, this leaves the scene already running at its present scale.
    director().store().setFloat(kKeyScaleRatio, 0.9f);
    Scene* first = running();
    first->runAction(scaleTo(0.5f, 1.0f, 0.9f));  // a banner animation under way
    frames(10);
    Scene* second = newScene();
    director().replaceScene(second);
    // The outgoing scene is put back to full scale and its animation stopped right in the call,
    // before a frame runs. Otherwise the running action would go on changing the scale.
    EXPECT_EQ(first->getScaleY(), 1.0f);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(second->getScaleY(), 0.9f);
    frames(1);

    Scene* pushed = newScene();
    director().pushScene(pushed);
    frames(1);
    EXPECT_EQ(pushed->getScaleY(), 0.9f);
    EXPECT_EQ(second->getScaleY(), 1.0f);
    director().popScene();
    frames(1);
    EXPECT_EQ(running(), second);
    // Pushing had reset this scene to 1, and popping back does not apply the stored 0.9 again.
    EXPECT_EQ(second->getScaleY(), 1.0f);

    // A transition takes the ratio, then its target when it ends.
    Scene* target = newScene();
    // The transition is the scene handed to the director, so it takes the ratio first. After 0.6
    // s, past its 0.5 s length, the target is running and has the ratio too.
    auto* t = TransitionScene::create(TransitionScene::Kind::PageTurn, 0.5f, target);
    director().replaceScene(t);
    EXPECT_EQ(t->getScaleY(), 0.9f);
    seconds(0.6);
    EXPECT_EQ(running(), target);
    EXPECT_EQ(target->getScaleY(), 0.9f);
}

TEST_F(StartupTest, OnlyAWholePercentageFrom1To100ScalesTheView) {
    struct Case { const char* text; float ratio; };
    // 0 means no ratio: any text that is not a whole 1 to 100 leaves the view alone.
    const Case cases[] = {{"90", 0.9f}, {"  50 ", 0.5f}, {"1", 0.01f}, {"100", 1.f}, {"007", 0.07f},
                          {"abc", 0}, {"", 0}, {"   ", 0}, {"0", 0}, {"-5", 0}, {"+60", 0}, {"101", 0},
                          {"75%", 0}, {"12abc", 0}, {"0.5", 0}, {"1e40", 0}, {"99999999999999999999", 0}, {"9 0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A launch for each case puts the ratio back to 1. The log is cleared after it, so the
        // single line expected for refused text can only come from the callback.
        launch();
        clearLogRecord();
        nativeScaleMyView(c.text);
        // Has to outlast the half-second scaling, since the final scale is compared below.
        frames(40);
        if (c.ratio > 0) {
            // Adding 0.5 before the cast rounds to the nearest whole number, so a product slightly
            // below 7 still gives 7.
            EXPECT_EQ(bannerPercent(c.text), static_cast<int>(c.ratio * 100 + 0.5f));
            EXPECT_FLOAT_EQ(running()->getScaleY(), c.ratio);
            continue;
        }
        EXPECT_EQ(bannerPercent(c.text), std::nullopt);
        EXPECT_EQ(running()->getScaleY(), 1.f);
        EXPECT_EQ(director().store().getFloat(kKeyScaleRatio), 1.f);
        EXPECT_EQ(logRecord().size(), 1u);
        EXPECT_TRUE(logContains("not a whole percentage from 1 to 100"));
    }
}

TEST_F(StartupTest, BackgroundAndForegroundVolumes) {
    struct Case { int sound; float inBackground; float back; };
    // With sound on, the background mutes to 0 and the return sets 10, not the earlier 7. With
    // sound off, neither step touches the volumes. Starting from 7 tells an untouched volume apart
    // from both 0 and 10.
    const Case cases[] = {{1, 0.f, 10.f}, {0, 7.f, 7.f}};
    for (const auto& c : cases) {
        sound_On_Off = c.sound;
        director().audio().setEffectsVolume(7.f);
        director().audio().setBackgroundMusicVolume(7.f);
        app_.applicationDidEnterBackground();
        EXPECT_FALSE(director().isAnimating());
        EXPECT_EQ(director().audio().getEffectsVolume(), c.inBackground);
        EXPECT_EQ(director().audio().getBackgroundMusicVolume(), c.inBackground);
        app_.applicationWillEnterForeground();
        EXPECT_TRUE(director().isAnimating());
        EXPECT_EQ(director().audio().getEffectsVolume(), c.back);
        EXPECT_EQ(director().audio().getBackgroundMusicVolume(), c.back);
    }
}

TEST_F(StartupTest, AdAvailabilityCallbacksStoreAndShowTwoBoxes) {
    launch();
    nativeIsAdColonyAdAvailable();
    EXPECT_TRUE(director().store().getBool("isAdColonyAdAvailable"));
    // Once the video has been shown the flag is cleared and written out; the fallback of true
    // below would expose a key that never reached the disk.
    nativeAdColonyVideoShown();
    KeyValueStore onDisk;
    onDisk.setPath(director().store().path());
    EXPECT_FALSE(onDisk.getBool("isAdColonyAdAvailable", true));
    EXPECT_EQ(hostCalls("showMessageBox"), 2);
    // The share callback just logs: the unchanged child count shows that it adds nothing to the
    // scene.
    const std::size_t before = running()->getChildrenCount();
    nativeSaveShareCallback();
    EXPECT_TRUE(logContains("Sharing Done"));
    EXPECT_EQ(running()->getChildrenCount(), before);
}

TEST_F(StartupTest, AHostWithoutSendScreenOnlyLogsTheFailure) {
    auto bridge = std::make_unique<RecordingHostBridge>();
    bridge->missingMethods = {"sendScreen"};
    // Installed before launch so that every call goes through it. The splash sends no screen name
    // but HelloWorld does, so the tap is what reaches the missing method.
    setHostBridge(std::move(bridge));
    launch();
    auto* splash = static_cast<SplashActivity*>(running()->getChildren()[0].get());
    ASSERT_NE(splash->playSprite(), nullptr);
    tap(centre(splash->playSprite()));
    frames(1);
    EXPECT_EQ(runningLayerClass(), "HelloWorld");
    EXPECT_TRUE(logContains("GoogleAnalyticsJni: Failed to find static method of sendScreen"));
}

TEST_F(StartupTest, EveryHostCallNamesItsClassMethodSignatureAndArguments) {
    // JNI signatures: parameters stand in parentheses and the return type follows. A class path of
    // a/b/Main gives "()La/b/Main;", a method without parameters that returns that class, while V
    // stands for void.
    const std::string returnsActivity = std::string("()L") + QC_JAVA_MAIN_ACTIVITY + ";";
    const std::string takesText = "(Ljava/lang/String;)V";
    struct Case {
        std::function<void()> call;
        HostCall expected;
    };
    const Case cases[] = {
        {[] { demoClass::ZylPromotion_ShowHomeScreenPopup(true); }, {"main_activity", "mainScreenTrue", returnsActivity, {}}},
        {[] { demoClass::ZylPromotion_ShowHomeScreenPopup(false); }, {"main_activity", "mainScreenFalse", returnsActivity, {}}},
        {&demoClass::ZylPromotion_ShowMoreButton, {"main_activity", "showMore", returnsActivity, {}}},
        {&demoClass::ZylPromotion_HideMoreButton, {"main_activity", "hideMore", returnsActivity, {}}},
        {&demoClass::getInstance, {"main_activity", "getInstance", returnsActivity, {}}},
        {&demoClass::ShowFullScreenAd, {"activity_base", "showInterstitialAd", "()V", {}}},
        {&demoClass::Open_Share_Sheet, {"bridge", "SaveImageAndroidJNI", takesText, {"Image_Save.png"}}},
        {[] { GoogleAnalytics::setTrackerWithTrackingId("UA-1-2"); }, {"analytics", "setTrackerWithTrackingId", takesText, {"UA-1-2"}}},
        {[] { GoogleAnalytics::sendScreen("Quibbleton_Design"); }, {"analytics", "sendScreen", takesText, {"Quibbleton_Design"}}},
    };
    for (const Case& c : cases) {
        clearHostCallRecord();
        c.call();
        // Exactly one call per wrapper; the assertion also guards the access to element 0 below.
        ASSERT_EQ(hostCallRecord().size(), 1u) << c.expected.method;
        const HostCall& made = hostCallRecord()[0];
        EXPECT_EQ(made.className, c.expected.className) << c.expected.method;
        EXPECT_EQ(made.method, c.expected.method);
        EXPECT_EQ(made.signature, c.expected.signature) << c.expected.method;
        EXPECT_EQ(made.args, c.expected.args) << c.expected.method;
    }
    // The back-key call is framed by its two debug lines.
    const auto& log = fw::logRecord();
    const auto open = std::find(log.begin(), log.end(), "Open Web View......");
    ASSERT_NE(open, log.end());
    // The search starts at the first line found, so the order of the two is checked as well as
    // their presence.
    EXPECT_NE(std::find(open, log.end(), "Back Key Click"), log.end());
}
