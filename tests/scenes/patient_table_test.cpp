// The patient table: its values are the design's, and every room of every row
// shows that row's pictures, so a patient added to the table is a patient of
// every room.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/Globals.h"
#include "common/Patients.h"
#include "common/SceneRegistry.h"
#include "fw/image.h"
#include "fw/texture.h"
#include "game_fixture.h"
#include "shell/Level_Selection.h"
#include "shell/Patient_Selection.h"

using namespace fw;

namespace {
using Points = std::vector<Vec2>;

// Copies a fixed-size array into a vector, so that one == compares length as well as values. N is
// deduced, so the two eyeFollow points and the ten markers go through the same function.
template <std::size_t N>
Points points(const std::array<Vec2, N>& a) {
    return Points(a.begin(), a.end());
}

// The design's numbers for each patient, written out here as the design
// gives them, so that a slip in the table shows.
struct Expected {
    // kDesign fills these fields by position, so a field added, removed or moved here has to be
    // matched in each row there. Swapping two neighbours of one type still compiles and shows only
    // as a failed comparison.
    const char* card;
    Vec2 cardAt;
    // examination room
    int castsOf;
    // Lists are compared whole and in order, so a row has to give its points in the table's order:
    // two for eyeFollow, eight for eyeSpots and four for castSlots.
    Points eyeFollow, eyeSpots, castSlots;
    Vec2 xrayViewer, dripTubeIn, dripInPlace, thermometerRest;
    float splinterFlight, injectionFinishX;
    Vec2 drip, fever, injection, medicine;  // the markers that differ between patients
    // One point from each layout serves as a sample; the layouts' other points are not compared.
    Vec2 layout0Fracture1, layout1Wound1, layout2Splinter8;
    // Two values a layout, laid flat: fracture f of layout l is at 2 * l + f. The second patient's
    // {1, 0, 1, 1, 0, 0} gives layout 1 the sides 1 and 1.
    std::array<int, 6> sides;  // fracture sides of layouts 0, 1, 2
    // dentist's chair
    const char* openEye;
    Vec2 openEyeAt, redLeft, redRight, eyeballRight, blinkAt;
    std::array<const char*, 2> blinks, cries;
    float cryDelay;
    Vec2 followLeft, followRight;
    const char* dropsLashes;
};

// Row order is patient order: row n - 1 is held against kPatientTable[n - 1]. A fifth patient
// needs a fifth row here and a new count in the assertion that opens the values test.
const Expected kDesign[] = {
    {"Patient_1.png", {250, 600}, 1,
     {{330, 800}, {455, 800}},
     {{313, 821}, {334, 772}, {446, 794}, {475, 804}, {441, 823}, {357, 802}, {309, 791}, {352, 823}},
     {{222, 530}, {538, 533}, {303, 220}, {470, 217}},
     {670, 210}, {90, 443}, {183, 499}, {480, 670}, 0.1f, 575,
     {175, 500}, {415, 628}, {575, 505}, {384, 630},
     {535, 535}, {477, 222}, {282, 527}, {1, 1, 1, 0, 0, 0},
     "Character1_normal_eye1_ipad.png", {380, 641}, {297, 650}, {482, 655}, {480, 645}, {381, 642},
     {"Character1_normal_eye2_ipad.png", "Character1_normal_eye3_ipad.png"},
     {"Character1_cry_eye1_ipad.png", "Character1_cry_eye2_ipad.png"}, 0.05f, {0.28f, 0.28f}, {0.35f, 0.35f},
     "Character1_Eyelash.png"},
    {"Patient_2.png", {510, 600}, 2,
     {{325, 743}, {435, 743}},
     {{318, 760}, {321, 736}, {332, 750}, {338, 740}, {423, 753}, {449, 753}, {446, 741}, {432, 734}},
     {{222, 526}, {536, 530}, {302, 238}, {475, 236}},
     {670, 610}, {90, 443}, {183, 499}, {486, 684}, 0.5f, 575,
     {175, 500}, {412, 642}, {575, 505}, {384, 630},
     {542, 544}, {301, 493}, {290, 507}, {1, 0, 1, 1, 0, 0},
     "Character2_normal_eye1_ipad.png", {386, 635}, {305, 651}, {474, 651}, {473, 635}, {386, 636},
     {"Character2_normal_eye2_ipad.png", "Character2_normal_eye3_ipad.png"},
     {"Character2_cry_eye1_ipad.png", "Character2_cry_eye2_ipad.png"}, 0.06f, {0.4f, 0.4f}, {0.4f, 0.4f},
     "Character2_eyelash.png"},
    {"Patient_3.png", {510, 300}, 1,
     {{320, 728}, {435, 728}},
     {{316, 751}, {316, 727}, {327, 719}, {335, 742}, {430, 751}, {437, 715}, {448, 736}, {432, 729}},
     {{222, 530}, {538, 533}, {303, 220}, {470, 217}},
     {670, 210}, {90, 443}, {183, 499}, {480, 670}, 0.5f, 575,
     {175, 500}, {415, 628}, {575, 505}, {384, 630},
     {535, 535}, {477, 222}, {282, 527}, {1, 1, 1, 0, 0, 0},
     "C2_normal_eye1_ipad.png", {386, 635}, {292, 635}, {482, 635}, {483, 632}, {386, 636},
     {"C2_normal_eye3_ipad.png", "C2_normal_eye4_ipad.png"}, {"C2_cry_eye1_ipad.png", "C2_cry_eye2_ipad.png"},
     0.06f, {0.28f, 0.28f}, {0.28f, 0.28f}, "C2_EyeShade.png"},
    {"Patient_4.png", {260, 300}, 4,
     {{330, 760}, {465, 760}},
     {{330, 753}, {324, 752}, {321, 764}, {459, 750}, {453, 766}, {468, 759}, {321, 777}, {337, 759}},
     {{206, 450}, {557, 453}, {318, 262}, {448, 260}},
     {670, 210}, {120, 262}, {216, 314}, {480, 705}, 0.5f, 570,
     {218, 324}, {410, 660}, {570, 505}, {384, 655},
     {548, 507}, {194, 438}, {276, 586}, {1, 1, 1, 0, 0, 0},
     "C3_normal_eye1_ipad.png", {385, 608}, {297, 603}, {475, 641}, {473, 631}, {386, 608},
     {"C3_normal_eye2_ipad.png", "C3_normal_eye3_ipad.png"}, {"C3_cry_eye1_ipad.png", "C3_cry_eye2_ipad.png"},
     0.06f, {0.1f, 0.1f}, {0.1f, 0.1f},
     "Character4_eyelash.png"},
};

class PatientTableTest : public GameFixture {
protected:
    // Every sprite picture of the running scene.
    std::set<std::string> pictures() {
        std::set<std::string> out;
        // The dynamic_cast in the filter is what makes the static_cast in the body valid. Classes
        // derived from Sprite pass too, and a picture used by several sprites appears once in the
        // set.
        for (Node* n : nodesWhere([](Node* n) { return dynamic_cast<Sprite*>(n) != nullptr; }))
            out.insert(static_cast<Sprite*>(n)->getTextureFile());
        return out;
    }
    // Checks one way only: each wanted picture must be shown, while other pictures in the scene
    // are ignored. A failure does not end the loop, so one run names each picture that is absent.
    void expectShows(const std::vector<std::string>& wanted, const std::string& where) {
        const std::set<std::string> shown = pictures();
        for (const std::string& w : wanted) EXPECT_TRUE(shown.count(w)) << where << " does not show " << w;
    }
    // The card of patient `p`: its picture where its row puts it (two rows may share a picture).
    MenuItemImage* cardOf(const Patient& p) {
        // An item without a normal image is passed over before its texture is read. The position
        // is compared exactly, in world coordinates, so a card that is still moving would not be
        // found; callers test the result for null.
        return static_cast<MenuItemImage*>(nodeWhere([&](Node* n) {
            auto* i = dynamic_cast<MenuItemImage*>(n);
            return i && i->getNormalImage() && i->getNormalImage()->getTextureFile() == p.selectionCard &&
                   worldPosition(i) == p.selectionCardAt;
        }));
    }
    // Replaces the running scene with a new level selection and returns its layer, taken as the
    // scene's first child by an unchecked cast. Callers use the pointer at once, since the next
    // scene change may end its life.
    Level_Selection* levels() {
        show(Level_Selection::scene());
        return static_cast<Level_Selection*>(running()->getChildren()[0].get());
    }
};
}  // namespace

