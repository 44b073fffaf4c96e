#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/sdl_window.h"

namespace {

using Kind = WindowEvent::Kind;

TEST(DesktopWindowSize, PortraitFitsTheUsableArea) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {
        {2560, 1400, 768, 1024},  // room to spare: full design size, never larger
        {1280, 800, 570, 760},    // height-bound: 800 less the title bar
        {600, 2000, 600, 800},    // width-bound
        {0, 0, 768, 1024},        // unknown display
        {100, 100, 192, 256},     // absurdly small: a floor, not a zero-sized window
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        DesktopWindow::fitPortrait(c.usableW, c.usableH, w, h);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    }
}

// Without a display SDL would quietly open its invisible offscreen window; the
// host must hear "no display" instead, with the reason.
TEST(DesktopWindowNoDisplay, OpenRefusesAndSaysWhy) {
    struct Case {
        const char* display;  // null: unset
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {":4093", "DISPLAY=:4093 cannot be opened"},  // nothing listens there
    };
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const Case& c : cases) {
        if (c.display) setenv("DISPLAY", c.display, 1);
        else unsetenv("DISPLAY");
        std::string whyNot;
        EXPECT_FALSE(DesktopWindow::open(300, 400, "test", &whyNot)) << c.reason;
        EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
    }
    if (hadDisplay) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
    SDL_Quit();
}

class DesktopWindowLive : public ::testing::Test {
protected:
    void SetUp() override {
        // Opt-in: a machine without a display must not fail here, and one with
        // a desktop session should not have test windows flash up on it.
        const char* wanted = std::getenv("QC_DISPLAY_TESTS");
        if (!wanted || std::strcmp(wanted, "1") != 0)
            GTEST_SKIP() << "display tests are opt-in: set QC_DISPLAY_TESTS=1 with a display up "
                            "(.ci/run does, under Xvfb)";
        ASSERT_TRUE(std::getenv("DISPLAY")) << "QC_DISPLAY_TESTS=1 but DISPLAY is not set";
        // The software renderer: the same code path on every machine, and no
        // GL driver with allocations of its own in the sanitizer builds.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        std::string whyNot;
        window_ = DesktopWindow::open(300, 400, "test", &whyNot);
        ASSERT_TRUE(window_) << whyNot;
        std::vector<WindowEvent> drain;
        window_->poll(drain);  // the window manager's own first events
    }

    void TearDown() override {
        window_.reset();
        // SDL keeps its D-Bus connection and video driver state until a full
        // shutdown; without one LeakSanitizer reports them at exit.
        SDL_Quit();
    }

    static void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }

    // What the test pushed; focus and size events come from the display at
    // times of its own choosing and are left out.
    std::vector<WindowEvent> events() {
        std::vector<WindowEvent> all, out;
        EXPECT_TRUE(window_->poll(all));
        for (const WindowEvent& e : all)
            if (e.kind != Kind::FocusGained && e.kind != Kind::FocusLost && e.kind != Kind::Resized) out.push_back(e);
        return out;
    }

    std::unique_ptr<DesktopWindow> window_;
};

TEST_F(DesktopWindowLive, PresentsFramesOfAnySize) {
    EXPECT_EQ(window_->width(), 300);
    EXPECT_EQ(window_->height(), 400);
    fw::Image frame(30, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) {
            std::uint8_t* p = frame.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 8);
            p[1] = static_cast<std::uint8_t>(y * 6);
            p[3] = 255;
        }
    window_->present(frame);
    window_->present(fw::Image(300, 400));
    fw::Image broken(10, 10);
    broken.pixels.resize(7);  // too short: refused, not read past
    window_->present(broken);
    window_->present(fw::Image());
}

TEST_F(DesktopWindowLive, KeysBecomeBackTiltAndScreenshot) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat is not a second press
    key(SDL_KEYDOWN, SDLK_F12);
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_LEFT, true);
    key(SDL_KEYDOWN, SDLK_UP);
    key(SDL_KEYUP, SDLK_LEFT);
    key(SDL_KEYUP, SDLK_UP);
    key(SDL_KEYDOWN, SDLK_a);
    auto ev = events();
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0].kind, Kind::KeyBack);
    EXPECT_EQ(ev[1].kind, Kind::KeyBack);
    EXPECT_EQ(ev[2].kind, Kind::Screenshot);
    struct Tilt {
        float ax, ay;
    };
    const Tilt want[] = {{-0.5f, 0.f}, {-0.5f, 0.5f}, {0.f, 0.5f}, {0.f, 0.f}};
    for (int i = 0; i < 4; ++i) {
        const WindowEvent& t = ev[3 + i];
        EXPECT_EQ(t.kind, Kind::Tilt);
        EXPECT_FLOAT_EQ(t.ax, want[i].ax) << i;
        EXPECT_FLOAT_EQ(t.ay, want[i].ay) << i;
        EXPECT_NEAR(t.ax * t.ax + t.ay * t.ay + t.az * t.az, 1.f, 1e-5f) << "one g in all";
    }
}

