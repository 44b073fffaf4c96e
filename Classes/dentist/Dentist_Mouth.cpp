// The mouth and the tray: teeth in their random states, the ten tools, the
// cutter targets, the replacement chooser, stains, germs and the broken tooth.
#include <string>
#include <vector>

#include "common/SceneCommon.h"
#include "dentist/Dentist_View.h"
#include "fw/director.h"
#include "fw/texture.h"

namespace {
constexpr fw::Color3B kDecayTint{65, 55, 54};

// The random picks in this file all draw from the director's one generator, so adding, dropping or
// reordering a draw changes the picks that come after it.
std::uint32_t randomDraw() { return fw::Director::shared().random().next(); }
}  // namespace

void Dentist_View::swapPicture(fw::Sprite* sprite, const std::string& file) {
    if (!sprite) return;
    // If no texture comes back, the sprite keeps the picture it had.
    if (fw::Texture* t = fw::TextureCache::shared().addImage(file)) sprite->setTexture(t);
}

// Builds a tool's sprites from its row in kTools: the tray icon, the hidden picture that is
// dragged, the hidden tip used for hit tests and, for some tools, a hidden grip.
void Dentist_View::createTool(int tool) {
    const Tool& row = kTools[tool];
    fw::Sprite* icon = addSprite(row.icon, row.iconAt, 15);
    icon->setRotation(row.iconRotation);
    toolIcon[tool] = icon;

    fw::Sprite* dragged = addParked(row.dragged, 25);
    dragged->setAnchorPoint(row.draggedAnchor);
    dragged->setRotation(row.draggedRotation);
    dragged->setVisible(false);
    toolDragged[tool] = dragged;
    if (row.animated) {
        dragged->runAction(fw::repeatForever(
            fw::animate(fw::Animation::create({"Tooth_Cutter1.png", "Tooth_Cutter2.png"}, 0.3f))));
    }
    auto addGrip = [&] {
        fw::Sprite* grip = addSprite(row.grip->file, row.grip->at, 50);
        grip->setRotation(row.grip->rotation);
        grip->setVisible(false);
        // The row holds a pointer to member, so this one line fills whichever grip field the row
        // names.
        this->*row.grip->sprite = grip;
    };
    // beforeTip settles only whether the grip is added before or after the tip; both are given the
    // same 50.
    if (row.grip && row.grip->beforeTip) addGrip();

    fw::Sprite* tip = addParked("black-dot.png", 50);
    tip->setVisible(false);
    const float avg = avgScale();
    // The plain part follows each axis and the other part adds a share of the average scale. With
    // all scales at 1, the cutter's {1, 0.05, -0.9} gives 1.05 wide and 0.1 high.
    tip->setScale(row.tipScale.plain * xScale + row.tipScale.x * avg, row.tipScale.plain * yScale + row.tipScale.y * avg);
    this->*row.tip = tip;
    if (row.grip && !row.grip->beforeTip) addGrip();
}

void Dentist_View::placeMarks(const MarkLayout& layout, fw::Sprite* const* marks) {
    for (const MarkPlacement& m : layout) marks[m.mark]->setPosition(at(m.at.x, m.at.y));
}

