// The headless runner's `--renderer gl`: frames drawn through the GPU renderer
// in a GL context without a window, so its pictures can be compared with the
// software renderer's.
#pragma once

#include <memory>

struct RunOptions;

class GlFrames {
public:
    // A context, a renderer and a framebuffer; null (one log line saying why)
    // when there is no GL, and the runner then draws in software.
    static std::unique_ptr<GlFrames> start();
    ~GlFrames();
    // The shots and the frames drawn every frame come from here while it lives.
    void attach(RunOptions& options);

    struct State;

private:
    explicit GlFrames(std::unique_ptr<State> s);
    std::unique_ptr<State> state_;
};
