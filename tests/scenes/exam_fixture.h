// The examination room under test: a room for any patient and seed, the tray
// buttons by tool, a finger that drags in small steps like a child's, and the
// room's parts as the scene graph shows them.
//
// Tests read the room through its nodes (what a dump shows: picture, point,
// scale, opacity, visibility, running actions) and a few named queries; they
// reach a situation by touches and time. Where input cannot reach it in a
// test's time, Play_Area::TestAccess below is the one door in.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/label.h"
#include "fw/particle_system.h"
#include "fw/progress_timer.h"
#include "game_fixture.h"
#include "shell/MenuPanel.h"

// Situations no child's touch reaches in a test's time.
struct Play_Area::TestAccess {
    static void armSound(Play_Area& r, int sound) { r.Sound_Flags.at(static_cast<std::size_t>(sound)) = true; }
    // Every tool in the hand and every target marker showing at once.
    static void armEverything(Play_Area& r) {
        r.Tool_Flags.fill(true);
        for (fw::Sprite* m : r.markers) m->setVisible(true);
    }
    // Lays a wound or a splinter somewhere else, so that a test works on it alone.
    static void placeWound(Play_Area& r, int i, fw::Vec2 at) { r.wounds.at(static_cast<std::size_t>(i))->setPosition(at); }
    static void placeSplinter(Play_Area& r, int i, fw::Vec2 at) {
        r.splinters.at(static_cast<std::size_t>(i))->setPosition(at);
    }
    static void setEyeSpotOpacity(Play_Area& r, int i, int opacity) {
        r.eyeSpots.at(static_cast<std::size_t>(i))->setOpacity(static_cast<std::uint8_t>(opacity));
    }
    // A mark on the note ticked as its treatment would tick it.
    static void tick(Play_Area& r, int mark) { r.tickMark(mark); }
};

// Handles to the room's nodes, found once the room is built, by the pictures
// they start with and their order among the room's children.
struct RoomParts {
    struct Picker {
        const MenuPanel* backgroundPanel = nullptr;
        const MenuPanel* closePanel = nullptr;
        const fw::MenuItemImage* close = nullptr;
        std::vector<const fw::MenuItemImage*> thumbs;
        std::vector<const MenuPanel*> thumbPanels;
    };
    const fw::Sprite *background, *trayPanel, *body, *face, *leftEye, *rightEye, *blinkOverlay, *feverMask;
    const fw::Sprite *plate, *plateDropPoint, *xrayViewer, *xrayLens, *light, *leftRotate, *rightRotate, *helpCard,
        *hintArrow;
    std::array<const fw::Sprite*, kMarkerCount> markers{};
    std::array<const fw::Sprite*, 6> wounds{};
    std::array<const fw::Sprite*, 8> splinters{};
    std::array<const fw::Sprite*, 2> fractures{};
    std::array<const fw::Sprite*, 8> eyeSpots{};
    const fw::Sprite *cuff, *stethoscope, *heartMonitor, *heart, *shockPaddles, *spark, *dripBottle, *dripTube, *dripNeedle,
        *dripBandaid, *feverBag, *wallThermometer, *handThermometer, *syringePlunger, *syringeColour, *syringe,
        *injectionSticker;
    std::array<const fw::Sprite*, 3> medicineDoses{};
    const fw::Label *heartRateLabel = nullptr, *temperatureLabel = nullptr;
    const fw::ProgressTimer* thermometerRedLine = nullptr;
    const fw::Sprite *tweezers, *tweezersGrabPoint, *cleanCotton, *bloodyCotton, *eyeDropper, *dropperTip, *laser, *laserTip, *movingCast,
        *armCast, *armCastSticker, *legCast, *legCastSticker;
    const fw::ParticleSystem* laserBeam = nullptr;
    std::array<const MenuPanel*, Tool::Count> toolPanels{};
    const MenuPanel *nextPagePanel = nullptr, *previousPagePanel = nullptr;
    const fw::MenuItemImage *nextPageItem = nullptr, *previousPageItem = nullptr, *levelItem = nullptr,
                      *nextRoomItem = nullptr, *noteItem = nullptr, *noteCloseItem = nullptr;
    const fw::Menu *levelMenu = nullptr, *nextRoomMenu = nullptr, *noteMenu = nullptr, *noteCloseMenu = nullptr;
    std::array<const fw::Menu*, 3> inertTopMenus{};
    const fw::Sprite* noteSheet = nullptr;
    std::array<const fw::Sprite*, kNoteMarkCount> noteMarks{};
    Picker bandaidPicker, injectionPicker, plasterPicker;
};

