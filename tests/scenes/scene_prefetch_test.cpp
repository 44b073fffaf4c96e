// Where each scene's prefetch leads, and what entering a room keeps of the
// pictures decoded ahead for the rooms not taken.
#include <algorithm>

#include "common/Globals.h"
#include "common/Patients.h"
#include "common/ScenePrefetch.h"
#include "common/SceneRegistry.h"
#include "fw/texture.h"
#include "game_fixture.h"
#include "shell/Level_Selection.h"
#include "shell/Patient_Selection.h"

using namespace fw;

namespace {
class ScenePrefetchTest : public GameFixture {
protected:
    void TearDown() override {
        TextureCache::shared().removeAllTextures();
        GameFixture::TearDown();
    }
    static bool registered(const std::string& name) {
        const auto names = SceneRegistry::shared().names();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The pictures of `scene` (those its first frames show, or all) that `other` does not show too.
    static std::vector<std::string> onlyIn(const std::string& scene, const std::string& other, int patient,
                                           bool firstFramesOnly = false) {
        std::vector<std::string> out, theirs = scenePictures(other, patient);
        for (const auto& f : firstFramesOnly ? scenePictures(scene, patient, Shown::First) : scenePictures(scene, patient))
            if (std::find(theirs.begin(), theirs.end(), f) == theirs.end()) out.push_back(f);
        return out;
    }
};
}  // namespace

// A renamed scene or a list the build did not write would quietly stop the prefetch.
TEST_F(ScenePrefetchTest, EveryWayOnIsASceneWhosePicturesAreListed) {
    for (const auto& from : SceneRegistry::shared().names()) {
        for (const auto& lead : sceneLeadsTo(from)) {
            for (int patient = 1; patient <= kPatientCount; ++patient) {
                const std::string to = lead == kExamRoomLead ? patientInfo(patient).examRoom : lead;
                EXPECT_TRUE(registered(to)) << from << " leads to " << to;
                EXPECT_FALSE(scenePictures(to, patient, Shown::First).empty()) << to << " for patient " << patient;
            }
        }
    }
    EXPECT_FALSE(sceneLeadsTo("Level_Selection").empty());
    EXPECT_TRUE(sceneLeadsTo("NoSuchScene").empty());
}

TEST_F(ScenePrefetchTest, LevelSelectionDecodesItsRoomsAheadAndTheRoomTakenLetsTheOthersGo) {
    launch();
    Patient_Selection_Global = 2;
    show(Level_Selection::scene());
    const auto stomach = onlyIn("Stomuch_View", "Level_Selection", 2, true);
    const auto exam = onlyIn("Char2_Play_Area", "Level_Selection", 2, true);
    ASSERT_FALSE(stomach.empty());
    ASSERT_FALSE(exam.empty());
    auto& cache = TextureCache::shared();
    for (const auto& f : stomach) EXPECT_TRUE(cache.isPrefetched(f)) << f;
    for (const auto& f : exam) EXPECT_TRUE(cache.isPrefetched(f)) << f;
    // What the room shows only later waits for the room.
    const auto examLater = scenePictures("Char2_Play_Area", 2, Shown::Later);
    ASSERT_FALSE(examLater.empty());
    for (const auto& f : examLater) EXPECT_FALSE(cache.isPrefetched(f) || cache.contains(f)) << f;

    tap({210, 715});  // the stomach check's card
    settle();
    ASSERT_EQ(runningLayerClass(), "Stomuch_View");
    Image frame;
    director().drawScene(frame);
    // The room has its own; the examination room's went with level selection,
    // but for what the stomach check has built too and not shown yet.
    for (const auto& f : stomach) EXPECT_TRUE(cache.contains(f)) << f;
    int gone = 0;
    for (const auto& f : onlyIn("Char2_Play_Area", "Stomuch_View", 2)) {
        if (cache.contains(f)) continue;
        EXPECT_FALSE(cache.isPrefetched(f)) << f;
        ++gone;
    }
    EXPECT_GT(gone, 10);
}

// What a scene shows only after its first frames starts decoding as it comes in.
TEST_F(ScenePrefetchTest, AScenesLaterPicturesComeWithIt) {
    launch();
    Patient_Selection_Global = 1;
    std::vector<std::string> later;
    for (const auto& f : scenePictures("Patient_Selection", 1, Shown::Later)) {
        const auto next = scenePictures("Level_Selection", 1);
        if (std::find(next.begin(), next.end(), f) == next.end()) later.push_back(f);
    }
    ASSERT_FALSE(later.empty());
    show(Patient_Selection::scene());
    for (const auto& f : later) EXPECT_TRUE(TextureCache::shared().isPrefetched(f)) << f;
}

// The list names no bleed picture (it is drawn with no room around the design
// space); in fill, with room, each background's comes with it, and otherwise none.
TEST_F(ScenePrefetchTest, FillWithRoomAroundDecodesTheBackgroundsBleedPicturesAhead) {
    launch();
    Patient_Selection_Global = 1;
    const std::vector<std::string> bleeds = {"Stomuch_Bg_bleed.png", "PlayArea_Bad_Bg_bleed.png", "Patient_Bg1_bleed.png"};
    struct Way {
        FitPolicy fit;
        int w, h;
        bool bleeds;
    };
    for (const Way& way : {Way{FitPolicy::Exact, 1080, 2340, false}, Way{FitPolicy::Fill, 768, 1024, false},
                           Way{FitPolicy::Fill, 1080, 2340, true}}) {
        SCOPED_TRACE(std::to_string(way.w) + (way.fit == FitPolicy::Fill ? " fill" : " exact"));
        director().setFitPolicy(way.fit);
        director().setFrameSize(way.w, way.h);
        show(Level_Selection::scene());
        for (const auto& f : bleeds) EXPECT_EQ(TextureCache::shared().isPrefetched(f), way.bleeds) << f;
        TextureCache::shared().removeAllTextures();
    }
    director().setFitPolicy(FitPolicy::Exact);
    director().setFrameSize(768, 1024);
}
