// The desktop host's window: a portrait SDL2 window that shows finished frames
// and turns mouse, keyboard and window events into what a phone would send.
// It knows nothing of the game or the scene framework, only pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/frame_pacer.h"
#include "desktop/view_fit.h"
#include "fw/image.h"
#include "fw/render_backend.h"
#include "fw/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace fw {
class GlFrame;
class GlRenderer;
}  // namespace fw

// How the window draws the game's frames.
enum class WindowDrawing {
    Gl,        // an OpenGL ES 3 context: the GPU renderer draws each frame's quads
    Software,  // finished pictures from the software renderer, shown through SDL's renderer
};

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
    // Mouse: frame pixels, origin top left of the game's view. On a letterbox
    // border (inView false) the point is clamped to the view's nearest edge.
    float x = 0, y = 0;
    bool inView = true;
    bool ctrl = false;        // mouse: Ctrl held (the host's second finger)
    bool buttonDown = false;  // MouseMove: the left button is held
    float ax = 0.f, ay = 0.f, az = 0.f;  // Tilt: acceleration in g
    int width = 0, height = 0;           // Resized: the frame size the game should now render
};

class DesktopWindow {
public:
    // Opens a resizable window centred in the display's usable area. With w
    // or h 0 it is the design size scaled down to fit, and frames are its
    // drawable size. Otherwise frames are w x h pixels, and a window that
    // large that does not fit is opened smaller, the same shape, showing the
    // frame scaled down; once the user resizes it, frames follow the window.
    // `fit` decides how a frame fills the window (see FitMode). Null when there
    // is no usable display: the reason goes to *whyNot, or to SDL's log
    // without one. SDL's invisible drivers (offscreen, dummy) count as no
    // display unless SDL_VIDEODRIVER names them. Asked for GL, a window that
    // cannot have an OpenGL ES 3 context or the GPU renderer in it says so in
    // one log line and draws in software (usesGl() tells).
    static std::unique_ptr<DesktopWindow> open(int w, int h, const char* title, std::string* whyNot = nullptr,
                                               FitMode fit = FitMode::Exact,
                                               WindowDrawing drawing = WindowDrawing::Software);

    // The default window size for a display with this usable area.
    static void fitPortrait(int usableWidth, int usableHeight, int& width, int& height);

    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Drawable size in pixels (larger than the window size on high-DPI screens).
    int width() const;
    int height() const;
    // The frame size the game should render, and where frames are shown.
    int frameWidth() const { return fit_.frameWidth(); }
    int frameHeight() const { return fit_.frameHeight(); }
    PixelRect view() const { return fit_.view(); }
    // The window's place and size on the display, in screen coordinates.
    PixelRect placement() const;
    std::uint32_t windowId() const { return windowId_; }

    // Shows a premultiplied RGBA frame in the view, stretched to it (black
    // borders around it in letterbox mode); any size is accepted. The window
    // has nothing behind it, so premultiplied colour is already the colour
    // over black.
    void present(const fw::Image& frame);
    // GL only: draws a w x h frame's quads on the GPU, cleared to black, and
    // shows it in the view as present() would. False when the GPU could not
    // draw it (nothing shown): draw the quads in software and present() them.
    bool presentQuads(std::span<const fw::DrawQuad> quads, int w, int h);
    bool usesGl() const { return gl_ != nullptr; }
    // GL only: the last frame shown, as the game drew it (for F12).
    bool readFrame(fw::Image& out);
    // GL only: lets go of the textures of pictures the last frame did not draw.
    void releaseUnusedTextures();
    // Shows the last frame again (after the window was uncovered or resized).
    void repaint();
    std::uint64_t presentCount() const { return presents_; }

    // Appends the events since the last call. False once the window has been
    // closed (the Quit event is appended the first time).
    bool poll(std::vector<WindowEvent>& out);

    // Sleeps until the next 1/60 s boundary, counted from the first call; after
    // a late frame, returns at once (FramePacer says how).
    void waitForNextFrame();
    std::uint64_t lateFrames() const { return pacer_ ? pacer_->lateFrames() : 0; }

private:
    DesktopWindow() = default;
    WindowEvent tiltEvent() const;
    void toFrame(int wx, int wy, WindowEvent& e) const;
    void drawableChanged();
    void drawableSize(int& w, int& h) const;
    bool startGl(std::string& why);
    void stopGl();
    void showGlFrame();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    void* glContext_ = nullptr;  // SDL_GLContext
    std::unique_ptr<fw::GlRenderer> gl_;
    // The frame the GPU drew (or the software one it could not), shown in the
    // view and again whenever the window needs mending.
    std::unique_ptr<fw::GlFrame> glFrame_;
    int textureW_ = 0, textureH_ = 0;
    std::uint32_t windowId_ = 0;
    std::unique_ptr<FramePacer> pacer_;
    ViewFit fit_;
    // Frames keep the requested size until the drawable leaves this one.
    bool followDrawable_ = true;
    int openedW_ = 0, openedH_ = 0;
    std::uint64_t presents_ = 0;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool closed_ = false;
};
