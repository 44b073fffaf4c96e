#include "studio/Design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/Globals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Level_Selection.h"
#include "common/SceneCommon.h"
#include "common/demoClass.h"
#include "fw/action.h"
#include "fw/director.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/texture.h"

ZylScroll* Paint1_Button_Panel_Menu = nullptr;
ZylScroll* Paint2_Button_Panel_Menu = nullptr;
ZylScroll* Brush_Button_Panel_Menu = nullptr;
ZylScroll* Buttons_Button_Panel_Menu = nullptr;
ZylScroll* Stickers_Button_Panel_Menu = nullptr;

namespace {

constexpr const char* kSnapshot = "Image_Save.png";
constexpr const char* kDefaultBackground = "Background_Drawing.png";
constexpr const char* kToolSound = "S_Scissor.m4a";
constexpr const char* kBackSound = "S_Object Select.m4a";

fw::Color3B tint(Design::RGB c) {
    auto ch = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

int tagOf(fw::Object* item) {
    auto* node = dynamic_cast<fw::Node*>(item);
    return node ? node->getTag() : -1;
}

float distance(fw::Vec2 a, fw::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

const std::array<Design::RGB, Design::kColours + 1> Design::kColourTable = {{
    {0, 0, 0},       // unused: indices start at 1
    {0, 0, 0},       // 1 eraser
    {0, 0, 0},       // 2 rainbow
    {235, 0, 0},     {89, 100, 0},    {100, 150, 236}, {122, 0, 0},     {208, 28, 112},  {235, 138, 0},
    {231, 182, 1},   {227, 206, 100}, {0, 0, 0},       {120, 236, 50},  {32, 0, 236},    {30, 146, 146},
    {38, 170, 208},  {135, 36, 132},  {177, 0, 236},   {147, 40, 10},   {235, 36, 132},  {185, 133, 57},
    {222, 191, 163}, {230, 231, 131}, {122, 123, 124}, {38, 43, 26},
}};

namespace {
// Only set while sceneOver builds the studio.
std::optional<fw::Image>& handedPicture() {
    static std::optional<fw::Image> picture;
    return picture;
}
}  // namespace

fw::Scene* Design::scene() { return sceneWith<Design>(); }

fw::Scene* Design::sceneOver(fw::Image picture) {
    handedPicture() = std::move(picture);
    fw::Scene* s = scene();
    handedPicture().reset();
    return s;
}
Design* Design::create() { return createLayer<Design>(); }

Design::~Design() {
    ZylScroll** shared[] = {&Paint1_Button_Panel_Menu, &Paint2_Button_Panel_Menu, &Brush_Button_Panel_Menu,
                            &Buttons_Button_Panel_Menu, &Stickers_Button_Panel_Menu};
    for (int i = 0; i < 5; ++i)
        if (ownStrips[i] && *shared[i] == ownStrips[i]) *shared[i] = nullptr;
}

bool Design::init() {
    if (!fw::Layer::init()) return false;
    space = beginScene(this);
    const DesignSpace& ds = space;
    demoClass::ShowFullScreenAd();

    touchPoint = {0, 0};
    selectedColour = kColourTable[24];
    multiColour = false;
    rainbowColour = {255, 0, 0};
    rainbowPhase = 1;
    stickerCount = 0;
    selectedSticker = 0;
    gestureMode = 1;

    buildBackground();

    canvas = fw::RenderTexture::create(static_cast<int>(space.win.width), static_cast<int>(space.win.height));
    canvas->setPosition(ds.at(384, 512));
    addChild(canvas);

    // Behind the background: it only ever shows through what it stamps.
    brush = fw::Sprite::create("Main_Brush_1.png");
    brush->setScale(space.sx, space.sy);
    brush->setColor({255, 0, 0});
    brush->setBlendFunc(fw::kBlendNormal);
    addChild(brush, -1);

    const float panelX = static_cast<float>(static_cast<double>(space.sx) + static_cast<double>(space.sx) * 0.2);
    const float panelY = static_cast<float>(static_cast<double>(space.sy) + static_cast<double>(space.sy) * 0.15);
    mainPanel = fw::Sprite::create("Mainpanel.png");
    mainPanel->setPosition(ds.at(384, 64));
    mainPanel->setScale(panelX, panelY);
    addChild(mainPanel);
    panelDown = fw::Sprite::create("panel_down.png");
    panelDown->setPosition(ds.at(384, 189));
    panelDown->setScale(panelX, panelY);
    addChild(panelDown);

    const fw::Vec2 backAt = ds.at(680, 750);
    backButton = ZylImage::imageAdd(this, "Menu_Home.png", backAt.x, backAt.y);
    backButton->applyScaleX(space.sx);
    backButton->applyScaleY(space.sy * 0.8f);
    reorderChild(backButton, 10);

    // Pencils: the tinted bodies below, the outlines that fire above them.
    std::vector<fw::MenuItem*> bodies, picks;
    for (int i = 1; i <= kColours; ++i) {
        const char* special = i == 1 ? "eraser.png" : i == 2 ? "multicolor.png" : nullptr;
        fw::MenuItemImage* body = item(special ? special : "pencil-icon01.png", nullptr, 0);
        if (!special) {
            for (fw::Sprite* s : {body->getNormalImage(), body->getSelectedImage()})
                if (s) s->setColor(tint(kColourTable[i]));
        }
        colourBodyItems[i - 1] = body;
        bodies.push_back(body);
        fw::MenuItemImage* pick =
            item(special ? special : "pencil-icon02.png", &Design::Paint1_Menu_Touch, kColourTagBase + i);
        colourPickItems[i - 1] = pick;
        picks.push_back(pick);
    }
    Paint1_Button_Panel_Menu = strip(bodies);
    // Added after the bodies, so its menu is asked first where the two overlap.
    Paint2_Button_Panel_Menu = strip(picks);

    std::vector<fw::MenuItem*> tabs;
    char file[48];
    for (int t = 1; t <= kTabs; ++t) {
        std::snprintf(file, sizeof file, "Mainpanel_%d_paint.png", t);
        tabItems[t - 1] = item(file, &Design::Scrolling_Menu_Touch, kTabTagBase + t);
        tabs.push_back(tabItems[t - 1]);
    }
    tabMenu = ZylScrollingMenu::createWithArray(tabs);
    if (tabMenu) {
        tabMenu->alignItemsHorizontallyWithPadding(35.f * space.sx);
        tabMenu->setPosition(ds.at(384, 65));
        addChild(tabMenu);
    }

    std::vector<fw::MenuItem*> brushes;
    for (int k = 1; k <= kBrushes; ++k) {
        std::snprintf(file, sizeof file, "Main_Brush_%d.png", k);
        brushItems[k - 1] = item(file, &Design::Brush_Menu_Touch, kBrushTagBase + k);
        brushes.push_back(brushItems[k - 1]);
    }
    Brush_Button_Panel_Menu = strip(brushes);

    std::vector<fw::MenuItem*> clipA, clipB;
    for (int k = 1; k <= kClipArts; ++k) {
        std::snprintf(file, sizeof file, "Category1_Clip_Art_%d.png", k);
        clipArtAItems[k - 1] = item(file, &Design::Buttons_Menu_Touch, kClipArtATagBase + k);
        clipA.push_back(clipArtAItems[k - 1]);
        std::snprintf(file, sizeof file, "Category2_Clip_Art_%d.png", k);
        clipArtBItems[k - 1] = item(file, &Design::Stickers_Menu_Touch, kClipArtBTagBase + k);
        clipB.push_back(clipArtBItems[k - 1]);
    }
    Buttons_Button_Panel_Menu = strip(clipA);
    Stickers_Button_Panel_Menu = strip(clipB);
    ownStrips = {Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu, Brush_Button_Panel_Menu,
                 Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu};

    Hide_All_Panel();
    showStrip(Paint1_Button_Panel_Menu);
    showStrip(Paint2_Button_Panel_Menu);

    GoogleAnalytics::sendScreen("Quibbleton_Design");
    return true;
}

void Design::buildBackground() {
    if (handedPicture() && !handedPicture()->empty())
        background = fw::Sprite::createWithTexture(fw::Texture::createWithImage(std::move(*handedPicture()), kSnapshot));
    else
        background = savedPicture();
    // The paper carries on past the design space, around a saved picture too.
    if (background)
        background->setBleedPicture(fw::Sprite::bleedFileFor(kDefaultBackground));
    else
        background = fw::Sprite::create(kDefaultBackground);
    background->setBleeds(true);
    background->setPosition(space.at(384, 512));
    background->setScale(space.sx, space.sy * 1.2f);
    addChild(background);
}

fw::Sprite* Design::savedPicture() {
    // Read afresh every time: the dentist's chair rewrites the same file
    // between two visits, and a cached picture would show the old patient.
    // A save still on its way is waited for, so this visit sees the last one.
    fw::finishPendingSaves();
    const std::string path = fw::FileUtils::shared().writableFile(kSnapshot);
    // Only looked at here (opening a FIFO could block); the PNG reader takes
    // nothing but a regular file of a picture's size.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        fw::log("Design: no saved picture at %s; showing %s", path.c_str(), kDefaultBackground);
        return nullptr;
    }
    std::string error;
    if (std::optional<fw::Image> img = fw::loadPngFile(path, &error))
        return fw::Sprite::createWithTexture(fw::Texture::createWithImage(std::move(*img), kSnapshot));
    fw::log("Design: the saved picture %s cannot be read (%s); showing %s", path.c_str(), error.c_str(),
            kDefaultBackground);
    return nullptr;
}

fw::MenuItemImage* Design::item(const char* file, void (Design::*cb)(fw::Object*), int tag) {
    fw::MenuItemImage* it = cb ? fw::MenuItemImage::create(file, file, this, cb) : fw::MenuItemImage::create(file, file);
    it->setScale(space.sx, space.sy);
    if (tag > 0) it->setTag(tag);
    return it;
}

ZylScroll* Design::strip(const std::vector<fw::MenuItem*>& items) {
    ZylScroll* s = ZylScroll::create(items, static_cast<int>(10 * space.sx), space.at(100, 190),
                                     SlideDirection::Horizontal);
    if (s) addChild(s);
    else fw::log("Design: a tool strip could not be made");
    return s;
}

void Design::showStrip(ZylScroll* s) {
    if (!s) return;
    s->applyHidden(false);
    s->touchOff(false);
}

void Design::Hide_All_Panel() {
    for (ZylScroll* s : {Brush_Button_Panel_Menu, Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu,
                         Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu}) {
        if (!s) continue;
        s->applyHidden(true);
        s->touchOff(true);
        s->resetPosition();
    }
}

void Design::Scrolling_Menu_Touch(fw::Object* sender) {
    fw::Director::shared().audio().playEffect(kToolSound);
    const int t = tagOf(sender) - kTabTagBase;
    switch (t) {
        case 1:
            Hide_All_Panel();
            showStrip(Paint1_Button_Panel_Menu);
            showStrip(Paint2_Button_Panel_Menu);
            break;
        case 2:
            Hide_All_Panel();
            showStrip(Brush_Button_Panel_Menu);
            break;
        case 3:
            Hide_All_Panel();
            showStrip(Buttons_Button_Panel_Menu);
            break;
        case 4:
            Hide_All_Panel();
            showStrip(Stickers_Button_Panel_Menu);
            break;
        case 5:
            if (canvas) canvas->clear(0, 0, 0, 0);
            for (int i = 0; i < stickerCount; ++i) {
                fw::Sprite* s = sticker(i);
                if (!s) continue;
                // A sticker still gliding in would otherwise be carried back on screen.
                s->stopAllActions();
                s->setPosition(kStickerWiped);
            }
            // A finger still holding a sticker would drag it back onto the clean picture.
            selectedSticker = 0;
            break;
        default:
            fw::log("Design: unknown tab %d", t);
            break;
    }
}

void Design::hop(fw::Node* n) {
    if (!n) return;
    n->runAction(fw::sequence({fw::jumpBy(0.15f, {0, 25 * space.sy}, 15 * space.sy, 1), fw::jumpBy(0.f, {0, -25 * space.sy}, 15 * space.sy, 1)}));
}

void Design::Paint1_Menu_Touch(fw::Object* sender) {
    fw::Director::shared().audio().playEffect(kToolSound);
    const int k = tagOf(sender) - kColourTagBase;
    if (k < 1 || k > kColours) {
        fw::log("Design: no colour pencil %d; the brush stays as it is", k);
        return;
    }
    hop(colourBodyItems[k - 1]);
    hop(colourPickItems[k - 1]);
    multiColour = k == 2;
    if (k >= 3) selectedColour = kColourTable[k];
    brush->setColor(tint(selectedColour));
    brush->setBlendFunc(k == 1 ? fw::kBlendErase : fw::kBlendNormal);
}

void Design::Brush_Menu_Touch(fw::Object* sender) {
    fw::Director::shared().audio().playEffect(kToolSound);
    const int k = tagOf(sender) - kBrushTagBase;
    if (k < 1 || k > kBrushes) {
        fw::log("Design: no brush %d; the brush stays as it is", k);
        return;
    }
    char file[32];
    std::snprintf(file, sizeof file, "Main_Brush_%d.png", k);
    // Same brush again: an eraser stays an eraser.
    if (brush->getTextureFile() == file) return;
    fw::Texture* texture = fw::TextureCache::shared().addImage(file);
    if (!texture) {
        fw::log("Design: brush picture %s is missing; the brush stays as it is", file);
        return;
    }
    brush->setTexture(texture);
    brush->setBlendFunc(fw::kBlendNormal);
}

void Design::Buttons_Menu_Touch(fw::Object* sender) {
    fw::Director::shared().audio().playEffect(kToolSound);
    dropSticker("Category1_Clip_Art_%d.png", tagOf(sender) - kClipArtATagBase);
}

void Design::Stickers_Menu_Touch(fw::Object* sender) {
    fw::Director::shared().audio().playEffect(kToolSound);
    dropSticker("Category2_Clip_Art_%d.png", tagOf(sender) - kClipArtBTagBase);
}

void Design::dropSticker(const char* pattern, int k) {
    if (k < 1 || k > kClipArts) {
        fw::log("Design: no clip art %d; no sticker is placed", k);
        return;
    }
    char file[48];
    std::snprintf(file, sizeof file, pattern, k);
    // An empty sticker would still take a tag and catch touches at its point.
    fw::Texture* texture = fw::TextureCache::shared().addImage(file);
    if (!texture) {
        fw::log("Design: clip art %s is missing; no sticker is placed", file);
        return;
    }
    fw::Sprite* s = fw::Sprite::createWithTexture(texture);
    // The strip's menu keeps the window point; under a banner the layer is squeezed.
    s->setPosition(convertToNodeSpace({getposX, getposY}));
    s->setScale(space.sx, space.sy);
    addChild(s, 0, kFirstStickerTag + stickerCount);
    s->runAction(fw::moveTo(0.5f, space.at(370, 450)));
    ++stickerCount;
}

fw::Sprite* Design::sticker(int i) const {
    if (i < 0 || i >= stickerCount) return nullptr;
    return dynamic_cast<fw::Sprite*>(getChildByTag(kFirstStickerTag + i));
}

void Design::Change_Color_Scheduler() {
    RGB& c = rainbowColour;
    switch (rainbowPhase) {
        case 1:
            c = {255, 0, c.b + 1};
            if (c.b >= 255) rainbowPhase = 2;
            break;
        case 2:
            c = {c.r - 1, 0, 255};
            if (c.r <= 0) rainbowPhase = 3;
            break;
        case 3:
            c = {0, c.g + 1, 255};
            if (c.g >= 255) rainbowPhase = 4;
            break;
        case 4:
            c = {0, 255, c.b - 1};
            if (c.b <= 0) rainbowPhase = 5;
            break;
        case 5:
            c = {c.r + 1, 255, 0};
            if (c.r >= 255) rainbowPhase = 6;
            break;
        default:
            c = {255, c.g - 1, 0};
            if (c.g <= 0) rainbowPhase = 1;
            break;
    }
    c = {std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255)};
    brush->setColor(tint(c));
}

fw::Vec2 Design::layerPoint(const fw::Touch* t) const { return convertToNodeSpace(t->getLocation()); }

void Design::stamp(fw::Vec2 at) {
    // The canvas pixel under a layer point is that point; the brush is drawn
    // through the layer's own transform (a banner-scaled scene squeezes it),
    // so it is placed where that transform lands it on the point.
    brush->setPosition(convertToNodeSpace(at));
    canvas->drawNode(brush);
}

Design::Reach Design::brushReach() const {
    // Half the brush's drawn extent on each axis, whatever scales it.
    const fw::Affine m = brush->nodeToWorldTransform();
    const fw::Size size = brush->getContentSize();
    const fw::Image& image = canvas->image();
    const double hx = 0.5 * (std::fabs(m.a) * size.width + std::fabs(m.c) * size.height) + 1.0;
    const double hy = 0.5 * (std::fabs(m.b) * size.width + std::fabs(m.d) * size.height) + 1.0;
    return {-hx, -hy, image.width + hx, image.height + hy};
}

void Design::advanceRainbow(double steps) {
    // The rainbow comes back to where it was after every full cycle.
    constexpr double kCycle = 6 * 255;
    for (long k = static_cast<long>(std::fmod(steps, kCycle)); k > 0; --k) Change_Color_Scheduler();
}

void Design::stampDot(fw::Vec2 at) {
    const Reach r = brushReach();
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        fw::log("Design: a touch at a point that is not finite is not painted");
        return;
    }
    if (at.x < r.x0 || at.x > r.x1 || at.y < r.y0 || at.y > r.y1) return;
    canvas->begin();
    stamp(at);
    canvas->end();
}

