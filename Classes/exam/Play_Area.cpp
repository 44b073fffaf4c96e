#include "exam/Play_Area.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "exam/Blood_Pressure.h"
#include "common/Globals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Level_Selection.h"
#include "shell/MenuPanel.h"
#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "shell/demoClass.h"
#include "fw/log.h"
#include "fw/texture.h"

namespace {
struct ToolSlot {
    const char* image;
    void (Play_Area::*callback)();
    fw::Vec2 at;
};
// Tray order: pages of four, left to right.
const std::array<ToolSlot, Play_Area::kToolCount> kTools = {{
    {"Btn_Heartbeat.png", &Play_Area::Btn_HeartbeatAction, {90, 93}},
    {"Btn_Bloodpressure.png", &Play_Area::Btn_BloodpressureAction, {285, 95}},
    {"Btn_Shock.png", &Play_Area::Btn_ShockAction, {473, 95}},
    {"Btn_Bottle.png", &Play_Area::Btn_BottleAction, {670, 88}},
    {"Btn_Fever.png", &Play_Area::Btn_FeverAction, {95, 90}},
    {"Btn_Crackers_Remover.png", &Play_Area::Btn_Crackers_RemoverAction, {285, 90}},
    {"Btn_Injury.png", &Play_Area::Btn_InjuryAction, {477, 85}},
    {"Btn_Bandaid.png", &Play_Area::Btn_BandaidAction, {665, 88}},
    {"Btn_Eye_Operation.png", &Play_Area::Btn_Eye_OperationAction, {95, 87}},
    {"Btn_Injection.png", &Play_Area::Btn_InjectionAction, {295, 97}},
    {"Btn_Medicine.png", &Play_Area::Btn_MedicineAction, {475, 88}},
    {"Btn_Plaster.png", &Play_Area::Btn_PlasterAction, {665, 88}},
}};

struct SoundFlag {
    const char* file;
    bool loop;
};
const std::array<SoundFlag, 14> kSounds = {{
    {"Crack_Plate_Drop.mp3", false}, {"HeartBeat.mp3", true},     {"Electro_Shock.mp3", false},
    {"Ouch.mp3", false},             {"Thank_You.mp3", false},    {"Fever.mp3", false},
    {"Ouch.mp3", false},             {"Injury_Remover.mp3", true}, {"Bandaid.mp3", false},
    {"EyeDrops.mp3", false},         {"EyeLaser.mp3", true},      {"Ouch.mp3", false},
    {"Medicine.mp3", false},         {"Plaster.mp3", false},
}};
// The stethoscope's heartbeat leads, the splinter's crack follows the ouch.
constexpr std::array<int, 14> kSoundOrder = {1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13};

constexpr std::array<float, 6> kNoteRows = {755, 625, 485, 380, 255, 130};
constexpr const char* kReadingFont = "BEBAS";
constexpr const char* kTickImage = "Patient_Desies_Mark.png";

std::uint8_t woundOpacityFor(int counter, std::uint8_t current) {
    if (counter < 1 || counter > 7) return current;
    return static_cast<std::uint8_t>(175 - 25 * counter);
}

bool overlaps(fw::Node* a, fw::Node* b) { return a && b && a->boundingBox().intersectsRect(b->boundingBox()); }
}  // namespace

const fw::Vec2 Play_Area::kParked{10000, 10000};

Play_Area::Play_Area(int patient) : data_(patientData(patient)) {}

std::string Play_Area::patientImage(const char* suffix) const {
    return "Monster" + std::to_string(data_.number) + "_" + suffix;
}

fw::Sprite* Play_Area::parkedSprite(const std::string& file, int z, fw::Vec2 anchor) {
    fw::Sprite* s = fw::Sprite::create(file);
    s->setScale(xScale, yScale);
    s->setAnchorPoint(anchor);
    s->setPosition(kParked);
    addChild(s, z);
    return s;
}