TEST_F(DesktopWindowLive, MouseButtonIsTheFingerAndQuitEndsPolling) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;  // not a finger
    SDL_PushEvent(&e);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 15;
    m.motion.y = 25;
    m.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&m);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 16;
    e.button.y = 26;
    SDL_SetModState(KMOD_LCTRL);
    SDL_PushEvent(&e);

    auto ev = events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::MouseDown);
    EXPECT_EQ(ev[0].x, 10);
    EXPECT_EQ(ev[0].y, 20);
    EXPECT_EQ(ev[1].kind, Kind::MouseMove);
    EXPECT_TRUE(ev[1].buttonDown);
    EXPECT_EQ(ev[1].x, 15);
    EXPECT_EQ(ev[2].kind, Kind::MouseUp);
    EXPECT_EQ(ev[2].y, 26);
    EXPECT_TRUE(ev[2].ctrl);
    SDL_SetModState(KMOD_NONE);

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    std::vector<WindowEvent> out;
    EXPECT_FALSE(window_->poll(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Quit);
    out.clear();
    EXPECT_FALSE(window_->poll(out)) << "stays closed";
    EXPECT_TRUE(out.empty());
}

// Run under a 1024 x 1200 screen (.ci/run's Xvfb), a phone-sized request used
// to open with its top left at (-28, -570), off the screen.
TEST_F(DesktopWindowLive, LargeRequestFitsTheDisplayKeepsItsFrameAndResizes) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    struct Case {
        FitMode fit;
        int frameW, frameH;
    };
    for (const Case c : {Case{FitMode::Exact, 1080, 2340}, Case{FitMode::Letterbox, 1080, 1440}}) {
        window_.reset();
        std::string whyNot;
        window_ = DesktopWindow::open(1080, 2340, "test", &whyNot, c.fit);
        ASSERT_TRUE(window_) << whyNot;
        std::vector<WindowEvent> drain;
        window_->poll(drain);
        const PixelRect at = window_->placement();
        EXPECT_GE(at.x, usable.x);
        EXPECT_GE(at.y, usable.y);
        EXPECT_LE(at.x + at.w, usable.x + usable.w);
        EXPECT_LE(at.y + at.h, usable.y + usable.h);
        EXPECT_NEAR(static_cast<double>(at.w) / at.h, 1080.0 / 2340.0, 0.01) << "the shape asked for";
        EXPECT_EQ(window_->frameWidth(), c.frameW);
        EXPECT_EQ(window_->frameHeight(), c.frameH);

        // The view's centre is the frame's centre; a letterbox border is no place in it.
        const PixelRect v = window_->view();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = v.x + v.w / 2;
        e.button.y = v.y + v.h / 2;
        SDL_PushEvent(&e);
        e.button.y = 2;
        SDL_PushEvent(&e);
        auto ev = events();
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_NEAR(ev[0].x, c.frameW / 2.0, c.frameW / static_cast<double>(v.w));
        EXPECT_NEAR(ev[0].y, c.frameH / 2.0, c.frameH / static_cast<double>(v.h));
        EXPECT_TRUE(ev[0].inView);
        EXPECT_EQ(ev[1].inView, c.fit == FitMode::Exact);

        // Resized by the user, frames follow the window.
        SDL_SetWindowSize(SDL_GetWindowFromID(window_->windowId()), 600, 600);
        WindowEvent resized;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (resized.width == 0 && std::chrono::steady_clock::now() < until) {
            std::vector<WindowEvent> got;
            window_->poll(got);
            for (const WindowEvent& r : got)
                if (r.kind == Kind::Resized) resized = r;
            SDL_Delay(10);
        }
        EXPECT_EQ(resized.width, c.fit == FitMode::Exact ? 600 : 450);
        EXPECT_EQ(resized.height, 600);
        EXPECT_EQ(window_->view().w, c.fit == FitMode::Exact ? 600 : 450);
    }
}

TEST_F(DesktopWindowLive, FramePacingNeverRunsEarly) {
    // Boundaries are counted from the first call, so seven calls cannot end
    // before seven periods have passed since it, whatever each sleep overshoots.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 7; ++i) window_->waitForNextFrame();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration<double>(elapsed).count(), 7.0 / 60.0 - 1e-4);
}

}  // namespace
