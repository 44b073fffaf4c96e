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

    void Pencil_Menu_Touch(fw::Object* item);
    void Clip_Art_Menu_Touch(fw::Object* item);

    // Read-only, for tests.
    const ZylScroll* bodyStrip() const { return Pencil_Body_Strip; }
    const ZylScroll* pickStrip() const { return Pencil_Pick_Strip; }
    const ZylScroll* clipArtStrip() const { return Clip_Art_Strip; }

private:
    ZylScroll* Pencil_Body_Strip = nullptr;
    ZylScroll* Pencil_Pick_Strip = nullptr;
    ZylScroll* Clip_Art_Strip = nullptr;
};
