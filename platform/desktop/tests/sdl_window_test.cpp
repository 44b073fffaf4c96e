#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/sdl_window.h"
#include "fw/log.h"

namespace {

using Kind = WindowEvent::Kind;

// The GL windows load Mesa's EGL driver, which loads its GL driver, and both
// go again when SDL lets EGL go. The driver keeps a few allocations to the
// end; once it is unloaded the sanitizer cannot name where they came from.
// Kept loaded, they carry the driver's name, which the window's leak
// suppressions list.
[[maybe_unused]] const bool kGlDriversKept = [] {
    for (const char* lib : {"libEGL_mesa.so.0", "libgallium_dri.so", "swrast_dri.so"}) dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    if (void* mesa = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        Dl_info info{};
        // The GL driver beside it, in its dri/ folder.
        if (dladdr(dlsym(mesa, "__egl_Main"), &info) && info.dli_fname) {
            std::string dir = info.dli_fname;
            dir = dir.substr(0, dir.rfind('/') + 1) + "dri/swrast_dri.so";
            dlopen(dir.c_str(), RTLD_NOW | RTLD_NODELETE);
        }
    }
    return true;
}();

// libglvnd reads its list of EGL drivers once a process; after a GL window it
// cannot be made to find none.
bool glWindowOpened = false;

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
    // The sanitizer builds see the same window code with SDL's software
    // renderer; the GL tests below open their own GL windows.
    static constexpr WindowDrawing kDrawing = WindowDrawing::Software;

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
        window_ = DesktopWindow::open(300, 400, "test", &whyNot, FitMode::Exact, kDrawing);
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

    // Pumps the window's events for a moment, so that the X server has
    // what was shown before anyone looks.
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < until) {
            std::vector<WindowEvent> ignored;
            window_->poll(ignored);
            SDL_Delay(10);
        }
    }

    // What the X server shows in the window: premultiplied RGBA over black,
    // which is what the frames hold.
    fw::Image screen() {
        fw::Image out;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* w = SDL_GetWindowFromID(window_->windowId());
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return out;
        XSync(info.info.x11.display, False);
        XWindowAttributes attrs;
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attrs);
        XImage* img = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, attrs.width, attrs.height, AllPlanes,
                                ZPixmap);
        if (!img) return out;
        out = fw::Image(attrs.width, attrs.height);
        for (int y = 0; y < attrs.height; ++y)
            for (int x = 0; x < attrs.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                std::uint8_t* o = out.row(y) + x * 4;
                o[0] = static_cast<std::uint8_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
                o[1] = static_cast<std::uint8_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
                o[2] = static_cast<std::uint8_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
                o[3] = 255;
            }
        XDestroyImage(img);
        return out;
    }

    std::unique_ptr<DesktopWindow> window_;
};

// How far apart two pictures are, `b` read at `at` in `a`: the largest
// channel difference and the pixels more than `limit` apart.
struct Difference {
    int worst = 0;
    long beyond = 0;
    double mean = 0;
};
Difference compare(const fw::Image& a, const fw::Image& b, PixelRect at, int limit) {
    Difference d;
    long sum = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* p = a.row(y + at.y) + (x + at.x) * 4;
            const std::uint8_t* q = b.row(y) + x * 4;
            int m = 0;
            for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(p[c] - q[c]));
            d.worst = std::max(d.worst, m);
            d.beyond += m > limit;
            sum += m;
        }
    d.mean = b.width * b.height ? static_cast<double>(sum) / (b.width * b.height) : 0;
    return d;
}

// A picture to sample, a flat fill, a stretched copy, a rotated one and a
// translucent fill: what a scene's frame is made of.
std::vector<fw::DrawQuad> sampleQuads(const fw::Image& picture, int w, int h) {
    auto at = [](float x, float y, float qw, float qh) {
        // Local points (y up) to target pixels (y down), the quad's top left at (x, y).
        return fw::Affine{1.f, 0.f, 0.f, -1.f, x, y + qh};
    };
    std::vector<fw::DrawQuad> quads;
    fw::DrawQuad fill;
    fill.dest = fw::Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    fill.toTarget = at(0, 0, static_cast<float>(w), static_cast<float>(h));
    fill.color = fw::Color4B{60, 120, 200, 255};
    quads.push_back(fill);
    fw::DrawQuad copy;
    copy.image = &picture;
    copy.imageVersion = 1;
    copy.src = fw::Rect(0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height));
    copy.dest = fw::Rect(0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height));
    copy.toTarget = at(10, 12, copy.dest.size.width, copy.dest.size.height);
    quads.push_back(copy);
    fw::DrawQuad stretched = copy;
    stretched.dest = fw::Rect(0, 0, 130, 90);
    stretched.toTarget = at(70, 20, 130, 90);
    quads.push_back(stretched);
    fw::DrawQuad rotated = copy;
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    rotated.toTarget = fw::Affine{1.f, 0.f, 0.f, -1.f, 0.f, static_cast<float>(h)} * fw::Affine{c, s, -s, c, 80.f, 60.f};
    quads.push_back(rotated);
    fw::DrawQuad veil = fill;
    veil.dest = fw::Rect(0, 0, static_cast<float>(w) / 2, static_cast<float>(h) / 3);
    veil.toTarget = at(static_cast<float>(w) / 4, static_cast<float>(h) / 2, veil.dest.size.width, veil.dest.size.height);
    veil.color = fw::Color4B{255, 40, 0, 128};
    quads.push_back(veil);
    return quads;
}