// Fills the mouth and the tray. The order matters: the markers copy the positions of the white
// teeth, and breakTooth and placeGerms work on sprites made before them.
void Dentist_View::createTeethAndTools() {
    const float avg = avgScale();
    auto row = [&](std::array<fw::Sprite*, 10>& upper, std::array<fw::Sprite*, 10>& lower, const char* format,
                   std::uint8_t opacity) {
        // Teeth are numbered from 1 to 9, and slot 0 of each array is not filled here.
        for (int i = 1; i <= 9; ++i) {
            upper[i] = addSprite(numberedName(format, i).c_str(), kUpperTeeth[i], 10);
            upper[i]->setOpacity(opacity);
        }
        for (int i = 1; i <= 9; ++i) {
            lower[i] = addSprite(numberedName(format, i).c_str(), kLowerTeeth[i], 10);
            // The lower row uses the same pictures as the upper one, turned upside down.
            lower[i]->setFlipY(true);
            lower[i]->setOpacity(opacity);
        }
    };
    auto drawClean = [&](std::array<fw::Sprite*, 10>& teeth, int times) {
        // Draws may repeat, so six of them show between one and six teeth. A draw of 13 picks
        // tooth 13 % 9 + 1 = 5.
        for (int n = 0; n < times; ++n) teeth[randomDraw() % 9 + 1]->setOpacity(255);
    };

    // Each tooth is three sprites in one place: brown at full opacity, with white and gray
    // starting clear. Showing a clean or decayed tooth is only a change of opacity, and
    // toothBrushMove cleans by raising the white one.
    row(brownUpper, brownLower, "Brown_Teeth%d.png", 255);
    row(whiteUpper, whiteLower, "White_Teeth%d.png", 0);
    drawClean(whiteUpper, 6);
    drawClean(whiteLower, 6);
    row(grayUpper, grayLower, "Grayscale_Teeth%d.png", 0);
    for (int i = 1; i <= 9; ++i) {
        grayUpper[i]->setColor(kDecayTint);
        grayLower[i]->setColor(kDecayTint);
    }
    // Two draws for each row, so one or two teeth in it start out decayed.
    drawClean(grayUpper, 2);
    drawClean(grayLower, 2);

    createTool(kToothBrush);
    createTool(kGermsRemover);
    createTool(kGreenMarkBrush);

    for (int i = 1; i <= 5; ++i) {
        greenMarks[i] = addParked(numberedName("Extra_Green_Mark%d.png", i).c_str(), 11);
        greenMarks[i]->setScale(kGreenMarkScales[i] * avg);
    }
    // Keeps the low three bits, which gives a layout from 0 to 7.
    greenLayout_ = static_cast<int>(randomDraw() & 7u);
    placeMarks(kGreenLayouts[greenLayout_], greenMarks.data());

    createTool(kToothCutter);

    auto markers = [&](std::array<fw::Sprite*, 10>& out, const std::array<fw::Sprite*, 10>& teeth) {
        for (int i = 1; i <= 9; ++i) {
            out[i] = fw::Sprite::create("red_point.png");
            out[i]->setPosition(teeth[i]->getPosition());
            out[i]->setScale(0.7f * avg);
            out[i]->setVisible(false);
            addChild(out[i], 50);
        }
    };
    // Invisible targets that toothCutterMove tests against the cutter's tip, one on each tooth.
    markers(upperMarkers, whiteUpper);
    markers(lowerMarkers, whiteLower);

    replacementBackground = addSprite("Extra_Teeth_Display_Background.png", {384, 512}, 28);
    replacementBackground->setVisible(false);
    // The choices stay parked and hidden until openChooser lays them out.
    for (int k = 1; k <= 8; ++k) {
        replacementChoices[k] = addParked(numberedName("Extra_Teeth_Display%d.png", k).c_str(), 30);
        replacementChoices[k]->setVisible(false);
    }

    createTool(kYellowMarkRemover);
    for (int i = 1; i <= 4; ++i) {
        yellowMarks[i] = addParked(numberedName("Extra_Yellow_Mark%d.png", i).c_str(), 13);
        yellowMarks[i]->setScale(0.9f * avg);
    }
    yellowLayout_ = static_cast<int>(randomDraw() & 7u);
    placeMarks(kYellowLayouts[yellowLayout_], yellowMarks.data());
    // One set of five chips serves all four yellow stains; yellowRemoverMove throws them when a
    // stain comes loose.
    for (int c = 1; c <= 5; ++c) yellowChips[c] = addParked("Extra_Yellow_Mark4.png", 50);

    createTool(kBlackMarkDrill);
    for (int i = 1; i <= 6; ++i) blackMarks[i] = addParked(numberedName("extra_blackmark%d.png", i).c_str(), 12);
    blackLayout_ = static_cast<int>(randomDraw() % 7u);
    placeMarks(kBlackLayouts[blackLayout_], blackMarks.data());

    createTool(kToothJoiner);
    for (int i = 1; i <= 6; ++i) {
        brokenOutline[i] = addParked("red_point.png", 12);
        brokenOutline[i]->setScale(0.6f * avg);
        brokenOutline[i]->setVisible(false);
    }
    // Only the first point shows at the start; toothJoinerMove reveals the next one as each is
    // traced.
    brokenOutline[1]->setVisible(true);
    breakTooth();

    createTool(kEyeDrops);

    createTool(kWaterShower);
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

    createTool(kWaterSaver);

    // All six germs are made, but only those listed in kPlacedGerms leave their parking place.
    for (int g = 1; g <= 6; ++g) germs[g] = addParked(numberedName("Germs_ipad%d.png", g).c_str(), 13);
    placeGerms();
}

// Picks one of six layouts, each naming a tooth and the six outline points around it. The layout
// number is kept because mendBrokenTooth and replaceTooth look the tooth up again through it.
void Dentist_View::breakTooth() {
    brokenLayout_ = static_cast<int>(randomDraw() % 6u);
    const BrokenToothLayout& b = kBrokenLayouts[brokenLayout_];
    const int i = b.tooth;
    // Only the pictures change: the tooth keeps its random clean or decayed state.
    swapPicture(b.upper ? brownUpper[i] : brownLower[i], numberedName("Broken_Brown_Teeth%d.png", i));
    swapPicture(b.upper ? whiteUpper[i] : whiteLower[i], numberedName("Broken_White_Teeth%d.png", i));
    swapPicture(b.upper ? grayUpper[i] : grayLower[i], numberedName("Broken_Gray_Teeth%d.png", i));
    for (int k = 1; k <= 6; ++k) brokenOutline[k]->setPosition(at(b.outline[k].x, b.outline[k].y));
    brokenTooth = b.brokenTooth;
}

void Dentist_View::placeGerms() {
    for (int g : kPlacedGerms) {
        // Two draws for each germ, first the row and then the tooth: 5 is odd and means upper, and
        // 20 % 9 = 2 means tooth 3. Nothing stops two germs from sharing a tooth.
        const bool upper = (randomDraw() & 1u) != 0;
        const int r = static_cast<int>(randomDraw() % 9u);
        germs[g]->setPosition(white(upper, r + 1)->getPosition());
        std::vector<std::string> frames;
        // The loop uses pictures 2 to 20, which makes nineteen frames.
        for (int f = 2; f <= 20; ++f) frames.push_back(numberedName(kGermFrames[g], f));
        germs[g]->runAction(fw::repeatForever(fw::animate(fw::Animation::create(frames, 0.05f))));
    }
}
