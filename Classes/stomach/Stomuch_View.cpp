/*
 * Runs a timed search for eight cavities under a dark hider. init builds the scene, draws one of
 * the fixed layouts and starts a one-second timer. Dragging moves the finder and hider together,
 * and lifting the finger tests the finder against each cavity. Hits are kept in cavityFound; when
 * all eight are set, touchesEnded stops the clock and shows the result panel with the time.
 */
#include "stomach/Stomuch_View.h"

#include <cstdio>

#include "common/Patients.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Level_Selection.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/log.h"

// One row per layout, and column i is the place of cavity i, in design units that init converts
// with ds.at. Layout 0 puts cavity 0 at (242, 845). A new row needs kLayouts raised with it.
const std::array<std::array<fw::Vec2, 8>, Stomuch_View::kLayouts> Stomuch_View::kCavityLayouts = {{
    {{{242, 845}, {79, 610}, {711, 599}, {228, 365}, {156, 111}, {634, 252}, {342, 209}, {602, 85}}},
    {{{716, 660}, {359, 603}, {279, 844}, {20, 643}, {404, 257}, {212, 375}, {151, 108}, {730, 873}}},
    {{{164, 92}, {271, 486}, {451, 777}, {683, 467}, {396, 951}, {711, 718}, {612, 73}, {513, 254}}},
    {{{525, 555}, {274, 491}, {333, 758}, {703, 943}, {395, 102}, {730, 395}, {44, 422}, {381, 987}}},
    {{{699, 46}, {280, 494}, {578, 831}, {385, 973}, {716, 475}, {243, 857}, {51, 491}, {128, 262}}},
    {{{389, 718}, {431, 408}, {432, 123}, {683, 246}, {111, 247}, {190, 494}, {254, 857}, {139, 661}}},
    {{{390, 254}, {114, 258}, {200, 812}, {711, 664}, {404, 643}, {383, 985}, {140, 568}, {691, 68}}},
}};

fw::Scene* Stomuch_View::scene() { return sceneWith<Stomuch_View>(); }
Stomuch_View* Stomuch_View::create() { return createLayer<Stomuch_View>(); }

bool Stomuch_View::init() {
    if (!XTLayer::init()) return false;
    // Must come before anything is placed, because ds refers to this member and supplies the scale
    // and positions used below.
    space = beginScene(this);
    const DesignSpace& ds = space;
    auto place = [&](fw::Node* n, float x, float y, int z) { ds.place(this, n, x, y, z); };

    background = fw::Sprite::create("Stomuch_Bg.png");
    background->setBleeds(true);
    place(background, 384, 512, 0);

    heart = fw::Sprite::create("Stomuch_Heart1.png");
    place(heart, 525, 658, 0);
    // The beat ends on the picture it began with, so the heart looks at rest during the
    // half-second pause.
    heartAnimation = fw::Animation::create({"Stomuch_Heart1.png", "Stomuch_Heart2.png", "Stomuch_Heart1.png"}, 0.1f);
    heartBeatOnce = fw::animate(heartAnimation.get());
    heartBeatForever = fw::repeatForever(fw::sequence({heartBeatOnce.get(), fw::delayTime(0.5f)}));
    heart->runAction(heartBeatForever.get());

    for (int i = 0; i < 8; ++i) {
        // Files are numbered from 1 and the arrays from 0, so cavities[0] shows picture 1.
        cavities[i] = fw::Sprite::create(numberedName("Stomuch_Cavities_%d.png", i + 1));
        cavities[i]->setPosition(kOffScreen);
        cavities[i]->setScale(ds.sx, ds.sy);
        addChild(cavities[i], 0);
        cavityFound[i] = false;
        cavities[i]->runAction(fw::repeatForever(fw::jumpBy(2.0f, {0, 0}, 10 * ds.sy, 1)));
    }
    // The remainder keeps the draw inside the rows of kCavityLayouts.
    layout_ = static_cast<int>(fw::Director::shared().random().next() % kLayouts);
    fw::log("Case : %d", layout_);
    for (int i = 0; i < 8; ++i) cavities[i]->setPosition(ds.at(kCavityLayouts[layout_][i]));

    // The finder waits off screen until the first drag, so a tap before that does not bring it
    // into view.
    finder = fw::Sprite::create("Stomuch_Cavities_Finder.png");
    finder->setPosition(kOffScreen);
    finder->setScale(ds.sx, ds.sy);
    addChild(finder, 0);

    blackHider = fw::Sprite::create("Stomuch_Black_Hider.png");
    // Order 5 puts the hider above the cavities and finder at 0, while the bursts at 50 and
    // confetti at 100 show over it.
    place(blackHider, 384, 512, 5);

    const DropInButton level = addDropInButton(this, &Stomuch_View::Back_LevelAction, ds, {70, 850}, 100,
                                               "menu_level.png", kLevelButtonHeight);
    levelButton = level.item;
    levelMenu = level.menu;

    // The title is small enough to stay clear of the level button, which waits on its row at x 70.
    goodJob = GoodJobPanel::build(this, ds, currentPatient(), {"Good Job", kTitleFont, 120, 45}, {"0", kTitleFont, 50, 45});

    elapsedSeconds = 0;
    schedule(&Stomuch_View::Timer_Count, 1.0f);
    GoogleAnalytics::sendScreen("Quibbleton_Stomuch_View");
    return true;
}

