/*
 * Builds the room from its patient's row and runs the paged tray and the ways out. init sets the
 * tag counters and scale first, then creates sprites and buttons, and shows page 1 once the pieces
 * that Button_Display moves exist. Panels and props stay in the scene throughout: turning a page
 * parks them off screen and places the four panels of the new page. Leaving goes through
 * leaveRoom, which silences the room and shuts off its input before the scene is replaced.
 */
#include "exam/Play_Area.h"

#include <string>

#include "common/Globals.h"
#include "common/SceneRegistry.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "shell/GoogleAnalytics.h"
#include "shell/Level_Selection.h"
#include "shell/MenuPanel.h"
#include "common/demoClass.h"

namespace {
// The row whose button sits in this tray slot.
const Play_Area::ToolRow& rowInSlot(int slot) {
    for (const auto& row : Play_Area::kToolTable)
        if (row.traySlot == slot) return row;
    // A slot no row claims falls back to the first row, so callers can use the reference without a
    // check.
    return Play_Area::kToolTable[0];
}

}  // namespace

void Play_Area::registerRooms(SceneRegistry& registry) {
    // The number is captured by value, so the factory can run long after this loop has ended.
    for (const Patient& p : kPatientTable) registry.add(p.examRoom, [n = p.number] { return roomScene(n); });
}

// Both members are references, so the patient's row must outlive the room. patient_ is declared
// before data_ and is therefore bound by the time its exam is read.
Play_Area::Play_Area(int patient) : patient_(patientInfo(patient)), data_(patient_.exam) {}

fw::Scene* Play_Area::roomScene(int patient) {
    fw::Scene* scene = fw::Scene::create();
    scene->init();
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (Play_Area* room = createLayer<Play_Area>(patient)) scene->addChild(room);
    return scene;
}

// Joins prefix and suffix with an underscore: a prefix of "P" and "Sad.png" give "P_Sad.png".
std::string Play_Area::patientImage(const char* suffix) const {
    return std::string(data_.pictures) + "_" + suffix;
}

fw::Sprite* Play_Area::parkedSprite(const std::string& file, int z, fw::Vec2 anchor) {
    fw::Sprite* s = fw::Sprite::create(file);
    s->setScale(xScale, yScale);
    s->setAnchorPoint(anchor);
    s->setPosition(kOffScreen);
    addChild(s, z);
    return s;
}

