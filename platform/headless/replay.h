// Replay files: timed input for the headless runner, one event per line.
//   TIME down ID X Y [ID X Y ...]   (also move, up, cancel; design points, origin bottom left)
//   TIME back | background | foreground
//   TIME banner TEXT
//   TIME tilt AX AY AZ
//   TIME shot FILE.png | dump FILE.json
//   TIME checkpoint NAME            (a dump named NAME, where the runner keeps checkpoints)
// '#' starts a comment; blank lines are ignored; times never go backwards.
// A TEXT or FILE may be written in double quotes, so that it can hold spaces,
// '#' or nothing at all; inside them \" is a quote, \\ a backslash and \xHH
// any byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ReplayEvent {
    enum class Kind { Down, Move, Up, Cancel, Back, Background, Foreground, Banner, Tilt, Shot, Dump, Checkpoint };
    double time = 0;
    Kind kind = Kind::Down;
    struct Finger {
        int id;
        float x, y;
        bool operator==(const Finger&) const = default;
    };
    std::vector<Finger> fingers;
    std::string text;  // banner text, the file of shot/dump, or the checkpoint's name
    double tilt[3] = {0, 0, 0};
    int line = 0;
};

struct ReplayError {
    int line = 0;
    std::string message;
};

// Replays are not meant to run for days; a later time is a typing slip.
inline constexpr double kMaxReplaySeconds = 86400;

// Parses a whole replay; on the first bad line returns nothing and fills `error`.
std::optional<std::vector<ReplayEvent>> parseReplay(const std::string& text, ReplayError& error);

// One replay line for an event (no line break), which parseReplay reads back
// as the same event. The time is rounded down to the microsecond, so that the
// event still falls into the frame it was made for.
std::string formatReplayEvent(const ReplayEvent& e);

// TEXT as a replay word: unchanged when it can stand alone, else quoted.
std::string quoteReplayWord(const std::string& text);
