#include "desktop/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fw/gl_frame.h"
#include "fw/gpu.h"
#include "fw/log.h"

// libdbus, which SDL's video start-up opens (even when no display answers),
// keeps a read buffer for the life of the process that no shutdown call
// releases; LeakSanitizer would report it in every program with a window.
// Mesa's EGL and GL drivers keep a few allocations of their own past the last
// context in the same way.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libEGL_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

namespace {

constexpr double kDesignWidth = fw::kDesignSize.width;
constexpr double kDesignHeight = fw::kDesignSize.height;

const char* envOrNull(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Drivers that open without any screen: a window there is never seen, and
// nothing would ever close it.
bool invisibleDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

void DesktopWindow::fitPortrait(int usableWidth, int usableHeight, int& width, int& height) {
    double scale = 1.0;
    if (usableHeight > 0) scale = std::min(scale, static_cast<double>(usableHeight - kDecorationAllowance) / kDesignHeight);
    if (usableWidth > 0) scale = std::min(scale, static_cast<double>(usableWidth) / kDesignWidth);
    // Below this the game is no longer usable (placeWindow still shrinks it onto a tinier screen).
    scale = std::max(scale, 0.25);
    width = static_cast<int>(std::lround(kDesignWidth * scale));
    height = static_cast<int>(std::lround(kDesignHeight * scale));
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(int w, int h, const char* title, std::string* whyNot, FitMode fit,
                                             WindowDrawing drawing) {
    auto fail = [whyNot](const std::string& why) -> std::unique_ptr<DesktopWindow> {
        if (whyNot) *whyNot = why;
        else SDL_Log("window: %s", why.c_str());
        return nullptr;
    };
    // A driver the user names is theirs to choose, invisible or not. Otherwise
    // only the drivers of the displays the environment names are tried.
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverChosen = chosen && *chosen;
    const char* x11 = envOrNull("DISPLAY");
    const char* wayland = envOrNull("WAYLAND_DISPLAY");
    if (!driverChosen && !x11 && !wayland) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    const std::string display = x11 ? std::string("DISPLAY=") + x11 : std::string("WAYLAND_DISPLAY=") + wayland;
    if (!driverChosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    // An X server refuses a connection now and then when clients come and go
    // quickly (Xvfb does, about one in ten); a second try a moment later gets in.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt) SDL_Delay(50);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!driverChosen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        if (driverChosen) return fail(std::string("no display (") + SDL_GetError() + ")");
        return fail("no display: " + display + " cannot be opened (" + SDL_GetError() + ")");
    }
    if (!driverChosen && invisibleDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display: " + display + " cannot be opened");
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const bool sizeGiven = w > 0 && h > 0;
    if (!sizeGiven) fitPortrait(usable.w, usable.h, w, h);
    const PixelRect place = placeWindow(w, h, {usable.x, usable.y, usable.w, usable.h});
    if (sizeGiven && (place.w != w || place.h != h))
        SDL_Log("window: %dx%d does not fit the display's %dx%d, shown at %dx%d", w, h, usable.w, usable.h, place.w,
                place.h);
    std::unique_ptr<DesktopWindow> self(new DesktopWindow());
    self->fit_ = ViewFit(fit);
    // An unknown display gets SDL's own centring; a known one our placement,
    // which never puts the window's top left off the usable area.
    const bool known = usable.w > 0 && usable.h > 0;
    auto makeWindow = [&](Uint32 flags) {
        return SDL_CreateWindow(title ? title : "", known ? place.x : SDL_WINDOWPOS_CENTERED,
                                known ? place.y : SDL_WINDOWPOS_CENTERED, place.w, place.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | flags);
    };
    if (drawing == WindowDrawing::Gl) {
        // OpenGL ES 3 through EGL, which Mesa gives on X11 as on Wayland: the
        // one shading language of the phone and the web page.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        std::string why;
        self->window_ = makeWindow(SDL_WINDOW_OPENGL);
        if (!self->window_) why = std::string("no GL window: ") + SDL_GetError();
        else if (!self->startGl(why)) {
            self->stopGl();
            SDL_DestroyWindow(self->window_);
            self->window_ = nullptr;
        }
        if (!self->window_) {
            fw::log("window: %s; drawing in software", why.c_str());
            SDL_GL_ResetAttributes();
            SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
        }
    }
    if (!self->window_) {
        self->window_ = makeWindow(0);
        if (!self->window_) {
            SDL_Log("window: cannot create a %dx%d window (%s)", place.w, place.h, SDL_GetError());
            return nullptr;  // the destructor releases the video subsystem
        }
    }
    self->windowId_ = SDL_GetWindowID(self->window_);
    self->pacer_ = std::make_unique<FramePacer>(SDL_GetPerformanceFrequency());
    self->followDrawable_ = !sizeGiven;
    if (!self->usesGl()) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_ACCELERATED);
        if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
        if (!self->renderer_) {
            SDL_Log("window: no renderer (%s)", SDL_GetError());
            return nullptr;
        }
        SDL_SetRenderDrawColor(self->renderer_, 0, 0, 0, 255);
    }
    self->drawableSize(self->openedW_, self->openedH_);
    if (sizeGiven) self->fit_.setRequested(w, h);
    else self->fit_.setRequested(self->openedW_, self->openedH_);
    self->fit_.setDrawable(self->openedW_, self->openedH_);
    return self;
}

PixelRect DesktopWindow::placement() const {
    PixelRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    return r;
}

bool DesktopWindow::startGl(std::string& why) {
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        why = std::string("no OpenGL ES 3 context (") + SDL_GetError() + ")";
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, glContext_) != 0) {
        why = std::string("the GL context cannot be made current (") + SDL_GetError() + ")";
        return false;
    }
    // The pacer paces the frames; a swap that also waited for the display's
    // refresh would wait twice and make frames late.
    if (SDL_GL_SetSwapInterval(0) != 0) fw::log("window: GL swaps may wait for the display (%s)", SDL_GetError());
    gl_ = fw::GlRenderer::create();
    if (!gl_) {
        why = "the GPU renderer cannot start in this context";
        return false;
    }
    glFrame_ = std::make_unique<fw::GlFrame>();
    return true;
}

