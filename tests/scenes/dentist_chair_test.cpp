/*
 * Opens the dentist's chair for chosen patients and random seeds and checks the scene it builds:
 * teeth, stains, germs, tools, faces, idle animations, the tilting background and the ways into
 * the room. A test calls open, which sets the global patient number, seeds the director's random
 * source and only then creates the scene, so the chair's draws can be predicted. expectedFor
 * repeats those draws on a separate generator with the same seed, and the first test compares both
 * results sprite by sprite. The other tests use fixed positions, pictures and timings. They read
 * the scene through part and state, which work on the chair last stored in view.
 */
#include <set>
#include <string>

#include <algorithm>

#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "dentist_fixture.h"
#include "fw/particle_system.h"
#include "fw/random.h"
#include "shell/Level_Selection.h"

using namespace fw;

namespace {
// The draws the chair makes, in its order, replayed from a copy of the random source.
struct ExpectedMouth {
    // Tooth numbers from 1 to 9. The draws may repeat and a set keeps one of each, so six draws
    // give between one and six clean teeth: 4, 4, 7, 1, 9, 7 leaves {1, 4, 7, 9}.
    std::set<int> cleanUpper, cleanLower, decayedUpper, decayedLower;
    int green = 0, yellow = 0, black = 0, broken = 0;
    // Indexed by germ number, so slot 0 stays unused. Slots of germs that are not placed keep
    // {false, 0}, and tooth 0 must not be looked up as a position.
    std::array<std::pair<bool, int>, 7> germAt{};  // upper row?, tooth
};

// Works only while the order and number of next() calls match the chair's. One draw added, dropped
// or moved shifts everything after it, so a change to the chair's drawing order has to be repeated
// here.
ExpectedMouth expectedFor(std::uint64_t seed) {
    Random r(seed);
    ExpectedMouth m;
    for (int i = 0; i < 6; ++i) m.cleanUpper.insert(r.next() % 9 + 1);
    for (int i = 0; i < 6; ++i) m.cleanLower.insert(r.next() % 9 + 1);
    for (int i = 0; i < 2; ++i) m.decayedUpper.insert(r.next() % 9 + 1);
    for (int i = 0; i < 2; ++i) m.decayedLower.insert(r.next() % 9 + 1);
    // The mask keeps the low three bits, giving 0 to 7 for green and yellow. The remainders below
    // give 0 to 6 for black and 0 to 5 for the broken tooth. These ranges are the row counts
    // checked at the end of the seed test.
    m.green = r.next() & 7;
    m.yellow = r.next() & 7;
    m.black = r.next() % 7;
    m.broken = r.next() % 6;
    for (int g : kPlacedGerms) {
        // The row is drawn before the tooth, in a statement of its own, so each placed germ takes
        // two draws in a fixed order.
        const bool upper = r.next() & 1;
        m.germAt[g] = {upper, static_cast<int>(r.next() % 9) + 1};
    }
    return m;
}

class DentistChairTest : public DentistFixture {
protected:
    // Every mark of the kind is either where the row puts it or off screen.
    void expectMarks(Part marks, int count, const MarkLayout& row, const char* kind) {
        // A layout row names just the marks it uses. A mark number missing from the row keeps the
        // off-screen default, so stray marks are caught as well as misplaced ones.
        for (int i = 1; i <= count; ++i) {
            Vec2 want = kOffScreen;
            for (const MarkPlacement& m : row)
                if (m.mark == i) want = m.at;
            EXPECT_EQ(part(marks, i)->getPosition(), want) << kind << " " << i;
        }
    }
};
}  // namespace