bool Play_Area::init() {
    if (!XTLayer::init()) return false;
    demoClass::ZylPromotion_ShowHomeScreenPopup(false);
    setKeypadEnabled(true);
    Bandaid_Next_Tag = Bandaid_Current_Tag = kBandaidFirstTag;
    Bandaid_Thumb_Tag = 1001;
    Injection_Thumb_Tag = 2001;
    Plaster_Thumb_Tag = 3001;
    setTouchEnabled(true);
    const DesignSpace ds = DesignSpace::read();
    winSize = ds.win;
    xScale = ds.sx;
    yScale = ds.sy;

    background = ds.place(this, fw::Sprite::create("PlayArea_Bad_Bg.png"), 384, 512, 0);
    Create_Monster();
    trayPanel = ds.place(this, fw::Sprite::create("Btn_Pannel.png"), 384, 95, 0);

    if (data_.inertTopButtons) {
        const char* sound = sound_On_Off == 1 ? "Menu_Soundon.png" : "Menu_Soundoff.png";
        const std::array<std::pair<const char*, fw::Vec2>, 3> inert = {
            {{"Back_To_PlayArea.png", {100, 850}}, {"Menu_Home.png", {100, 845}}, {sound, {100, 845}}}};
        for (std::size_t i = 0; i < inert.size(); ++i) {
            auto* item = fw::MenuItemImage::create(inert[i].first, inert[i].first);
            item->setScale(xScale, yScale);
            fw::Menu* menu = singleButtonMenu(item, ds.at(inert[i].second.x, 1300));
            menu->setTouchEnabled(false);  // decoration here: they never answer
            addChild(menu, 50);
            menu->runAction(fw::moveTo(0.5f, ds.at(inert[i].second.x, inert[i].second.y)));
            inertTopMenus[i] = menu;
        }
    }

    auto pagingButton = [&](const char* image, void (Play_Area::*cb)(), float x, fw::MenuItemImage*& item,
                            MenuPanel*& panel) {
        item = fw::MenuItemImage::create(image, image, this, cb);
        item->setScale(xScale, yScale);
        panel = MenuPanel::create(item, nullptr);
        panel->setPosition(ds.at(x, 240));
        addChild(panel, 8);
    };
    pagingButton("Button_Next.png", &Play_Area::NextAction, 140, nextPageItem, nextPagePanel);
    pagingButton("Button_Previous.png", &Play_Area::PreviousAction, 40, previousPageItem, previousPagePanel);

    buildPicker(bandaidPicker, "Bandaid_Color_Thumb%d.png", 20, Bandaid_Thumb_Tag, &Play_Area::BandaidColorAction,
                &Play_Area::BandaidColorCloseAction);
    leftRotate = ds.place(this, fw::Sprite::create("Left_Rotate.png"), 1000, 420, 0);
    rightRotate = ds.place(this, fw::Sprite::create("Right_Rotate.png"), 1000, 420, 0);
    buildPicker(injectionPicker, "Injection_Color_Thumb%d.png", 15, Injection_Thumb_Tag,
                &Play_Area::InjectionColorAction, &Play_Area::InjectionColorCloseAction);
    buildPicker(plasterPicker, "Plaster_Color_Thumb%d.png", 20, Plaster_Thumb_Tag, &Play_Area::PlasterColorAction,
                &Play_Area::PlasterColorCloseAction);

    Create_All_Button();
    Tray_Page = 1;
    Button_Display(Tray_Page);

    Create_All_Notification();
    Injury_All_Section_Create();
    Patient_Desies_Create();

    helpCard = ds.place(this, fw::Sprite::create("Blank_Help.png"), 83, 355, 50);
    hintArrow = ds.place(this, fw::Sprite::create("Arrow_Notify.png"), 700, 500, 0);
    hintArrow->runAction(
        fw::repeatForever(fw::sequence({fw::moveTo(1.f, ds.at(700, 510)), fw::moveTo(1.f, ds.at(700, 490))})));

    schedule(&Play_Area::Touch_Enable_Check, 1.0f);
    GoogleAnalytics::sendScreen("Quibbleton_Char" + std::to_string(data_.number) + "_Play_Area");

    auto navButton = [&](const char* image, void (Play_Area::*cb)(), float y, int tag, fw::MenuItemImage*& item,
                         fw::Menu*& menu) {
        item = fw::MenuItemImage::create(image, image, this, cb);
        item->setScale(xScale, yScale * 0.8f);
        item->setTag(tag);
        menu = singleButtonMenu(item, ds.at(90, y));
        addChild(menu, 100);
    };
    navButton("menu_level.png", &Play_Area::method_one, 800, kLevelButtonTag, levelItem, levelMenu);
    navButton("next_level.png", &Play_Area::method_two, 700, kNextRoomButtonTag, nextRoomItem, nextRoomMenu);
    return true;
}