fw::Image gradient(int w, int h) {
    fw::Image p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* o = p.row(y) + x * 4;
            o[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            o[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            o[2] = static_cast<std::uint8_t>(((x / 8 + y / 8) & 1) * 200);
            o[3] = 255;
        }
    return p;
}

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

// The window's OpenGL ES 3 context (Mesa's software driver under Xvfb): the
// GPU renderer's frame reaches the screen where the software renderer's would,
// within the GPU's few levels, borders black; a frame the GPU could not draw,
// presented as a picture, shows as it is.
TEST_F(DesktopWindowLive, GlShowsTheFrameTheSoftwareRendererWouldDraw) {
    const fw::Image picture = gradient(48, 40);
    struct Case {
        FitMode fit;
        int w, h;
    };
    for (const Case c : {Case{FitMode::Exact, 300, 400}, Case{FitMode::Letterbox, 420, 400}}) {
        SCOPED_TRACE(c.fit == FitMode::Exact ? "exact" : "letterbox");
        window_.reset();
        std::string whyNot;
        window_ = DesktopWindow::open(c.w, c.h, "test", &whyNot, c.fit, WindowDrawing::Gl);
        glWindowOpened = true;
        ASSERT_TRUE(window_) << whyNot;
        ASSERT_TRUE(window_->usesGl()) << "no GL in the window; the log says why";
        settle();
        const int fw = window_->frameWidth(), fh = window_->frameHeight();
        const auto quads = sampleQuads(picture, fw, fh);
        fw::Image expected(fw, fh);
        auto software = fw::makeSoftwareRenderer(1);
        software->clear(expected, fw::Color4B{0, 0, 0, 255});
        software->draw(quads, expected);

        const std::uint64_t presents = window_->presentCount();
        ASSERT_TRUE(window_->presentQuads(quads, fw, fh));
        EXPECT_EQ(window_->presentCount(), presents + 1);
        fw::Image shown;
        ASSERT_TRUE(window_->readFrame(shown));
        ASSERT_EQ(shown.width, fw);
        ASSERT_EQ(shown.height, fh);
        const Difference drawn = compare(shown, expected, {0, 0, fw, fh}, 8);
        EXPECT_LE(drawn.beyond, fw * fh / 500) << "worst " << drawn.worst << ", mean " << drawn.mean;

        settle();
        const fw::Image onScreen = screen();
        ASSERT_EQ(onScreen.width, window_->width());
        const PixelRect v = window_->view();
        ASSERT_EQ(v.w, fw) << "the frame is shown 1:1";
        const Difference seen = compare(onScreen, expected, v, 8);
        EXPECT_LE(seen.beyond, fw * fh / 500) << "worst " << seen.worst << ", mean " << seen.mean;
        std::printf("GL window against software: drawn worst %d mean %.3f, on screen worst %d mean %.3f\n", drawn.worst,
                    drawn.mean, seen.worst, seen.mean);
        if (c.fit == FitMode::Letterbox) {
            ASSERT_GT(v.x, 0);
            fw::Image border(v.x, onScreen.height);
            for (int y = 0; y < border.height; ++y)
                for (int x = 0; x < border.width; ++x) border.row(y)[x * 4 + 3] = 255;
            EXPECT_EQ(compare(onScreen, border, {0, 0, v.x, onScreen.height}, 0).worst, 0) << "left border black";
            EXPECT_EQ(compare(onScreen, border, {v.x + v.w, 0, v.x, onScreen.height}, 0).worst, 0)
                << "right border black";
        }

        // A frame drawn in software instead reaches the screen exactly.
        window_->present(expected);
        ASSERT_TRUE(window_->readFrame(shown));
        EXPECT_EQ(shown.pixels, expected.pixels);
        settle();
        EXPECT_EQ(compare(screen(), expected, v, 0).worst, 0);
    }
}

// With no GL driver to be had, a GL window says so once and draws in software.
TEST_F(DesktopWindowLive, WithoutGlTheWindowDrawsInSoftware) {
    if (glWindowOpened) GTEST_SKIP() << "EGL's drivers were already found in this process (ctest runs each test alone)";
    window_.reset();
    SDL_Quit();
    // libglvnd finds no vendor library: EGL has no display to give.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl-vendor.json", 1);
    fw::clearLogRecord();
    std::string whyNot;
    window_ = DesktopWindow::open(300, 400, "test", &whyNot, FitMode::Exact, WindowDrawing::Gl);
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    ASSERT_TRUE(window_) << whyNot;
    EXPECT_FALSE(window_->usesGl());
    std::vector<std::string> lines;
    for (const std::string& l : fw::logRecord())
        if (l.find("drawing in software") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u) << "one line says the window draws in software";
    EXPECT_NE(lines[0].find("no GL window"), std::string::npos) << lines[0];
    fw::Image frame = gradient(300, 400);
    fw::Image ignored;
    EXPECT_FALSE(window_->readFrame(ignored));
    EXPECT_FALSE(window_->presentQuads({}, 300, 400));
    window_->present(frame);
    settle();
    EXPECT_EQ(compare(screen(), frame, {0, 0, 300, 400}, 0).worst, 0) << "the software frame is on the screen";
}

}  // namespace
