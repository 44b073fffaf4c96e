// The dentist's chair: a close-up of the patient's open mouth with eighteen
// teeth in random states, stains, germs and a broken tooth, and ten tools in
// a tray that the finger drags over the mouth. Free play, no score, no end.
// One behaviour for every patient; what differs is the patient table's.
// Each tool is one row of `kTools` (Dentist_Tools.cpp): its button, what it
// arms, its drag step, its end of use, its sounds and its help card.
#pragma once

#include <array>
#include <string>

#include "common/XTLayer.h"
#include "dentist/Dentist_View_Data.h"
#include "fw/action.h"
#include "fw/menu.h"
#include "fw/particle_system.h"
#include "fw/sprite.h"

class Dentist_View : public XTLayer {
public:
    static fw::Scene* scene();
    static Dentist_View* create();
    bool init() override;

    // Timers of the tools
    virtual void Get_Water_In_Mouth();
    virtual void Water_Out_From_Mouth();
    virtual void Remove_Black_Mark();
    // Hints and sounds
    virtual void hint();
    virtual void Play_My_All_Sounds();
    // Blink once; start crying
    virtual void Character_Eye_Animation();
    virtual void Character_Eye_Animation_2();
    void tounge_animation();

    void xtTouchesBegan(const fw::TouchSet& touches, XTTouchEvent* event) override;
    void xtTouchesMoved(const fw::TouchSet& touches, XTTouchEvent* event) override;
    void xtTouchesEnded(const fw::TouchSet& touches, XTTouchEvent* event) override;
    void xtDoubleTapGesture(fw::Vec2) override {}
    using XTLayer::xtTouchesBegan;
    using XTLayer::xtTouchesMoved;
    using XTLayer::xtTouchesEnded;

    void keyBackClicked() override;
    void didAccelerate(const fw::Acceleration& a) override;
    void method_one();
    void method_paint();

    static float changingAngleAccordingToCoordinateSystem(fw::Vec2, fw::Vec2, float angle);

    static constexpr int kLevelButtonTag = 1001;
    static const fw::Vec2 kToolParked;   // where a dropped tool's dragged sprite waits
    static const fw::Vec2 kOutOfSight;   // where the buttons hide during a drag
    static const fw::Vec2 kStainGone;    // where a burst yellow stain goes
    static constexpr float kBlinkPeriod = 3.f;
    static constexpr float kBlinkPeriodAfterTouch = 5.f;

    // ----- the tools -----
    // A tool's tip scale: `plain` times the window factors plus `x`, `y` times their mean.
    struct TipScale {
        float plain, x, y;
    };
    // Tools 9 and 10 are picked up through an invisible area, not their icon.
    struct Grip {
        fw::Sprite* Dentist_View::*sprite;
        const char* file;
        fw::Vec2 at;
        float rotation;
        bool beforeTip;  // made before the tool's tip (the shower) or after it (the saver)
    };
    using Step = void (Dentist_View::*)();
    struct Tool {
        const char* name = nullptr;
        // The button in the tray, and what picking it up arms (`selectedTool`).
        const char* icon = nullptr;
        fw::Vec2 iconAt;
        float iconRotation = 0;
        const Grip* grip = nullptr;              // nullptr: picked up by its icon, which also closes the chooser
        const char* iconWhileDragged = nullptr;  // nullptr: the icon hides while the tool is out
        // What the finger carries.
        const char* dragged = nullptr;
        fw::Vec2 draggedAnchor;
        float draggedRotation = 0;
        bool animated = false;       // runs the cutter's two frames from the start
        bool followsFinger = false;  // the generic drag puts it under the finger; else its step places it
        bool leans = false;          // tilted by -45 degrees once above the tray
        // The invisible tip that all its hit tests use, trailing the finger.
        fw::Sprite* Dentist_View::*tip = nullptr;
        TipScale tipScale{1, 0, 0};
        fw::Vec2 tipOffset;  // from the finger, design units
        // Drag step (every move event while it is out), its timer, and its end of
        // use (every touch end, whichever tool was dragged).
        Step drag = nullptr;
        Step timer = nullptr;             // nullptr: none
        bool timerEndsWithTouch = false;  // the drill's timer outlives the touch
        Step lift = nullptr;              // nullptr: nothing beyond putting the tool back
        // Help card and sounds.
        const char* hint = nullptr;         // nullptr: none
        const char* workSound = nullptr;    // looping while dragged; nullptr: none
        const char* effectSound = nullptr;  // played by its drag step; nullptr: none
    };
    // Indexed by tool number (DentistTool); row 0 is empty.
    static const std::array<Tool, kToolCount + 1> kTools;