void Play_Area::buildPicker(Picker& p, const char* thumbFormat, int count, int& tagCounter,
                            void (Play_Area::*pick)(), void (Play_Area::*close)()) {
    auto parkedPanel = [&](fw::MenuItemImage* item) {
        MenuPanel* panel = MenuPanel::create(item, nullptr);
        panel->setPosition(kParked);
        addChild(panel, 200);
        return panel;
    };
    p.background = fw::MenuItemImage::create("Bandaid_Color_Bg.png", "Bandaid_Color_Bg.png");
    p.background->setScale(xScale, yScale);
    p.backgroundPanel = parkedPanel(p.background);
    p.close = fw::MenuItemImage::create("Bandaid_Color_Close.png", "Bandaid_Color_Close.png", this, close);
    p.close->setScale(0.f);
    p.closePanel = parkedPanel(p.close);
    for (int i = 1; i <= count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, thumbFormat, i);
        auto* thumb = fw::MenuItemImage::create(name, name, this, pick);
        thumb->setScale(0.f);
        thumb->setTag(tagCounter++);
        p.thumbs.push_back(thumb);
        p.thumbPanels.push_back(parkedPanel(thumb));
    }
}

void Play_Area::Create_Monster() {
    const DesignSpace ds = DesignSpace::read();
    body = ds.place(this, fw::Sprite::create("Monster" + std::to_string(data_.bodyNumber) + "_Body.png"), data_.body.x,
                    data_.body.y, 0);
    face = ds.place(this, fw::Sprite::create(patientImage("Sad.png")), data_.face.x, data_.face.y, 0);
    auto eye = [&](const char* image, fw::Vec2 at) {
        fw::Sprite* e = fw::Sprite::create(patientImage(image));
        e->setPosition(ds.at(at.x, at.y));
        e->setScale(ds.buttonScale());
        e->setAnchorPoint(data_.eyeAnchor);
        e->setRotation(0.f);
        addChild(e, 2);
        return e;
    };
    leftEye = eye("Eye_Left.png", data_.leftEye);
    rightEye = eye("Eye_Right.png", data_.rightEye);
    blinkOverlay = ds.place(this, fw::Sprite::create(patientImage("Eye_Close0.png")), data_.face.x, data_.face.y, 2);

    std::vector<std::string> frames;
    for (int f : data_.blinkFrames) frames.push_back(patientImage(("Eye_Close" + std::to_string(f) + ".png").c_str()));
    blinkAnimation = fw::Animation::create(frames, 0.1f);
    blinkAnimate = fw::animate(blinkAnimation.get());
    blinkForever = fw::repeatForever(fw::sequence({blinkAnimate.get(), fw::delayTime(5.f)}));
    blinkOverlay->runAction(blinkForever.get());
}

void Play_Area::Create_All_Button() {
    const DesignSpace ds = DesignSpace::read();
    for (int i = 0; i < kToolCount; ++i) {
        toolItems[i] = fw::MenuItemImage::create(kTools[i].image, kTools[i].image, this, kTools[i].callback);
        toolItems[i]->setScale(xScale, yScale);
        toolPanels[i] = MenuPanel::create(toolItems[i], nullptr);
        toolPanels[i]->setPosition(kParked);
        addChild(toolPanels[i]);
    }
    plate = ds.place(this, fw::Sprite::create("PlayArea_Plate.png"), 1000, 285, 0);
    plate->setFlipX(true);
    plateDropPoint = ds.place(this, fw::Sprite::create("Plate_Intersect_Point.png"), 670, 290, 0);
    xrayViewer = parkedSprite("PlayArea_X-Ray.png", 70, {0.4f, 0.f});
    xrayLens = parkedSprite("XRay_Blend.png", 70);
    xrayLens->setOpacity(255);
    xrayLens->setBlendFunc(fw::kBlendInvert);
    light = parkedSprite("PlayArea_Light.png", 0);
}