void Design::paintSegment(fw::Vec2 p, fw::Vec2 c) {
    const float d = distance(c, p);
    if (!std::isfinite(d)) {
        fw::log("Design: a stroke with no finite length is not painted");
        return;
    }
    // Stamps sit at c + (p - c) * i / d for i = n down to 0, one point apart,
    // drawn from p's end to c.
    const double n = std::floor(static_cast<double>(d));
    const Reach r = brushReach();
    auto gap = [&r](fw::Vec2 q) {
        const double gx = std::max({r.x0 - q.x, 0.0, q.x - r.x1}), gy = std::max({r.y0 - q.y, 0.0, q.y - r.y1});
        return std::hypot(gx, gy);
    };
    if (gap(p) == 0 && gap(c) == 0) {
        // Both ends where the canvas shows them: n is at most its diagonal.
        canvas->begin();
        for (long i = static_cast<long>(n); i >= 0; --i) {
            const float t = d > 0.f ? static_cast<float>(i) / d : 0.f;
            stamp(c + (p - c) * t);
            if (multiColour) Change_Color_Scheduler();
        }
        canvas->end();
        return;
    }
    // Off the canvas, only the stamps it can show are drawn, so a stroke costs
    // what it covers on the canvas, never what the finger travelled off it.
    // They are counted from the end nearer the canvas, where the numbers stay
    // small enough to keep their precision: from c, stamp i lies i points
    // away; from p, stamp n - k lies f + k points away, f = d - n.
    if (d == 0.f) {
        // The finger stayed put where the canvas does not reach: one stamp, unseen.
        if (multiColour) Change_Color_Scheduler();
        return;
    }
    const bool fromC = gap(c) <= gap(p);
    const double ox = fromC ? c.x : p.x, oy = fromC ? c.y : p.y;
    const double ux = ((fromC ? p.x : c.x) - ox) / d, uy = ((fromC ? p.y : c.y) - oy) / d;
    const double f = fromC ? 0.0 : static_cast<double>(d) - n;
    double s0 = 0, s1 = d;  // the distances from the origin that lie within reach
    const double origin[2] = {ox, oy}, dir[2] = {ux, uy}, lo[2] = {r.x0, r.y0}, hi[2] = {r.x1, r.y1};
    for (int axis = 0; axis < 2 && s0 <= s1; ++axis) {
        if (dir[axis] == 0) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) s1 = -1;
            continue;
        }
        double a = (lo[axis] - origin[axis]) / dir[axis], b = (hi[axis] - origin[axis]) / dir[axis];
        if (a > b) std::swap(a, b);
        s0 = std::max(s0, a);
        s1 = std::min(s1, b);
    }
    // The rainbow goes round every 1530 steps, so its steps are counted modulo
    // that: a stroke's n may be too large for n + 1 to be told from n.
    auto cycle = [](double x) {
        const double m = std::fmod(x, 1530.0);
        return m < 0 ? m + 1530.0 : m;
    };
    const double first = std::max(0.0, std::ceil(s0 - f)), last = std::min(n, std::floor(s1 - f));
    if (s0 > s1 || first > last) {
        if (multiColour) advanceRainbow(cycle(n) + 1);
        return;
    }
    // Never more than fit across the reach, whatever rounding did far away.
    const double across = std::hypot(r.x1 - r.x0, r.y1 - r.y0) + 2;
    const long count = static_cast<long>(std::min(last - first, across)) + 1;
    // In drawing order: from c the offsets fall, from p they rise.
    const double before = fromC ? cycle(cycle(n) - cycle(last)) : cycle(first);
    if (multiColour) advanceRainbow(before);
    canvas->begin();
    for (long k = 0; k < count; ++k) {
        const double offset = f + (fromC ? last - static_cast<double>(k) : first + static_cast<double>(k));
        stamp({static_cast<float>(ox + ux * offset), static_cast<float>(oy + uy * offset)});
        if (multiColour) Change_Color_Scheduler();
    }
    canvas->end();
    if (multiColour) advanceRainbow(cycle(cycle(n) + 1 - before - static_cast<double>(count)));
}