    // ----- what tests and tools may look at -----
    // The chair's sprites by role; teeth, marks and markers 1-based, tools by number.
    enum class Part {
        Background, Body, Tongue, TongueLoop, Water, Hair, EyeDrop,
        BlinkSprite, EyeballLeft, EyeballRight, OpenEye, RedPatchLeft, RedPatchRight,
        BrownUpper, BrownLower, GrayUpper, GrayLower, WhiteUpper, WhiteLower, UpperMarker, LowerMarker,
        ToolIcon, ToolDragged, ToolTip,
        YellowMark, YellowChip, GreenMark, BlackMark, BrokenOutline, Germ,
        ReplacementBackground, ReplacementChoice, ShowerGrip, SaverGrip,
        HintImage, XrayLens, XrayFrame,
    };
    const fw::Sprite* part(Part p, int i = 0) const { return sprite(p, i); }
    // The chair's numbers, under the design's names, and the layouts its random draws chose.
    struct State {
        int patient, selectedTool, waterLevel, eyeState, drilledMark, joinerStep, brokenTooth;
        int cutUpperTooth, cutLowerTooth, xrayGrabbed;
        bool cutterParked, hintReady, soundReady;
        int greenLayout, yellowLayout, blackLayout, brokenLayout;
    };
    State state() const;
    // The one way in for tests (defined by them): placing a sprite or setting a
    // number that input would take hundreds of events, or luck, to reach.
    struct TestAccess;
    friend struct TestAccess;

private:
    // The patient's eyes: only the selected patient's group is filled.
    struct EyeGroup {
        fw::Sprite* blinkSprite = nullptr;
        fw::Sprite* eyeballLeft = nullptr;
        fw::Sprite* eyeballRight = nullptr;
        fw::Sprite* openEye = nullptr;
        fw::Sprite* redPatchLeft = nullptr;
        fw::Sprite* redPatchRight = nullptr;
    };
    static const Grip kShowerGrip, kSaverGrip;

    fw::Sprite* sprite(Part p, int i) const;

    // Set-up, by concern
    void createPatient();
    void createTeethAndTools();
    void createTool(int tool);
    void placeMarks(const MarkLayout& layout, fw::Sprite* const* marks);
    void breakTooth();
    void placeGerms();
    fw::Sprite* addSprite(const char* file, fw::Vec2 design, int z);
    fw::Sprite* addParked(const char* file, int z);
    // Gives a sprite another cached picture; a missing file changes nothing.
    static void swapPicture(fw::Sprite* sprite, const std::string& file);

    // Touch handling
    void readTouch(const fw::TouchSet& touches);
    void hideChooser();
    void openChooser();
    void replaceTooth(bool upper, int tooth, int choice);
    void eyesFollow();
    void toothCutterMove();
    void startCrying();
    void hideLevelButton();
    void putToolsBack();

    // Tool effects
    void waterShowerMove();
    void waterShowerLift();
    void waterSaverMove();
    void toothBrushMove();
    void germsRemoverMove();
    void greenBrushMove();
    void yellowRemoverMove();
    void blackDrillMove();
    void toothJoinerMove();
    void eyeDropsMove();
    void mendBrokenTooth();
    void showWaterLevel();
    // Puts the tool's tip at its offset from the finger.
    void moveTip(int tool);
    fw::Sprite* tipOf(int tool) const { return this->*kTools[tool].tip; }

