#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "common/Banner.h"
#include "studio/Design.h"
#include "fw/image.h"
#include "game_fixture.h"

using namespace fw;

namespace {

class DesignTest : public GameFixture {
protected:
    Design* open() {
        show(Design::scene());
        studio = static_cast<Design*>(running()->getChildren()[0].get());
        return studio;
    }
    // The canvas pixel under a window point (rows run top to bottom).
    Color4B canvasAt(Vec2 p) {
        const Image& img = canvasTexture()->image();
        const int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
        const std::uint8_t* px = img.row(y) + x * 4;
        return {px[0], px[1], px[2], px[3]};
    }
    int paintedPixels() {
        const Image& img = canvasTexture()->image();
        int n = 0;
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) n += img.pixels[i] != 0;
        return n;
    }
    void tapItem(MenuItem* item) {
        tap(centre(item));
        frames(1);
    }
    void stroke(Vec2 from, Vec2 to) {
        down(from);
        move(to);
        up(to);
    }
    // Both fingers in one event, as a device reports a two-finger move.
    void both(TouchPhase phase, Vec2 a, Vec2 b) {
        touches(phase, {{1, a}, {2, b}});
    }
    void writeSnapshot(Color4B c) {
        Image img(768, 1024);
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = c.r;
            img.pixels[i + 1] = c.g;
            img.pixels[i + 2] = c.b;
            img.pixels[i + 3] = 255;
        }
        ASSERT_TRUE(savePngFile((dataDir_ / "Image_Save.png").string(), img, true));
    }
    std::vector<ZylScroll*> shownStrips() {
        std::vector<ZylScroll*> out;
        for (ZylScroll* s : {Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu, Brush_Button_Panel_Menu,
                             Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu})
            if (s->getStrip()->isVisible() && !s->isTouchOff()) out.push_back(s);
        return out;
    }
    // Drops clip art A item k where it lies on its strip and lets it glide in.
    Sprite* dropClipArt(int k = 1) {
        tapItem(tabItem(3));
        const Vec2 at = centre(clipArtAItem(k));
        tap(at);
        Sprite* s = sticker(studio->state().stickerCount - 1);
        EXPECT_TRUE(near(s->getPosition(), at));
        seconds(0.6);
        return s;
    }

    // The studio's parts, found in its scene graph as a dump shows them.
    Sprite* backgroundSprite() {
        Sprite* saved = spriteWithPicture("Image_Save.png");
        return saved ? saved : spriteWithPicture("Background_Drawing.png");
    }
    RenderTexture* canvasTexture() { return nodeOfClass<RenderTexture>(); }
    // The brush waits behind everything, the studio's only child below z 0.
    Sprite* brushSprite() {
        return static_cast<Sprite*>(nodeWhere([this](Node* n) { return n->getParent() == studio && n->getZOrder() == -1; }));
    }
    Sprite* lowerPanel() { return spriteWithPicture("panel_down.png"); }
    ZylImage* backButton() { return nodeOfClass<ZylImage>(); }
    MenuItemImage* taggedItem(int tag) { return static_cast<MenuItemImage*>(nodeWithTag(tag)); }
    MenuItemImage* tabItem(int t) { return taggedItem(Design::kTabTagBase + t); }
    Node* tabMenu() { return tabItem(1)->getParent(); }
    MenuItemImage* colourPickItem(int k) { return taggedItem(Design::kColourTagBase + k); }
    // The tinted bodies fire nothing and carry no tag: the k-th of their strip.
    Node* colourBodyItem(int k) { return Paint1_Button_Panel_Menu->getStrip()->getChildren()[k - 1].get(); }
    MenuItemImage* brushItem(int k) { return taggedItem(Design::kBrushTagBase + k); }
    MenuItemImage* clipArtAItem(int k) { return taggedItem(Design::kClipArtATagBase + k); }
    MenuItemImage* clipArtBItem(int k) { return taggedItem(Design::kClipArtBTagBase + k); }
    Sprite* sticker(int i) { return static_cast<Sprite*>(nodeWithTag(Design::kFirstStickerTag + i)); }

    Design* studio = nullptr;
};