void Design::goToLevelSelection() { fw::Director::shared().replaceScene(Level_Selection::scene()); }

void Design::touchesBegan(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint = layerPoint(touches[0].get());

    // The back button wins over any sticker under it; the steps below still run
    // on the way out, as they do on the device.
    if (backButton && backButton->boundingBox().containsPoint(touchPoint)) {
        fw::Director::shared().audio().playEffect(kBackSound);
        goToLevelSelection();
    }

    for (int i = 0; i < stickerCount; ++i) {
        fw::Sprite* s = sticker(i);
        if (s && s->boundingBox().containsPoint(touchPoint)) selectedSticker = kFirstStickerTag + i;
    }

    if (touches.size() == 2) {
        gestureMode = 2;
        return;
    }
    if (selectedSticker == 0) stampDot(touchPoint);
}

void Design::pinchSticker(fw::Sprite* s, const fw::TouchSet& touches) {
    const fw::Vec2 c1 = layerPoint(touches[0].get()), c2 = layerPoint(touches[1].get());
    const fw::Vec2 p1 = convertToNodeSpace(touches[0]->getPreviousLocation());
    const fw::Vec2 p2 = convertToNodeSpace(touches[1]->getPreviousLocation());
    const float now = distance(c1, c2), before = distance(p1, p2);
    const float r = (now == 0.f || before == 0.f) ? 1.f : now / before;
    const float s0 = s->getScale();
    const double m = (static_cast<double>(space.sx) + static_cast<double>(space.sy)) / 2.0;
    const float scale = static_cast<float>(std::clamp(static_cast<double>(s0 * r), m, 3.0 * m));
    if (!std::isfinite(scale) || s0 == 0.f) {
        fw::log("Design: pinch ignored (scale %f)", s0);
        return;
    }
    s->setScale(scale);
    const float f = scale / s0;
    const fw::Vec2 at = s->getPosition();
    const fw::Vec2 a = c1 + (at - p1) * f;
    const fw::Vec2 b = c2 + (at - p2) * f;
    s->setPosition((a + b) * 0.5f);
}

