// The three colour pickers: a band-aid dropped on the body, a cast dropped on a
// fracture and a syringe on its marker each end with a choice of colour.
#include <string>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

using exam::swapImage;

namespace {
constexpr int kBandaidFirstThumb = 1001, kInjectionFirstThumb = 2001, kPlasterFirstThumb = 3001;
constexpr fw::Vec2 kCloseAt{720, 512};
constexpr fw::Vec2 kRotateAway{1000, 420};
constexpr std::array<float, 4> kWideColumns = {100, 290, 480, 670};
constexpr std::array<float, 5> kWideRows = {860, 670, 480, 290, 100};
constexpr std::array<float, 5> kInjectionColumns = {100, 240, 380, 520, 660};
constexpr std::array<float, 3> kInjectionRows = {825, 500, 175};
constexpr float kPickerScaleTime = 0.2f;

// The thumbnail's number within its picker (1 up), or 0 for a tag outside it.
int thumbNumber(fw::Object* item, int firstTag, int count) {
    auto* node = dynamic_cast<fw::Node*>(item);
    const int n = node ? node->getTag() - firstTag + 1 : 0;
    if (n < 1 || n > count) {
        fw::log("colour picker: thumbnail tag %d is not one of %d..%d", node ? node->getTag() : -1, firstTag,
                firstTag + count - 1);
        return 0;
    }
    return n;
}

fw::Color3B toColor(Rgb c) {
    return {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b)};
}
}  // namespace

void Play_Area::buildPicker(Picker& p, const char* thumbFormat, int count, int& tagCounter,
                            void (Play_Area::*pick)(fw::Object*), void (Play_Area::*close)()) {
    auto parkedPanel = [&](fw::MenuItemImage* item) {
        MenuPanel* panel = MenuPanel::create(item, nullptr);
        panel->setPosition(kOffScreen);
        addChild(panel, 200);
        return panel;
    };
    p.background = fw::MenuItemImage::create("Bandaid_Color_Bg.png", "Bandaid_Color_Bg.png");
    p.background->setScale(xScale, yScale);
    p.backgroundPanel = parkedPanel(p.background);
    for (int i = 1; i <= count; ++i) {
        const std::string name = numberedName(thumbFormat, i);
        auto* thumb = fw::MenuItemImage::create(name, name, this, pick);
        thumb->setScale(0.f);
        thumb->setTag(tagCounter++);
        p.thumbs.push_back(thumb);
        p.thumbPanels.push_back(parkedPanel(thumb));
    }
    // Made after the thumbnails, so that it takes its touches before the one
    // thumbnail it overlaps.
    p.close = fw::MenuItemImage::create("Bandaid_Color_Close.png", "Bandaid_Color_Close.png", this, close);
    p.close->setScale(0.f);
    p.closePanel = parkedPanel(p.close);
}

void Play_Area::openPicker(Picker& p, bool bandaid) {
    if (bandaid) {
        moveTo(leftRotate, 0.5f, kRotateAway);
        moveTo(rightRotate, 0.5f, kRotateAway);
    }
    p.backgroundPanel->setPosition({winSize.width / 2.f, winSize.height / 2.f});
    p.close->stopAllActions();
    p.close->runAction(fw::scaleTo(kPickerScaleTime, xScale, yScale));
    p.closePanel->stopAllActions();
    p.closePanel->setPosition(at(kCloseAt));
    noteItem->setEnabled(false);
    disableRoomTouches();
    nextPagePanel->setEnabled(false);
    previousPagePanel->setEnabled(false);
    Enable_Disable_Button(false);
    // The grid covers the level and next-room buttons, which would otherwise
    // take a thumbnail's tap and leave the room.
    levelMenu->setEnabled(false);
    nextRoomMenu->setEnabled(false);

    const bool wide = p.thumbs.size() == 20;
    const std::size_t columns = wide ? kWideColumns.size() : kInjectionColumns.size();
    for (std::size_t i = 0; i < p.thumbs.size(); ++i) {
        p.thumbs[i]->stopAllActions();
        p.thumbs[i]->runAction(fw::scaleTo(kPickerScaleTime, xScale, yScale));
        const std::size_t row = i / columns, column = i % columns;
        const float x = wide ? kWideColumns[column] : kInjectionColumns[column];
        const float y = wide ? kWideRows[row] : kInjectionRows[row];
        p.thumbPanels[i]->stopAllActions();
        p.thumbPanels[i]->setPosition(ds.at(x, y));
        p.thumbPanels[i]->setEnabled(true);
    }
    p.closePanel->setEnabled(true);
}

