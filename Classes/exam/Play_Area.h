// The examination room: the patient stands in the middle, a tray of twelve
// tools pages along the bottom, ailments lie on the body and a disease note
// ticks off the treatments. Every patient's room (Char1_Play_Area, ...) is this
// class, named after its row of the patient table and differing only by it.
//
// The class is spread over files by concern: Play_Area.cpp (room and tray),
// Play_Area_Ailments.cpp (ailments and healing), Play_Area_Reactions.cpp
// (faces, note, sounds, blood pressure hand-off), Play_Area_Touch.cpp (the
// touch pipeline), Play_Area_Tools.cpp (the twelve tools' rows, walked by
// the pipeline), Play_Area_Skin_Tools.cpp, Play_Area_Instruments.cpp and
// Play_Area_Pickers.cpp.
#pragma once

#include <array>

#include "common/SceneCommon.h"
#include "common/XTLayer.h"
#include "exam/Play_Area_Data.h"
#include "fw/action.h"
#include "fw/label.h"
#include "fw/menu.h"
#include "fw/particle_system.h"
#include "fw/progress_timer.h"
#include "fw/sprite.h"

class MenuPanel;
class SceneRegistry;

// The twelve tools, in the order the room's touch hooks run them: the moved
// hook serves the first armed one, the ended hook puts each away in turn. Each
// tool's row (button, what it arms, drag, end of use, help card) is in
// Play_Area_Tools.cpp.
namespace Tool {
enum : int {
    BloodPressure = 0,
    Stethoscope,
    Shock,
    Drip,
    Thermometer,
    Tweezers,
    Cotton,
    Bandaid,
    EyeOperation,
    Injection,
    Medicine,
    Plaster,
    Count
};
}  // namespace Tool

// What else a touch can take hold of, flagged beside the tools.
namespace Grab {
enum : int { Plate = Tool::Count, XrayViewer, FlagCount };
}  // namespace Grab

// One-shot sounds a tool arms and Sound_Effect_Play_Action plays.
namespace Sound {
enum : int {
    SplinterCrack = 0,
    Heartbeat,
    ElectroShock,
    DripOuch,
    ThankYou,
    Fever,
    SplinterOuch,
    Cleaning,
    Bandaid,
    EyeDrops,
    EyeLaser,
    InjectionOuch,
    Medicine,
    Plaster,
    Count,
    None = -1
};
}  // namespace Sound

// Whether a touch hook goes on after a tool's step, or the tool ended it.
enum class Flow { GoOn, TouchDone };

class Play_Area : public XTLayer {
public:
    explicit Play_Area(int patient);
    bool init() override;
    // The room of any patient of the table; CharN_Play_Area is patient N's.
    static fw::Scene* roomScene(int patient);
    // Every patient of the table has its room, under its row's name.
    static void registerRooms(SceneRegistry& registry);
    // The room is named after its patient's row (Char1_Play_Area, ...).
    std::string className() const override { return patient_.examRoom; }

    // Room and tray (Play_Area.cpp)
    void Create_All_Button();
    void Button_Display(int page);
    void HideMenu();
    void NextAction();
    void PreviousAction();
    void Enable_Disable_Button(bool flag);
    void Stop_All_Button_Action();
    void Touch_Enable_Check();
    void Create_Monster();
    void method_one();
    void method_two();
    void keyBackClicked() override;

    // Ailments and their healing (Play_Area_Ailments.cpp)
    void Create_All_Notification();
    void Injury_All_Section_Create();
    void Problem_All_Injury();
    void Reset_Flag();
    void Injury_Remover_Counter();