// Walks the table and kDesign side by side. The text fields are C strings, so they need
// EXPECT_STREQ; EXPECT_EQ would compare addresses.
TEST_F(PatientTableTest, HoldsTheDesignsValuesForEachPatient) {
    // This has to stop the test, not just report: kDesign has four rows, and a larger count would
    // index past its end.
    ASSERT_EQ(kPatientCount, 4);
    for (int n = 1; n <= kPatientCount; ++n) {
        SCOPED_TRACE(n);
        const Expected& e = kDesign[n - 1];
        const Patient& p = kPatientTable[n - 1];
        // Some names follow from the number alone, so they are built here and have no field in
        // Expected: for n = 2 the room is Char2_Play_Area and the home picture
        // Home_Character2.png.
        const std::string num = std::to_string(n);
        EXPECT_EQ(p.number, n);
        EXPECT_STREQ(p.examRoom, ("Char" + num + "_Play_Area").c_str());
        EXPECT_STREQ(p.selectionCard, e.card);
        EXPECT_EQ(p.selectionCardAt, e.cardAt);
        EXPECT_STREQ(p.homeCharacter, ("Home_Character" + num + ".png").c_str());
        EXPECT_STREQ(p.goodJob, ("Good_Job_Char" + num + ".png").c_str());
        EXPECT_STREQ(p.bloodPressureArm, ("Blood_Pressure_Char" + num + "_Hand.png").c_str());

        const ExamPatient& x = p.exam;
        EXPECT_STREQ(x.pictures, ("Monster" + num).c_str());
        // The casts may be those of another patient: the third row expects 1, so that patient
        // wears the first one's plaster.
        EXPECT_EQ(x.bodyNumber, e.castsOf);
        EXPECT_TRUE(points(x.eyeFollow) == e.eyeFollow);
        EXPECT_TRUE(points(x.eyeSpots) == e.eyeSpots);
        EXPECT_TRUE(points(x.castSlots) == e.castSlots);
        EXPECT_EQ(x.xrayViewer, e.xrayViewer);
        EXPECT_EQ(x.dripTubeIn, e.dripTubeIn);
        // The waiting tube shares its height with the tube in place and differs only in x, so
        // Expected holds no second point: for the fourth patient {120, 262} gives (-150, 262).
        EXPECT_EQ(x.dripTubeWaiting, Vec2(-150, e.dripTubeIn.y));
        EXPECT_EQ(x.dripInPlace, e.dripInPlace);
        EXPECT_EQ(x.thermometerRest, e.thermometerRest);
        EXPECT_FLOAT_EQ(x.splinterFlight, e.splinterFlight);
        EXPECT_FLOAT_EQ(x.injectionFinishX, e.injectionFinishX);
        // heartbeat, shock 1, shock 2, blood pressure, drip, fever, injection, medicine, plaster 1, plaster 2
        EXPECT_TRUE(points(x.markers) == (Points{{438, 519}, {333, 525}, {428, 525}, {230, 535}, e.drip, e.fever,
                                                 e.injection, e.medicine, {333, 525}, {428, 525}}));
        EXPECT_EQ(x.layouts[0].fractures[0], e.layout0Fracture1);
        EXPECT_EQ(x.layouts[1].wounds[0], e.layout1Wound1);
        EXPECT_EQ(x.layouts[2].splinters[7], e.layout2Splinter8);
        // A failure prints the two indices side by side: "21" is layout 2, fracture 1, held
        // against e.sides[5].
        for (int l = 0; l < 3; ++l)
            for (int f = 0; f < 2; ++f) EXPECT_EQ(x.layouts[l].fractureSides[f], e.sides[2 * l + f]) << l << f;

        const DentistPatient& d = p.dentist;
        EXPECT_STREQ(d.openEye, e.openEye);
        EXPECT_EQ(d.openEyeAt, e.openEyeAt);
        EXPECT_EQ(d.redPatchLeftAt, e.redLeft);
        EXPECT_EQ(d.redPatchRightAt, e.redRight);
        EXPECT_EQ(d.eyeballRightAt, e.eyeballRight);
        EXPECT_EQ(d.blinkAt, e.blinkAt);
        for (int f = 0; f < 2; ++f) {
            EXPECT_STREQ(d.blinkFrames[f], e.blinks[f]);
            EXPECT_STREQ(d.cryFrames[f], e.cries[f]);
        }
        EXPECT_FLOAT_EQ(d.cryDelay, e.cryDelay);
        EXPECT_EQ(d.followAnchorLeft, e.followLeft);
        EXPECT_EQ(d.followAnchorRight, e.followRight);
        EXPECT_STREQ(d.dropsLashes, e.dropsLashes);
    }
}

