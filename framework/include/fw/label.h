// Text labels from a TrueType or OpenType font file. The text is rendered once
// per change and then drawn like a sprite; its colour tints the white glyphs.
#pragma once

#include <string>

#include "fw/sprite.h"

namespace fw {

class Label : public Sprite {
public:
    // font is a file name ("BEBAS.ttf") or a bare name ("BEBAS") that is looked
    // up with .ttf and .otf; a missing font gives a label that draws nothing.
    static Label* create(const std::string& text, const std::string& font, float size);
    bool init(const std::string& text, const std::string& font, float size);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontName() const { return font_; }
    float getFontSize() const { return fontSize_; }
    std::size_t renderCount() const { return renders_; }

private:
    void render();
    std::string text_, font_, fontPath_;
    float fontSize_ = 12.f;
    std::size_t renders_ = 0;
};

}  // namespace fw