    // Reactions, note, sounds, hand-off (Play_Area_Reactions.cpp)
    void Normal_Expression();
    void Sad_Expression();
    void Happy_Expression();
    void DropMedicine_Expression();
    void Injection_Expression();
    void RemoveSplinters_Expression();
    void Animation_Control();
    void Patient_Desies_Create();
    void Patient_Desies_Note_Action();
    void Patient_Desies_Note_Close_Action();
    void Display_Hearbeat_Count();
    void Sound_Effect_Play_Action();
    void Blood_Pressure_View();
    void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) override;

    // Touch pipeline (Play_Area_Touch.cpp)
    void xtTouchesBegan(const fw::TouchSet& touches, XTTouchEvent* event) override;
    void xtTouchesMoved(const fw::TouchSet& touches, XTTouchEvent* event) override;
    void xtTouchesEnded(const fw::TouchSet& touches, XTTouchEvent* event) override;
    // One finger drives the room; the others are turned away here, before the
    // gesture layer sees them, and a cancelled touch ends like a lifted one.
    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    void touchesCancelled(const fw::TouchSet& touches) override;

    // The tools' buttons (their rows are in Play_Area_Tools.cpp)
    void Btn_HeartbeatAction();
    void Btn_BloodpressureAction();
    void Btn_ShockAction();
    void Btn_BottleAction();
    void Btn_FeverAction();
    void Btn_InjectionAction();
    void Btn_MedicineAction();
    void Btn_Crackers_RemoverAction();
    void Btn_InjuryAction();
    void Btn_BandaidAction();
    void Btn_Eye_OperationAction();
    void Btn_PlasterAction();

    void LeftRotateAction();
    void RightRotateAction();

    // Colour pickers (Play_Area_Pickers.cpp)
    void BandaidColorDisplay();
    void PlasterColorDisplay();
    void InjectionColorDisplay();
    void BandaidColorAction(fw::Object* item);
    void BandaidColorCloseAction();
    void InjectionColorAction(fw::Object* item);
    void InjectionColorCloseAction();
    void PlasterColorAction(fw::Object* item);
    void PlasterColorCloseAction();

    static constexpr int kToolCount = Tool::Count;
    // Injury_Remover_Counter finds band-aids by walking the child tags down to this number. The
    // thumb tags start at 1001, 2001 and 3001, far below it, so picker thumbs are not mistaken for
    // band-aids on the body.
    static constexpr int kBandaidFirstTag = 10000;
    static constexpr int kLevelButtonTag = 1001;
    static constexpr int kNextRoomButtonTag = 1002;

    // What the scene graph does not show: the few facts tests ask the room.
    const PatientData& data() const { return data_; }
    int patient() const { return patient_.number; }
    int layout() const { return layout_; }
    int trayPage() const { return Tray_Page; }
    bool isArmed(int toolOrGrab) const { return Tool_Flags.at(static_cast<std::size_t>(toolOrGrab)); }
    bool isSoundArmed(int sound) const { return Sound_Flags.at(static_cast<std::size_t>(sound)); }
    fw::Vec2 touchPoint() const { return Touch_Point; }

    // The one door tests have into the room, for situations that input cannot
    // reach in a test's time (an eye spot at exactly 51, every flag at once).
    // Defined by the tests; the game never uses it.
    struct TestAccess;
    friend struct TestAccess;

    // One tool: its tray button, what pressing it brings, how it follows the
    // finger and how the end of a touch puts it away.
    struct ToolRow {
        int tool;                    // Tool::..., also the row's place in the table
        const char* buttonImage;
        int traySlot;                // 0..11: page traySlot / 4 + 1, left to right
        fw::Vec2 buttonAt;           // design point on its page
        void (Play_Area::*press)();  // the button's callback
        const char* helpCard;        // slid in by the press, or nullptr
        int arms;                    // sound armed by the press (Sound::None: none)
        Flow (Play_Area::*drag)();   // its branch of the moved hook
        Flow (Play_Area::*end)();    // its end of use in the ended hook
    };
    static const std::array<ToolRow, Tool::Count> kToolTable;

