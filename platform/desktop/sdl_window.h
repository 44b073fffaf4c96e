// The desktop host's window: a portrait SDL2 window that shows finished frames
// and turns mouse, keyboard and window events into what a phone would send.
// It knows nothing of the game or the scene framework, only pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fw/image.h"
#include "fw/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct WindowEvent {
    enum class Kind {
        MouseDown,    // left button: the finger touches
        MouseMove,
        MouseUp,
        KeyBack,      // Escape or Backspace: the phone's back key
        Tilt,         // arrow keys held: the accelerometer
        FocusLost,    // the app goes to the background
        FocusGained,  // and comes back
        Screenshot,   // F12
        Quit,
        Resized,
    };
    Kind kind = Kind::Quit;
    int x = 0, y = 0;         // mouse: window pixels, origin top left
    bool ctrl = false;        // mouse: Ctrl held (the host's second finger)
    bool buttonDown = false;  // MouseMove: the left button is held
    float ax = 0.f, ay = 0.f, az = 0.f;  // Tilt: acceleration in g
    int width = 0, height = 0;           // Resized: new size in pixels
};

class DesktopWindow {
public:
    // Opens a resizable portrait window. With w or h 0 the size is 768 x 1024
    // scaled down to fit the display's usable area. Null when there is no
    // usable display: the reason goes to *whyNot, or to SDL's log without one.
    // SDL's invisible drivers (offscreen, dummy) count as no display unless
    // SDL_VIDEODRIVER names them.
    static std::unique_ptr<DesktopWindow> open(int w, int h, const char* title, std::string* whyNot = nullptr);

    // The default window size for a display with this usable area.
    static void fitPortrait(int usableWidth, int usableHeight, int& width, int& height);

    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Drawable size in pixels (larger than the window size on high-DPI screens).
    int width() const;
    int height() const;

    // Shows a premultiplied RGBA frame, stretched to the window; any size is
    // accepted. The window has nothing behind it, so premultiplied colour is
    // already the colour over black.
    void present(const fw::Image& frame);

    // Appends the events since the last call. False once the window has been
    // closed (the Quit event is appended the first time).
    bool poll(std::vector<WindowEvent>& out);

    // Sleeps until the next 1/60 s boundary, counted from the first call. A
    // caller that fell more than a frame behind starts counting again from now
    // rather than rushing to catch up.
    void waitForNextFrame();

private:
    DesktopWindow() = default;
    WindowEvent tiltEvent() const;
    void toPixels(int wx, int wy, int& px, int& py) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    std::uint32_t windowId_ = 0;
    std::uint64_t nextFrame_ = 0;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool closed_ = false;
};
