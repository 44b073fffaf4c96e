// The mouth and the tray: teeth in their random states, the ten tools, the
// cutter targets, the replacement chooser, stains, germs and the broken tooth.
#include <cstdio>
#include <string>
#include <vector>

#include "common/SceneCommon.h"
#include "dentist/Dentist_View.h"
#include "fw/director.h"
#include "fw/texture.h"

namespace {
constexpr fw::Color3B kDecayTint{65, 55, 54};

// The random choices here share the director's generator, so adding or reordering a draw changes
// what the later ones receive.
std::uint32_t randomDraw() { return fw::Director::shared().random().next(); }

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
}  // namespace

void Dentist_View::swapPicture(fw::Sprite* sprite, const std::string& file) {
    if (!sprite) return;
    // When the picture cannot be loaded the sprite keeps the one it has.
    if (fw::Texture* t = fw::TextureCache::shared().addImage(file)) sprite->setTexture(t);
}

// Builds a tool from its row in kDentistTools: the icon on the tray, the hidden picture that is
// dragged, and a hidden dot handed back through tip. The cutter also gets a running animation and
// the shower a grip.
void Dentist_View::Create_Tool(int tool, fw::Sprite*& tip) {
    const DentistToolRow& row = kDentistTools[tool];
    fw::Sprite* icon = addSprite(row.icon, row.iconAt, 15);
    icon->setRotation(row.iconRotation);
    toolIcon[tool] = icon;

    fw::Sprite* dragged = addParked(row.dragged, 25);
    dragged->setAnchorPoint(row.draggedAnchor);
    dragged->setRotation(row.draggedRotation);
    dragged->setVisible(false);
    toolDragged[tool] = dragged;
    if (tool == kToothCutter) {
        dragged->runAction(fw::repeatForever(
            fw::animate(fw::Animation::create({"Tooth_Cutter1.png", "Tooth_Cutter2.png"}, 0.3f))));
    }
    if (tool == kWaterShower) {
        showerGrip = addSprite("Color_Bottle_Color.png", {32, 387}, 50);
        showerGrip->setVisible(false);
    }

    tip = addParked("black-dot.png", 50);
    tip->setVisible(false);
    // With xScale, yScale and avgScale() all 1 the cutter's tip is 1.05 wide and 0.1 high, a flat
    // strip. For other tools a tipScale of 0 keeps the scale addParked() gave.
    if (tool == kToothCutter)
        tip->setScale(xScale + 0.05f * avgScale(), yScale - 0.9f * avgScale());
    else if (row.tipScale > 0)
        tip->setScale(row.tipScale * avgScale());
}

void Dentist_View::Place_Marks(const MarkLayout& layout, fw::Sprite* const* marks) {
    // The mark number indexes the array directly, and a mark the layout does not name stays
    // parked.
    for (const MarkPlacement& m : layout) marks[m.mark]->setPosition(at(m.at.x, m.at.y));
}