private:
    struct Picker {
        fw::MenuItemImage* background = nullptr;
        MenuPanel* backgroundPanel = nullptr;
        fw::MenuItemImage* close = nullptr;
        MenuPanel* closePanel = nullptr;
        std::vector<fw::MenuItemImage*> thumbs;
        std::vector<MenuPanel*> thumbPanels;
    };

    // Touch pipeline steps
    bool touchBeganOnBandaid();
    void touchBeganOnRotateButtons();
    void touchBeganOnLaser();
    bool touchBeganOnHealedCast();
    void followWithEyes();
    bool moveTool();
    void endTools();
    void moveXrayViewer();
    void moveSelectedBandaid();
    void moveLaser();
    void putPlateAway();
    void disableRoomTouches();
    void enableRoomTouches() { setTouchEnabled(true); }
    void tickMark(int mark);
    void celebrateWhenIdle();

    // Per-tool drag branches and ends of use, walked through kToolTable
    Flow dragBandaid();
    Flow dragCotton();
    Flow dragTweezers();
    Flow dragPlaster();
    Flow dragEyeDrops();
    Flow dragBloodPressure();
    Flow dragStethoscope();
    Flow dragShock();
    Flow dragDrip();
    Flow dragThermometer();
    Flow dragInjection();
    Flow dragMedicine();
    void moveDripBandaid();
    void moveFeverProps(bool in);
    Flow endBandaid();  // the touch-count rule may end the touch here
    Flow endCotton();
    Flow endTweezers();
    Flow endPlaster();
    Flow endEyeDrops();
    Flow endBloodPressure();
    Flow endStethoscope();
    Flow endShock();
    Flow endDrip();
    Flow endThermometer();
    Flow endInjection();
    Flow endMedicine();

    // Shared tool steps
    void pressToolButton(int tool);
    void showHelpCard(const char* image);
    void restartHealingTick();
    void stopHealingTick();
    void hideNavigation();
    void showNavigation();
    void hideToolButton(int tool);
    void showToolButton(int tool);
    void moveTo(fw::Node* n, float seconds, fw::Vec2 design);
    void placeAt(fw::Node* n, fw::Vec2 design);
    fw::Vec2 offset(fw::Vec2 design) const { return {Touch_Point.x + design.x * xScale, Touch_Point.y + design.y * yScale}; }
    float designY(float sceneY) const { return sceneY / yScale; }
    float designX(float sceneX) const { return sceneX / xScale; }
    void openPicker(Picker& p, bool bandaid);
    void closePicker(Picker& p);
    void restoreBlink();

    void leaveRoom(fw::MenuItemImage* item);
    void showExpression(const char* mood, bool normal);
    // Swings a node between its normal scale and factor times the mean scale, without end. It
    // stops every other action on the node first, so do not use it on a node whose current
    // movement must finish.
    void startPulse(fw::Node* n, float factor, float step);
    // The default anchor is the sprite's centre. Tools held at their tip or handle pass another
    // one, which changes the point that setPosition refers to.
    fw::Sprite* parkedSprite(const std::string& file, int z, fw::Vec2 anchor = {0.5f, 0.5f});
    // The counter is a non-const reference, so the caller has to pass a variable such as one of
    // the thumb tag members, not a plain number.
    void buildPicker(Picker& p, const char* thumbFormat, int count, int& tagCounter, void (Play_Area::*pick)(fw::Object*),
                     void (Play_Area::*close)());
    std::string patientImage(const char* suffix) const;
    // Shorthand for the design-to-scene conversion. Injury_All_Section_Create declares a local
    // lambda of the same name that hides this one inside its body.
    fw::Vec2 at(fw::Vec2 design) const { return ds.at(design.x, design.y); }

    const Patient& patient_;
    // Being a reference, it must be bound in the constructor's initialiser list and cannot be
    // changed later. The table it refers to has to outlive the room; the entries returned by
    // patientData do.
    const PatientData& data_;
    int layout_ = 0;

    // Room state (handles into the scene graph are non-owning)
    DesignSpace ds;
    fw::Size winSize;
    float xScale = 1, yScale = 1;
    fw::Vec2 Touch_Point;
    int Tray_Page = 1;
    std::array<bool, Grab::FlagCount> Tool_Flags{};
    std::array<bool, Sound::Count> Sound_Flags{};
    bool pickerFingerPending = false;
    static constexpr int kNoFinger = -1;
    int activeFinger = kNoFinger;
    // A picker opened by the end of this touch keeps the tray disabled.
    bool pickerOpened = false;
    std::array<fw::MenuItemImage*, kToolCount> toolItems{};
    std::array<MenuPanel*, kToolCount> toolPanels{};
    fw::MenuItemImage* nextPageItem = nullptr;
    MenuPanel* nextPagePanel = nullptr;
    fw::MenuItemImage* previousPageItem = nullptr;
    MenuPanel* previousPagePanel = nullptr;
    fw::MenuItemImage* levelItem = nullptr;
    fw::Menu* levelMenu = nullptr;
    fw::MenuItemImage* nextRoomItem = nullptr;
    fw::Menu* nextRoomMenu = nullptr;
    std::array<fw::Menu*, 3> inertTopMenus{};

    fw::Sprite* background = nullptr;
    fw::Sprite* trayPanel = nullptr;
    fw::Sprite* helpCard = nullptr;
    fw::Sprite* hintArrow = nullptr;
    fw::Sprite* plate = nullptr;
    fw::Sprite* plateDropPoint = nullptr;
    fw::Sprite* xrayViewer = nullptr;
    fw::Sprite* xrayLens = nullptr;
    fw::Sprite* light = nullptr;
    fw::Sprite* leftRotate = nullptr;
    fw::Sprite* rightRotate = nullptr;

    fw::Sprite* body = nullptr;
    fw::Sprite* face = nullptr;
    fw::Sprite* leftEye = nullptr;
    fw::Sprite* rightEye = nullptr;
    fw::Sprite* blinkOverlay = nullptr;
    // Animations and actions are not nodes, so no parent in the scene graph holds them. They are
    // kept through Ref, unlike the sprites, which are raw pointers to children.
    fw::Ref<fw::Animation> blinkAnimation;
    fw::Ref<fw::Action> blinkAnimate;
    fw::Ref<fw::Action> blinkForever;

    // Ailments
    std::array<fw::Sprite*, 6> wounds{};
    std::array<fw::Sprite*, 8> splinters{};
    // Index 0 is the arm fracture and index 1 the leg fracture. Cast_Counter, Fracture_Side and
    // the cast sprites rely on the same order.
    std::array<fw::Sprite*, 2> fractures{};
    std::array<fw::Sprite*, 8> eyeSpots{};
    // Sits on the face from the moment it is created, and its place does not depend on the drawn
    // layout.
    fw::Sprite* feverMask = nullptr;
    // Healing ticks collected per wound while a band-aid overlaps it. Nothing in the healing tick
    // lowers the count, so a wound that loses its band-aid carries on from where it stopped.
    std::array<int, 6> Wound_Counter{};
    // Ticks during which the arm cast (0) or leg cast (1) overlapped its fracture. Like the wound
    // counts, they survive a pause in contact.
    std::array<int, 2> Cast_Counter{};
    // Side of each fracture as stored in the layout data, 0 for left and 1 for right, copied
    // together with the fracture's position so that the two always agree.
    std::array<int, 2> Fracture_Side{};
    // The splinter note mark is decided by these flags, whereas the marks for wounds, fractures
    // and eyes are decided by sprite opacity.
    std::array<bool, 8> Splinter_Removed{};
    // Indexed by the kMark values. The two plaster markers follow the drawn fractures; the others
    // stay where the patient's table puts them.
    std::array<fw::Sprite*, kMarkerCount> markers{};

    // Band-aid bookkeeping and colour pickers
    int Bandaid_Next_Tag = kBandaidFirstTag;
    int Bandaid_Current_Tag = kBandaidFirstTag;
    int bandaidThumbTag = 1001;
    int injectionThumbTag = 2001;
    int plasterThumbTag = 3001;
    Picker bandaidPicker, injectionPicker, plasterPicker;

    // Instrument props
    fw::Sprite* cuff = nullptr;
    fw::Sprite* stethoscope = nullptr;
    fw::Sprite* heartMonitor = nullptr;
    fw::Sprite* heart = nullptr;
    fw::Ref<fw::Animation> heartAnimation;
    fw::Ref<fw::Action> heartBeat;
    fw::Label* heartRateLabel = nullptr;
    fw::Sprite* shockPaddles = nullptr;
    fw::Sprite* spark = nullptr;
    fw::Ref<fw::Animation> sparkAnimation;
    fw::Sprite* dripBottle = nullptr;
    fw::Ref<fw::Animation> dripAnimation;
    fw::Sprite* dripTube = nullptr;
    fw::Sprite* dripNeedle = nullptr;
    fw::Sprite* dripBandaid = nullptr;
    fw::Sprite* feverBag = nullptr;
    fw::Sprite* thermometerStand = nullptr;
    fw::Sprite* wallThermometer = nullptr;
    fw::ProgressTimer* thermometerRedLine = nullptr;
    fw::Label* temperatureLabel = nullptr;
    fw::Sprite* handThermometer = nullptr;
    fw::Sprite* syringePlunger = nullptr;
    fw::Sprite* syringeColour = nullptr;
    fw::Sprite* syringeDot = nullptr;
    fw::Sprite* syringe = nullptr;
    fw::Sprite* injectionSticker = nullptr;
    std::array<fw::Sprite*, 3> medicineDoses{};
    int Heartbeat_Count = 0;
    bool Bottle_Bandaid_Grabbed = false;
    int Medicine_Stage = 0;
    std::array<bool, 3> Medicine_Given{};
    fw::WeakRef<fw::ParticleSystem> heartRateParticles;

    // Skin tool sprites
    fw::Sprite* tweezers = nullptr;
    fw::Sprite* tweezersGrabPoint = nullptr;
    fw::Sprite* cleanCotton = nullptr;
    fw::Sprite* bloodyCotton = nullptr;
    fw::Sprite* eyeDropper = nullptr;
    fw::Ref<fw::Animation> eyeDropAnimation;
    fw::Sprite* dropperTip = nullptr;
    fw::Sprite* laser = nullptr;
    // Empty when the particle file could not be loaded, and the reference does not keep the beam
    // alive, so check it before each use.
    fw::WeakRef<fw::ParticleSystem> laserBeam;
    fw::Sprite* laserTip = nullptr;
    fw::Sprite* movingCast = nullptr;
    // Heals fracture 0 as legCast heals fracture 1. Each cast pulses together with its own sticker
    // once the bone has healed.
    fw::Sprite* armCast = nullptr;
    fw::Sprite* armCastSticker = nullptr;
    fw::Sprite* legCast = nullptr;
    fw::Sprite* legCastSticker = nullptr;
    fw::Sprite* Current_Bandaid = nullptr;
    int Bandaid_Selected_Tag = 0;
    int Bandaid_Rotate_Tag = 0;
    int Bandaid_Touch_Count = 0;
    int Splinter_Grabbed = 0;
    std::array<bool, 2> Eye_Drop_Given{};
    bool Laser_Active = false;
    int Cast_Slot = 0;
    Rgb Cast_Colour{255, 255, 255};

    // Reactions and note
    bool Face_Is_Normal = false;
    fw::Ref<fw::Animation> expressionAnimation;
    fw::Ref<fw::Action> expressionAnimate;
    fw::Ref<fw::Action> expressionForever;
    fw::MenuItemImage* noteItem = nullptr;
    fw::Menu* noteMenu = nullptr;
    fw::MenuItemImage* noteCloseItem = nullptr;
    fw::Menu* noteCloseMenu = nullptr;
    fw::Sprite* noteSheet = nullptr;
    std::array<fw::Sprite*, kNoteMarkCount> noteMarks{};
    // Ours, beyond the game's design: the reward for a full note comes once a visit.
    bool wellCelebrated = false;
};