class ExamFixture : public GameFixture {
protected:
    Play_Area* open(int patient = 1, std::uint64_t seed = 1) {
        Patient_Selection_Global = patient;
        director().random().seed(seed);
        show(Play_Area::roomScene(patient));
        room = dynamic_cast<Play_Area*>(running()->getChildren()[0].get());
        if (room) findParts(patient);
        return room;
    }
    // The room of `patient` with ailment layout `layout`, through the seed that draws it.
    Play_Area* openWithLayout(int patient, int layout) {
        for (std::uint64_t seed = 1; seed < 64; ++seed)
            if (open(patient, seed)->layout() == layout) return room;
        ADD_FAILURE() << "no seed draws layout " << layout;
        return room;
    }
    bool ticked(int mark) const { return parts.noteMarks[mark]->getTextureFile() == "Patient_Desies_Mark.png"; }
    bool anyToolArmed() const {
        for (int f = 0; f < Grab::FlagCount; ++f)
            if (room->isArmed(f)) return true;
        return false;
    }
    fw::Sprite* bandaid(int i = 0) { return dynamic_cast<fw::Sprite*>(room->getChildByTag(Play_Area::kBandaidFirstTag + i)); }
    fw::ParticleSystem* particlesFrom(const std::string& file) {
        for (const auto& c : room->getChildren())
            if (auto* p = dynamic_cast<fw::ParticleSystem*>(c.get()); p && p->sourceFile() == file) return p;
        return nullptr;
    }

    // Tray buttons: the page each tool's button is on and its point there.
    static int pageOf(int tool) { return kButtons[tool].page; }
    static fw::Vec2 buttonAt(int tool) { return kButtons[tool].at; }
    // Turns the tray to the tool's page and puts a finger down on its button.
    void press(int tool) {
        const int page = pageOf(tool);
        while (room->trayPage() < page) tap({140, 240});
        while (room->trayPage() > page) tap({40, 240});
        finger = buttonAt(tool);
        down(finger);
    }
    // Moves the finger to `to` in `steps` moves.
    void dragTo(fw::Vec2 to, int steps = 6) {
        const fw::Vec2 from = finger;
        for (int i = 1; i <= steps; ++i) {
            finger = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
            move(finger);
        }
    }
    void lift() { up(finger); }
    // One whole use of a tool: press its button, drag onto `to`, lift.
    void use(int tool, fw::Vec2 to) {
        press(tool);
        dragTo(to);
        lift();
    }
    void touchAt(fw::Vec2 p) {
        finger = p;
        down(p);
    }
    // A band-aid dropped at `at` and its picker closed without a choice: it
    // stays, plain, and the healing tick starts again from the close.
    void layBandaid(fw::Vec2 at) {
        use(Tool::Bandaid, at);
        seconds(0.25);
        tap(kPickerClose);
        frames(1);
    }
    bool parked(const fw::Node* n) const { return n->getPosition() == kOffScreen; }
    bool pickerOpen(const RoomParts::Picker& p) const { return p.backgroundPanel->getPosition() != kOffScreen; }

    // The pickers' close button (the note's shrunk one sits on its very centre).
    static constexpr fw::Vec2 kPickerClose{724, 516};

    Play_Area* room = nullptr;
    RoomParts parts;
    fw::Vec2 finger;

private:
    struct Button {
        int page;
        fw::Vec2 at;
    };
    // By tool, in the touch hooks' order.
    static constexpr std::array<Button, Tool::Count> kButtons = {{
        {1, {285, 95}},  // blood pressure
        {1, {90, 93}},   // stethoscope
        {1, {473, 95}},  // shock
        {1, {670, 88}},  // drip
        {2, {95, 90}},   // thermometer
        {2, {285, 90}},  // tweezers
        {2, {477, 85}},  // cotton
        {2, {665, 88}},  // band-aid
        {3, {95, 87}},   // eye operation
        {3, {295, 97}},  // injection
        {3, {475, 88}},  // medicine
        {3, {665, 88}},  // plaster
    }};

