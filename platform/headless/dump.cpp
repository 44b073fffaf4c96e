/*
 * Builds one JSON text describing the run at this moment and can write it to a file. Everything is
 * appended to a single string: str, num and pair write the values, node writes a scene graph by
 * calling itself for the children, and dumpJson puts these together with the globals, sounds, host
 * calls and log. The commas and brackets are placed by hand, so a new field has to bring its own
 * separator.
 */
#include "dump.h"

#include <cmath>
#include <cstdio>

#include "common/Globals.h"
#include "common/HostBridge.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/label.h"
#include "fw/menu.h"
#include "fw/sprite.h"

namespace {

// Quotes and escapes a string. Bytes from 0x20 up, UTF-8 sequences included, are copied unchanged
// apart from the quote and the backslash. The loop variable must be unsigned: as a negative char,
// a UTF-8 byte would pass the c < 0x20 test and be escaped as a control character.
void str(std::string& o, const std::string& s) {
    o += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            case '\t': o += "\\t"; break;
            default:
                if (c < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    o += b;
                } else {
                    o += static_cast<char>(c);
                }
        }
    }
    o += '"';
}

// JSON has no NaN or infinity, so these become null. Other values keep six significant digits:
// 1234.5678 is written as 1234.57, and 1234567 as 1.23457e+06.
void num(std::string& o, double v) {
    if (!std::isfinite(v)) {
        o += "null";
        return;
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    o += b;
}

void pair(std::string& o, float a, float b) {
    o += '[';
    num(o, a);
    o += ',';
    num(o, b);
    o += ']';
}

// The picture file of a sprite, or of a menu item's normal image. Empty for other nodes and for an
// item without that image, and node then leaves the key out.
std::string pictureOf(fw::Node* n) {
    if (auto* s = dynamic_cast<fw::Sprite*>(n)) return s->getTextureFile();
    if (auto* i = dynamic_cast<fw::MenuItemImage*>(n))
        if (i->getNormalImage()) return i->getNormalImage()->getTextureFile();
    return {};
}

// Writes one node and everything below it, so the nesting of the JSON is that of the scene graph.
// Picture, text and children appear only where the node has them, and a reader must not count on
// those keys.
void node(std::string& o, fw::Node* n) {
    o += "{\"class\":";
    str(o, n->className());
    const std::string pic = pictureOf(n);
    if (!pic.empty()) {
        o += ",\"picture\":";
        str(o, pic);
    }
    if (auto* label = dynamic_cast<fw::Label*>(n)) {
        o += ",\"text\":";
        str(o, label->getString());
    }
    o += ",\"position\":";
    pair(o, n->getPositionX(), n->getPositionY());
    o += ",\"anchor\":";
    pair(o, n->getAnchorPoint().x, n->getAnchorPoint().y);
    o += ",\"scale\":";
    pair(o, n->getScaleX(), n->getScaleY());
    o += ",\"rotation\":";
    num(o, n->getRotation());
    o += ",\"opacity\":" + std::to_string(n->getOpacity());
    o += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
    const fw::Color3B c = n->getColor();
    // to_string gives digits even for a byte-sized channel, which would be added as a raw
    // character if appended directly.
    o += ",\"tint\":[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
    o += ",\"z\":" + std::to_string(n->getZOrder());
    o += ",\"tag\":" + std::to_string(n->getTag());
    o += ",\"actions\":" + std::to_string(n->numberOfRunningActions());
    if (n->getChildrenCount()) {
        o += ",\"children\":[";
        bool first = true;
        for (auto& ch : n->sortedChildren()) {
            // The comma goes before each child but the first, since JSON allows none after the
            // last. The lists in dumpJson do the same.
            if (!first) o += ',';
            first = false;
            node(o, ch.get());
        }
        o += ']';
    }
    o += '}';
}

}  // namespace

std::string dumpJson() {
    auto& d = fw::Director::shared();
    std::string o = "{\"time\":";
    num(o, d.timeSeconds());
    o += ",\"frame\":" + std::to_string(d.frameCount());
    o += ",\"running\":";
    if (d.getRunningScene()) str(o, d.getRunningScene()->className());
    else o += "null";
    o += ",\"globals\":{\"sound_On_Off\":" + std::to_string(sound_On_Off) +
         ",\"Patient_Selection_Global\":" + std::to_string(Patient_Selection_Global) + ",\"ScalePixels\":";
    num(o, ScalePixels);
    o += ",\"TouchCheck\":" + std::to_string(TouchCheck) + ",\"getposX\":";
    num(o, getposX);
    o += ",\"getposY\":";
    num(o, getposY);
    o += "}";
    o += ",\"scenes\":[";
    bool first = true;
    for (auto& s : d.sceneStack()) {
        if (!first) o += ',';
        first = false;
        o += "{\"class\":";
        str(o, s->className());
        // Compared by address, so two scenes of the same class on the stack are told apart.
        o += std::string(",\"running\":") + (s.get() == d.getRunningScene() ? "true" : "false");
        o += ",\"root\":";
        node(o, s.get());
        o += '}';
    }
    o += "],\"sounds\":[";
    first = true;
    for (const auto& e : d.audio().events()) {
        if (!first) o += ',';
        first = false;
        o += "{\"time\":";
        num(o, e.time);
        o += ",\"what\":";
        str(o, e.what);
        if (!e.file.empty()) {
            o += ",\"file\":";
            str(o, e.file);
        }
        // The extra keys depend on the event's name: "play_effect" gets both an id and a loop
        // flag, while a name with "volume" anywhere in it gets the volume.
        if (e.what == "play_effect" || e.what == "stop_effect") o += ",\"id\":" + std::to_string(e.id);
        if (e.what.rfind("play_", 0) == 0) o += std::string(",\"loop\":") + (e.loop ? "true" : "false");
        if (e.what.find("volume") != std::string::npos) {
            o += ",\"volume\":";
            num(o, e.volume);
        }
        o += '}';
    }
    o += "],\"host_calls\":[";
    first = true;
    for (const auto& c : hostCallRecord()) {
        if (!first) o += ',';
        first = false;
        o += "{\"time\":";
        num(o, c.time);
        o += ",\"class\":";
        str(o, c.className);
        o += ",\"method\":";
        str(o, c.method);
        o += ",\"args\":[";
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (i) o += ',';
            str(o, c.args[i]);
        }
        o += "]}";
    }
    o += "],\"log\":[";
    first = true;
    for (const auto& l : fw::logRecord()) {
        if (!first) o += ',';
        first = false;
        str(o, l);
    }
    o += "]}\n";
    return o;
}

bool writeDump(const std::string& path) {
    const std::string json = dumpJson();
    // The span only points at json's bytes, so the string has to stay alive and unchanged during
    // the call.
    if (!fw::writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()))) {
        fw::log("dump: could not write \"%s\"", path.c_str());
        return false;
    }
    return true;
}