TEST_F(DentistChairTest, EverySeededMouthIsMadeOfTheTablesRowsDrawnFromTheRandomSource) {
    std::set<int> greens, yellows, blacks, brokens;
    // Eighty seeds are enough to reach every layout, which the set sizes after the loop confirm.
    // The patient changes with the seed (seed 1 opens patient 2, seed 4 opens patient 1) while
    // expectedFor takes no patient, so the choice of face must not disturb the draws.
    for (std::uint64_t seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        open(1 + seed % 4, seed);
        const ExpectedMouth m = expectedFor(seed);
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(part(Part::WhiteUpper, i)->getOpacity(), m.cleanUpper.count(i) ? 255 : 0);
            EXPECT_EQ(part(Part::WhiteLower, i)->getOpacity(), m.cleanLower.count(i) ? 255 : 0);
            EXPECT_EQ(part(Part::GrayUpper, i)->getOpacity(), m.decayedUpper.count(i) ? 255 : 0);
            EXPECT_EQ(part(Part::GrayLower, i)->getOpacity(), m.decayedLower.count(i) ? 255 : 0);
        }
        // A wrong layout number ends the test here, because the mark comparisons below would then
        // be made against the wrong table row.
        ASSERT_EQ(state().greenLayout, m.green);
        ASSERT_EQ(state().yellowLayout, m.yellow);
        ASSERT_EQ(state().blackLayout, m.black);
        ASSERT_EQ(state().brokenLayout, m.broken);
        expectMarks(Part::GreenMark, 5, kGreenLayouts[m.green], "green");
        expectMarks(Part::YellowMark, 4, kYellowLayouts[m.yellow], "yellow");
        expectMarks(Part::BlackMark, 6, kBlackLayouts[m.black], "black");

        const BrokenToothLayout& b = kBrokenLayouts[m.broken];
        EXPECT_EQ(state().brokenTooth, b.brokenTooth);
        // All six outline points are in place from the start, but only the first is visible. The
        // others appear one by one as the joiner traces them.
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(part(Part::BrokenOutline, k)->getPosition(), b.outline[k]);
            EXPECT_EQ(part(Part::BrokenOutline, k)->isVisible(), k == 1);
        }
        const int t = b.tooth;
        const Sprite* brown = b.upper ? part(Part::BrownUpper, t) : part(Part::BrownLower, t);
        const Sprite* dark = b.upper ? part(Part::GrayUpper, t) : part(Part::GrayLower, t);
        const Sprite* white = b.upper ? part(Part::WhiteUpper, t) : part(Part::WhiteLower, t);
        EXPECT_EQ(brown->getTextureFile(), "Broken_Brown_Teeth" + std::to_string(t) + ".png");
        EXPECT_EQ(white->getTextureFile(), "Broken_White_Teeth" + std::to_string(t) + ".png");
        EXPECT_EQ(dark->getTextureFile(), "Broken_Gray_Teeth" + std::to_string(t) + ".png");
        // The broken pictures keep the tooth's random state and the lower row's flip.
        EXPECT_EQ(white->getOpacity(), (b.upper ? m.cleanUpper : m.cleanLower).count(t) ? 255 : 0);
        EXPECT_EQ(dark->getOpacity(), (b.upper ? m.decayedUpper : m.decayedLower).count(t) ? 255 : 0);
        EXPECT_EQ(brown->isFlipY(), !b.upper);
        // The extra parentheses keep the macro from splitting the braced colour at its commas.
        EXPECT_EQ(dark->getColor(), (Color3B{65, 55, 54}));

        for (int g = 1; g <= 6; ++g) {
            // The flag is tested before germAt is read, so the unused slots with tooth 0 are
            // skipped. A germ with {true, 3} is expected at kUpperTeeth[3]. A placed germ runs one
            // action, a parked one none.
            const bool placed = g == 1 || g == 5 || g == 6;
            const Vec2 want = placed ? (m.germAt[g].first ? kUpperTeeth : kLowerTeeth)[m.germAt[g].second] : kOffScreen;
            EXPECT_EQ(part(Part::Germ, g)->getPosition(), want) << "germ " << g;
            EXPECT_EQ(part(Part::Germ, g)->numberOfRunningActions(), placed ? 1u : 0u);
        }
        greens.insert(m.green);
        yellows.insert(m.yellow);
        blacks.insert(m.black);
        brokens.insert(m.broken);
    }
    // Full sets show that no layout went unchecked in the loop. If the chair's draws change and a
    // size falls short, more seeds may be needed.
    EXPECT_EQ(greens.size(), 8u);
    EXPECT_EQ(yellows.size(), 8u);
    EXPECT_EQ(blacks.size(), 7u);
    EXPECT_EQ(brokens.size(), 6u);
}