bool isColour(Color4B px, Design::RGB c) { return px.r == c.r && px.g == c.g && px.b == c.b && px.a == 255; }

// The rainbow after k steps from red, read off the corners of its six phases.
Design::RGB rainbowAfter(long long k) {
    const int step = static_cast<int>(k % 1530), v = step % 255;
    switch (step / 255) {
        case 0: return {255, 0, v};
        case 1: return {255 - v, 0, 255};
        case 2: return {0, v, 255};
        case 3: return {0, 255, 255 - v};
        case 4: return {v, 255, 0};
        default: return {255, 255 - v, 0};
    }
}

}  // namespace

TEST_F(DesignTest, OpensOnTheColoursTabOverTheSavedPictureReadAfresh) {
    open();
    EXPECT_EQ(hostCalls("showInterstitialAd"), 1);
    EXPECT_EQ(backgroundSprite()->getTextureFile(), "Background_Drawing.png");
    EXPECT_TRUE(logContains("no saved picture"));
    EXPECT_EQ(shownStrips(), (std::vector<ZylScroll*>{Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu}));
    EXPECT_EQ(hostCalls("mainScreenFalse"), 1);
    EXPECT_EQ(hostCalls("sendScreen"), 1);
    EXPECT_EQ(canvasTexture()->boundingBox(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(paintedPixels(), 0);
    EXPECT_EQ(brushSprite()->getZOrder(), -1);
    EXPECT_EQ(backButton()->getZOrder(), 10);

    // A second visit shows whatever was written last, not a cached copy.
    for (Color4B c : {Color4B{200, 10, 10, 255}, Color4B{10, 10, 200, 255}}) {
        writeSnapshot(c);
        open();
        Sprite* bg = backgroundSprite();
        EXPECT_EQ(bg->getTextureFile(), "Image_Save.png");
        EXPECT_EQ(bg->getScaleY(), 1.2f);
        EXPECT_EQ(bg->getTexture()->image().pixels[0], c.r);
        EXPECT_EQ(bg->getTexture()->image().pixels[2], c.b);
    }

    // A damaged file is no picture: the default shows and the reason is logged.
    std::filesystem::resize_file(dataDir_ / "Image_Save.png", 40);
    clearLogRecord();
    open();
    EXPECT_EQ(backgroundSprite()->getTextureFile(), "Background_Drawing.png");
    EXPECT_TRUE(logContains("cannot be read"));
}

TEST_F(DesignTest, TabsOpenOneStripAtItsStartAndTheWipeTabKeepsIt) {
    open();
    struct Case {
        int tab;
        std::vector<ZylScroll*> shown;
    };
    const std::vector<Case> cases = {
        {2, {Brush_Button_Panel_Menu}},
        {3, {Buttons_Button_Panel_Menu}},
        {4, {Stickers_Button_Panel_Menu}},
        {1, {Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu}},
        {2, {Brush_Button_Panel_Menu}},
        {5, {Brush_Button_Panel_Menu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        const std::size_t before = soundsPlayed().size();
        tapItem(tabItem(c.tab));
        EXPECT_EQ(shownStrips(), c.shown);
        EXPECT_EQ(soundsPlayed().size(), before + 1);
        EXPECT_EQ(soundsPlayed().back(), "S_Scissor.m4a");
    }

    // Scrolled away, hidden, opened again: back at its start.
    ZylScroll* brushes = Brush_Button_Panel_Menu;
    down({700, 190});
    move({600, 190});
    move({500, 190});
    EXPECT_LT(brushes->getStrip()->getPositionX(), brushes->startPosition().x);
    up({500, 190});
    tapItem(tabItem(3));
    tapItem(tabItem(2));
    frames(2);
    EXPECT_EQ(brushes->getStrip()->getPosition(), brushes->startPosition());

    // Back on the colours, the outlines are still asked before the bodies under them.
    tapItem(tabItem(1));
    frames(2);
    tapItem(colourPickItem(7));
    EXPECT_EQ(studio->state().selectedColour, Design::kColourTable[7]);
}

TEST_F(DesignTest, APencilPaintsItsColourTheEraserRevealsAndTheWipeTabClears) {
    open();
    const Vec2 a{200, 600}, b{500, 600}, mid{350, 600};
    // The brush starts red, whatever colour is remembered as chosen.
    stroke(a, b);
    EXPECT_TRUE(isColour(canvasAt(mid), {255, 0, 0}));

    // Pencil 5 (a blue) is tapped where the outline lies over the body; the
    // outline's item fires and both hop.
    MenuItemImage* pick = colourPickItem(5);
    const float restY = pick->getPositionY();
    tapItem(pick);
    EXPECT_GT(pick->getPositionY(), restY);
    EXPECT_GT(colourBodyItem(5)->getPositionY(), restY);
    seconds(0.2);
    EXPECT_EQ(pick->getPositionY(), restY);
    EXPECT_EQ(studio->state().selectedColour, Design::kColourTable[5]);
    stroke({200, 400}, {500, 400});
    EXPECT_TRUE(isColour(canvasAt({350, 400}), Design::kColourTable[5]));

    // The eraser clears where it passes and nowhere else.
    tapItem(colourPickItem(1));
    EXPECT_EQ(brushSprite()->getBlendFunc(), kBlendErase);
    stroke(a, b);
    EXPECT_EQ(canvasAt(mid).a, 0);
    EXPECT_TRUE(isColour(canvasAt({350, 400}), Design::kColourTable[5]));

    // Another pencil paints again.
    tapItem(colourPickItem(3));
    stroke(a, b);
    EXPECT_TRUE(isColour(canvasAt(mid), Design::kColourTable[3]));

    const Sprite* s = dropClipArt();
    tapItem(tabItem(5));
    EXPECT_EQ(paintedPixels(), 0);
    EXPECT_EQ(s->getPosition(), Design::kStickerWiped);
    EXPECT_EQ(shownStrips(), std::vector<ZylScroll*>{Buttons_Button_Panel_Menu});
}

TEST_F(DesignTest, ChoosingADifferentBrushEndsTheEraserButTheSameOneDoesNot) {
    open();
    Sprite* brush = brushSprite();
    const Size size = brush->getContentSize();
    tapItem(colourPickItem(1));
    tapItem(tabItem(2));
    tapItem(brushItem(1));
    EXPECT_EQ(brush->getBlendFunc(), kBlendErase);
    tapItem(brushItem(2));
    EXPECT_EQ(brush->getTextureFile(), "Main_Brush_2.png");
    EXPECT_EQ(brush->getContentSize(), size);
    EXPECT_EQ(brush->getBlendFunc(), kBlendNormal);
    // The tint stayed that of the eraser pick: the last fixed colour.
    EXPECT_EQ(brush->getColor(), (Color3B{38, 43, 26}));
}

TEST_F(DesignTest, ATapPaintsOneStampAndTheRainbowRunsOnlyAlongStrokes) {
    open();
    tap({300, 600});
    const int oneStamp = paintedPixels();
    EXPECT_GT(oneStamp, 1000);  // the 72-point round brush
    EXPECT_LT(oneStamp, 72 * 72);
    tap({300, 600});
    EXPECT_EQ(paintedPixels(), oneStamp);  // the same spot again: nothing more

    tapItem(colourPickItem(2));
    ASSERT_TRUE(studio->state().multiColour);
    tap({600, 700});
    EXPECT_EQ(studio->state().rainbowColour, (Design::RGB{255, 0, 0}));
    EXPECT_EQ(paintedPixels(), 2 * oneStamp);

    // 600 + 600 + 330 points in three moves: 1530 + 3 stamps, one rainbow step
    // each, so once round the rainbow and three steps on.
    down({100, 500});
    move({700, 500});
    EXPECT_EQ(studio->state().rainbowPhase, 3);
    EXPECT_EQ(studio->state().rainbowColour, (Design::RGB{0, 91, 255}));
    move({100, 500});
    move({430, 500});
    up({430, 500});
    EXPECT_EQ(studio->state().rainbowPhase, 1);
    EXPECT_EQ(studio->state().rainbowColour, (Design::RGB{255, 0, 3}));
    // The next stroke carries on from there: 10 points, 11 stamps.
    stroke({100, 300 + 100}, {110, 400});
    EXPECT_EQ(studio->state().rainbowColour, (Design::RGB{255, 0, 14}));
    EXPECT_EQ(brushSprite()->getColor(), (Color3B{255, 0, 14}));
}

TEST_F(DesignTest, EveryRainbowPhaseEndsOnItsCorner) {
    open();
    const Design::RGB corners[6] = {{255, 0, 255}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    for (int phase = 0; phase < 6; ++phase) {
        for (int i = 0; i < 255; ++i) studio->Change_Color_Scheduler();
        EXPECT_EQ(studio->state().rainbowColour, corners[phase]) << "phase " << phase + 1;
        EXPECT_EQ(studio->state().rainbowPhase, phase == 5 ? 1 : phase + 2);
    }
}

TEST_F(DesignTest, AStickerLandsAtTheTapGlidesInAndIsDraggedAboveThePanel) {
    open();
    Sprite* first = dropClipArt(1);
    EXPECT_EQ(first->getTag(), 999999);
    EXPECT_EQ(first->getTextureFile(), "Category1_Clip_Art_1.png");
    EXPECT_EQ(first->getPosition(), Vec2(370, 450));
    EXPECT_EQ(paintedPixels(), 0);  // the tap on the strip painted nothing

    // Dragged right it faces right; left, it turns back.
    down({370, 450});
    EXPECT_EQ(studio->state().selectedSticker, 999999);
    move({420, 500});
    EXPECT_EQ(first->getPosition(), Vec2(420, 500));
    EXPECT_TRUE(first->isFlipX());
    move({400, 520});
    EXPECT_FALSE(first->isFlipX());
    // Over the tool panel it stays put but still turns.
    move({450, 300});
    EXPECT_EQ(first->getPosition(), Vec2(400, 520));
    EXPECT_TRUE(first->isFlipX());
    up({450, 300});
    EXPECT_EQ(studio->state().selectedSticker, 0);
    EXPECT_EQ(paintedPixels(), 0);

    // Clip art B, from its own strip; the first sticker stays where it was.
    tapItem(tabItem(4));
    tap(centre(clipArtBItem(2)));
    Sprite* second = sticker(1);
    EXPECT_EQ(second->getTag(), 1000000);
    EXPECT_EQ(second->getTextureFile(), "Category2_Clip_Art_2.png");
    EXPECT_EQ(first->getPosition(), Vec2(400, 520));

    // Wiped away, even the one a finger is holding, and the next one numbers on.
    down({400, 520}, 1);
    ASSERT_EQ(studio->state().selectedSticker, 999999);
    tap(centre(tabItem(5)), 2);
    frames(1);
    EXPECT_EQ(second->getPosition(), Design::kStickerWiped);  // mid-glide too
    move({420, 540}, 1);
    up({420, 540}, 1);
    EXPECT_EQ(first->getPosition(), Design::kStickerWiped);
    seconds(0.6);
    EXPECT_EQ(second->getPosition(), Design::kStickerWiped);
    tapItem(clipArtBItem(1));
    EXPECT_EQ(sticker(2)->getTag(), 1000001);
    EXPECT_EQ(studio->state().stickerCount, 3);
}

TEST_F(DesignTest, AStickerCaughtWhileItGlidesInStaysWithTheFinger) {
    open();
    tapItem(tabItem(3));
    tap(centre(clipArtAItem(1)));
    seconds(0.25);
    Sprite* s = sticker(0);
    const Vec2 caught = s->getPosition();
    ASSERT_FALSE(near(caught, {370, 450}));
    down(caught);
    ASSERT_EQ(studio->state().selectedSticker, 999999);
    move(caught + Vec2(30, 200));
    seconds(0.5);
    EXPECT_TRUE(near(s->getPosition(), caught + Vec2(30, 200)));
    up(caught + Vec2(30, 200));
}

TEST_F(DesignTest, TwoFingersPinchAStickerWithinItsLimits) {
    open();
    Sprite* s = dropClipArt();
    const Vec2 at = s->getPosition();  // (370, 450); the sticker is 100 points wide

    down({360, 450}, 1);
    down({380, 450}, 2);
    EXPECT_EQ(studio->state().selectedSticker, 999999);
    EXPECT_EQ(paintedPixels(), 0);
    // Fingers 20 apart go 30 apart, symmetric about the sticker: 1.5 times, in place.
    both(TouchPhase::Moved, {355, 450}, {385, 450});
    EXPECT_EQ(studio->state().gestureMode, 2);
    EXPECT_FLOAT_EQ(s->getScale(), 1.5f);
    EXPECT_TRUE(near(s->getPosition(), at));
    // Far apart: never more than three times.
    both(TouchPhase::Moved, {330, 450}, {410, 450});
    both(TouchPhase::Moved, {300, 450}, {440, 450});
    EXPECT_FLOAT_EQ(s->getScale(), 3.f);
    // Close together: never less than once.
    both(TouchPhase::Moved, {365, 450}, {375, 450});
    EXPECT_FLOAT_EQ(s->getScale(), 1.f);

    // One finger lifts: the selection goes and the other finger paints.
    up({375, 450}, 2);
    EXPECT_EQ(studio->state().selectedSticker, 0);
    EXPECT_EQ(studio->state().gestureMode, 1);
    move({365, 650}, 1);
    up({365, 650}, 1);
    EXPECT_EQ(canvasAt({365, 600}).a, 255);
    EXPECT_TRUE(near(s->getPosition(), at));
}

TEST_F(DesignTest, TwoFingersDownTogetherNeverPaintADot) {
    open();
    both(TouchPhase::Began, {300, 600}, {500, 600});
    EXPECT_EQ(studio->state().gestureMode, 2);
    EXPECT_EQ(paintedPixels(), 0);
    both(TouchPhase::Ended, {300, 600}, {500, 600});
    EXPECT_EQ(studio->state().gestureMode, 1);
}

TEST_F(DesignTest, TheBackPictureAndTheBackKeyGoToLevelSelectionAtOnce) {
    struct Case {
        const char* what;
        bool key;
        std::vector<std::string> sounds;
    };
    for (const Case& c : {Case{"back picture", false, {"S_Object Select.m4a"}}, Case{"back key", true, {}}}) {
        SCOPED_TRACE(c.what);
        open();
        director().audio().clearEvents();
        if (c.key) {
            director().dispatchBackKey();
        } else {
            // A sticker dragged under the back picture does not keep the touch.
            Sprite* s = dropClipArt();
            const Vec2 back = backButton()->getPosition();
            stroke(s->getPosition(), back);
            ASSERT_TRUE(s->boundingBox().containsPoint(back));
            director().audio().clearEvents();
            tap(back);
        }
        frames(1);
        EXPECT_EQ(runningLayerClass(), "Level_Selection");
        EXPECT_FALSE(director().isInTransition());
        std::vector<std::string> sounds = soundsPlayed();
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST_F(DesignTest, ItemsWithUnknownTagsOnlyClickAndSaySo) {
    open();
    Sprite* brush = brushSprite();
    auto* stray = MenuItemImage::create("", "");
    for (int tag : {0, 999, 1013, 2000, 2025, 3011, 4000, 100, 106}) {
        stray->setTag(tag);
        studio->Paint1_Menu_Touch(stray);
        studio->Brush_Menu_Touch(stray);
        studio->Buttons_Menu_Touch(stray);
        studio->Stickers_Menu_Touch(stray);
        studio->Scrolling_Menu_Touch(stray);
    }
    studio->Paint1_Menu_Touch(nullptr);
    EXPECT_EQ(brush->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(brush->getTextureFile(), "Main_Brush_1.png");
    EXPECT_EQ(brush->getBlendFunc(), kBlendNormal);
    EXPECT_EQ(studio->state().stickerCount, 0);
    EXPECT_EQ(shownStrips(), (std::vector<ZylScroll*>{Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu}));
    EXPECT_EQ(soundsPlayed().size(), 9u * 5u + 1u);
    for (const char* line : {"no colour pencil 25", "no brush 13", "no clip art 11", "no clip art 0", "unknown tab 6",
                             "no colour pencil -2001"})
        EXPECT_TRUE(logContains(line)) << line;
}

TEST_F(DesignTest, MissingPicturesLeaveAStudioThatPaintsNothingAndPlacesNoSticker) {
    FileUtils::shared().setSearchPaths({"/nonexistent-quibbleton-resources"});
    open();
    ASSERT_NE(studio, nullptr);
    auto* stray = MenuItemImage::create("", "");
    stray->setTag(3001);
    studio->Buttons_Menu_Touch(stray);
    stray->setTag(4002);
    studio->Stickers_Menu_Touch(stray);
    stray->setTag(1003);
    studio->Brush_Menu_Touch(stray);
    // A touch where an empty sticker would lie selects nothing, and the empty brush paints nothing.
    down({370, 450});
    EXPECT_EQ(studio->state().selectedSticker, 0);
    up({370, 450});
    stroke({100, 600}, {300, 600});
    stray->setTag(105);
    studio->Scrolling_Menu_Touch(stray);
    frames(2);
    EXPECT_EQ(studio->state().stickerCount, 0);
    EXPECT_EQ(paintedPixels(), 0);
    EXPECT_TRUE(logContains("Category1_Clip_Art_1.png is missing"));
    EXPECT_TRUE(logContains("Category2_Clip_Art_2.png is missing"));
    EXPECT_EQ(runningLayerClass(), "Design");
}

TEST_F(DesignTest, UnderABannerThePaintTheStripsAndTheStickersFollowTheFinger) {
    installBannerPolicy();
    director().store().setFloat(kKeyScaleRatio, 0.9f);
    open();
    open();  // the ratio comes with a replacement
    ASSERT_FLOAT_EQ(running()->getScaleY(), 0.9f);
    tap({400, 600});
    Image frame(768, 1024);
    director().drawScene(frame);
    const std::uint8_t* px = frame.row(1024 - 600) + 400 * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);

    // The squeezed strip drags from the lower edge of its pencils as drawn.
    ZylScroll* picks = Paint2_Button_Panel_Menu;
    const Rect box = colourPickItem(5)->boundingBox();
    const float low = picks->getStrip()->convertToWorldSpace({box.midX(), box.minY()}).y + 5;
    ASSERT_LT(low, picks->startPosition().y - picks->getItemHeight() / 2);
    down({600, low});
    move({550, low});
    move({500, low});
    EXPECT_FLOAT_EQ(picks->getStrip()->getPositionX(), picks->startPosition().x - 100);
    up({500, low});
    seconds(0.3);

    // A sticker appears where the tap on the strip ended, as drawn.
    tapItem(tabItem(3));
    const Vec2 at = centre(clipArtAItem(2));
    tap(at);
    Sprite* placed = sticker(0);
    EXPECT_TRUE(near(studio->convertToWorldSpace(placed->getPosition()), at));
}

TEST_F(DesignTest, AtTwiceTheDesignSizeTheLayoutAndTheLimitsScale) {
    director().setDesignResolution({1536, 2048});
    open();
    EXPECT_EQ(canvasTexture()->boundingBox(), Rect(0, 0, 1536, 2048));
    EXPECT_EQ(backButton()->getPosition(), Vec2(1360, 1500));
    EXPECT_EQ(backButton()->getScaleY(), 1.6f);
    EXPECT_EQ(lowerPanel()->getPosition(), Vec2(768, 378));
    EXPECT_FLOAT_EQ(lowerPanel()->getScaleX(), 2.4f);
    EXPECT_FLOAT_EQ(lowerPanel()->getScaleY(), 2.3f);
    EXPECT_EQ(tabMenu()->getPosition(), Vec2(768, 130));
    EXPECT_EQ(Paint2_Button_Panel_Menu->getStrip()->getPositionY(), 380.f);

    Sprite* s = dropClipArt();
    EXPECT_EQ(s->getPosition(), Vec2(740, 900));
    EXPECT_EQ(s->getScaleX(), 2.f);
    down({730, 900}, 1);
    down({750, 900}, 2);
    both(TouchPhase::Moved, {700, 900}, {780, 900});
    EXPECT_FLOAT_EQ(s->getScale(), 6.f);
    both(TouchPhase::Moved, {739, 900}, {741, 900});
    EXPECT_FLOAT_EQ(s->getScale(), 2.f);
}

TEST_F(DesignTest, StrokesPaintOnlyWhatTheCanvasShowsWhereverTheFingerGoes) {
    struct Case {
        const char* what;
        Vec2 from, to;
        float squeeze;                  // the scene's vertical scale while painting
        std::vector<Vec2> painted;      // canvas points the stroke must cover
    };
    const float far = 2e7f;
    const Case cases[] = {
        {"out to the far right", {300, 600}, {far, 600}, 1.f, {{300, 600}, {767, 600}}},
        {"in from far away", {-1e9f, -1e9f}, {400, 400}, 1.f, {{400, 400}, {1, 1}}},
        {"right across from far to far", {far, 610}, {-far, 610}, 1.f, {{0, 610}, {384, 610}, {767, 610}}},
        {"out to the edge of float", {492, 839}, {1e-42f, 3e38f}, 1.f, {{492, 840}, {492, 1023}}},
        {"in from the edge of float", {-3e38f, 500}, {100, 500}, 1.f, {{100, 500}, {0, 500}}},
        {"entirely off the canvas", {far, far}, {far + 5000, far}, 1.f, {}},
        {"staying put off the canvas", {3e38f, -1e9f}, {3e38f, -1e9f}, 1.f, {}},
        // An ordinary drag in a scene squeezed almost flat lands far above the canvas.
        {"in a squeezed scene", {300, 600}, {300, 620}, 2e-10f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        tapItem(colourPickItem(2));
        running()->setScaleY(c.squeeze);
        const Vec2 p = studio->convertToNodeSpace(c.from), q = studio->convertToNodeSpace(c.to);
        // n + 1 stamps for a stroke of length d, n its whole part; the rainbow only minds them modulo 1530.
        const long long stamps = static_cast<long long>(std::fmod(std::floor(std::hypot(q.x - p.x, q.y - p.y)), 1530.0)) + 1;
        down(c.from);
        const int dot = paintedPixels();
        move(c.to);
        up(c.to);
        // The rainbow moves on as if every stamp had been drawn.
        EXPECT_EQ(studio->state().rainbowColour, rainbowAfter(stamps));
        for (Vec2 at : c.painted) EXPECT_NE(canvasAt(at).a, 0) << at.x << "," << at.y;
        if (c.painted.empty()) {
            EXPECT_EQ(paintedPixels(), dot);
        }
    }
}

TEST_F(DesignTest, TouchesAtPointsThatAreNotFiniteAreNotPainted) {
    open();
    const float inf = std::numeric_limits<float>::infinity();
    down({300, 600});
    const int dot = paintedPixels();
    move({inf, 600});
    up({inf, 600});
    tap({std::numeric_limits<float>::quiet_NaN(), 600});
    EXPECT_EQ(paintedPixels(), dot);
    EXPECT_TRUE(logContains("not painted"));
}

TEST_F(DesignTest, ASavedPictureThatIsNotAFileGivesTheDefaultBackgroundAtOnce) {
    ASSERT_EQ(::mkfifo((dataDir_ / "Image_Save.png").c_str(), 0644), 0);
    open();
    EXPECT_EQ(backgroundSprite()->getTextureFile(), "Background_Drawing.png");
    EXPECT_TRUE(logContains("not a regular file"));
}