// Counts whole timer ticks, so the time shown at the end has no fractions.
void Stomuch_View::Timer_Count() { ++elapsedSeconds; }

void Stomuch_View::Back_LevelAction() {
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    fw::Director::shared().replaceScene(fadeUp(Level_Selection::scene()));
}

// Unlike the level button, the back key leaves at once, with no sound or fade.
void Stomuch_View::keyBackClicked() { fw::Director::shared().replaceScene(Level_Selection::scene()); }

void Stomuch_View::keepPoint(const fw::TouchSet& touches) {
    // Window points, not layer space: the finder and hider live in the window.
    touchPoint = touches[0]->getLocation();
}

void Stomuch_View::touchesBegan(const fw::TouchSet& touches) { keepPoint(touches); }

void Stomuch_View::touchesMoved(const fw::TouchSet& touches) {
    keepPoint(touches);
    finder->setPosition(touchPoint);
    blackHider->setPosition(touchPoint);
    // Scaling to zero hides the level button during a drag; touchesEnded gives it its size back.
    levelButton->setScale(0.f);
}

// The test uses the finder's box, not the touch point. A tap without a drag therefore checks
// wherever the finder was last left, and one lift can find several cavities if their boxes overlap
// it.
void Stomuch_View::touchesEnded(const fw::TouchSet& touches) {
    keepPoint(touches);
    fw::log("--->  X : %3.0f  Y : %3.0f", touchPoint.x, touchPoint.y);
    levelButton->setScale(space.sx, space.sy * kLevelButtonHeight);
    auto& audio = fw::Director::shared().audio();
    for (int i = 0; i < 8; ++i) {
        if (!cavities[i]->boundingBox().intersectsRect(finder->boundingBox())) continue;
        fw::ParticleSystem* burst = fw::ParticleSystem::create("Cavitiy_Find_Particals.plist");
        burst->setScale(space.sx, space.sy);
        // The burst takes the cavity's position, so it has to be placed before the cavity is sent
        // off screen.
        burst->setPosition(cavities[i]->getPosition());
        addChild(burst, 50);
        cavities[i]->stopAllActions();
        cavityFound[i] = true;
        // Moving a found cavity away keeps later lifts at its old place from finding it again.
        cavities[i]->setPosition(kOffScreen);
        // When one lift finds several cavities, each sound cuts off the one before, so they do not
        // pile up.
        audio.stopAllEffects();
        audio.playEffect("Stomuch_Remove.mp3");
    }
    bool all = true;
    for (bool f : cavityFound) all = all && f;
    if (!all) return;
    // Clearing the flags makes the finish run once; left set, every later lift would replay the
    // confetti and sound. It also means found() reports false again after the win.
    cavityFound.fill(false);
    unschedule(&Stomuch_View::Timer_Count);
    blackHider->setVisible(false);
    fw::ParticleSystem* confetti = fw::ParticleSystem::create("Stomuch_Level_Complete.plist");
    confetti->setScale(space.sx, space.sy);
    confetti->setPosition(space.at(384, 544));
    addChild(confetti, 100);
    goodJob.setVisible(true);
    char text[48];
    // elapsedSeconds is final here because the timer was unscheduled above; 42 ticks read "Time:
    // 42 Sec."
    std::snprintf(text, sizeof text, "Time: %d Sec.", elapsedSeconds);
    goodJob.plateText->setString(text);
    audio.stopAllEffects();
    audio.playEffect("GoodJob.mp3");
}
