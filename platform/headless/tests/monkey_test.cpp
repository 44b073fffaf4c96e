/*
 * Tests the random input tool from two sides. The first test gives shrinkToFailing a list of lines
 * with a made-up fault and expects back just the lines that the fault needs. The second keeps the
 * game running while it tallies the events a Monkey produces, then checks that the rare and odd
 * ones turned up.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "AppDelegate.h"
#include "headless/monkey.h"
#include "scene_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(MonkeyShrink, KeepsExactlyTheLinesTheFaultNeeds) {
    const Lines all = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    auto has = [](const Lines& l, const char* s) { return std::find(l.begin(), l.end(), s) != l.end(); };
    struct Case {
        const char* what;
        std::function<bool(const Lines&)> fails;
        Lines smallest;
    };
    // A fault here is the presence of certain lines. The sets cover a single line, lines far
    // apart, both ends of the list and neighbours, which a search by halves or blocks meets in
    // different ways.
    const Case cases[] = {
        {"one line", [&](const Lines& l) { return has(l, "g"); }, {"g"}},
        {"two apart", [&](const Lines& l) { return has(l, "b") && has(l, "j"); }, {"b", "j"}},
        {"three, first and last among them", [&](const Lines& l) { return has(l, "a") && has(l, "f") && has(l, "k"); },
         {"a", "f", "k"}},
        {"a run of three", [&](const Lines& l) { return has(l, "c") && has(l, "d") && has(l, "e"); }, {"c", "d", "e"}},
    };
    for (const Case& c : cases) {
        int trials = 0;
        const Lines got = shrinkToFailing(all, [&](const Lines& l) {
            ++trials;
            return c.fails(l);
        });
        EXPECT_EQ(got, c.smallest) << c.what;
        // Eleven lines have 2048 subsets, so the limit rules out trying them all.
        EXPECT_LT(trials, 60) << c.what;
    }
}

using MonkeyTest = fw::testing::SceneFixture;

// The monkey sends every kind of input, and the kinds no device should.
TEST_F(MonkeyTest, SendsTheWholeMixOfInputWhileTheGameRuns) {
    AppDelegate app("");
    director().setApplication(&app);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    Monkey monkey(4);
    std::set<ReplayEvent::Kind> kinds;
    std::set<std::string> banners;
    int farAway = 0, severalFingers = 0, liftsOfNothing = 0, wildTilts = 0;
    std::set<int> down;
    // 40000 frames are about 11 minutes of game time, to give rare inputs a chance to appear.
    for (int frame = 0; frame < 40000; ++frame) {
        for (const ReplayEvent& e : monkey.eventsFor(frame / 60.0)) {
            kinds.insert(e.kind);
            if (e.kind == ReplayEvent::Kind::Banner) banners.insert(e.text);
            if (e.kind == ReplayEvent::Kind::Tilt && std::fabs(e.tilt[0]) > 100) ++wildTilts;
            severalFingers += e.fingers.size() > 1;
            for (const auto& f : e.fingers) {
                farAway += std::fabs(f.x) > 1e6f || std::fabs(f.y) > 1e6f;
                if (e.kind == ReplayEvent::Kind::Down) down.insert(f.id);
                // `down` holds the ids now pressed. erase returns 0 for an id that is not among
                // them, which marks a lift without a press.
                if (e.kind == ReplayEvent::Kind::Up && !down.erase(f.id)) ++liftsOfNothing;
            }
        }
        frames(1);
    }
    using K = ReplayEvent::Kind;
    // Equality also means that no Shot or Dump may come up, the two kinds left out of this set.
    EXPECT_EQ(kinds, (std::set<K>{K::Down, K::Move, K::Up, K::Back, K::Background, K::Foreground, K::Banner, K::Tilt}));
    EXPECT_TRUE(banners.count("") && banners.count("0") && banners.count("9 0") && banners.count("#5"));
    EXPECT_GT(farAway, 0);
    EXPECT_GT(severalFingers, 0);
    EXPECT_GT(liftsOfNothing, 0);
    EXPECT_GT(wildTilts, 0);
    director().setApplication(nullptr);
}

}  // namespace