bool Play_Area::init() {
    if (!XTLayer::init()) return false;
    demoClass::ZylPromotion_ShowHomeScreenPopup(false);
    setKeypadEnabled(true);
    // The thumb counters below are handed to buildPicker by reference, so they need their start
    // values before the pickers are built.
    Bandaid_Next_Tag = Bandaid_Current_Tag = kBandaidFirstTag;
    bandaidThumbTag = 1001;
    injectionThumbTag = 2001;
    plasterThumbTag = 3001;
    setTouchEnabled(true);
    // Everything placed below depends on this scale, and parkedSprite reads the xScale and yScale
    // copies, so this comes before any sprite.
    ds = DesignSpace::read();
    winSize = ds.win;
    xScale = ds.sx;
    yScale = ds.sy;

    background = ds.place(this, fw::Sprite::create("PlayArea_Bad_Bg.png"), 384, 512, 0);
    background->setBleeds(true);
    Create_Monster();
    trayPanel = ds.place(this, fw::Sprite::create("Btn_Pannel.png"), 384, 95, 0);

    if (data_.inertTopButtons) {
        const char* sound = sound_On_Off == 1 ? "Menu_Soundon.png" : "Menu_Soundoff.png";
        const std::array<std::pair<const char*, fw::Vec2>, 3> inert = {
            {{"Back_To_PlayArea.png", {100, 850}}, {"Menu_Home.png", {100, 845}}, {sound, {100, 845}}}};
        for (std::size_t i = 0; i < inert.size(); ++i) {
            auto* item = fw::MenuItemImage::create(inert[i].first, inert[i].first);
            item->setScale(xScale, yScale);
            // Each button starts at design height 1300 and slides down to its own resting height
            // in half a second.
            fw::Menu* menu = singleButtonMenu(item, ds.at(inert[i].second.x, 1300));
            menu->setTouchEnabled(false);  // decoration here: they never answer
            addChild(menu, 50);
            menu->runAction(fw::moveTo(0.5f, ds.at(inert[i].second.x, inert[i].second.y)));
            inertTopMenus[i] = menu;
        }
    }

    // The item and panel are reference parameters, so each call fills the members that
    // Button_Display later dims and disables.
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

    buildPicker(bandaidPicker, "Bandaid_Color_Thumb%d.png", 20, bandaidThumbTag, &Play_Area::BandaidColorAction,
                &Play_Area::BandaidColorCloseAction);
    leftRotate = ds.place(this, fw::Sprite::create("Left_Rotate.png"), 1000, 420, 0);
    rightRotate = ds.place(this, fw::Sprite::create("Right_Rotate.png"), 1000, 420, 0);
    buildPicker(injectionPicker, "Injection_Color_Thumb%d.png", 15, injectionThumbTag,
                &Play_Area::InjectionColorAction, &Play_Area::InjectionColorCloseAction);
    buildPicker(plasterPicker, "Plaster_Color_Thumb%d.png", 20, plasterThumbTag, &Play_Area::PlasterColorAction,
                &Play_Area::PlasterColorCloseAction);

    // Must precede Button_Display, which moves the tool panels and the X-ray sprites created here.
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
    GoogleAnalytics::sendScreen(std::string("Quibbleton_") + patient_.examRoom);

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
void Play_Area::Create_Monster() {
    body = ds.place(this, fw::Sprite::create(data_.bodyImage), data_.body.x,
                    data_.body.y, 0);
    face = ds.place(this, fw::Sprite::create(patientImage("Sad.png")), data_.face.x, data_.face.y, 0);
    // Eyes go in at z 2, over the face at 0, and turn about the anchor given in the patient's
    // data.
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
    // Frame number 0 becomes "Eye_Close0.png" before patientImage adds the patient's prefix.
    for (int f : data_.blinkFrames) frames.push_back(patientImage(("Eye_Close" + std::to_string(f) + ".png").c_str()));
    blinkAnimation = fw::Animation::create(frames, 0.1f);
    blinkAnimate = fw::animate(blinkAnimation.get());
    // One pass of the frames at 0.1 seconds each, then five seconds of rest: four frames would
    // repeat about every 5.4 seconds. The members hold references, so the actions outlive this
    // function.
    blinkForever = fw::repeatForever(fw::sequence({blinkAnimate.get(), fw::delayTime(5.f)}));
    blinkOverlay->runAction(blinkForever.get());
}

void Play_Area::Create_All_Button() {
    // Made in tray order, which is the order the tray's buttons are offered touches.
    for (int slot = 0; slot < kToolCount; ++slot) {
        const ToolRow& row = rowInSlot(slot);
        auto* item = fw::MenuItemImage::create(row.buttonImage, row.buttonImage, this, row.press);
        item->setScale(xScale, yScale);
        // The loop runs by slot but stores by tool number, so later lookups use row.tool and never
        // the slot.
        toolItems[row.tool] = item;
        toolPanels[row.tool] = MenuPanel::create(item, nullptr);
        toolPanels[row.tool]->setPosition(kOffScreen);
        addChild(toolPanels[row.tool]);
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
    // Rejected before anything moves, so a bad page leaves the tray as it was.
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
        // Four slots to a page: page 2 covers slots 4 to 7, page 3 covers 8 to 11. Panels of the
        // page shown before are not parked here, so callers run HideMenu first.
        const ToolRow& row = rowInSlot((page - 1) * 4 + slot);
        toolPanels[row.tool]->setPosition(at(row.buttonAt));
    }
    // Both paging buttons were just enabled, so only the one with nowhere to go is dimmed and
    // disabled; page 2 keeps both.
    if (page == 1) {
        previousPageItem->setOpacity(50);
        previousPagePanel->setEnabled(false);
    } else if (page == 3) {
        nextPageItem->setOpacity(50);
        nextPagePanel->setEnabled(false);
    }
}

// Parks all twelve panels whatever the page. Button_Display brings back the X-ray pair and four
// panels, but not the light or the plate.
void Play_Area::HideMenu() {
    for (fw::Node* n : {static_cast<fw::Node*>(light), static_cast<fw::Node*>(plate),
                        static_cast<fw::Node*>(xrayViewer), static_cast<fw::Node*>(xrayLens)})
        n->setPosition(kOffScreen);
    for (MenuPanel* p : toolPanels) p->setPosition(kOffScreen);
}

void Play_Area::NextAction() {
    Stop_All_Button_Action();
    playEffect(exam::kButtonSound);
    // On page 3 the press still resets the flags and clicks, but the tray stays put.
    if (Tray_Page > 2) return;
    ++Tray_Page;
    HideMenu();
    Button_Display(Tray_Page);
}

void Play_Area::PreviousAction() {
    Stop_All_Button_Action();
    playEffect(exam::kButtonSound);
    // The mirror of NextAction's limit: page 1 is the lowest.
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

// Scheduled once a second by init. Without a pending request it changes nothing; with one, the
// tools, the note and the room take touches again.
void Play_Area::Touch_Enable_Check() {
    if (!takeExamTouchesBackRequest()) return;
    for (MenuPanel* p : toolPanels) p->setTouchEnabled(true);
    if (noteMenu) noteMenu->setTouchEnabled(true);
    setTouchEnabled(true);
}

void Play_Area::leaveRoom(fw::MenuItemImage* item) {
    item->setEnabled(false);
    auto& audio = fw::Director::shared().audio();
    // Stopping comes before the click, which would otherwise be cut off with the rest.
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
    // The scene is made before leaving, but a null result is handled only after leaveRoom has shut
    // the room down.
    fw::Scene* chair = SceneRegistry::shared().make("Dentist_View");
    leaveRoom(nextRoomItem);
    if (chair) {
        fw::Director::shared().replaceScene(chair);
        return;
    }
    fw::log("room \"%s\" is not in this build", "Dentist_View");
    // Staying put: the room must stay usable.
    nextRoomItem->setEnabled(true);
    // Together with the item above, this undoes leaveRoom's three switches; the effects it stopped
    // are not restarted.
    setTouchEnabled(true);
    setKeypadEnabled(true);
}

// Goes where method_one goes, but without leaveRoom, so no click is played.
void Play_Area::keyBackClicked() { fw::Director::shared().replaceScene(Level_Selection::scene()); }
