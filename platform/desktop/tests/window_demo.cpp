// Opens the desktop window and shows a moving gradient, for checking the window
// by eye (or by screenshot under a virtual display). Usage:
//   desktop_window_demo [frames] [width height [late-every [letterbox]]]
// frames 0 runs until the window is closed. Prints every event it receives.
// With late-every N, every Nth frame works 40 ms, and the run ends with the
// frame intervals around those late frames (pacing measured by hand).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "desktop/sdl_window.h"

namespace {

const char* kindName(WindowEvent::Kind k) {
    switch (k) {
        case WindowEvent::Kind::MouseDown: return "MouseDown";
        case WindowEvent::Kind::MouseMove: return "MouseMove";
        case WindowEvent::Kind::MouseUp: return "MouseUp";
        case WindowEvent::Kind::KeyBack: return "KeyBack";
        case WindowEvent::Kind::Tilt: return "Tilt";
        case WindowEvent::Kind::FocusLost: return "FocusLost";
        case WindowEvent::Kind::FocusGained: return "FocusGained";
        case WindowEvent::Kind::Screenshot: return "Screenshot";
        case WindowEvent::Kind::Quit: return "Quit";
        case WindowEvent::Kind::Resized: return "Resized";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    const int w = argc > 3 ? std::atoi(argv[2]) : 0;
    const int h = argc > 3 ? std::atoi(argv[3]) : 0;
    const int lateEvery = argc > 4 ? std::atoi(argv[4]) : 0;
    const bool letterbox = argc > 5 && std::strcmp(argv[5], "letterbox") == 0;
    auto window = DesktopWindow::open(w, h, "Quibbleton window check", nullptr,
                                      letterbox ? FitMode::Letterbox : FitMode::Exact);
    if (!window) return 1;
    const PixelRect at = window->placement();
    std::printf("window %dx%d pixels at (%d, %d), frames %dx%d\n", window->width(), window->height(), at.x, at.y,
                window->frameWidth(), window->frameHeight());
    using Clock = std::chrono::steady_clock;
    std::vector<double> afterLate, afterThat, onTime;

    // A 768 x 1024 frame, stretched by the window like the game's. Red grows to
    // the right, green downwards; a half-transparent premultiplied band across
    // the middle must show as a darker stripe.
    fw::Image frame(768, 1024);
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = frame.row(y);
        const bool band = y >= 462 && y < 562;
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* p = row + x * 4;
            const int r = x * 255 / (frame.width - 1), g = y * 255 / (frame.height - 1), b = 96;
            p[0] = static_cast<std::uint8_t>(band ? r / 2 : r);
            p[1] = static_cast<std::uint8_t>(band ? g / 2 : g);
            p[2] = static_cast<std::uint8_t>(band ? b / 2 : b);
            p[3] = band ? 128 : 255;
        }
    }
    std::vector<WindowEvent> events;
    for (int n = 0; frames == 0 || n < frames; ++n) {
        events.clear();
        const bool open = window->poll(events);
        for (const WindowEvent& e : events)
            std::printf("%s x=%.1f y=%.1f ctrl=%d tilt=(%.2f %.2f %.2f) size=%dx%d\n", kindName(e.kind), e.x, e.y, e.ctrl,
                        e.ax, e.ay, e.az, e.width, e.height);
        std::fflush(stdout);
        if (!open) break;
        // A white block walking along the top edge shows that frames keep coming.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < frame.width; ++x) {
                std::uint8_t* p = frame.row(y) + x * 4;
                const bool lit = (x / 24) == (n % 32);
                p[0] = p[1] = p[2] = lit ? 255 : 0;
                p[3] = 255;
            }
        window->present(frame);
        static Clock::time_point lastStart;
        static int lastKind = 0;  // 1: the last frame was late, 2: the one before it
        const Clock::time_point start = Clock::now();
        if (n > 0) {
            const double ms = std::chrono::duration<double, std::milli>(start - lastStart).count();
            (lastKind == 1 ? afterLate : lastKind == 2 ? afterThat : onTime).push_back(ms);
        }
        lastStart = start;
        const bool late = lateEvery > 0 && n % lateEvery == lateEvery - 1;
        lastKind = late ? 1 : lastKind == 1 ? 2 : 0;
        if (late) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        window->waitForNextFrame();
    }
    auto report = [](const char* what, std::vector<double> v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        std::printf("%-34s n=%3zu  min %5.1f  median %5.1f  max %5.1f ms\n", what, v.size(), v.front(),
                    v[v.size() / 2], v.back());
    };
    if (lateEvery > 0) {
        report("interval: late frame (40 ms work)", afterLate);
        report("interval: the frame after it", afterThat);
        report("interval: other frames", onTime);
    }
    return 0;
}
