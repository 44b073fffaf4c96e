/*
 * Checks the replay text format from both sides: hand-written lines that must parse to given
 * values or fail with a given line number and message, and generated events that must survive
 * being written and read again. Both directions go through the local parse wrapper, and the round
 * trip pairs formatReplayEvent with parseReplay. Since each generated line is parsed alone, time
 * order between lines is covered only by the rejection cases.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

#include "headless/replay.h"

namespace {

// The error is copied out whether or not parsing succeeded, so a caller that passes a pointer must
// look at the returned optional first.
std::optional<std::vector<ReplayEvent>> parse(const std::string& text, ReplayError* error = nullptr) {
    ReplayError e;
    auto out = parseReplay(text, e);
    if (error) *error = e;
    return out;
}

TEST(ReplayFormat, ReadsQuotedTextsTinyNumbersAndComments) {
    struct Case {
        const char* line;
        std::string text;  // the banner text read
    };
    // Quotes delimit a text only when they open the word: a"b keeps its quote as a plain
    // character. Inside quotes, # is text and \x41\x0a becomes A and a newline.
    const Case cases[] = {
        {"0 banner 90", "90"},
        {"0 banner 90   # the usual", "90"},
        {"0 banner \"\"", ""},
        {"0 banner \"  9 0 \"", "  9 0 "},
        {"0 banner \"#5\" # a comment after it", "#5"},
        {"0 banner \"say \\\"hi\\\" \\\\ \\x41\\x0a\"", "say \"hi\" \\ A\n"},
        {"0 banner a\"b", "a\"b"},
    };
    for (const Case& c : cases) {
        auto ev = parse(c.line);
        ASSERT_TRUE(ev) << c.line;
        ASSERT_EQ(ev->size(), 1u) << c.line;
        EXPECT_EQ((*ev)[0].text, c.text) << c.line;
    }
    // Denormals are numbers like any other.
    auto tiny = parse("1e-320 down 1 1e-42 -4.9e-324\n0.5 tilt 1e-310 0 -2e-308");
    // The line must parse even though -4.9e-324 is far below the smallest float; only overflow is
    // an error, not underflow.
    ASSERT_TRUE(tiny);
    EXPECT_GT((*tiny)[0].time, 0);
    EXPECT_EQ((*tiny)[0].fingers[0].x, 1e-42f);
    EXPECT_EQ((*tiny)[1].tilt[0], 1e-310);
    // Just inside the float limit of about 3.4028e38; 1e39 is refused in the next test.
    auto edge = parse("0 move 2 3.4e38 -3.4e38");
    ASSERT_TRUE(edge);
    EXPECT_EQ((*edge)[0].fingers[0].y, -3.4e38f);
}

TEST(ReplayFormat, RejectsWhatCannotBeReadExactlyNamingTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"0 down 1 1e39 5", 1, "beyond the range of float"},
        {"0 back\n0 up 1 5 -1e300", 2, "beyond the range of float"},
        {"0 down 1 inf 5", 1, "bad ID X Y"},
        {"0 tilt 1e400 0 0", 1, "bad number"},
        {"1e300 back", 1, "more than a day"},
        {"0 banner \"90", 1, "no closing quote"},
        {"0 banner \"90\\", 1, "lone backslash"},
        {"0 banner \"9\\q\"", 1, "unknown escape"},
        {"0 banner \"9\"0", 1, "runs into the next word"},
        {"0 banner", 1, "banner needs one TEXT"},
        {"0 banner 9 0", 1, "banner needs one TEXT"},
        {"0 dump \"\"", 1, "dump needs one FILE"},
        {"0 cancel", 1, "cancel needs ID X Y"},
        {"0 checkpoint", 1, "checkpoint needs one NAME"},
        {"0 checkpoint ../up", 1, "checkpoint needs one NAME"},
        {"0 checkpoint a b", 1, "checkpoint needs one NAME"},
        {"1 back\n0.5 back", 2, "time goes backwards"},
    };
    for (const Case& c : cases) {
        ReplayError err;
        EXPECT_FALSE(parse(c.text, &err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_NE(err.message.find(c.message), std::string::npos) << c.text << ": " << err.message;
    }
}

// Any event the runner can be given is written as one line that reads back the same.
TEST(ReplayFormat, EveryEventRoundTripsThroughItsLine) {
    std::mt19937 rng(11);
    auto anyFloat = [&] {
        float f;
        do {
            // Random bits reach denormals and both zeros; infinities and NaN are redrawn, as the
            // format takes finite numbers only and NaN never equals itself.
            const std::uint32_t bits = static_cast<std::uint32_t>(rng());
            std::memcpy(&f, &bits, sizeof f);
        } while (!std::isfinite(f));
        return f;
    };
    auto anyDouble = [&] {
        double v;
        do {
            const std::uint64_t bits = (static_cast<std::uint64_t>(rng()) << 32) | rng();
            std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        return v;
    };
    auto anyText = [&] {
        std::string s;
        // Zero to seven bytes of any value, including NUL, quotes, backslashes and newlines, to
        // exercise the escaping.
        for (int n = static_cast<int>(rng() % 8); n > 0; --n) s += static_cast<char>(rng() % 256);
        return s;
    };
    double time = 0;
    for (int i = 0; i < 3000; ++i) {
        ReplayEvent e;
        // Steps run from 0 to 99 sixtieths, so 3000 events end by 4950 s, well within the day the
        // parser allows.
        time += (rng() % 100) / 60.0;
        e.time = time;
        // The + 1 lets Checkpoint itself be drawn; a kind declared after it would not be covered.
        e.kind = static_cast<ReplayEvent::Kind>(rng() % (static_cast<int>(ReplayEvent::Kind::Checkpoint) + 1));
        switch (e.kind) {
            case ReplayEvent::Kind::Down:
            case ReplayEvent::Kind::Move:
            case ReplayEvent::Kind::Up:
            case ReplayEvent::Kind::Cancel:
                for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
                    e.fingers.push_back({static_cast<int>(rng() % 1000), anyFloat(), anyFloat()});
                break;
            case ReplayEvent::Kind::Tilt:
                for (double& a : e.tilt) a = anyDouble();
                break;
            case ReplayEvent::Kind::Banner: e.text = anyText(); break;
            case ReplayEvent::Kind::Shot:
            // The added x keeps the name from being empty, which the parser rejects for dump.
            case ReplayEvent::Kind::Dump: e.text = anyText() + "x"; break;
            case ReplayEvent::Kind::Checkpoint: e.text = "mark_" + std::to_string(rng() % 1000) + "-b"; break;
            default: break;
        }
        const std::string line = formatReplayEvent(e);
        ASSERT_EQ(line.find('\n'), std::string::npos);
        auto back = parse(line);
        ASSERT_TRUE(back) << line;
        ASSERT_EQ(back->size(), 1u) << line;
        const ReplayEvent& b = (*back)[0];
        EXPECT_EQ(b.kind, e.kind) << line;
        EXPECT_EQ(b.fingers, e.fingers) << line;
        EXPECT_EQ(b.text, e.text) << line;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b.tilt[k], e.tilt[k]) << line;
        // Never later than the event, and never by as much as a frame.
        EXPECT_LE(b.time, e.time) << line;
        EXPECT_GT(b.time, e.time - 1e-5) << line;
    }
}

}  // namespace
