/*
 * Draws a string as a sprite: init resolves the font to a path once, and render turns the current
 * text into a texture whose pixel size becomes the sprite's rectangle.
 */
#include "fw/label.h"

#include "fw/font.h"
#include "fw/log.h"

namespace fw {

Label* Label::create(const std::string& text, const std::string& font, float size) {
    return makeAutoreleased<Label>(text, font, size);
}

bool Label::init(const std::string& text, const std::string& font, float size) {
    Sprite::init();
    font_ = font;
    fontSize_ = size > 0.f ? size : 12.f;
    const auto& files = FileUtils::shared();
    // The font "a" is tried as "a", "a.ttf" and then "a.otf"; the first path found wins.
    for (const std::string& candidate : {font, font + ".ttf", font + ".otf"}) {
        fontPath_ = files.fullPathFor(candidate);
        if (!fontPath_.empty()) break;
    }
    if (fontPath_.empty()) logOnce("font:" + font, "font not found: \"%s\"", font.c_str());
    text_ = text;
    render();
    return true;
}

void Label::setString(const std::string& text) {
    // Equal text still renders while there is no texture, so an earlier failure can be retried.
    if (text == text_ && texture_) return;
    text_ = text;
    render();
}

void Label::render() {
    if (fontPath_.empty()) return;
    auto rendered = renderText(fontPath_, fontSize_, text_);
    ++renders_;
    // On failure the previous texture and rectangle stay, although text_ already holds the new
    // string.
    if (!rendered) return;
    Texture* tex = Texture::createWithImage(std::move(rendered->image), {});
    texture_ = tex;
    file_.clear();
    setTextureRect(Rect(0, 0, static_cast<float>(tex->pixelsWide()), static_cast<float>(tex->pixelsHigh())));
}

}  // namespace fw