void Play_Area::Button_Display(int page) {
    const DesignSpace ds = DesignSpace::read();
    if (page < 1 || page > 3) {
        fw::log("tray page %d does not exist", page);
        return;
    }
    nextPageItem->setOpacity(255);
    previousPageItem->setOpacity(255);
    nextPagePanel->setEnabled(true);
    previousPagePanel->setEnabled(true);
    xrayViewer->setPosition(ds.at(data_.xrayViewer.x, data_.xrayViewer.y));
    xrayLens->setPosition(ds.at(660, 315));
    for (int slot = 0; slot < 4; ++slot) {
        const int i = (page - 1) * 4 + slot;
        toolPanels[i]->setPosition(ds.at(kTools[i].at.x, kTools[i].at.y));
    }
    if (page == 1) {
        previousPageItem->setOpacity(50);
        previousPagePanel->setEnabled(false);
    } else if (page == 3) {
        nextPageItem->setOpacity(50);
        nextPagePanel->setEnabled(false);
    }
}

void Play_Area::HideMenu() {
    for (fw::Node* n : {static_cast<fw::Node*>(light), static_cast<fw::Node*>(plate),
                        static_cast<fw::Node*>(xrayViewer), static_cast<fw::Node*>(xrayLens)})
        n->setPosition(kParked);
    for (MenuPanel* p : toolPanels) p->setPosition(kParked);
}

void Play_Area::NextAction() {
    Stop_All_Button_Action();
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    if (Tray_Page > 2) return;
    ++Tray_Page;
    HideMenu();
    Button_Display(Tray_Page);
}

void Play_Area::PreviousAction() {
    Stop_All_Button_Action();
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    if (Tray_Page < 2) return;
    --Tray_Page;
    HideMenu();
    Button_Display(Tray_Page);
}

void Play_Area::Enable_Disable_Button(bool flag) {
    for (MenuPanel* p : toolPanels) p->setEnabled(flag);
    if (noteMenu) noteMenu->setEnabled(flag);
}

void Play_Area::Stop_All_Button_Action() { Reset_Flag(); }

void Play_Area::Touch_Enable_Check() {
    if (TouchCheck != 1) return;
    for (MenuPanel* p : toolPanels) p->setTouchEnabled(true);
    if (noteMenu) noteMenu->setTouchEnabled(true);
    setTouchEnabled(true);
    TouchCheck = 0;
}

void Play_Area::leaveRoom(fw::MenuItemImage* item) {
    item->setEnabled(false);
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("other button.mp3");
    setTouchEnabled(false);
    setKeypadEnabled(false);
}

void Play_Area::method_one() {
    leaveRoom(levelItem);
    fw::Director::shared().replaceScene(Level_Selection::scene());
}

