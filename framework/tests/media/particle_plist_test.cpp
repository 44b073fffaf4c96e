/*
 * Checks the particle property-list reader from the outside: XML text goes in, and either a filled
 * configuration or an error text comes out. Small helpers build the XML, and two tables drive
 * parameterised tests, one for input that must parse and one for input that must be refused with a
 * given reason. Further tests probe nesting and size limits, cut-off input, line numbers in errors
 * and loading from disk. The log record is shared by the whole process, so the tests that search
 * it clear it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "fw/log.h"
#include "fw/particle_config.h"

namespace {

// The body lands directly inside the root dict, so it must supply its own key and value elements.
// The result ends in a newline after the closing plist tag, which the truncation test has to allow
// for.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           body + "</dict>\n</plist>\n";
}

// The value is pasted in unchecked, so a caller can pass text that is not a number, such as 12abc
// or nan, to reach the reader's handling of bad values.
std::string real(const std::string& key, const std::string& value) {
    return "  <key>" + key + "</key>\n  <real>" + value + "</real>\n";
}

bool logged(const std::string& needle) {
    const auto& rec = fw::logRecord();
    return std::any_of(rec.begin(), rec.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

// A description as an asset tool writes it, with every key the reader knows.
const std::string kFullFile = plist(
    real("maxParticles", "250") + real("duration", "4.5") + real("emissionRate", "30") +
    real("particleLifespan", "1.5") + real("particleLifespanVariance", "0.25") + real("angle", "45") +
    real("angleVariance", "10") + real("startParticleSize", "32") + real("startParticleSizeVariance", "4") +
    real("finishParticleSize", "8") + real("finishParticleSizeVariance", "2") + real("rotationStart", "15") +
    real("rotationStartVariance", "5") + real("rotationEnd", "90") + real("rotationEndVariance", "6") +
    real("startColorRed", "0.1") + real("startColorGreen", "0.2") + real("startColorBlue", "0.3") +
    real("startColorAlpha", "0.4") + real("startColorVarianceRed", "0.05") + real("startColorVarianceGreen", "0.06") +
    real("startColorVarianceBlue", "0.07") + real("startColorVarianceAlpha", "0.08") + real("finishColorRed", "0.5") +
    real("finishColorGreen", "0.6") + real("finishColorBlue", "0.7") + real("finishColorAlpha", "0.8") +
    real("finishColorVarianceRed", "0.01") + real("finishColorVarianceGreen", "0.02") +
    real("finishColorVarianceBlue", "0.03") + real("finishColorVarianceAlpha", "0.04") +
    real("sourcePositionVariancex", "12") + real("sourcePositionVariancey", "-7") +
    "  <key>emitterType</key>\n  <integer>1</integer>\n" + real("gravityx", "3") + real("gravityy", "-9.5") +
    real("speed", "100") + real("speedVariance", "20") + real("radialAcceleration", "-80") +
    real("radialAccelVariance", "8") + real("tangentialAcceleration", "70") + real("tangentialAccelVariance", "7") +
    real("maxRadius", "150") + real("maxRadiusVariance", "15") + real("minRadius", "5") +
    real("minRadiusVariance", "1") + real("rotatePerSecond", "120") + real("rotatePerSecondVariance", "12") +
    "  <key>blendFuncSource</key>\n  <integer>770</integer>\n"
    "  <key>blendFuncDestination</key>\n  <integer>1</integer>\n"
    "  <key>textureFileName</key>\n  <string>spark&amp;glow.png</string>\n"
    "  <key>textureImageData</key>\n  <string>H4sIAAAAAAAAA+3BAQ0AAADCoPdPbQ8HFAAAAAAAAAAAAAAAAAAA</string>\n");

// The start and finish values of each pair differ, so a reader that swapped the two fields would
// fail here. The ASSERT has to come first because the later lines dereference the result.
TEST(ParticlePlist, ReadsEveryKnownKey) {
    std::string err;
    auto c = fw::parseParticlePlist(kFullFile, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->maxParticles, 250);
    EXPECT_FLOAT_EQ(c->duration, 4.5f);
    EXPECT_FLOAT_EQ(c->emissionRate, 30.f);
    EXPECT_FLOAT_EQ(c->life, 1.5f);
    EXPECT_FLOAT_EQ(c->lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(c->angle, 45.f);
    EXPECT_FLOAT_EQ(c->angleVar, 10.f);
    EXPECT_FLOAT_EQ(c->startSize, 32.f);
    EXPECT_FLOAT_EQ(c->startSizeVar, 4.f);
    EXPECT_FLOAT_EQ(c->endSize, 8.f);
    EXPECT_FLOAT_EQ(c->endSizeVar, 2.f);
    EXPECT_FLOAT_EQ(c->startSpin, 15.f);
    EXPECT_FLOAT_EQ(c->startSpinVar, 5.f);
    EXPECT_FLOAT_EQ(c->endSpin, 90.f);
    EXPECT_FLOAT_EQ(c->endSpinVar, 6.f);
    EXPECT_FLOAT_EQ(c->startColor.r, 0.1f);
    EXPECT_FLOAT_EQ(c->startColor.g, 0.2f);
    EXPECT_FLOAT_EQ(c->startColor.b, 0.3f);
    EXPECT_FLOAT_EQ(c->startColor.a, 0.4f);
    EXPECT_FLOAT_EQ(c->startColorVar.r, 0.05f);
    EXPECT_FLOAT_EQ(c->startColorVar.g, 0.06f);
    EXPECT_FLOAT_EQ(c->startColorVar.b, 0.07f);
    EXPECT_FLOAT_EQ(c->startColorVar.a, 0.08f);
    EXPECT_FLOAT_EQ(c->endColor.r, 0.5f);
    EXPECT_FLOAT_EQ(c->endColor.g, 0.6f);
    EXPECT_FLOAT_EQ(c->endColor.b, 0.7f);
    EXPECT_FLOAT_EQ(c->endColor.a, 0.8f);
    EXPECT_FLOAT_EQ(c->endColorVar.r, 0.01f);
    EXPECT_FLOAT_EQ(c->endColorVar.g, 0.02f);
    EXPECT_FLOAT_EQ(c->endColorVar.b, 0.03f);
    EXPECT_FLOAT_EQ(c->endColorVar.a, 0.04f);
    EXPECT_EQ(c->sourcePositionVar, fw::Vec2(12.f, -7.f));
    EXPECT_EQ(c->mode, fw::ParticleConfig::Mode::Radius);
    // Gravity values are kept although the emitter type selects Radius, and the radius values
    // below are read as well. The mode does not decide which of these keys are stored.
    EXPECT_EQ(c->gravity, fw::Vec2(3.f, -9.5f));
    EXPECT_FLOAT_EQ(c->speed, 100.f);
    EXPECT_FLOAT_EQ(c->speedVar, 20.f);
    EXPECT_FLOAT_EQ(c->radialAccel, -80.f);
    EXPECT_FLOAT_EQ(c->radialAccelVar, 8.f);
    EXPECT_FLOAT_EQ(c->tangentialAccel, 70.f);
    EXPECT_FLOAT_EQ(c->tangentialAccelVar, 7.f);
    // The names change here: maxRadius in the file fills startRadius, and minRadius fills
    // endRadius.
    EXPECT_FLOAT_EQ(c->startRadius, 150.f);
    EXPECT_FLOAT_EQ(c->startRadiusVar, 15.f);
    EXPECT_FLOAT_EQ(c->endRadius, 5.f);
    EXPECT_FLOAT_EQ(c->endRadiusVar, 1.f);
    EXPECT_FLOAT_EQ(c->rotatePerSecond, 120.f);
    EXPECT_FLOAT_EQ(c->rotatePerSecondVar, 12.f);
    EXPECT_EQ(c->blend, fw::kBlendAdditive);
    EXPECT_EQ(c->textureFileName, "spark&glow.png");
}

// Inputs that must parse, each with what it must produce.
struct GoodCase {
    // Becomes part of the test's name through the generator at the end of the table, so it has to
    // be unique there and hold nothing but letters, digits and underscores.
    const char* name;
    std::string xml;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // compare against has to be a constant or a global.
    bool (*check)(const fw::ParticleConfig&);
    const char* expectLog = nullptr;
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class ParticlePlistGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParticlePlistGood, Parses) {
    const GoodCase& g = GetParam();
    fw::setLogQuiet(true);
    // Clearing must come before the parse, or a line left by an earlier case could satisfy the log
    // check below. Quiet mode stops the output to stderr, but lines are still recorded.
    fw::clearLogRecord();
    std::string err;
    auto c = fw::parseParticlePlist(g.xml, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_TRUE(g.check(*c));
    if (g.expectLog) {
        EXPECT_TRUE(logged(g.expectLog)) << "expected a log line containing " << g.expectLog;
    }
}

// Covers the five named entities plus decimal and hexadecimal references. Code 65 and hex 42 give
// the letters A and B, while hex E9 lies beyond ASCII and has to come out as two UTF-8 bytes: its
// bits 00011 and 101001 go into C3 and A9.
const std::string kAllEntities = "a&lt;b&gt;c&amp;d&quot;e&apos;f&#65;&#x42;&#xe9;";

// Defaults show through where a key is missing or its value is not a number: 100 particles, angle
// 90, life 1. Out-of-range numbers are pulled to a limit instead of failing, so speed -1e400
// becomes -1e6 and a red of 2 becomes 1. Duration -7 and end size -3 both settle on -1. In the
// case with the internal subset, the quoted bracket sequence must not end the DOCTYPE, and the
// commented-out angle must leave the default in place.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticlePlistGood,
    ::testing::Values(
        GoodCase{"empty_dict", plist(""),
                 [](const fw::ParticleConfig& c) { return c.maxParticles == 100 && c.mode == fw::ParticleConfig::Mode::Gravity; }},
        GoodCase{"root_dict_without_plist", "<dict><key>angle</key><real>12</real></dict>",
                 [](const fw::ParticleConfig& c) { return c.angle == 12.f; }},
        GoodCase{"integer_string_and_bool_values",
                 plist("<key>angle</key><integer>-30</integer><key>speed</key><string> 2.5e2 </string>"
                       "<key>duration</key><true/>"),
                 [](const fw::ParticleConfig& c) { return c.angle == -30.f && c.speed == 250.f && c.duration == 1.f; }},
        GoodCase{"all_entity_kinds", plist("<key>textureFileName</key><string>" + kAllEntities + "</string>"),
                 [](const fw::ParticleConfig& c) { return c.textureFileName == "a<b>c&d\"e'fAB\xC3\xA9"; }},
        GoodCase{"comments_cdata_pi_bom_and_internal_subset",
                 "\xEF\xBB\xBF<?xml version='1.0'?><!-- a > b --><!DOCTYPE plist [ <!ENTITY x \"]>\"> ]>"
                 "<plist version='1.0'><?tool hint?><dict><!-- <key>angle</key> -->"
                 "<key>textureFileName</key><string><![CDATA[<raw & kept>]]></string></dict></plist><!-- end -->",
                 [](const fw::ParticleConfig& c) { return c.textureFileName == "<raw & kept>" && c.angle == 90.f; }},
        GoodCase{"unknown_keys_with_nested_values",
                 plist("<key>configName</key><string>x</string><key>extra</key><dict><key>a</key><array><integer>1</integer>"
                       "<false/></array></dict><key>positionType</key><integer>2</integer><key>angle</key><real>7</real>"),
                 [](const fw::ParticleConfig& c) { return c.angle == 7.f; }},
        GoodCase{"huge_count_is_clamped", plist(real("maxParticles", "1e12")),
                 [](const fw::ParticleConfig& c) { return c.maxParticles == fw::kMaxParticleCount; }, "maxParticles"},
        GoodCase{"overflowing_number_is_clamped", plist(real("maxParticles", "1e999") + real("speed", "-1e400")),
                 [](const fw::ParticleConfig& c) { return c.maxParticles == fw::kMaxParticleCount && c.speed == -1e6f; },
                 "speed"},
        GoodCase{"underflow_is_zero", plist(real("angle", "1e-999")),
                 [](const fw::ParticleConfig& c) { return c.angle == 0.f; }},
        GoodCase{"negative_count_and_life_are_zero", plist(real("maxParticles", "-5") + real("particleLifespan", "-2")),
                 [](const fw::ParticleConfig& c) { return c.maxParticles == 0 && c.life == 0.f; }, "particleLifespan"},
        GoodCase{"nan_keeps_the_default", plist(real("particleLifespan", "nan") + real("maxParticles", "NaN")),
                 [](const fw::ParticleConfig& c) { return c.life == 1.f && c.maxParticles == 100; }, "not a number"},
        GoodCase{"negative_duration_and_end_size_mean_keep", plist(real("duration", "-7") + real("finishParticleSize", "-3")),
                 [](const fw::ParticleConfig& c) { return c.duration == -1.f && c.endSize == -1.f; }},
        GoodCase{"colour_outside_0_1_is_clamped", plist(real("startColorRed", "2") + real("finishColorAlpha", "-1")),
                 [](const fw::ParticleConfig& c) { return c.startColor.r == 1.f && c.endColor.a == 0.f; }, "startColorRed"},
        GoodCase{"straight_alpha_over_becomes_premultiplied_normal",
                 plist("<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer>"),
                 [](const fw::ParticleConfig& c) { return c.blend == fw::kBlendNormal; }},
        GoodCase{"multiply_like_blend",
                 plist("<key>blendFuncSource</key><integer>774</integer><key>blendFuncDestination</key><integer>0</integer>"),
                 [](const fw::ParticleConfig& c) {
                     // This pair matches neither named preset, so it is translated factor by
                     // factor: 774 gives DstColor and 0 gives Zero.
                     return c.blend == fw::BlendFunc{fw::BlendFactor::DstColor, fw::BlendFactor::Zero};
                 }},
        GoodCase{"inverting_blend",
                 plist("<key>blendFuncSource</key><integer>775</integer><key>blendFuncDestination</key><integer>769</integer>"),
                 [](const fw::ParticleConfig& c) {
                     // Likewise 775 gives OneMinusDstColor and 769 gives OneMinusSrcColor. A
                     // number the reader does not accept, such as 768 or 1.5 in the next two
                     // cases, yields the normal blend and a log line instead of an error.
                     return c.blend == fw::BlendFunc{fw::BlendFactor::OneMinusDstColor, fw::BlendFactor::OneMinusSrcColor};
                 }},
        GoodCase{"unsupported_blend_falls_back",
                 plist("<key>blendFuncSource</key><integer>768</integer><key>blendFuncDestination</key><integer>1</integer>"),
                 [](const fw::ParticleConfig& c) { return c.blend == fw::kBlendNormal; }, "unsupported blend"},
        GoodCase{"fractional_blend_falls_back", plist("<key>blendFuncSource</key><real>1.5</real>"),
                 [](const fw::ParticleConfig& c) { return c.blend == fw::kBlendNormal; }, "unsupported blend"},
        GoodCase{"unknown_emitter_type_is_gravity", plist("<key>emitterType</key><integer>7</integer>"),
                 [](const fw::ParticleConfig& c) { return c.mode == fw::ParticleConfig::Mode::Gravity; }, "emitterType"}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string xml;
    const char* reason;  // part of the error text
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ParticlePlistBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParticlePlistBad, IsRejectedWithAReason) {
    const BadCase& b = GetParam();
    fw::setLogQuiet(true);
    fw::clearLogRecord();
    std::string err;
    EXPECT_FALSE(fw::parseParticlePlist(b.xml, &err));
    EXPECT_NE(err.find(b.reason), std::string::npos) << "error was: " << err;
    // The complete error must sit inside one recorded line. An empty err would match any line
    // here, but the check above already fails on that.
    EXPECT_TRUE(logged(err)) << "the reason must reach the log";
}

// Counts the plist and dict as two levels, so depth minus 2 arrays are opened: 17 gives 15 arrays,
// and the innermost sits at level 17. Depth must be at least 3, since with 2 the key would be left
// without a value and fail for another reason.
std::string nested(int depth) {
    // plist > dict > key/array... : `depth` elements deep in all.
    std::string open, close;
    for (int i = 0; i < depth - 2; ++i) {
        open += "<array>";
        close = "</array>" + close;
    }
    return "<plist><dict><key>k</key>" + open.substr(0, open.size()) + close + "</dict></plist>";
}

// The reason column separates failures that look alike: a surrogate and a null reference are both
// invalid code points, while nbsp is an unknown entity because XML does not predefine it. An
// unknown key is skipped with its value in the table above, yet an unknown element type is an
// error even under a known key. The nesting row uses 17, the first depth past the cap.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticlePlistBad,
    ::testing::Values(
        BadCase{"empty", "", "no root element"},
        BadCase{"plain_text", "hello", "no root element"},
        BadCase{"wrong_nesting", plist("<key>angle</key><real>1</key></real>"), "</key> closes <real>"},
        BadCase{"unclosed_root", "<plist><dict></dict>", "never closed"},
        BadCase{"two_roots", plist("") + "<plist/>", "after the root"},
        BadCase{"key_without_value", plist("<key>angle</key>"), "has no value"},
        BadCase{"value_without_key", plist("<real>1</real>"), "where a <key> belongs"},
        BadCase{"unknown_value_element", plist("<key>angle</key><float>1</float>"), "unknown property-list element"},
        BadCase{"unknown_entity", plist("<key>textureFileName</key><string>&nbsp;</string>"), "unknown entity"},
        BadCase{"bare_ampersand", plist("<key>textureFileName</key><string>a & b</string>"), "entity"},
        BadCase{"invalid_code_point", plist("<key>textureFileName</key><string>&#xD800;</string>"), "invalid code point"},
        BadCase{"null_character_reference", plist("<key>textureFileName</key><string>&#0;</string>"), "invalid code point"},
        BadCase{"control_character", plist(std::string("<key>a</key><string>x\x01y</string>")), "control character"},
        BadCase{"not_a_number", plist(real("angle", "12abc")), "needs a number"},
        BadCase{"number_as_dict", plist("<key>speed</key><dict/>"), "needs a number"},
        BadCase{"texture_as_number", plist("<key>textureFileName</key><real>3</real>"), "must be a <string>"},
        BadCase{"text_inside_dict", "<plist><dict>stray</dict></plist>", "text directly inside <dict>"},
        BadCase{"plist_without_dict", "<plist><array/></plist>", "exactly one <dict>"},
        BadCase{"foreign_root", "<html><body/></html>", "not a property list"},
        BadCase{"unquoted_attribute", "<plist version=1.0><dict/></plist>", "quoted value"},
        BadCase{"unterminated_comment", "<plist><dict><!-- oops</dict></plist>", "unterminated comment"},
        BadCase{"late_doctype", "<plist><dict/></plist><!DOCTYPE plist>", "DOCTYPE"},
        BadCase{"true_with_content", plist("<key>a</key><true>yes</true>"), "must be empty"},
        BadCase{"too_deep", nested(17), "deeper than 16"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(ParticlePlist, NestingCapIsExactlySixteen) {
    fw::setLogQuiet(true);
    std::string err;
    EXPECT_TRUE(fw::parseParticlePlist(nested(16), &err)) << err;
    // Leaves out the error pointer, which is optional. Together with the line above it pins the
    // limit from both sides: 14 arrays pass and 15 do not.
    EXPECT_FALSE(fw::parseParticlePlist(nested(17)));
    // Far past the cap must fail the same way, not exhaust the stack.
    EXPECT_FALSE(fw::parseParticlePlist(std::string(200000, '<')));
    // About 75 KB of tags, 4998 arrays at 15 bytes each. That stays far below the 1 MB limit, so
    // it is the depth that gets this refused.
    EXPECT_FALSE(fw::parseParticlePlist(nested(5000)));
}

TEST(ParticlePlist, EveryTruncationIsRejected) {
    fw::setLogQuiet(true);
    // Cutting anywhere inside the root element leaves it unclosed; only a cut in
    // the trailing newline keeps a whole document.
    const std::size_t end = kFullFile.rfind("</plist>") + 8;
    // Starts at zero, so empty input is covered, and stops one byte short of the complete closing
    // tag. Each pass parses from the beginning, so a longer kFullFile makes this test slower by
    // more than its added length.
    for (std::size_t n = 0; n < end; ++n)
        EXPECT_FALSE(fw::parseParticlePlist(std::string_view(kFullFile).substr(0, n))) << "accepted a cut at " << n;
    EXPECT_TRUE(fw::parseParticlePlist(std::string_view(kFullFile).substr(0, end)));
}

TEST(ParticlePlist, InputOverOneMegabyteIsRefused) {
    fw::setLogQuiet(true);
    // The x run alone is 1048576 bytes, so the text around it puts the input over the limit. A
    // comment after the root is legal, which leaves size as the sole reason for refusal.
    std::string pad = "<!--" + std::string(1u << 20, 'x') + "-->";
    std::string err;
    EXPECT_FALSE(fw::parseParticlePlist(plist("") + pad, &err));
    EXPECT_NE(err.find("1 MB"), std::string::npos) << err;
    // Just under the cap is fine.
    const std::string base = plist("");
    // The 7 accounts for the comment's opening and closing marks, 4 and 3 bytes. The total is
    // therefore exactly 1048576 bytes, which shows that the limit itself is still accepted.
    std::string fits = base + "<!--" + std::string((1u << 20) - base.size() - 7, 'x') + "-->";
    EXPECT_TRUE(fw::parseParticlePlist(fits, &err)) << err;
}

TEST(ParticlePlist, ErrorsNameTheLine) {
    fw::setLogQuiet(true);
    std::string err;
    EXPECT_FALSE(fw::parseParticlePlist("<plist>\n<dict>\n<key>a</key>\n<real>1</rael>\n</dict></plist>", &err));
    EXPECT_EQ(err.rfind("line 4:", 0), 0u) << err;
}

TEST(ParticlePlist, LoadsFilesAndLogsAMissingOneOnce) {
    fw::setLogQuiet(true);
    fw::clearLogRecord();
    const std::string path = ::testing::TempDir() + "qc_particles.plist";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path) << kFullFile;
    auto c = fw::loadParticlePlistFile(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 250);

    // A new name on every run: "once" is per path for the life of the process.
    static int run = 0;
    // Clearing the log record does not forget the logOnce keys. With a fixed name, a repeated run
    // in the same process would find no line at all, and the count of 1 below would fail.
    const std::string missing = ::testing::TempDir() + "qc_no_such_" + std::to_string(++run) + ".plist";
    EXPECT_FALSE(fw::loadParticlePlistFile(missing));
    EXPECT_FALSE(fw::loadParticlePlistFile(missing));
    const auto& rec = fw::logRecord();
    EXPECT_EQ(std::count_if(rec.begin(), rec.end(), [&](const std::string& l) { return l.find(missing) != std::string::npos; }), 1);
}

}  // namespace