    fw::Vec2 at(float x, float y) const { return {x * xScale, y * yScale}; }
    float avgScale() const { return (xScale + yScale) / 2.f; }
    // A sprite of a row: the upper or lower one of index i.
    fw::Sprite* white(bool upper, int i) const { return upper ? whiteUpper[i] : whiteLower[i]; }

    // ----- scene (fields in the order the chair keeps them) -----
    fw::Size winSize;
    fw::Vec2 touchPoint;
    float xScale = 1, yScale = 1;
    fw::Sprite* background = nullptr;
    int patient = 1;
    fw::Sprite* body = nullptr;
    fw::Sprite* tongue = nullptr;
    fw::Sprite* tongueLoop = nullptr;
    fw::Sprite* water = nullptr;
    int waterLevel = 1;
    EyeGroup eyes;
    fw::Sprite* hair = nullptr;
    fw::Sprite* eyeDrop = nullptr;

    // ----- teeth, tools, stains, germs, chooser (1-based; index 0 unused) -----
    std::array<fw::Sprite*, 10> brownUpper{}, brownLower{};
    std::array<fw::Sprite*, 10> grayUpper{}, grayLower{};
    std::array<fw::Sprite*, 10> whiteUpper{}, whiteLower{};
    std::array<fw::Sprite*, kToolCount + 1> toolIcon{};
    std::array<fw::Sprite*, kToolCount + 1> toolDragged{};
    fw::Sprite* greenTip = nullptr;
    fw::Sprite* cutterTip = nullptr;
    fw::Sprite* drillTip = nullptr;
    fw::Sprite* joinerTip = nullptr;
    fw::Sprite* yellowTip = nullptr;
    fw::Sprite* brushTip = nullptr;
    fw::Sprite* showerTip = nullptr;
    fw::Sprite* saverTip = nullptr;
    fw::Sprite* germsTip = nullptr;
    fw::Sprite* dropTip = nullptr;
    int selectedTool = kNoTool;
    std::array<fw::Sprite*, 5> yellowMarks{};
    std::array<fw::Sprite*, 6> yellowChips{};
    std::array<fw::Sprite*, 6> greenMarks{};
    std::array<fw::Sprite*, 7> blackMarks{};
    int drilledMark = 1;
    std::array<fw::Sprite*, 7> brokenOutline{};
    int joinerStep = 1;
    int brokenTooth = 1;
    fw::Sprite* replacementBackground = nullptr;
    std::array<fw::Sprite*, 9> replacementChoices{};
    fw::Vec2 replacementPoint;
    fw::ParticleSystem* waterSpray = nullptr;
    fw::Sprite* showerGrip = nullptr;
    fw::Sprite* saverGrip = nullptr;
    std::array<fw::Sprite*, 10> upperMarkers{}, lowerMarkers{};
    int cutUpperTooth = 0;
    int cutLowerTooth = 0;
    bool cutterParked = true;
    std::array<fw::Sprite*, 7> germs{};

    int eyeState = 1;  // 1 normal (blinking), 2 crying
    fw::Sprite* hintImage = nullptr;
    bool hintReady = true;
    fw::Sprite* xrayLens = nullptr;
    fw::Sprite* xrayFrame = nullptr;
    int xrayGrabbed = 0;
    fw::MenuItemImage* paintButton = nullptr;
    fw::Menu* paintMenu = nullptr;
    bool soundReady = true;
    fw::MenuItemImage* levelButton = nullptr;
    fw::Menu* levelMenu = nullptr;

    const DentistPatient* patientData_ = nullptr;
    int greenLayout_ = 0, yellowLayout_ = 0, blackLayout_ = 0, brokenLayout_ = 0;
};