void Play_Area::method_two() {
    fw::Scene* chair = SceneRegistry::shared().make("Dentist_View");
    leaveRoom(nextRoomItem);
    if (chair) {
        fw::Director::shared().replaceScene(chair);
        return;
    }
    fw::log("room \"%s\" is not in this build", "Dentist_View");
    // Staying put: the room must stay usable.
    nextRoomItem->setEnabled(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
}

void Play_Area::keyBackClicked() { fw::Director::shared().replaceScene(Level_Selection::scene()); }

void Play_Area::Create_All_Notification() {
    const DesignSpace ds = DesignSpace::read();
    const float small = (xScale + yScale) * 0.7f / 2.f;
    for (int i = 0; i < kMarkerCount; ++i) {
        markers[i] = ds.place(this, fw::Sprite::create("Notification.png"), data_.markers[i].x, data_.markers[i].y, 0);
        markers[i]->setVisible(false);
        markers[i]->runAction(fw::repeatForever(
            fw::sequence({fw::scaleTo(0.2f, xScale, yScale), fw::scaleTo(0.2f, small)})));
    }
}

void Play_Area::Injury_All_Section_Create() {
    const DesignSpace ds = DesignSpace::read();
    auto at = [&](fw::Sprite* s, float x, float y) {
        s->setPosition(ds.at(x, y));
        return s;
    };
    // Instruments
    cuff = parkedSprite("Btn_Bloodpressure.png", 50);
    stethoscope = parkedSprite("Stethoscope_Move.png", 50, {0.85f, 0.9f});
    heartMonitor = at(parkedSprite("Heart_Beat_Tv.png", 15), 1000, 285);
    heart = at(parkedSprite("Heart_Beat1.png", 15), 1000, 300);
    heartAnimation = fw::Animation::create({"Heart_Beat1.png", "Heart_Beat2.png", "Heart_Beat1.png"}, 0.1f);
    heartBeat = fw::repeatForever(fw::sequence({fw::animate(heartAnimation.get()), fw::delayTime(0.5f)}));
    heartRateLabel = fw::Label::create("00", kReadingFont, 70);
    heartRateLabel->setColor(fw::kWhite);
    ds.place(this, heartRateLabel, 1000, 300, 15);
    shockPaddles = parkedSprite("Shock_Move.png", 50, {0.15f, 0.9f});
    spark = parkedSprite("Shock_Electric_Light1.png", 50, {0.15f, 0.9f});
    sparkAnimation = fw::Animation::create({"Shock_Electric_Light0.png", "Shock_Electric_Light1.png",
                                            "Shock_Electric_Light0.png", "Shock_Electric_Light0.png",
                                            "Shock_Electric_Light1.png", "Shock_Electric_Light0.png"},
                                           0.1f);
    dripBottle = at(parkedSprite("Glucose_Bottle0.png", 15), -150, 555);
    std::vector<std::string> drip;
    for (int i = 0; i <= 5; ++i) drip.push_back("Glucose_Bottle" + std::to_string(i) + ".png");
    drip.push_back("Glucose_Bottle0.png");
    dripAnimation = fw::Animation::create(drip, 0.1f);
    dripTube = at(parkedSprite("Glucose_Bottle_Pipe_Move.png", 15), -150, 443);
    dripNeedle = parkedSprite("Glucose_Bottle_Needle.png", 50);
    dripBandaid = parkedSprite("Glucose_Bottle_Bandaid.png", 50);
    feverBag = at(parkedSprite("Fever_Bag.png", 5), 384, 1300);
    thermometerStand = at(parkedSprite("Fever_Stand.png", 5), 1000, 595);
    thermometerStand->setFlipX(true);
    wallThermometer = at(parkedSprite("Fever_Tharmmeter.png", 5), 1000, 595);
    thermometerRedLine = fw::ProgressTimer::create(fw::Sprite::create("Fever_Redline.png"));
    thermometerRedLine->setType(fw::ProgressTimer::Type::Bar);
    thermometerRedLine->setMidpoint({0, 0});
    thermometerRedLine->setBarChangeRate({1, 0});
    thermometerRedLine->setPercentage(0);
    thermometerRedLine->setRotation(90);
    ds.place(this, thermometerRedLine, 1000, 585, 5);
    temperatureLabel = fw::Label::create("00", kReadingFont, 35);
    temperatureLabel->setColor(fw::kBlack);
    ds.place(this, temperatureLabel, 1000, 725, 5);
    handThermometer = parkedSprite("Fever_Tharmmeter_Move.png", 50);
    syringePlunger = parkedSprite("Injection_Push.png", 50);
    syringeColour = parkedSprite("Injection_Color_Change.png", 50);
    syringeDot = parkedSprite("Injection_Dot.png", 50);
    syringe = parkedSprite("Injection_Serine.png", 50);
    injectionSticker = parkedSprite("Injection_Imoji1.png", 50);
    for (int i = 0; i < 3; ++i) medicineDoses[i] = parkedSprite("Medicine" + std::to_string(i + 1) + ".png", 50);

    // Skin tools
    tweezers = parkedSprite("Plucker_Craker_Remover1.png", 50, {0.5f, 1.f});
    tweezersGrabPoint = parkedSprite("Craker1.png", 0);
    tweezersGrabPoint->setVisible(false);
    cleanCotton = parkedSprite("Cotten_Injury_Remover_Plain.png", 50);
    cleanCotton->setOpacity(255);
    bloodyCotton = parkedSprite("Cotten_Injury_Remover_Blood.png", 50);
    bloodyCotton->setOpacity(0);
    eyeDropper = parkedSprite("Eye_Drop1.png", 50, {1.f, 1.f});
    eyeDropAnimation = fw::Animation::create({"Eye_Drop1.png", "Eye_Drop2.png", "Eye_Drop3.png", "Eye_Drop4.png",
                                              "Eye_Drop3.png", "Eye_Drop4.png", "Eye_Drop3.png", "Eye_Drop4.png"},
                                             0.1f);
    dropperTip = parkedSprite("Eye_Drop_Intersect.png", 0);
    dropperTip->setVisible(false);
    laser = parkedSprite("Btn_Eye_Operation_Laser.png", 50);
    if (fw::ParticleSystem* beam = fw::ParticleSystem::create("Laser_Particals.plist")) {
        beam->setScale(xScale, yScale);
        beam->setRotation(10.f);
        beam->setVisible(false);
        beam->setPosition(kParked);
        addChild(beam, 50);
        laserBeam = fw::WeakRef<fw::ParticleSystem>(beam);
    }
    laserTip = parkedSprite("Laser_Particals_Intersect.png", 0);
    laserTip->setVisible(false);
    const std::string castOwner = "Monster" + std::to_string(data_.bodyNumber);
    movingCast = parkedSprite("Plaster_Move.png", 25);
    armCast = parkedSprite(castOwner + "_Hand_Plaster.png", 25);
    armCastSticker = parkedSprite("Plaster_Imoji1.png", 25);
    legCast = parkedSprite(castOwner + "_Leg_Plaster.png", 25);
    legCastSticker = parkedSprite("Plaster_Imoji1.png", 25);

    // Ailments
    for (int i = 0; i < 6; ++i) {
        wounds[i] = parkedSprite("Blood" + std::to_string(i % 3 + 1) + ".png", 0);
        wounds[i]->setOpacity(255);
    }
    for (int i = 0; i < 8; ++i) splinters[i] = parkedSprite("Craker" + std::to_string(i % 4 + 1) + ".png", 1);
    for (int i = 0; i < 2; ++i) fractures[i] = parkedSprite("Plaster_Problem.png", 0);
    fractures[1]->setRotation(60.f);
    for (int i = 0; i < 8; ++i) eyeSpots[i] = parkedSprite("Eye_Problem" + std::to_string(i % 2 + 1) + ".png", 0);
    feverMask = ds.place(this, fw::Sprite::create("Fever_Facemask_Monster" + std::to_string(data_.number) + ".png"),
                         data_.face.x, data_.face.y, 0);
    Problem_All_Injury();
}

void Play_Area::Problem_All_Injury() {
    const DesignSpace ds = DesignSpace::read();
    layout_ = static_cast<int>(fw::Director::shared().random().next() % 3);
    fw::log("Case : %d", layout_);
    const InjuryLayout& l = data_.layouts[layout_];
    for (int i = 0; i < 2; ++i) {
        fractures[i]->setPosition(ds.at(l.fractures[i].x, l.fractures[i].y));
        Fracture_Side[i] = l.fractureSides[i];
    }
    for (int i = 0; i < 6; ++i) wounds[i]->setPosition(ds.at(l.wounds[i].x, l.wounds[i].y));
    for (int i = 0; i < 8; ++i) splinters[i]->setPosition(ds.at(l.splinters[i].x, l.splinters[i].y));
    for (int i = 0; i < 8; ++i) eyeSpots[i]->setPosition(ds.at(data_.eyeSpots[i].x, data_.eyeSpots[i].y));
    markers[kMarkPlaster1]->setPosition(fractures[0]->getPosition());
    markers[kMarkPlaster2]->setPosition(fractures[1]->getPosition());
}

void Play_Area::Reset_Flag() {
    Tool_Flags.fill(false);
    for (fw::Sprite* m : markers) m->setVisible(false);
}

void Play_Area::startPulse(fw::Node* n, float factor, float step) {
    n->stopAllActions();
    n->runAction(fw::repeatForever(fw::sequence(
        {fw::scaleTo(step, xScale, yScale), fw::scaleTo(step, (xScale + yScale) / 2.f * factor)})));
}

void Play_Area::tickMark(int mark) {
    if (mark < 0 || mark >= kNoteMarkCount) {
        fw::log("no note mark %d", mark);
        return;
    }
    fw::Sprite* s = noteMarks[mark];
    if (s->getTextureFile() == kTickImage) return;
    if (fw::Texture* t = fw::TextureCache::shared().addImage(kTickImage)) s->setDisplayFrame(t, kTickImage);
}

void Play_Area::Injury_Remover_Counter() {
    const int newest = std::max(Bandaid_Next_Tag, Bandaid_Current_Tag);
    for (int w = 0; w < 6; ++w) {
        for (int tag = newest; tag >= kBandaidFirstTag; --tag) {
            fw::Node* bandaid = getChildByTag(tag);
            if (!overlaps(bandaid, wounds[w])) continue;
            if (++Wound_Counter[w] > 7) {
                wounds[w]->setOpacity(0);
                startPulse(bandaid, 1.3f, 0.3f);
            }
            wounds[w]->setOpacity(woundOpacityFor(Wound_Counter[w], wounds[w]->getOpacity()));
        }
    }

    const std::array<fw::Sprite*, 2> casts = {armCast, legCast};
    const std::array<fw::Sprite*, 2> stickers = {armCastSticker, legCastSticker};
    for (int f = 0; f < 2; ++f) {
        if (!overlaps(fractures[f], casts[f])) continue;
        const int n = Cast_Counter[f]++;
        if (n <= 8) {
            fractures[f]->setOpacity(static_cast<std::uint8_t>(225 - 25 * n));
        } else if (n == 9) {
            fractures[f]->setOpacity(0);
            startPulse(casts[f], 1.1f, 0.3f);
            startPulse(stickers[f], 1.1f, 0.3f);
        }
    }

    if (fractures[0]->getOpacity() == 0 && fractures[1]->getOpacity() == 0) tickMark(kNoteFractures);
    if (std::all_of(wounds.begin(), wounds.end(), [](fw::Sprite* s) { return s->getOpacity() == 0; }))
        tickMark(kNoteHealedWounds);
    if (std::all_of(eyeSpots.begin(), eyeSpots.end(), [](fw::Sprite* s) { return s->getOpacity() <= 50; })) {
        for (fw::Sprite* s : eyeSpots) s->setOpacity(0);
        tickMark(kNoteEyes);
    }
    if (std::all_of(Splinter_Removed.begin(), Splinter_Removed.end(), [](bool b) { return b; }))
        tickMark(kNoteSplinters);
}

void Play_Area::showExpression(const char* mood, bool normal) {
    Face_Is_Normal = normal;
    face->stopAllActions();
    const std::string image = patientImage(mood);
    expressionAnimation = fw::Animation::create({image, image}, 1.0f);
    expressionAnimate = fw::animate(expressionAnimation.get());
    expressionForever = fw::repeatForever(expressionAnimate.get());
    face->runAction(expressionForever.get());
}

void Play_Area::Normal_Expression() { showExpression("Normal.png", true); }
void Play_Area::Sad_Expression() { showExpression("Sad.png", false); }
void Play_Area::Happy_Expression() { showExpression("Happy.png", false); }
void Play_Area::DropMedicine_Expression() { showExpression("Drop_Medicine.png", false); }
void Play_Area::Injection_Expression() { showExpression("Injection.png", false); }
void Play_Area::RemoveSplinters_Expression() { showExpression("Remove_Splinters.png", false); }

void Play_Area::Animation_Control() {
    if (!Face_Is_Normal) Normal_Expression();
}

void Play_Area::Patient_Desies_Create() {
    const DesignSpace ds = DesignSpace::read();
    noteItem = fw::MenuItemImage::create("Patient_Desies.png", "Patient_Desies.png", this,
                                         &Play_Area::Patient_Desies_Note_Action);
    noteItem->setScale(xScale, yScale);
    noteMenu = singleButtonMenu(noteItem, ds.at(685, 685));
    addChild(noteMenu, 25);
    noteCloseItem = fw::MenuItemImage::create("Bandaid_Color_Close.png", "Bandaid_Color_Close.png", this,
                                              &Play_Area::Patient_Desies_Note_Close_Action);
    noteCloseItem->setScale(0.f);
    noteCloseMenu = singleButtonMenu(noteCloseItem, ds.at(720, 512));
    addChild(noteCloseMenu, 210);
    noteSheet = ds.place(this, fw::Sprite::create("Patient_Desies_Note.png"), 384, 512, 205);
    noteSheet->setScale(0.f);
    for (int i = 0; i < kNoteMarkCount; ++i) {
        const float x = i < 6 ? 325.f : 580.f;
        noteMarks[i] = ds.place(this, fw::Sprite::create("Patient_Desies_Plain.png"), x, kNoteRows[i % 6], 205);
        noteMarks[i]->setScale(0.f);
    }
}

void Play_Area::Patient_Desies_Note_Action() {
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    hintArrow->stopAllActions();
    hintArrow->setVisible(false);
    hintArrow->setPosition(kParked);
    noteSheet->stopAllActions();
    noteSheet->runAction(fw::scaleTo(0.2f, xScale, yScale));
    noteCloseItem->stopAllActions();
    noteCloseItem->runAction(fw::scaleTo(0.5f, xScale, yScale));
    for (fw::Sprite* m : noteMarks) {
        m->stopAllActions();
        m->runAction(fw::scaleTo(0.5f, xScale, yScale));
    }
}

void Play_Area::Patient_Desies_Note_Close_Action() {
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    noteSheet->stopAllActions();
    noteSheet->runAction(fw::scaleTo(0.5f, 0.f));
    noteCloseItem->stopAllActions();
    noteCloseItem->runAction(fw::scaleTo(0.2f, 0.f));
    for (fw::Sprite* m : noteMarks) {
        m->stopAllActions();
        m->runAction(fw::scaleTo(0.2f, 0.f));
    }
}

void Play_Area::Display_Hearbeat_Count() {
    if (Heartbeat_Count <= 5) {
        const std::uint32_t r = fw::Director::shared().random().next();
        heartRateLabel->setString(std::to_string(r % 5 + 70));
        ++Heartbeat_Count;
        return;
    }
    if (fw::ParticleSystem* p = fw::ParticleSystem::create("Heart_Beat_Check_Particals.plist")) {
        p->setScale(xScale, yScale);
        p->setPosition(DesignSpace::read().at(610, 310));
        addChild(p, 100);
        heartRateParticles = fw::WeakRef<fw::ParticleSystem>(p);
    }
    tickMark(kNoteHeartbeat);
    unschedule(&Play_Area::Display_Hearbeat_Count);
}

void Play_Area::Sound_Effect_Play_Action() {
    auto& audio = fw::Director::shared().audio();
    for (int flag : kSoundOrder) {
        if (!Sound_Flags[flag]) continue;
        audio.playEffect(kSounds[flag].file, kSounds[flag].loop);
        Sound_Flags[flag] = false;
    }
}

void Play_Area::xtSwipeGesture(XTTouchDirection, float, float) {}

void Play_Area::Blood_Pressure_View() {
    for (MenuPanel* p : toolPanels) p->setTouchEnabled(false);
    noteMenu->setTouchEnabled(false);
    Stop_All_Button_Action();
    Enable_Disable_Button(true);
    fw::Director::shared().pushScene(Blood_Pressure::scene());
    setTouchEnabled(false);
    tickMark(kNoteBloodPressure);
}

void Play_Area::toolNotBuilt() {
    fw::Director::shared().audio().playEffect("BtnpressSound.mp3");
    fw::log("tool not in this build");
}
