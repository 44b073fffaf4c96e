// The game binary: the desktop window, or with --headless the replay runner.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fw/director.h"
#include "fw/log.h"
#include "fw/object.h"
#include "fw/texture.h"
#include "headless/monkey.h"
#include "headless/runner.h"
#if QC_HAS_GPU
#include "headless/gl_frames.h"
#endif
#include "common/SceneRegistry.h"
#include "showcase/Framework_Showcase.h"
#include "common/ScenePrefetch.h"

#ifndef QC_RESOURCE_DIR
// Used when the build defines no folder. Being relative, it is looked up from the working
// directory.
#define QC_RESOURCE_DIR "Resources"
#endif

// desktop/desktop_main.cpp, or a stand-in; without a display both run the replay headless.
int runDesktop(const RunOptions& options, const std::vector<ReplayEvent>& replay);

namespace {

// The whole text is one printf format whose two %d take the design size, so a literal percent sign
// added here must be doubled.
void printHelp() {
    std::printf(
        "Usage: quibbleton [options]\n"
        "  --headless              run without a window (frames of exactly 1/60 s)\n"
        "  --replay FILE           play timed input from FILE (see README.md for the format)\n"
        "  --until SECONDS         stop after SECONDS (headless; default: last replay event + 1 s, or 5 s)\n"
        "  --scene NAME            start in scene NAME instead of the splash\n"
        "  --list-scenes           print the names --scene knows, one a line\n"
        "  --seed N                seed of the random source (default 1)\n"
        "  --window WxH            frame size in pixels (default %dx%d)\n"
        "  --fit exact|letterbox|fill\n"
        "                          stretch the game to the window (exact, the default); keep its shape,\n"
        "                          centred between black borders (letterbox: the frame is that view); or\n"
        "                          keep its shape, centred, with the backgrounds carried on to the window's\n"
        "                          edges (fill)\n"
        "  --data-dir DIR          the writable folder (default: quibbleton-data in the system's temporary folder)\n"
        "  --resources DIR         where the game's pictures and sounds are (default: the build's)\n"
        "  --shot-at SECONDS FILE  write a picture of the frame at SECONDS (may be repeated)\n"
        "  --checkpoint-dir DIR    headless: dump the replay's checkpoints into DIR as NAME.json\n"
        "  --draw-every-frame      headless: draw every frame as a device does (for timing a scene)\n"
        "  --renderer software|gl  headless: draw frames (shots, --draw-every-frame) with the software renderer\n"
        "                          (the default) or the GPU one in a windowless GL context; desktop: the GPU\n"
        "                          in the window's GL context (gl, the default) or the software renderer\n"
        "  --banner N              desktop: send the host's banner callback with the text N\n"
        "  --monkey EVENTS         headless: play EVENTS seeded random events (seed from --seed) in a child\n"
        "                          process; on a fault, shrink its replay and exit 1\n"
        "  --monkey-out FILE       where the monkey writes its replay (default: monkey-SEED.replay in the\n"
        "                          writable folder)\n"
        "  --monkey-dump FILE      end the monkey's run with a dump into FILE (a line of its replay too)\n"
        "  --monkey-rss-mb MB      the monkey's memory limit per process (default 1536)\n"
        "  --watchdog MB           headless: abort when a frame runs over 10 s or the resident size passes MB\n"

        "  --help                  this list\n",
        static_cast<int>(fw::kDesignSize.width), static_cast<int>(fw::kDesignSize.height));
}

// Accepts sizes from 1x1 to 8192x8192. w and h are written before the range is checked, so after a
// false result they may hold refused values; main() leaves at once in that case.
bool parseSize(const char* s, int& w, int& h) {
    return std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// Returns the exit status 2 so that a caller can print and leave in one statement. main() uses the
// same status for files it cannot open and replays it cannot parse.
int usage(const std::string& msg) {
    std::fprintf(stderr, "quibbleton: %s (see --help)\n", msg.c_str());
    return 2;
}

// Reads a decimal number between lo and hi, both included, and refuses text with anything after
// the digits: for "12x" the end pointer stops at the x. out is written even when the result is
// false.
bool parseCount(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like an overflow.
    errno = 0;
    out = std::strtol(s, &end, 10);
    return !errno && end != s && !*end && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    // Registration comes before the options are read because --list-scenes and the check of
    // --scene look names up in the registry.
    registerGameScenes();
    registerShowcaseScene();
    RunOptions opt;
    opt.resourceDir = QC_RESOURCE_DIR;
    MonkeyOptions monkey;
    // A non-empty name marks this process as a monkey's child; the event count alone cannot, as
    // --monkey and --monkey-child both set it.
    std::string monkeyChildOut;
    long watchdogMb = 0;
    // The options a monkey's child and its replays run with: all but the monkey's own.
    std::vector<std::string> gameArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // True when n more arguments follow the current one. With argc = 4 and i = 2, need(1)
        // holds and need(2) does not.
        auto need = [&](int n) { return i + n < argc; };
        // Copies the current option together with its n values, so k runs from 0 to n inclusive.
        auto passOn = [&](int n) {
            for (int k = 0; k <= n; ++k) gameArgs.push_back(argv[i + k]);
        };
        // This has to happen before the chain below, which moves i past the values. An option
        // short of a value is not copied, and the chain then refuses it.
        if (a == "--seed" || a == "--scene" || a == "--window" || a == "--resources" || a == "--fit") {
            if (need(1)) passOn(1);
        } else if (a == "--shot-at" && need(2)) {
            passOn(2);
        }
        if (a == "--help" || a == "-h") {
            printHelp();
            return 0;
        } else if (a == "--list-scenes") {
            for (const auto& n : SceneRegistry::shared().names()) std::printf("%s\n", n.c_str());
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--replay" && need(1)) {
            opt.replayFile = argv[++i];
        } else if (a == "--until" && need(1)) {
            char* end = nullptr;
            opt.until = std::strtod(argv[++i], &end);
            // A character left at end means that the text was not wholly a number. The upper limit
            // of 86400 seconds is one day.
            if (*end || opt.until < 0 || opt.until > 86400) return usage("bad --until value");
        } else if (a == "--scene" && need(1)) {
            opt.scene = argv[++i];
        } else if (a == "--seed" && need(1)) {
            char* end = nullptr;
            // The base is fixed at 10, so "0x10" stops at the x and is refused instead of being
            // read as hexadecimal.
            opt.seed = std::strtoull(argv[++i], &end, 10);
            if (*end) return usage("bad --seed value");
        } else if (a == "--window" && need(1)) {
            if (!parseSize(argv[++i], opt.windowW, opt.windowH)) return usage("bad --window value, expected WxH");
            // Records that the size was asked for, which the numbers alone cannot show when they
            // equal the defaults.
            opt.windowGiven = true;
        } else if (a == "--fit" && need(1)) {
            const std::string mode = argv[++i];
            if (mode != "exact" && mode != "letterbox" && mode != "fill")
                return usage("bad --fit value, expected exact, letterbox or fill");
            // Both flags are set again on each --fit, so the last one given wins and the two
            // cannot be true together; exact leaves both false.
            opt.letterbox = mode == "letterbox";
            opt.fill = mode == "fill";
        } else if (a == "--data-dir" && need(1)) {
            opt.dataDir = argv[++i];
        } else if (a == "--resources" && need(1)) {
            opt.resourceDir = argv[++i];
        } else if (a == "--checkpoint-dir" && need(1)) {
            opt.checkpointDir = argv[++i];
        } else if (a == "--shot-at" && need(2)) {
            char* end = nullptr;
            const double t = std::strtod(argv[i + 1], &end);
            if (*end || t < 0) return usage("bad --shot-at time");
            opt.shotsAt.emplace_back(t, argv[i + 2]);
            // The time and the file were read relative to i without moving it, so both are skipped
            // here.
            i += 2;
        } else if (a == "--draw-every-frame") {
            opt.drawEveryFrame = true;
        } else if (a == "--renderer" && need(1)) {
            opt.renderer = argv[++i];
            if (opt.renderer != "software" && opt.renderer != "gl") return usage("bad --renderer value, expected software or gl");
        } else if (a == "--banner" && need(1)) {
            opt.banners.push_back(argv[++i]);
        } else if (a == "--monkey" && need(1)) {
            if (!parseCount(argv[++i], 1, 1000000000, monkey.events)) return usage("bad --monkey value, expected a count of events");
        } else if (a == "--monkey-out" && need(1)) {
            monkey.out = argv[++i];
        } else if (a == "--monkey-dump" && need(1)) {
            monkey.dumpFile = argv[++i];
        } else if (a == "--monkey-rss-mb" && need(1)) {
            if (!parseCount(argv[++i], 1, 1 << 20, monkey.rssLimitMb)) return usage("bad --monkey-rss-mb value");
        } else if (a == "--monkey-child" && need(2)) {
            // Not listed in the help. It takes the event count and the replay file together, and
            // the file name is what selects the child's branch further down.
            if (!parseCount(argv[++i], 1, 1000000000, monkey.events)) return usage("bad --monkey-child count");
            monkeyChildOut = argv[++i];
        } else if (a == "--watchdog" && need(1)) {
            if (!parseCount(argv[++i], 1, 1 << 20, watchdogMb)) return usage("bad --watchdog value");
        } else {
            // Also reached by a known option whose values are missing, because need() is part of
            // each condition: "--shot-at 3" with no file ends here.
            return usage("unknown or incomplete option \"" + a + "\"");
        }
    }

    std::vector<ReplayEvent> events;
    if (!opt.replayFile.empty()) {
        // Binary mode hands the parser the file's bytes without any line-end conversion.
        std::ifstream in(opt.replayFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "quibbleton: cannot read replay \"%s\"\n", opt.replayFile.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        ReplayError err;
        auto parsed = parseReplay(ss.str(), err);
        if (!parsed) {
            // Printed as file:line: message, the form that editors and terminals can jump to.
            std::fprintf(stderr, "%s:%d: %s\n", opt.replayFile.c_str(), err.line, err.message.c_str());
            return 2;
        }
        events = std::move(*parsed);
    }

    const auto known = SceneRegistry::shared().names();
    // An empty name means that no scene was asked for. A wrong one stops the run here, before the
    // director is set up, with the known names printed as help.
    if (!opt.scene.empty() && std::find(known.begin(), known.end(), opt.scene) == known.end()) {
        std::fprintf(stderr, "quibbleton: unknown scene \"%s\"; known scenes:\n", opt.scene.c_str());
        for (const auto& n : known) std::fprintf(stderr, "  %s\n", n.c_str());
        return 2;
    }
    if (opt.dataDir.empty()) opt.dataDir = (std::filesystem::temp_directory_path() / "quibbleton-data").string();

    const bool monkeyChild = !monkeyChildOut.empty();
    if (monkey.events > 0 && !monkeyChild) {
        // Parsing refuses a negative --until, so a value of 0 or more means that the option was
        // given.
        if (!opt.replayFile.empty() || opt.until >= 0) return usage("--monkey makes its own input: no --replay or --until");
        if (monkey.out.empty())
            monkey.out = (std::filesystem::path(opt.dataDir) / ("monkey-" + std::to_string(opt.seed) + ".replay")).string();
        // The supervising process returns here and does not set up the director itself. The child
        // comes through main() again with the options collected in gameArgs.
        return superviseMonkey(monkey, gameArgs);
    }
    if (watchdogMb > 0) {
        // The time limit per frame comes from the monkey's options even when the watchdog is used
        // without a monkey; the memory limit is the one given to --watchdog.
        startMonkeyWatchdog(monkey.frameLimitSeconds, watchdogMb);
        // Hooked into the run so that the watchdog hears of each frame; without this beat it could
        // not tell a slow frame from a running game.
        opt.everyFrame = &monkeyHeartbeat;
    }

    // Declared ahead of the game's objects and destroyed when main() returns, so it is still there
    // during d.reset() at the end.
    fw::AutoreleasePool pool;
    auto& d = fw::Director::shared();
    // Seeded before a scene is made, so random choices made while building one follow the seed as
    // well.
    d.random().seed(opt.seed);
    d.setFrameSize(opt.windowW, opt.windowH);
    if (opt.fill) d.setFitPolicy(fw::FitPolicy::Fill);
    // In a desktop run the window's size stays as the frame size and runDesktop() gets the option.
    // Here the frame shrinks to the picture itself: if the design were 4:3, a 1000x600 window
    // would give a frame of 800x600, with no borders drawn.
    if (opt.letterbox && (opt.headless || monkeyChild)) {
        // As the desktop letterboxes: the game's frame is the view inside the borders.
        const fw::PixelClip view = fw::fitInside(opt.windowW, opt.windowH, fw::kDesignSize);
        d.setFrameSize(view.x1 - view.x0, view.y1 - view.y0);
    }
    fw::FileUtils::shared().setSearchPaths({opt.resourceDir});
#ifdef QC_SCENE_PICTURES
    // The build's own list goes with the build's own pictures.
    if (opt.resourceDir == QC_RESOURCE_DIR) setScenePicturesFile(QC_SCENE_PICTURES);
#endif
    // The writable folder must be set before the next line, which asks for a file's path inside
    // it.
    fw::FileUtils::shared().setWritablePath(opt.dataDir);
    d.store().setPath(fw::FileUtils::shared().writableFile("UserDefault.kv"));

#if QC_HAS_GPU
    std::unique_ptr<GlFrames> glFrames;
    // The assignment inside the condition is intended: if no GL context can be started the pointer
    // is null, opt is left alone and the run goes on without the GPU frames.
    if (opt.headless && opt.renderer == "gl" && (glFrames = GlFrames::start())) glFrames->attach(opt);
#else
    // Asking for the GPU renderer in a build without one is not an error; the run continues and
    // the log says what draws instead.
    if (opt.headless && opt.renderer == "gl") fw::log("headless: this build has no GPU renderer; drawing in software");
#endif
    int status = 0;
    if (monkeyChild) {
        // Opened for appending, so what the file already holds is kept. This is done before the
        // game runs, so a bad path ends the child at once with status 2.
        std::FILE* out = std::fopen(monkeyChildOut.c_str(), "a");
        if (!out) {
            std::fprintf(stderr, "quibbleton: cannot write the monkey's replay \"%s\"\n", monkeyChildOut.c_str());
            return 2;
        }
        // Its stderr is kept for a sanitizer's report, not for the game's chatter.
        fw::setLogQuiet(true);
        // The same seed already went to the director's random source, so one number settles both
        // the game's choices and the monkey's.
        Monkey chooser(opt.seed);
        MonkeyInput input(chooser, monkey.events, out, monkey.dumpFile);
        status = runHeadless(opt, input);
        // Closed after the run has ended, as the input writes to it while the game plays; closing
        // also flushes what is still buffered.
        std::fclose(out);
    } else {
        status = opt.headless ? runHeadless(opt, events) : runDesktop(opt, events);
    }
#if QC_HAS_GPU
    // Released while the director is still set up; the director is reset next, and the autorelease
    // pool goes last.
    glFrames.reset();
#endif
    d.reset();
    return status;
}