TEST_F(DentistChairTest, TeethToolsAndTargetsSitWhereTheTrayAndMouthPutThem) {
    open(2, 5);
    for (int i = 1; i <= 9; ++i) {
        // The three pictures of a tooth are stacked on one point, so opacity and visibility decide
        // which one is seen.
        for (auto* s : {part(Part::BrownUpper, i), part(Part::WhiteUpper, i), part(Part::GrayUpper, i)}) {
            EXPECT_EQ(s->getPosition(), kUpperTeeth[i]);
            EXPECT_EQ(s->getZOrder(), 10);
            EXPECT_FALSE(s->isFlipY());
        }
        // The lower row uses upright pictures turned over, so losing the flip would leave its
        // teeth upside down.
        for (auto* s : {part(Part::BrownLower, i), part(Part::WhiteLower, i), part(Part::GrayLower, i)}) {
            EXPECT_EQ(s->getPosition(), kLowerTeeth[i]);
            EXPECT_TRUE(s->isFlipY());
        }
        EXPECT_EQ(part(Part::UpperMarker, i)->getPosition(), kUpperTeeth[i]);
        EXPECT_FALSE(part(Part::LowerMarker, i)->isVisible());
    }
    for (int n = 1; n <= kToolCount; ++n) {
        EXPECT_EQ(part(Part::ToolIcon, n)->getTextureFile(), Dentist_View::kTools[n].icon);
        EXPECT_EQ(part(Part::ToolIcon, n)->getPosition(), Dentist_View::kTools[n].iconAt);
        EXPECT_FALSE(part(Part::ToolDragged, n)->isVisible());
        EXPECT_EQ(part(Part::ToolDragged, n)->getZOrder(), 25);
    }
    EXPECT_EQ(part(Part::ToolIcon, kWaterShower)->getRotation(), 25.f);
    EXPECT_EQ(part(Part::ToolDragged, kGermsRemover)->getRotation(), -45.f);
    EXPECT_EQ(part(Part::ToolTip, kToothCutter)->getScaleX(), 1.05f);
    EXPECT_NEAR(part(Part::ToolTip, kToothCutter)->getScaleY(), 0.1f, 1e-6);
    // The cutter runs its two frames from the start.
    EXPECT_EQ(part(Part::ToolDragged, kToothCutter)->numberOfRunningActions(), 1u);
    EXPECT_EQ(nodeOfClass<ParticleSystem>()->getTotalParticles(), 2000);
    EXPECT_EQ(part(Part::XrayLens)->getBlendFunc(), kBlendInvert);
    EXPECT_EQ(levelButton()->getTag(), Dentist_View::kLevelButtonTag);
}

TEST_F(DentistChairTest, EachPatientWearsItsOwnFace) {
    struct Row {
        int patient;
        const char* body;
        const char* lashes;
        const char* eyeball;
        Vec2 eyeballLeft;
        bool hair;
    };
    // The names must match letter for letter, uneven spelling included. Patients 3 and 4 use
    // pictures that begin with C2 and C3.
    const Row rows[] = {
        {1, "Main_Character1.png", "Character1_Eyelash.png", "Character1_eyebal.png", {294, 640}, false},
        {2, "Main_Charater2.png", "Character2_eyelash.png", "Character2_eyebal.png", {306, 634}, false},
        {3, "Main_Character3.png", "C2_EyeShade.png", "C2_EYEBALL.png", {292, 632}, true},
        {4, "Main_Character4.png", "C3_eyelash.png", "C3_eyeball.png", {298, 589}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.patient);
        open(r.patient);
        ASSERT_NE(part(Part::Body), nullptr);
        EXPECT_EQ(part(Part::Body)->getTextureFile(), r.body);
        EXPECT_EQ(part(Part::BlinkSprite)->getTextureFile(), r.lashes);
        EXPECT_EQ(part(Part::EyeballLeft)->getTextureFile(), r.eyeball);
        EXPECT_EQ(part(Part::EyeballRight)->getTextureFile(), r.eyeball);
        EXPECT_EQ(part(Part::EyeballLeft)->getPosition(), r.eyeballLeft);
        EXPECT_EQ(part(Part::RedPatchLeft)->getTextureFile(), "Eye_Red_Part.png");
        EXPECT_EQ(part(Part::Hair) != nullptr, r.hair);
        EXPECT_EQ(spriteWithPicture("C2_HAIR.png") != nullptr, r.hair);
        // Blinks every 3 s: the first blink frame shows just after.
        seconds(3.0);
        // Two more frames let the timer due at 3 s fire and its first picture reach the sprite.
        // After another 0.4 s the blink is over and the patient's own lashes are back.
        frames(2);
        EXPECT_EQ(part(Part::BlinkSprite)->getTextureFile(), dentistPatient(r.patient)->blinkFrames[0]);
        seconds(0.4);
        EXPECT_EQ(part(Part::BlinkSprite)->getTextureFile(), r.lashes);
    }
    // Checks that sendScreen reached the host at least once across the four openings, not how
    // often or with what.
    EXPECT_TRUE(std::find(hostMethods().begin(), hostMethods().end(), "sendScreen") != hostMethods().end());
}

