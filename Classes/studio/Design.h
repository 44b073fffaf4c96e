// The design studio: the last saved picture as background, a transparent
// canvas over it that the finger paints on with brushes, pencils, a rainbow
// and an eraser, and clip-art stickers that can be dragged and pinched. The
// tools sit in strips along the bottom, one strip open at a time, chosen by a
// row of tabs; the fifth tab wipes everything.
#pragma once

#include "fw/image.h"

#include <array>
#include <vector>

#include "common/SceneCommon.h"
#include "studio/ZylImage/ZylImage.h"
#include "studio/ZylScrollview/ZylScroll.h"
#include "studio/ZylScrollview/ZylScrollingMenu.h"
#include "fw/layer.h"
#include "fw/menu.h"
#include "fw/render_texture.h"
#include "fw/sprite.h"

// The studio's five strips. Each new studio overwrites them; the studio that
// set them clears them again when it goes, so they never point at a dead strip.
extern ZylScroll* Paint1_Button_Panel_Menu;   // pencil bodies (tinted, never fire)
extern ZylScroll* Paint2_Button_Panel_Menu;   // pencil outlines (the ones that fire)
extern ZylScroll* Brush_Button_Panel_Menu;
extern ZylScroll* Buttons_Button_Panel_Menu;  // clip art A
extern ZylScroll* Stickers_Button_Panel_Menu; // clip art B

class Design : public fw::Layer {
public:
    static fw::Scene* scene();
    // The studio over a picture handed over in memory (the dentist's chair has
    // just saved it; reading the file back would only decode what was encoded).
    static fw::Scene* sceneOver(fw::Image picture);
    static Design* create();
    ~Design() override;
    bool init() override;

    void Hide_All_Panel();
    void Scrolling_Menu_Touch(fw::Object* item);
    void Paint1_Menu_Touch(fw::Object* item);
    void Brush_Menu_Touch(fw::Object* item);
    void Buttons_Menu_Touch(fw::Object* item);
    void Stickers_Menu_Touch(fw::Object* item);
    void Change_Color_Scheduler();

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    void touchesCancelled(const fw::TouchSet& touches) override;
    void keyBackClicked() override;

    struct RGB {
        int r = 0, g = 0, b = 0;
        bool operator==(const RGB&) const = default;
    };
    // Index 1 is the eraser and 2 the rainbow; 3 to 24 are fixed colours.
    static constexpr int kColours = 24;
    static const std::array<RGB, kColours + 1> kColourTable;

    // Where the clear button sends every sticker placed so far.
    static constexpr fw::Vec2 kStickerWiped{54665464.f, 6465465856.f};
    static constexpr int kTabTagBase = 100;
    static constexpr int kBrushTagBase = 1000;
    static constexpr int kColourTagBase = 2000;
    static constexpr int kClipArtATagBase = 3000;
    static constexpr int kClipArtBTagBase = 4000;
    static constexpr int kFirstStickerTag = 999999;
    static constexpr int kBrushes = 12;
    static constexpr int kClipArts = 10;
    static constexpr int kTabs = 5;

    // What tests may look at: the painting and sticker numbers. Everything
    // else shows in the scene graph.
    struct State {
        RGB selectedColour;
        bool multiColour;
        RGB rainbowColour;
        int rainbowPhase;
        int stickerCount;
        int selectedSticker;
        int gestureMode;
    };
    State state() const {
        return {selectedColour, multiColour, rainbowColour, rainbowPhase, stickerCount, selectedSticker, gestureMode};
    }

private:
    // The sticker placed i-th (from 0), or nullptr.
    fw::Sprite* sticker(int i) const;
    void buildBackground();
    static fw::Sprite* savedPicture();
    fw::MenuItemImage* item(const char* file, void (Design::*cb)(fw::Object*), int tag);
    ZylScroll* strip(const std::vector<fw::MenuItem*>& items);
    static void showStrip(ZylScroll* s);
    void hop(fw::Node* n);
    // Draws the brush once into the canvas at a layer point (inside begin/end).
    void stamp(fw::Vec2 at);
    // A dot, or a stroke segment, drawn only where the canvas can show it.
    void stampDot(fw::Vec2 at);
    void paintSegment(fw::Vec2 from, fw::Vec2 to);
    // Where a stamp's centre can lie and still touch the canvas (canvas points).
    struct Reach {
        double x0, y0, x1, y1;
    };
    Reach brushReach() const;
    // The rainbow as `steps` stamps would leave it, in at most one cycle's work.
    void advanceRainbow(double steps);
    void dropSticker(const char* pattern, int k);
    void pinchSticker(fw::Sprite* s, const fw::TouchSet& touches);
    void goToLevelSelection();
    fw::Vec2 layerPoint(const fw::Touch* t) const;

    DesignSpace space;
    fw::Sprite* background = nullptr;
    fw::RenderTexture* canvas = nullptr;
    fw::Sprite* brush = nullptr;
    fw::Sprite* mainPanel = nullptr;
    fw::Sprite* panelDown = nullptr;
    ZylImage* backButton = nullptr;
    ZylScrollingMenu* tabMenu = nullptr;
    std::array<fw::MenuItemImage*, kColours> colourBodyItems{};
    std::array<fw::MenuItemImage*, kColours> colourPickItems{};
    std::array<fw::MenuItemImage*, kTabs> tabItems{};
    std::array<fw::MenuItemImage*, kBrushes> brushItems{};
    std::array<fw::MenuItemImage*, kClipArts> clipArtAItems{};
    std::array<fw::MenuItemImage*, kClipArts> clipArtBItems{};
    // This studio's own strips, to clear the shared variables only if still ours.
    std::array<ZylScroll*, 5> ownStrips{};

    // Painting and stickers.
    fw::Vec2 touchPoint;
    RGB selectedColour{38, 43, 26};
    bool multiColour = false;
    RGB rainbowColour{255, 0, 0};
    int rainbowPhase = 1;
    int stickerCount = 0;
    int selectedSticker = 0;
    int gestureMode = 1;
};
