/*
 * Builds the dentist's chair scene and runs the parts of it that move without a tool. init() fixes
 * the window scale first, because the later placements multiply by it, then adds the background,
 * face, mouth, lens, tools and buttons, and last starts the timers. The row of the patient table
 * fetched there drives the face, the blink and the crying; with no row, those steps do nothing.
 * Tilting the device pans the background. sprite() and state() are lookups that read the fields
 * and change nothing.
 */
#include "dentist/Dentist_View.h"

#include <string>
#include <vector>

#include "common/Globals.h"
#include "common/SceneCommon.h"
#include "fw/director.h"
#include "fw/log.h"
#include "shell/GoogleAnalytics.h"
#include "common/demoClass.h"

namespace {

// The background pans freely inside this range (times the horizontal factor).
constexpr float kPanLeftEnd = -1138.f;
// One unit inside kPanLeftEnd on purpose: didAccelerate tests strictly for x above the left end,
// so a wrap to exactly -1138 would count as outside and jump away again on the next event.
constexpr float kPanSnapLeft = -1137.f;
constexpr float kPanStep = 5.f;
}  // namespace

const fw::Vec2 Dentist_View::kToolParked{410000, 465454};
const fw::Vec2 Dentist_View::kOutOfSight{1e8f, 1e8f};
const fw::Vec2 Dentist_View::kStainGone{5465465, 10000};

fw::Scene* Dentist_View::scene() { return sceneWith<Dentist_View>(); }
Dentist_View* Dentist_View::create() { return createLayer<Dentist_View>(); }

// Takes design points, not pixels: at() multiplies each axis by its window factor, so with xScale
// 0.5 a design x of 384 lands at 192. It needs xScale and yScale to be set already; before init()
// fills them in they are both 1.
fw::Sprite* Dentist_View::addSprite(const char* file, fw::Vec2 design, int z) {
    fw::Sprite* s = fw::Sprite::create(file);
    s->setPosition(at(design.x, design.y));
    s->setScale(xScale, yScale);
    addChild(s, z);
    return s;
}

// Like addSprite, but kOffScreen is used as it stands, without the window factors. The sprite is
// visible yet out of view until something moves it.
fw::Sprite* Dentist_View::addParked(const char* file, int z) {
    fw::Sprite* s = fw::Sprite::create(file);
    s->setPosition(kOffScreen);
    s->setScale(xScale, yScale);
    addChild(s, z);
    return s;
}

