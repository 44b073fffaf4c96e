// A look at the design studio's strips on their own: the pencil bodies with
// their outlines on top (two strips that scroll together) where the studio
// puts them, and a clip-art strip above the panels. Every fired item is logged.
#pragma once

#include "studio/ZylScrollview/ZylScroll.h"
#include "fw/scene.h"

class ZylScroll_Demo : public fw::Layer {
public:
    static fw::Scene* scene();
    static ZylScroll_Demo* create();
    bool init() override;

    void pencilMenuTouch(fw::Object* item);
    void clipArtMenuTouch(fw::Object* item);

    // Read-only, for tests.
    const ZylScroll* bodyStrip() const { return pencilBodyStrip_; }
    const ZylScroll* pickStrip() const { return pencilPickStrip_; }
    const ZylScroll* clipArtStrip() const { return clipArtStrip_; }

private:
    ZylScroll* pencilBodyStrip_ = nullptr;
    ZylScroll* pencilPickStrip_ = nullptr;
    ZylScroll* clipArtStrip_ = nullptr;
};