void Play_Area::closePicker(Picker& p) {
    // A shrinking thumbnail takes no tap, and the panels leave once it has shrunk.
    auto shrinkAndPark = [&](fw::MenuItemImage* item, MenuPanel* panel) {
        panel->setEnabled(false);
        item->stopAllActions();
        item->runAction(fw::scaleTo(kPickerScaleTime, 0.f));
        panel->stopAllActions();
        panel->runAction(fw::sequence({fw::delayTime(kPickerScaleTime), fw::place(kOffScreen)}));
    };
    for (std::size_t i = 0; i < p.thumbs.size(); ++i) shrinkAndPark(p.thumbs[i], p.thumbPanels[i]);
    p.backgroundPanel->setPosition(kOffScreen);
    shrinkAndPark(p.close, p.closePanel);

    noteItem->setEnabled(true);
    // The tap that closed the picker must not reach the room as well (it
    // could take off a band-aid under a thumbnail): the room listens again
    // from the next frame, and lets that finger's lift pass unheard.
    pickerFingerPending = true;
    scheduleOnce(&Play_Area::enableRoomTouches, 0.f);
    // The dimmed end of the tray stays dimmed.
    nextPagePanel->setEnabled(Tray_Page != 3);
    previousPagePanel->setEnabled(Tray_Page != 1);
    levelMenu->setEnabled(true);
    nextRoomMenu->setEnabled(true);
    Enable_Disable_Button(true);
    Stop_All_Button_Action();
}

// ----- band-aid -----

void Play_Area::BandaidColorDisplay() {
    playEffect(exam::kButtonSound);
    openPicker(bandaidPicker, true);
}

void Play_Area::BandaidColorAction(fw::Object* item) {
    const int n = thumbNumber(item, kBandaidFirstThumb, 20);
    if (n == 0) return;
    Sound_Flags[Sound::Bandaid] = true;
    Sound_Effect_Play_Action();
    const int tag = Bandaid_Selected_Tag != 0 ? Bandaid_Selected_Tag : Bandaid_Next_Tag - 1;
    swapImage(dynamic_cast<fw::Sprite*>(getChildByTag(tag)), "Bandaid_Color" + std::to_string(n) + ".png");
    BandaidColorCloseAction();
}

void Play_Area::BandaidColorCloseAction() {
    Bandaid_Selected_Tag = 0;
    closePicker(bandaidPicker);
    restartHealingTick();
}

// ----- plaster -----

void Play_Area::PlasterColorDisplay() {
    playEffect(exam::kButtonSound);
    openPicker(plasterPicker, false);
}

void Play_Area::PlasterColorAction(fw::Object* item) {
    playEffect(exam::kButtonSound);
    // A thumbnail outside the table still puts the cast on, in the last colour.
    const int n = thumbNumber(item, kPlasterFirstThumb, 20);
    if (n != 0) Cast_Colour = kPlasterColours[n - 1];
    if (Cast_Slot >= 1 && Cast_Slot <= 4) {
        // Slots 1 and 3 lie on the patient's left, where the cast is drawn mirrored.
        const bool arm = Cast_Slot <= 2;
        fw::Sprite* cast = arm ? armCast : legCast;
        fw::Sprite* sticker = arm ? armCastSticker : legCastSticker;
        const fw::Vec2 point = data_.castSlots[Cast_Slot - 1];
        placeAt(cast, point);
        cast->setFlipX(Cast_Slot % 2 == 1);
        cast->setColor(toColor(Cast_Colour));
        placeAt(sticker, point);
        if (n != 0) swapImage(sticker, "Plaster_Imoji" + std::to_string(n) + ".png");
    }
    PlasterColorCloseAction();
}

void Play_Area::PlasterColorCloseAction() {
    Sound_Flags[Sound::Plaster] = true;
    Sound_Effect_Play_Action();
    closePicker(plasterPicker);
    restartHealingTick();
}

// ----- injection -----

void Play_Area::InjectionColorDisplay() { openPicker(injectionPicker, false); }

void Play_Area::InjectionColorAction(fw::Object* item) {
    const int n = thumbNumber(item, kInjectionFirstThumb, 15);
    if (n == 0) return;
    Sound_Flags[Sound::InjectionOuch] = true;
    Sound_Effect_Play_Action();
    syringeColour->setColor(toColor(kInjectionColours[n - 1]));
    syringePlunger->setColor(toColor(kInjectionColours[n - 1]));
    swapImage(injectionSticker, "Injection_Imoji" + std::to_string(n) + ".png");
    InjectionColorCloseAction();
}

// Closing gives the injection, chosen colour or not.
void Play_Area::InjectionColorCloseAction() {
    const float x = data_.injectionFinishX;
    swapImage(syringe, "Injection_Serine_Dot.png");
    for (fw::Sprite* s : {syringeColour, syringeDot, syringePlunger, syringe, injectionSticker}) s->stopAllActions();
    for (fw::Sprite* s : {syringeColour, syringeDot, syringe, injectionSticker}) placeAt(s, {x, 435});
    placeAt(syringePlunger, {x, 400});
    syringePlunger->runAction(fw::moveTo(2.f, at({x, 450})));
    for (fw::Sprite* s : {syringeColour, syringeDot, syringePlunger, syringe, injectionSticker})
        s->runAction(fw::sequence({fw::delayTime(2.f), fw::moveTo(0.1f, kOffScreen)}));
    showToolButton(Tool::Injection);
    tickMark(kNoteInjection);
    closePicker(injectionPicker);
}