    fw::Sprite* sprite(const std::string& file, int nth = 0) {
        for (const auto& c : room->getChildren()) {
            auto* s = dynamic_cast<fw::Sprite*>(c.get());
            if (s && !dynamic_cast<fw::Label*>(s) && s->getTextureFile() == file && nth-- == 0) return s;
        }
        return nullptr;
    }
    template <class T>
    T* child(int nth = 0) {
        for (const auto& c : room->getChildren())
            if (auto* t = dynamic_cast<T*>(c.get()); t && nth-- == 0) return t;
        return nullptr;
    }
    // The menu holding an item with picture `file`, and that item.
    template <class M = fw::Menu>
    M* menu(const std::string& file, int nth = 0, const fw::MenuItemImage** item = nullptr) {
        for (const auto& c : room->getChildren()) {
            auto* m = dynamic_cast<M*>(c.get());
            if (!m || m->getChildren().empty()) continue;
            auto* i = dynamic_cast<fw::MenuItemImage*>(m->getChildren()[0].get());
            if (!i || !i->getNormalImage() || i->getNormalImage()->getTextureFile() != file || nth-- != 0) continue;
            if (item) *item = i;
            return m;
        }
        return nullptr;
    }
    void findPicker(RoomParts::Picker& p, int nth, const char* thumbFormat, int count) {
        p = {};
        p.backgroundPanel = menu<MenuPanel>("Bandaid_Color_Bg.png", nth);
        p.closePanel = menu<MenuPanel>("Bandaid_Color_Close.png", nth, &p.close);
        for (int i = 1; i <= count; ++i) {
            const fw::MenuItemImage* thumb = nullptr;
            p.thumbPanels.push_back(menu<MenuPanel>(numberedName(thumbFormat, i), 0, &thumb));
            p.thumbs.push_back(thumb);
        }
    }
    void findParts(int patient) {
        RoomParts& r = parts;
        r = {};
        const std::string n = std::to_string(patient);
        const std::string castOwner = "Monster" + std::to_string(patientData(patient).bodyNumber);
        r.background = sprite("PlayArea_Bad_Bg.png");
        r.trayPanel = sprite("Btn_Pannel.png");
        r.body = sprite(patientData(patient).bodyImage);
        r.face = sprite("Monster" + n + "_Sad.png");
        r.leftEye = sprite("Monster" + n + "_Eye_Left.png");
        r.rightEye = sprite("Monster" + n + "_Eye_Right.png");
        r.blinkOverlay = sprite("Monster" + n + "_Eye_Close0.png");
        r.feverMask = sprite("Fever_Facemask_Monster" + n + ".png");
        r.plate = sprite("PlayArea_Plate.png");
        r.plateDropPoint = sprite("Plate_Intersect_Point.png");
        r.xrayViewer = sprite("PlayArea_X-Ray.png");
        r.xrayLens = sprite("XRay_Blend.png");
        r.light = sprite("PlayArea_Light.png");
        r.leftRotate = sprite("Left_Rotate.png");
        r.rightRotate = sprite("Right_Rotate.png");
        r.helpCard = sprite("Blank_Help.png");
        r.hintArrow = sprite("Arrow_Notify.png");
        for (int i = 0; i < kMarkerCount; ++i) r.markers[i] = sprite("Notification.png", i);
        for (int i = 0; i < 6; ++i) r.wounds[i] = sprite("Blood" + std::to_string(i % 3 + 1) + ".png", i / 3);
        // The tweezers' hidden grab point wears the first splinter picture too, and comes first.
        for (int i = 0; i < 8; ++i)
            r.splinters[i] = sprite("Craker" + std::to_string(i % 4 + 1) + ".png", i / 4 + (i % 4 == 0 ? 1 : 0));
        for (int i = 0; i < 2; ++i) r.fractures[i] = sprite("Plaster_Problem.png", i);
        for (int i = 0; i < 8; ++i) r.eyeSpots[i] = sprite("Eye_Problem" + std::to_string(i % 2 + 1) + ".png", i / 2);
        r.cuff = sprite("Btn_Bloodpressure.png");
        r.stethoscope = sprite("Stethoscope_Move.png");
        r.heartMonitor = sprite("Heart_Beat_Tv.png");
        r.heart = sprite("Heart_Beat1.png");
        r.shockPaddles = sprite("Shock_Move.png");
        r.spark = sprite("Shock_Electric_Light1.png");
        r.dripBottle = sprite("Glucose_Bottle0.png");
        r.dripTube = sprite(patientData(patient).dripTubeImage);
        r.dripNeedle = sprite("Glucose_Bottle_Needle.png");
        r.dripBandaid = sprite("Glucose_Bottle_Bandaid.png");
        r.feverBag = sprite("Fever_Bag.png");
        r.wallThermometer = sprite("Fever_Tharmmeter.png");
        r.handThermometer = sprite("Fever_Tharmmeter_Move.png");
        r.syringePlunger = sprite("Injection_Push.png");
        r.syringeColour = sprite("Injection_Color_Change.png");
        r.syringe = sprite("Injection_Serine.png");
        r.injectionSticker = sprite("Injection_Imoji1.png");
        for (int i = 0; i < 3; ++i) r.medicineDoses[i] = sprite("Medicine" + std::to_string(i + 1) + ".png");
        r.heartRateLabel = child<fw::Label>(0);
        r.temperatureLabel = child<fw::Label>(1);
        r.thermometerRedLine = child<fw::ProgressTimer>();
        r.tweezers = sprite("Plucker_Craker_Remover1.png");
        r.tweezersGrabPoint = sprite("Craker1.png");
        r.cleanCotton = sprite("Cotten_Injury_Remover_Plain.png");
        r.bloodyCotton = sprite("Cotten_Injury_Remover_Blood.png");
        r.eyeDropper = sprite("Eye_Drop1.png");
        r.dropperTip = sprite("Eye_Drop_Intersect.png");
        r.laser = sprite("Btn_Eye_Operation_Laser.png");
        r.laserTip = sprite("Laser_Particals_Intersect.png");
        r.laserBeam = particlesFrom("Laser_Particals.plist");
        r.movingCast = sprite("Plaster_Move.png");
        r.armCast = sprite(castOwner + "_Hand_Plaster.png");
        r.armCastSticker = sprite("Plaster_Imoji1.png", 0);
        r.legCast = sprite(castOwner + "_Leg_Plaster.png");
        r.legCastSticker = sprite("Plaster_Imoji1.png", 1);
        for (const auto& row : Play_Area::kToolTable) r.toolPanels[row.tool] = menu<MenuPanel>(row.buttonImage);
        r.nextPagePanel = menu<MenuPanel>("Button_Next.png", 0, &r.nextPageItem);
        r.previousPagePanel = menu<MenuPanel>("Button_Previous.png", 0, &r.previousPageItem);
        r.levelMenu = menu("menu_level.png", 0, &r.levelItem);
        r.nextRoomMenu = menu("next_level.png", 0, &r.nextRoomItem);
        r.noteMenu = menu("Patient_Desies.png", 0, &r.noteItem);
        r.noteCloseMenu = menu("Bandaid_Color_Close.png", 3, &r.noteCloseItem);
        r.inertTopMenus = {menu("Back_To_PlayArea.png"), menu("Menu_Home.png"),
                           menu(sound_On_Off == 1 ? "Menu_Soundon.png" : "Menu_Soundoff.png")};
        r.noteSheet = sprite("Patient_Desies_Note.png");
        for (int i = 0; i < kNoteMarkCount; ++i) r.noteMarks[i] = sprite("Patient_Desies_Plain.png", i);
        findPicker(r.bandaidPicker, 0, "Bandaid_Color_Thumb%d.png", 20);
        findPicker(r.injectionPicker, 1, "Injection_Color_Thumb%d.png", 15);
        findPicker(r.plasterPicker, 2, "Plaster_Color_Thumb%d.png", 20);
    }
};