bool Dentist_View::init() {
    if (!XTLayer::init()) return false;
    const DesignSpace ds = beginScene(this);
    patient = Patient_Selection_Global;
    // May be null for a patient number outside the table. The scene still opens, but body, hair
    // and all the sprites in eyes stay null, so code that uses them has to check patientData_
    // first.
    patientData_ = dentistPatient(patient);
    if (!patientData_) fw::log("dentist: no patient %d, the chair opens without a face", patient);
    setAccelerometerEnabled(true);

    winSize = ds.win;
    // These must be set before the first at(), addSprite() or addParked() call below; sprites
    // already placed are not adjusted afterwards.
    xScale = ds.sx;
    yScale = ds.sy;

    // These six repeat the defaults given in the class, so a change to a starting value has to be
    // made in both places.
    cutterParked = true;
    joinerStep = 1;
    eyeState = 1;
    waterLevel = 1;
    hintReady = true;
    soundReady = true;

    background = fw::Sprite::create("Main_Background.png");
    background->setBleeds(true);
    // With the anchor in the corner, the position is the picture's left edge, which is what the
    // pan limits in didAccelerate measure. The start at -500 lies inside the range, with room to
    // pan both ways.
    background->setAnchorPoint({0, 0});
    background->setPosition(at(-500, 0));
    background->setScale(xScale, yScale);
    addChild(background, 0);

    hintImage = addSprite("Hint_Image2.png", {672, 440}, 15);
    hintImage->setVisible(false);

    createPatient();

    tongue = addSprite("Character_Tounge.png", {381, 431}, 0);
    eyeDrop = addParked("Eye_Drop.png", 25);

    xrayLens = addSprite("111111111.png", {680, 750}, 23);
    xrayLens->setOpacity(255);
    xrayLens->setBlendFunc(fw::kBlendInvert);
    xrayFrame = addSprite("xrayimage.png", {680, 750}, 23);
    // Lens and frame share one position. This anchor puts the point 60% across and 15.7% up the
    // frame on that position, so the two stay aligned as long as they are moved together.
    xrayFrame->setAnchorPoint({0.6f, 0.157f});
    // Replaces the per-axis scale from addSprite with one mean factor, so lens and frame keep
    // their proportions on any window. Factors 1.0 and 1.5 give 0.8 * 1.25 = 1.0 on both axes.
    xrayLens->setScale(0.8f * avgScale());
    xrayFrame->setScale(0.8f * avgScale());

    water = addSprite("water_ani1.png", {382, 424}, 0);
    addSprite("Character_Teeth_Frame.png", {383, 458}, 0);
    tongueLoop = addSprite("Tounge1.png", {383, 493}, 0);
    std::vector<std::string> tongueFrames;
    // Nine frames at 0.15 s make a loop of 1.35 s. It runs on its own sprite, apart from the one
    // that tounge_animation moves.
    for (int i = 1; i <= 9; ++i) tongueFrames.push_back("Tounge" + std::to_string(i) + ".png");
    tongueLoop->runAction(fw::repeatForever(fw::animate(fw::Animation::create(tongueFrames, 0.15f))));

    addSprite("Tool_Panel.png", {384, 512}, 0);

    paintButton = fw::MenuItemImage::create("monsterpaint.png", "monsterpaint.png", this, &Dentist_View::method_paint);
    paintButton->setScale(xScale, yScale);
    paintMenu = singleButtonMenu(paintButton, at(100, 640), 50);
    addChild(paintMenu, 50);

    createTeethAndTools();

    schedule(&Dentist_View::tounge_animation, 5.f);
    schedule(&Dentist_View::Character_Eye_Animation, kBlinkPeriod);

    GoogleAnalytics::sendScreen("Quibbleton_Dentist_View");

    levelButton = fw::MenuItemImage::create("menu_level.png", "menu_level.png", this, &Dentist_View::method_one);
    levelButton->setScale(xScale, yScale * 0.8f);
    levelButton->setTag(kLevelButtonTag);
    levelMenu = singleButtonMenu(levelButton, at(90, 800), 100);
    addChild(levelMenu, 100);
    return true;
}

// Face parts go to z 3, above the body at 0. Hair is optional: a row with a null hair file leaves
// the field null, so it needs its own check even when the patient exists.
void Dentist_View::createPatient() {
    const DentistPatient* p = patientData_;
    if (!p) return;
    body = addSprite(p->body, {384, 512}, 0);
    eyes.openEye = addSprite(p->openEye, p->openEyeAt, 3);
    eyes.redPatchLeft = addSprite("Eye_Red_Part.png", p->redPatchLeftAt, 3);
    eyes.redPatchRight = addSprite("Eye_Red_Part.png", p->redPatchRightAt, 3);
    eyes.eyeballLeft = addSprite(p->eyeball, p->eyeballLeftAt, 3);
    eyes.eyeballRight = addSprite(p->eyeball, p->eyeballRightAt, 3);
    eyes.blinkSprite = addSprite(p->blink, p->blinkAt, 3);
    if (p->hair) hair = addSprite(p->hair, p->hairAt, 3);
}

// Plays four frames of 0.08 s, 0.32 s in all, and ends on the resting picture so the eyes stay
// open between blinks. stopAllActions also ends the crying loop, which runs on the same sprite, so
// the blink timer must be off while the patient cries.
void Dentist_View::Character_Eye_Animation() {
    if (!patientData_) return;
    const DentistPatient& p = *patientData_;
    eyes.blinkSprite->stopAllActions();
    eyes.blinkSprite->runAction(
        fw::animate(fw::Animation::create({p.blinkFrames[0], p.blinkFrames[1], p.blinkFrames[0], p.blink}, 0.08f)));
}

void Dentist_View::Character_Eye_Animation_2() {
    if (!patientData_) return;
    const DentistPatient& p = *patientData_;
    // The crying frames play on blinkSprite alone, so the separate eye parts are hidden to keep
    // them from showing along with it. Nothing in this method brings them back.
    for (fw::Sprite* s : {eyes.eyeballLeft, eyes.eyeballRight, eyes.openEye, eyes.redPatchLeft, eyes.redPatchRight})
        s->setVisible(false);
    eyes.blinkSprite->runAction(
        fw::repeatForever(fw::animate(fw::Animation::create({p.cryFrames[0], p.cryFrames[1]}, p.cryDelay))));
}