void DesktopWindow::stopGl() {
    if (!glContext_) return;
    // Their GL names are deleted in the context that made them.
    SDL_GL_MakeCurrent(window_, glContext_);
    glFrame_.reset();
    gl_.reset();
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(glContext_);
    glContext_ = nullptr;
}

void DesktopWindow::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (glContext_) SDL_GL_GetDrawableSize(window_, &w, &h);
    else if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
}

void DesktopWindow::drawableChanged() {
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    // Until the user resizes, a requested size is kept for the frames even
    // when the window showing them had to be smaller.
    if (dw != openedW_ || dh != openedH_) followDrawable_ = true;
    if (followDrawable_) fit_.setRequested(dw, dh);
    fit_.setDrawable(dw, dh);
}

DesktopWindow::~DesktopWindow() {
    stopGl();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int DesktopWindow::width() const {
    int w = 0, h = 0;
    drawableSize(w, h);
    return w;
}

int DesktopWindow::height() const {
    int w = 0, h = 0;
    drawableSize(w, h);
    return h;
}

void DesktopWindow::present(const fw::Image& frame) {
    if (frame.empty()) return;
    const std::size_t needed = static_cast<std::size_t>(frame.width) * frame.height * 4;
    if (frame.pixels.size() < needed) {
        SDL_Log("window: frame %dx%d holds only %zu bytes, not shown", frame.width, frame.height, frame.pixels.size());
        return;
    }
    if (gl_) {
        if (glFrame_->upload(frame)) showGlFrame();
        return;
    }
    if (!texture_ || textureW_ != frame.width || textureH_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        // RGBA32 names the byte order in memory, which is what fw::Image holds.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        if (!texture_) {
            SDL_Log("window: cannot make a %dx%d texture (%s)", frame.width, frame.height, SDL_GetError());
            textureW_ = textureH_ = 0;
            return;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureW_ = frame.width;
        textureH_ = frame.height;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    repaint();
}

bool DesktopWindow::presentQuads(std::span<const fw::DrawQuad> quads, int w, int h) {
    if (!gl_ || !glFrame_->bind(w, h)) return false;
    if (!gl_->drawToFramebuffer(quads, w, h, fw::Color4B{0, 0, 0, 255})) return false;
    showGlFrame();
    return true;
}

bool DesktopWindow::readFrame(fw::Image& out) { return gl_ && glFrame_->read(out); }

void DesktopWindow::releaseUnusedTextures() {
    if (gl_) gl_->releaseUnused();
}

// The frame is drawn off screen at the game's size and copied into the view,
// so a window smaller than the frame shows it scaled as the software path
// does, the borders stay black, and an uncovered window is mended by copying
// it again.
void DesktopWindow::showGlFrame() {
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    const PixelRect v = fit_.view();
    if (!glFrame_->show(0, dw, dh, v.x, v.y, v.w, v.h)) return;
    SDL_GL_SwapWindow(window_);
    ++presents_;
}

void DesktopWindow::repaint() {
    if (gl_) {
        showGlFrame();
        return;
    }
    SDL_RenderClear(renderer_);
    if (texture_) {
        const PixelRect v = fit_.view();
        const SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    ++presents_;
}

void DesktopWindow::toFrame(int wx, int wy, WindowEvent& e) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    // Window coordinates to drawable pixels (they differ on high-DPI screens), then through the view.
    const float px = ww > 0 ? static_cast<float>(wx) * static_cast<float>(dw) / static_cast<float>(ww) : static_cast<float>(wx);
    const float py = wh > 0 ? static_cast<float>(wy) * static_cast<float>(dh) / static_cast<float>(wh) : static_cast<float>(wy);
    e.inView = fit_.toFrame(px, py, e.x, e.y);
}

WindowEvent DesktopWindow::tiltEvent() const {
    WindowEvent e;
    e.kind = WindowEvent::Kind::Tilt;
    e.ax = (right_ ? 0.5f : 0.f) - (left_ ? 0.5f : 0.f);
    e.ay = (up_ ? 0.5f : 0.f) - (down_ ? 0.5f : 0.f);
    // Gravity stays 1 g long: the rest of it points out of the back of the screen.
    e.az = -std::sqrt(std::max(0.f, 1.f - e.ax * e.ax - e.ay * e.ay));
    return e;
}

bool DesktopWindow::poll(std::vector<WindowEvent>& out) {
    if (closed_) return false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        WindowEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.kind = WindowEvent::Kind::Quit;
                out.push_back(e);
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.windowID != windowId_) break;
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    e.kind = WindowEvent::Kind::Quit;
                    out.push_back(e);
                    closed_ = true;
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    e.kind = WindowEvent::Kind::FocusLost;
                    out.push_back(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    e.kind = WindowEvent::Kind::FocusGained;
                    out.push_back(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    drawableChanged();
                    e.kind = WindowEvent::Kind::Resized;
                    e.width = fit_.frameWidth();
                    e.height = fit_.frameHeight();
                    out.push_back(e);
                    repaint();
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // A host that shows only changed frames must still mend an uncovered window.
                    repaint();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
                toFrame(ev.button.x, ev.button.y, e);
                e.ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
                e.buttonDown = ev.type == SDL_MOUSEBUTTONDOWN;
                out.push_back(e);
                break;
            case SDL_MOUSEMOTION:
                e.kind = WindowEvent::Kind::MouseMove;
                toFrame(ev.motion.x, ev.motion.y, e);
                e.ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
                e.buttonDown = (ev.motion.state & SDL_BUTTON_LMASK) != 0;
                out.push_back(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                const SDL_Keycode key = ev.key.keysym.sym;
                bool* arrow = key == SDLK_LEFT    ? &left_
                              : key == SDLK_RIGHT ? &right_
                              : key == SDLK_UP    ? &up_
                              : key == SDLK_DOWN  ? &down_
                                                  : nullptr;
                if (arrow) {
                    if (*arrow != down) {
                        *arrow = down;
                        out.push_back(tiltEvent());
                    }
                    break;
                }
                if (!down || ev.key.repeat) break;
                if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                    e.kind = WindowEvent::Kind::KeyBack;
                    out.push_back(e);
                } else if (key == SDLK_F12) {
                    e.kind = WindowEvent::Kind::Screenshot;
                    out.push_back(e);
                }
                break;
            }
            default: break;
        }
        if (closed_) return false;
    }
    return true;
}

void DesktopWindow::waitForNextFrame() {
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t start = SDL_GetPerformanceCounter();
    const std::uint64_t until = start + pacer_->waitAfterFrame(start);
    for (std::uint64_t now = start; now < until; now = SDL_GetPerformanceCounter()) {
        const std::uint64_t remaining = until - now;
        const std::uint64_t ms = remaining * 1000 / freq;
        if (ms >= 2) {
            // SDL_Delay can oversleep by about a millisecond; leave that margin.
            SDL_Delay(static_cast<Uint32>(ms - 1));
        } else {
            std::this_thread::sleep_for(std::chrono::nanoseconds(remaining * 1000000000ull / freq));
        }
    }
}