// Whatever the table holds: each of its rows is a patient of every room.
TEST_F(PatientTableTest, EveryRoomOfEveryPatientShowsThatPatientsPictures) {
    show(Patient_Selection::scene());
    for (const Patient& p : kPatientTable) EXPECT_NE(cardOf(p), nullptr) << p.selectionCard;

    for (const Patient& p : kPatientTable) {
        SCOPED_TRACE(p.number);
        const std::string pics = p.exam.pictures;
        // Cleared for each row, so that an "image not found" seen at the end of the pass belongs
        // to this patient.
        clearLogRecord();

        // Patient selection: its card picks it.
        Patient_Selection_Global = 0;
        show(Patient_Selection::scene());
        seconds(1.6);
        ASSERT_NE(cardOf(p), nullptr);
        tap(worldPosition(cardOf(p)));
        // The global was 0 before the tap, so this number can only come from the card. It is set
        // at once, while the change of scene needs the time that follows.
        EXPECT_EQ(Patient_Selection_Global, p.number);
        seconds(0.9);
        settle();
        ASSERT_EQ(runningLayerClass(), "Level_Selection");

        // Level selection: its examination room.
        levels()->InquiryViewAction();
        settle();
        ASSERT_EQ(runningLayerClass(), p.examRoom);
        std::vector<std::string> exam = {p.exam.bodyImage, pics + "_Sad.png", pics + "_Eye_Left.png",
                                         pics + "_Eye_Right.png", "Fever_Facemask_" + pics + ".png", p.exam.dripTubeImage};
        // The plaster pictures go by bodyNumber, not by the patient's own number, so the name
        // prefix is looked up through that other row.
        const std::string casts = patientInfo(p.exam.bodyNumber).exam.pictures;
        exam.push_back(casts + "_Hand_Plaster.png");
        exam.push_back(casts + "_Leg_Plaster.png");
        expectShows(exam, p.examRoom);
        std::set<std::string> blinkFrames;  // the overlay may be anywhere in its blink
        for (int f : p.exam.blinkFrames) blinkFrames.insert(pics + "_Eye_Close" + std::to_string(f) + ".png");
        const std::set<std::string> shown = pictures();
        // One frame of the blink is enough, because the moment at which the scene is sampled is
        // not fixed.
        EXPECT_TRUE(std::any_of(blinkFrames.begin(), blinkFrames.end(), [&](auto& f) { return shown.count(f) > 0; }));
        // The blood pressure check over its room, and the stomach check.
        show(SceneRegistry::shared().make("Blood_Pressure"));
        // Nothing is handed to the scene when it is made; the patient comes from
        // Patient_Selection_Global, which still holds the number the tap set.
        expectShows({p.bloodPressureArm, p.goodJob}, "Blood_Pressure");
        show(SceneRegistry::shared().make("Stomuch_View"));
        expectShows({p.goodJob}, "Stomuch_View");

        // The dentist's chair, from level selection, and the studio it paints in.
        levels()->DentistViewAction();
        settle();
        ASSERT_EQ(runningLayerClass(), "Dentist_View");
        const DentistPatient& d = p.dentist;
        std::vector<std::string> chair = {d.body, d.openEye, d.eyeball, d.blink};
        // hair may be null for a patient without such a picture, and a std::string must not be
        // built from null.
        if (d.hair) chair.push_back(d.hair);
        expectShows(chair, "Dentist_View");
        tap({100, 640});  // the paint button
        // The chair is drawn after the tap but before the next frame, which brings in the studio.
        // One frame later there would be no chair left to compare with.
        Image chairShown(768, 1024);
        director().drawScene(chairShown);
        frames(1);
        ASSERT_EQ(runningLayerClass(), "Design");
        Sprite* studio = spriteWithPicture("Image_Save.png");
        ASSERT_NE(studio, nullptr);
        const Image& handed = studio->getTexture()->image();
        // The loop below indexes both buffers by the size of one, so unequal sizes have to end the
        // test here.
        ASSERT_EQ(handed.pixels.size(), chairShown.pixels.size());
        std::size_t differing = 0;
        // Steps over four bytes a pixel and compares the first three, leaving the fourth out. Each
        // differing byte adds one, so a single pixel can count up to three.
        for (std::size_t i = 0; i < handed.pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c) differing += handed.pixels[i + c] != chairShown.pixels[i + c];
        EXPECT_EQ(differing, 0u) << "the studio does not show the chair of patient " << p.number;

        finishPendingSaves();
        // Every picture the row names is one the game has.
        EXPECT_FALSE(logContains("image not found")) << "patient " << p.number;
    }
}