// Dips 5 design units and returns to y 431, the height set in init(), so repeated runs do not
// drift. The 0.4 s move is far shorter than the 5 s timer, so runs do not overlap.
void Dentist_View::tounge_animation() {
    tongue->runAction(fw::sequence({fw::moveTo(0.2f, at(381, 426)), fw::moveTo(0.2f, at(381, 431))}));
}

// Each event either pans or wraps, never both. At xScale 1, x = 0.5 with a tilt of 0.2 moves to
// 1.5; the next event finds it past the right end and sets -1137, ignoring its own tilt.
void Dentist_View::didAccelerate(const fw::Acceleration& a) {
    const float x = background->getPositionX();
    const float leftEnd = kPanLeftEnd * xScale;
    if (x > leftEnd && x < 1.f) {
        background->setPosition(x + kPanStep * static_cast<float>(a.x), background->getPositionY());
    } else if (x > leftEnd) {
        // Past the right end: wrap to the far left, just inside the range.
        background->setPosition(kPanSnapLeft * xScale, background->getPositionY());
    } else {
        // At or past the left end: jump to the right end. Zero is below the limit of 1, so the
        // next event pans again.
        background->setPosition(0.f, background->getPositionY());
    }
}

// Parts that are single sprites ignore i. A null result can mean a bad index, an unused slot 0 or
// a sprite that was not created, so callers must check it.
fw::Sprite* Dentist_View::sprite(Part p, int i) const {
    // An index out of range finds nothing rather than reading past a row.
    auto of = [i](auto& row) -> fw::Sprite* {
        return i >= 0 && static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)] : nullptr;
    };
    switch (p) {
        case Part::Background: return background;
        case Part::Body: return body;
        case Part::Tongue: return tongue;
        case Part::TongueLoop: return tongueLoop;
        case Part::Water: return water;
        case Part::Hair: return hair;
        case Part::EyeDrop: return eyeDrop;
        case Part::BlinkSprite: return eyes.blinkSprite;
        case Part::EyeballLeft: return eyes.eyeballLeft;
        case Part::EyeballRight: return eyes.eyeballRight;
        case Part::OpenEye: return eyes.openEye;
        case Part::RedPatchLeft: return eyes.redPatchLeft;
        case Part::RedPatchRight: return eyes.redPatchRight;
        case Part::BrownUpper: return of(brownUpper);
        case Part::BrownLower: return of(brownLower);
        case Part::GrayUpper: return of(grayUpper);
        case Part::GrayLower: return of(grayLower);
        case Part::WhiteUpper: return of(whiteUpper);
        case Part::WhiteLower: return of(whiteLower);
        case Part::UpperMarker: return of(upperMarkers);
        case Part::LowerMarker: return of(lowerMarkers);
        case Part::ToolIcon: return of(toolIcon);
        case Part::ToolDragged: return of(toolDragged);
        // Checked apart from the rows because tipOf goes through a member pointer in kTools. Row 0
        // has a null one, and following it would be undefined, so index 0 must be refused here.
        case Part::ToolTip: return i >= 1 && i <= kToolCount ? tipOf(i) : nullptr;
        case Part::YellowMark: return of(yellowMarks);
        case Part::YellowChip: return of(yellowChips);
        case Part::GreenMark: return of(greenMarks);
        case Part::BlackMark: return of(blackMarks);
        case Part::BrokenOutline: return of(brokenOutline);
        case Part::Germ: return of(germs);
        case Part::ReplacementBackground: return replacementBackground;
        case Part::ReplacementChoice: return of(replacementChoices);
        case Part::ShowerGrip: return showerGrip;
        case Part::SaverGrip: return saverGrip;
        case Part::HintImage: return hintImage;
        case Part::XrayLens: return xrayLens;
        case Part::XrayFrame: return xrayFrame;
    }
    return nullptr;
}

Dentist_View::State Dentist_View::state() const {
    // Filled by position, so the order must match the fields of State. Neighbours of the same
    // type, such as waterLevel and eyeState, could be swapped without a compile error.
    return {patient,       selectedTool,  waterLevel,    eyeState,     drilledMark,  joinerStep,
            brokenTooth,   cutUpperTooth, cutLowerTooth, xrayGrabbed,  cutterParked, hintReady,
            soundReady,    greenLayout_,  yellowLayout_, blackLayout_, brokenLayout_};
}
