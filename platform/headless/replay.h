// Replay files: timed input for the headless runner, one event per line.
//   TIME down ID X Y [ID X Y ...]   (also move, up; design points, origin bottom left)
//   TIME back | background | foreground
//   TIME banner TEXT
//   TIME tilt AX AY AZ
//   TIME shot FILE.png | dump FILE.json
// '#' starts a comment; blank lines are ignored; times never go backwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ReplayEvent {
    enum class Kind { Down, Move, Up, Back, Background, Foreground, Banner, Tilt, Shot, Dump };
    double time = 0;
    Kind kind = Kind::Down;
    struct Finger { int id; float x, y; };
    std::vector<Finger> fingers;
    std::string text;  // banner text, or the file of shot/dump
    double tilt[3] = {0, 0, 0};
    int line = 0;
};

struct ReplayError {
    int line = 0;
    std::string message;
};

// Parses a whole replay; on the first bad line returns nothing and fills `error`.
std::optional<std::vector<ReplayEvent>> parseReplay(const std::string& text, ReplayError& error);