// One rule for a number that is no patient: patient 1, with one log line a
// scene; the dentist's chair alone opens without a face.
TEST_F(PatientTableTest, ANumberThatIsNoPatientIsPatientOneEverywhereButTheChair) {
    const Patient& first = kPatientTable[0];
    // The number just below the table, the one just above it (5 with four patients) and a negative
    // one.
    for (int n : {0, kPatientCount + 1, -3}) {
        SCOPED_TRACE(n);
        const std::string logged = "patient " + std::to_string(n) + " is not one of";
        // Counts afresh at each call from the log as it then stands, so clearing the log before a
        // scene limits the count to that scene.
        auto linesLogged = [&] {
            return std::count_if(logRecord().begin(), logRecord().end(),
                                 [&](const std::string& l) { return l.find(logged) != std::string::npos; });
        };
        Patient_Selection_Global = n;
        struct Case {
            const char* scene;
            std::vector<std::string> pictures;
        };
        const Case cases[] = {{"Blood_Pressure", {first.bloodPressureArm, first.goodJob}},
                              {"Stomuch_View", {first.goodJob}}};
        for (const Case& c : cases) {
            clearLogRecord();
            show(SceneRegistry::shared().make(c.scene));
            expectShows(c.pictures, c.scene);
            EXPECT_EQ(linesLogged(), 1) << c.scene;
        }
        // The count below covers level selection and the examination room together: opening the
        // first and going on to the second gives one line in all.
        clearLogRecord();
        levels()->InquiryViewAction();
        settle();
        EXPECT_EQ(runningLayerClass(), first.examRoom);
        EXPECT_EQ(linesLogged(), 1);

        show(SceneRegistry::shared().make("Dentist_View"));
        // No row's body may be on the chair, not even patient 1's, which is where this room
        // departs from the others.
        for (const Patient& p : kPatientTable) EXPECT_EQ(spriteWithPicture(p.dentist.body), nullptr) << p.number;
        EXPECT_TRUE(logContains("dentist: no patient " + std::to_string(n)));
    }
}