void Design::touchesMoved(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    const fw::Touch* lead = touches[0].get();
    touchPoint = layerPoint(lead);

    if (selectedSticker != 0) {
        auto* s = dynamic_cast<fw::Sprite*>(getChildByTag(selectedSticker));
        if (!s) {
            selectedSticker = 0;
            return;
        }
        // A sticker caught while it glides in would otherwise be pulled away from the finger.
        s->stopAllActions();
        if (touches.size() == 2 && s->boundingBox().containsPoint(touchPoint)) {
            gestureMode = 2;
            pinchSticker(s, touches);
        }
        if (gestureMode == 1) {
            // Above the tool panel only; the sticker still turns with the finger.
            if (touchPoint.y > 310.f * space.sy) s->setPosition(touchPoint);
            s->setFlipX(lead->getLocation().x > lead->getPreviousLocation().x);
        }
        return;
    }

    paintSegment(convertToNodeSpace(lead->getPreviousLocation()), touchPoint);
}

void Design::touchesEnded(const fw::TouchSet& touches) {
    if (!touches.empty()) touchPoint = layerPoint(touches[0].get());
    selectedSticker = 0;
    gestureMode = 1;
}

// A cancelled touch (the host took it away) lets go like a lifted one.
void Design::touchesCancelled(const fw::TouchSet& touches) { touchesEnded(touches); }

void Design::keyBackClicked() { goToLevelSelection(); }