// Each tooth is three sprites in one place: brown, fully opaque, then white and grey, which start
// transparent. Opacity alone decides which of them shows, so a tooth's state can change without
// rebuilding it. The order of the steps matters, since markers, the broken tooth and germs all use
// teeth built earlier.
void Dentist_View::Create_Teeth_And_Tools() {
    const float avg = avgScale();
    auto row = [&](std::array<fw::Sprite*, 10>& upper, std::array<fw::Sprite*, 10>& lower, const char* format,
                   std::uint8_t opacity) {
        // Slot 0 stays unused so that the index equals the number in the picture's name.
        for (int i = 1; i <= 9; ++i) {
            upper[i] = addSprite(numbered(format, i).c_str(), kUpperTeeth[i], 10);
            upper[i]->setOpacity(opacity);
        }
        for (int i = 1; i <= 9; ++i) {
            lower[i] = addSprite(numbered(format, i).c_str(), kLowerTeeth[i], 10);
            // The lower row uses the upper row's pictures, turned upside down.
            lower[i]->setFlipY(true);
            lower[i]->setOpacity(opacity);
        }
    };
    auto drawClean = [&](std::array<fw::Sprite*, 10>& teeth, int times) {
        // Draws may repeat, so six of them uncover between one and six teeth. A draw of 13 gives
        // 13 % 9 + 1 = tooth 5.
        for (int n = 0; n < times; ++n) teeth[randomDraw() % 9 + 1]->setOpacity(255);
    };

    row(brownUpper, brownLower, "Brown_Teeth%d.png", 255);
    row(whiteUpper, whiteLower, "White_Teeth%d.png", 0);
    drawClean(whiteUpper, 6);
    drawClean(whiteLower, 6);
    row(grayUpper, grayLower, "Grayscale_Teeth%d.png", 0);
    for (int i = 1; i <= 9; ++i) {
        grayUpper[i]->setColor(kDecayTint);
        grayLower[i]->setColor(kDecayTint);
    }
    // Drawn independently of the white teeth, so one tooth can have both its white and its grey
    // sprite opaque.
    drawClean(grayUpper, 2);
    drawClean(grayLower, 2);

    Create_Tool(kToothBrush, brushTip);
    Create_Tool(kGermsRemover, germsTip);
    Create_Tool(kGreenMarkBrush, greenTip);

    for (int i = 1; i <= 5; ++i) {
        greenMarks[i] = addParked(numbered("Extra_Green_Mark%d.png", i).c_str(), 11);
        greenMarks[i]->setScale(kGreenMarkScales[i] * avg);
    }
    // The low three bits give 0 to 7, so kGreenLayouts needs at least eight entries; the yellow
    // layouts below follow the same rule.
    greenLayout_ = static_cast<int>(randomDraw() & 7u);
    Place_Marks(kGreenLayouts[greenLayout_], greenMarks.data());

    Create_Tool(kToothCutter, cutterTip);

    auto markers = [&](std::array<fw::Sprite*, 10>& out, const std::array<fw::Sprite*, 10>& teeth) {
        for (int i = 1; i <= 9; ++i) {
            out[i] = fw::Sprite::create("red_point.png");
            // Takes the position of the finished tooth, so the rows must exist before their
            // markers.
            out[i]->setPosition(teeth[i]->getPosition());
            out[i]->setScale(0.7f * avg);
            out[i]->setVisible(false);
            addChild(out[i], 50);
        }
    };
    markers(upperMarkers, whiteUpper);
    markers(lowerMarkers, whiteLower);

    replacementBackground = addSprite("Extra_Teeth_Display_Background.png", {384, 512}, 28);
    replacementBackground->setVisible(false);
    for (int k = 1; k <= 8; ++k) {
        replacementChoices[k] = addParked(numbered("Extra_Teeth_Display%d.png", k).c_str(), 30);
        replacementChoices[k]->setVisible(false);
    }

    Create_Tool(kYellowMarkRemover, yellowTip);
    for (int i = 1; i <= 4; ++i) {
        yellowMarks[i] = addParked(numbered("Extra_Yellow_Mark%d.png", i).c_str(), 13);
        yellowMarks[i]->setScale(0.9f * avg);
    }
    yellowLayout_ = static_cast<int>(randomDraw() & 7u);
    Place_Marks(kYellowLayouts[yellowLayout_], yellowMarks.data());
    // The five chips share the picture of the fourth yellow mark and wait parked.
    for (int c = 1; c <= 5; ++c) yellowChips[c] = addParked("Extra_Yellow_Mark4.png", 50);

    Create_Tool(kBlackMarkDrill, drillTip);
    for (int i = 1; i <= 6; ++i) blackMarks[i] = addParked(numbered("extra_blackmark%d.png", i).c_str(), 12);
    // Gives 0 to 6, for seven layouts.
    blackLayout_ = static_cast<int>(randomDraw() % 7u);
    Place_Marks(kBlackLayouts[blackLayout_], blackMarks.data());

    Create_Tool(kToothJoiner, joinerTip);
    for (int i = 1; i <= 6; ++i) {
        brokenOutline[i] = addParked("red_point.png", 12);
        brokenOutline[i]->setScale(0.6f * avg);
        brokenOutline[i]->setVisible(false);
    }
    // Only the first outline point is visible at the start.
    brokenOutline[1]->setVisible(true);
    // Needs the three rows of teeth and all six outline points, which it changes and moves.
    Break_Tooth();

    Create_Tool(kEyeDrops, dropTip);

    Create_Tool(kWaterShower, showerTip);
    // The galaxy preset with the drop picture from the start, so its own
    // default picture is never looked for.
    fw::ParticleConfig spray = fw::galaxyPreset();
    spray.textureFileName = "waterdrop11_ipad.png";
    waterSpray = fw::ParticleSystem::createWithConfig(spray);
    waterSpray->setTotalParticles(2000);
    waterSpray->setPosition(kOffScreen);
    waterSpray->setScale(0.2f * avg);
    waterSpray->setLife(0.01f);
    addChild(waterSpray, 25);

    fw::Sprite* saverTip = nullptr;  // built like every tool's tip, though the saver tests none
    Create_Tool(kWaterSaver, saverTip);
    saverGrip = addSprite("Color_Bottle_Color.png", {705, 332}, 50);
    saverGrip->setRotation(90);
    saverGrip->setVisible(false);

    for (int g = 1; g <= 6; ++g) germs[g] = addParked(numbered("Germs_ipad%d.png", g).c_str(), 13);
    // Comes after the white teeth and the germ sprites, as it places one on the other.
    Place_Germs();
}

