/*
 * Builds one still screen of background and panels, then three strips made from lists of menu
 * items. The two pencil strips get equal spacing and position, and since a strip does not swallow
 * touches, one drag moves both. Items with a callback carry a base plus their index as tag, which
 * the two touch handlers subtract again to log the number.
 */
#include "studio/ZylScrollview/ZylScroll_Demo.h"

#include <cstdio>

#include "common/Globals.h"
#include "common/SceneCommon.h"
#include "studio/Design.h"
#include "fw/log.h"

fw::Scene* ZylScroll_Demo::scene() { return sceneWith<ZylScroll_Demo>(); }
ZylScroll_Demo* ZylScroll_Demo::create() { return createLayer<ZylScroll_Demo>(); }

bool ZylScroll_Demo::init() {
    if (!fw::Layer::init()) return false;
    const DesignSpace ds = DesignSpace::read();
    // The strip takes whole points, so the fraction is dropped: a factor of 0.75 gives 7, not 7.5.
    const int spacing = static_cast<int>(10 * ds.sx);

    auto* background = fw::Sprite::create("Background_Drawing.png");
    background->setBleeds(true);
    background->setPosition(ds.at(384, 512));
    background->setScale(ds.sx, ds.sy * 1.2f);
    addChild(background);
    for (auto [file, y] : {std::pair{"Mainpanel.png", 64.f}, std::pair{"panel_down.png", 189.f}}) {
        auto* panel = fw::Sprite::create(file);
        panel->setPosition(ds.at(384, y));
        panel->setScale(ds.sx * 1.2f, ds.sy * 1.15f);
        addChild(panel);
    }

    // The index, from 1, picks the picture, the tint and the tag. Eraser and rainbow use the same
    // untinted picture in both strips.
    auto pencil = [&](int i, const char* outline, bool withCallback) {
        const char* file = i == 1 ? "eraser.png" : i == 2 ? "multicolor.png" : outline;
        fw::MenuItemImage* item = withCallback
            ? fw::MenuItemImage::create(file, file, this, &ZylScroll_Demo::pencilMenuTouch)
            : fw::MenuItemImage::create(file, file);
        // ZylScroll measures an item as its content size times these same factors, so another
        // scale here would put its ends and touch band off.
        item->setScale(ds.sx, ds.sy);
        if (!withCallback && i >= 3) {
            // The studio's own colours, so the two never drift apart.
            const Design::RGB c = Design::kColourTable[i];
            const fw::Color3B tint{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                   static_cast<std::uint8_t>(c.b)};
            if (auto* s = item->getNormalImage()) s->setColor(tint);
            if (auto* s = item->getSelectedImage()) s->setColor(tint);
        }
        if (withCallback) item->setTag(2000 + i);
        return static_cast<fw::MenuItem*>(item);
    };
    std::vector<fw::MenuItem*> bodies, picks, clipArt;
    for (int i = 1; i <= 24; ++i) bodies.push_back(pencil(i, "pencil-icon01.png", false));
    for (int i = 1; i <= 24; ++i) picks.push_back(pencil(i, "pencil-icon02.png", true));
    for (int i = 1; i <= 10; ++i) {
        char file[40];
        std::snprintf(file, sizeof file, "Category1_Clip_Art_%d.png", i);
        auto* item = fw::MenuItemImage::create(file, file, this, &ZylScroll_Demo::clipArtMenuTouch);
        item->setScale(ds.sx, ds.sy);
        item->setTag(3000 + i);
        clipArt.push_back(item);
    }

    // The outlines are added after the bodies so that their menu is asked first.
    pencilBodyStrip_ = ZylScroll::create(bodies, spacing, ds.at(100, 190));
    // Only y places a strip: its x starts at half the row's length, whatever is passed.
    pencilPickStrip_ = ZylScroll::create(picks, spacing, ds.at(100, 190));
    // Above the panels, so that both kinds of thumbnail can be seen at once.
    clipArtStrip_ = ZylScroll::create(clipArt, spacing, ds.at(100, 420));
    // A strip that could not be built stays null and is left out; the scene still opens.
    for (ZylScroll* strip : {pencilBodyStrip_, pencilPickStrip_, clipArtStrip_})
        if (strip) addChild(strip);
    return true;
}

void ZylScroll_Demo::pencilMenuTouch(fw::Object* item) {
    auto* node = dynamic_cast<fw::Node*>(item);
    // Tag 2005 logs as pencil 5; an item that is no node logs as 0.
    fw::log("ZylScroll_Demo: pencil %d at (%.1f, %.1f)", node ? node->getTag() - 2000 : 0, getposX, getposY);
}

void ZylScroll_Demo::clipArtMenuTouch(fw::Object* item) {
    auto* node = dynamic_cast<fw::Node*>(item);
    fw::log("ZylScroll_Demo: clip art %d at (%.1f, %.1f)", node ? node->getTag() - 3000 : 0, getposX, getposY);
}