TEST_F(DentistChairTest, CryingHidesTheEyesAndLoopsTheCryingFrames) {
    open(2);
    view->Character_Eye_Animation_2();
    EXPECT_FALSE(part(Part::EyeballLeft)->isVisible());
    EXPECT_FALSE(part(Part::RedPatchRight)->isVisible());
    EXPECT_FALSE(part(Part::OpenEye)->isVisible());
    std::set<std::string> shown;
    // The set gathers each picture seen over twenty frames. Comparing the whole set proves that
    // both crying frames appear and that no blink frame slips in between.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        shown.insert(part(Part::BlinkSprite)->getTextureFile());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"Character2_cry_eye1_ipad.png", "Character2_cry_eye2_ipad.png"}));
}

TEST_F(DentistChairTest, ANumberThatIsNoPatientGetsAChairWithoutAFace) {
    // The values lie just below the range, just above it and well below zero.
    for (int patient : {0, kPatientCount + 1, -3}) {
        open(patient, 2);
        EXPECT_TRUE(logContains("no patient " + std::to_string(patient)));
        EXPECT_EQ(part(Part::Body), nullptr);
        EXPECT_EQ(part(Part::BlinkSprite), nullptr);
        EXPECT_EQ(spriteWithPicture("Eye_Red_Part.png"), nullptr);
        EXPECT_NE(part(Part::WhiteUpper, 9), nullptr);  // the mouth and tools are all there
        // Every patient step does nothing: blinking, crying, drops, following eyes.
        seconds(3.5);
        view->Character_Eye_Animation_2();
        // Without a face there are no patches, lashes or eyeballs to work on. The drags pass if
        // nothing crashes and the chair is still the running layer.
        drag(kEyeDrops, {{300, 600}, {480, 700}});
        drag(kBlackMarkDrill, {{300, 600}});
        EXPECT_EQ(runningLayerClass(), "Dentist_View");
    }
}

TEST_F(DentistChairTest, TiltPansTheBackgroundAndSnapsAtBothEnds) {
    struct Case {
        float x, ax, want;
    };
    // Each event moves the picture by five times ax, so -500 with ax 1 gives -495. The position is
    // judged before the step: 0.5 still moves to 5.5, while 1 jumps to -1137 whatever the tilt.
    // Both landing points, -1137 and 0, lie inside the range, so the next event pans again and
    // does not snap straight back.
    const Case cases[] = {
        {-500, 1.0f, -495},      {-500, -2.0f, -510},  {0.5f, 1.0f, 5.5f},  // still inside: moves past 0
        {5.5f, 1.0f, -1137},     {1, -1, -1137},      // at or past the right end: far left
        {-1137.5f, -1, -1142.5f}, {-1138, 1, 0},       {-1142.5f, 3, 0},    // past the left end: right end
    };
    open(1);
    for (const Case& c : cases) {
        Access::place(view, Part::Background, 0, {c.x, 0});
        view->didAccelerate({c.ax, 0, 0, 0});
        EXPECT_FLOAT_EQ(part(Part::Background)->getPositionX(), c.want) << c.x << " " << c.ax;
    }
    // The picture covers the window everywhere in its range.
    const float width = part(Part::Background)->boundingBox().size.width;
    EXPECT_GE(width - 1138.f, 768.f);
}

TEST_F(DentistChairTest, TheTongueTwitchesEveryFiveSecondsAndLoopsItsNineFrames) {
    open(1);
    std::set<std::string> frames9;
    float lowest = 1e9f;
    // That is 320 frames, a little over five seconds, so one twitch falls inside the loop.
    // Sampling after every frame catches the lowest point and all nine pictures.
    for (int i = 0; i < 5 * 60 + 20; ++i) {
        frames(1);
        frames9.insert(part(Part::TongueLoop)->getTextureFile());
        lowest = std::min(lowest, part(Part::Tongue)->getPositionY());
    }
    EXPECT_EQ(frames9.size(), 9u);
    EXPECT_LT(lowest, 431.f);
    EXPECT_GE(lowest, 426.f);
}

TEST_F(DentistChairTest, LevelSelectionAndTheExaminationRoomOpenTheChair) {
    Patient_Selection_Global = 3;
    show(Level_Selection::scene());
    settle();
    tap({384, 230});
    settle();
    ASSERT_EQ(runningLayerClass(), "Dentist_View");
    // This route does not go through open, so view has to be set by hand before part can be used.
    // The class check above makes the cast valid.
    view = static_cast<Dentist_View*>(running()->getChildren()[0].get());
    EXPECT_NE(part(Part::Hair), nullptr);

    // The second route starts from the examination room. view still points to the first chair
    // here, so just the class of the running layer is checked.
    show(SceneRegistry::shared().make("Char2_Play_Area"));
    settle();
    tap({90, 700});  // the next-room button
    settle();
    EXPECT_EQ(runningLayerClass(), "Dentist_View");
    EXPECT_FALSE(logContains("not in this build"));
}
