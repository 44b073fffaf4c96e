#include "replay.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

std::optional<std::vector<ReplayEvent>> parseReplay(const std::string& text, ReplayError& error) {
    std::vector<ReplayEvent> events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double lastTime = 0;
    auto fail = [&](const std::string& msg) -> std::optional<std::vector<ReplayEvent>> {
        error.line = lineNo;
        error.message = msg;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        ReplayEvent e;
        e.line = lineNo;
        if (!toDouble(w[0], e.time) || e.time < 0) return fail("bad time \"" + w[0] + "\"");
        if (e.time < lastTime) return fail("time goes backwards");
        lastTime = e.time;
        if (w.size() < 2) return fail("missing event after the time");
        const std::string& k = w[1];
        const std::size_t nargs = w.size() - 2;
        if (k == "down" || k == "move" || k == "up") {
            e.kind = k == "down" ? ReplayEvent::Kind::Down : k == "move" ? ReplayEvent::Kind::Move : ReplayEvent::Kind::Up;
            if (nargs == 0 || nargs % 3 != 0) return fail(k + " needs ID X Y (for each finger)");
            for (std::size_t i = 2; i < w.size(); i += 3) {
                ReplayEvent::Finger f{};
                double x, y;
                if (!toInt(w[i], f.id) || !toDouble(w[i + 1], x) || !toDouble(w[i + 2], y))
                    return fail(k + ": bad ID X Y \"" + w[i] + " " + w[i + 1] + " " + w[i + 2] + "\"");
                f.x = static_cast<float>(x);
                f.y = static_cast<float>(y);
                e.fingers.push_back(f);
            }
        } else if (k == "back" || k == "background" || k == "foreground") {
            if (nargs != 0) return fail(k + " takes no arguments");
            e.kind = k == "back" ? ReplayEvent::Kind::Back
                     : k == "background" ? ReplayEvent::Kind::Background : ReplayEvent::Kind::Foreground;
        } else if (k == "banner") {
            if (nargs != 1) return fail("banner needs one TEXT");
            e.kind = ReplayEvent::Kind::Banner;
            e.text = w[2];
        } else if (k == "tilt") {
            if (nargs != 3) return fail("tilt needs AX AY AZ");
            e.kind = ReplayEvent::Kind::Tilt;
            for (int i = 0; i < 3; ++i)
                if (!toDouble(w[2 + i], e.tilt[i])) return fail("tilt: bad number \"" + w[2 + i] + "\"");
        } else if (k == "shot" || k == "dump") {
            if (nargs != 1) return fail(k + " needs one FILE");
            e.kind = k == "shot" ? ReplayEvent::Kind::Shot : ReplayEvent::Kind::Dump;
            e.text = w[2];
        } else {
            return fail("unknown event \"" + k + "\"");
        }
        events.push_back(std::move(e));
    }
    return events;
}