// Picks one of six layouts and gives its tooth the broken picture in all three colours, so it
// looks broken whichever sprite is showing. For upper tooth 4 these are Broken_Brown_Teeth4.png,
// Broken_White_Teeth4.png and Broken_Gray_Teeth4.png.
void Dentist_View::Break_Tooth() {
    brokenLayout_ = static_cast<int>(randomDraw() % 6u);
    const BrokenToothLayout& b = kBrokenLayouts[brokenLayout_];
    const int i = b.tooth;
    // Only the pictures change: the tooth keeps its random clean or decayed state.
    swapPicture(b.upper ? brownUpper[i] : brownLower[i], numbered("Broken_Brown_Teeth%d.png", i));
    swapPicture(b.upper ? whiteUpper[i] : whiteLower[i], numbered("Broken_White_Teeth%d.png", i));
    swapPicture(b.upper ? grayUpper[i] : grayLower[i], numbered("Broken_Gray_Teeth%d.png", i));
    for (int k = 1; k <= 6; ++k) brokenOutline[k]->setPosition(at(b.outline[k].x, b.outline[k].y));
    brokenTooth = b.brokenTooth;
}

void Dentist_View::Place_Germs() {
    // Germs not listed in kPlacedGerms stay parked and get no animation.
    for (int g : kPlacedGerms) {
        const bool upper = (randomDraw() & 1u) != 0;
        // Each germ takes two draws, the row and then the tooth; 0 to 8 becomes tooth 1 to 9
        // below. Nothing keeps two germs from sharing a tooth.
        const int r = static_cast<int>(randomDraw() % 9u);
        germs[g]->setPosition(white(upper, r + 1)->getPosition());
        std::vector<std::string> frames;
        // Frames 2 to 20 make 19 pictures, at 0.05 seconds each a loop of 0.95 seconds.
        for (int f = 2; f <= 20; ++f) frames.push_back(numbered(kGermFrames[g], f));
        germs[g]->runAction(fw::repeatForever(fw::animate(fw::Animation::create(frames, 0.05f))));
    }
}
