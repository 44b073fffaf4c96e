// The examination room's twelve tools, one row each, and the walks through
// them that the touch hooks make. A tool's button fires on touch-down and
// arms it; the moved hook then serves the first armed tool in this table's
// order, and the ended hook runs every tool's end of use in the same order,
// so a touch that used no tool still puts every tool away.
//
// To find a tool, find its row; its drag and end functions sit in
// Play_Area_Instruments.cpp (the seven aimed at target markers) or
// Play_Area_Skin_Tools.cpp (the five working on what the child can see).
#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

using P = Play_Area;

const std::array<Play_Area::ToolRow, Tool::Count> Play_Area::kToolTable = {{
    {Tool::BloodPressure, "Btn_Bloodpressure.png", 1, {285, 95}, &P::Btn_BloodpressureAction, nullptr, Sound::None,
     &P::dragBloodPressure, &P::endBloodPressure},
    {Tool::Stethoscope, "Btn_Heartbeat.png", 0, {90, 93}, &P::Btn_HeartbeatAction, nullptr, Sound::None,
     &P::dragStethoscope, &P::endStethoscope},
    {Tool::Shock, "Btn_Shock.png", 2, {473, 95}, &P::Btn_ShockAction, nullptr, Sound::None, &P::dragShock,
     &P::endShock},
    // The drip's "Ouch" waits, armed, for the needle to go in.
    {Tool::Drip, "Btn_Bottle.png", 3, {670, 88}, &P::Btn_BottleAction, nullptr, Sound::DripOuch, &P::dragDrip,
     &P::endDrip},
    {Tool::Thermometer, "Btn_Fever.png", 4, {95, 90}, &P::Btn_FeverAction, nullptr, Sound::None, &P::dragThermometer,
     &P::endThermometer},
    {Tool::Tweezers, "Btn_Crackers_Remover.png", 5, {285, 90}, &P::Btn_Crackers_RemoverAction, "Crack_Help.png",
     Sound::None, &P::dragTweezers, &P::endTweezers},
    // The cleaning loop waits, armed, for the first wound the cotton touches.
    {Tool::Cotton, "Btn_Injury.png", 6, {477, 85}, &P::Btn_InjuryAction, "Injury_Help.png", Sound::Cleaning,
     &P::dragCotton, &P::endCotton},
    {Tool::Bandaid, "Btn_Bandaid.png", 7, {665, 88}, &P::Btn_BandaidAction, "BandAid_Help.png", Sound::None,
     &P::dragBandaid, &P::endBandaid},
    {Tool::EyeOperation, "Btn_Eye_Operation.png", 8, {95, 87}, &P::Btn_Eye_OperationAction, "Eyedrop_Help.png",
     Sound::None, &P::dragEyeDrops, &P::endEyeDrops},
    {Tool::Injection, "Btn_Injection.png", 9, {295, 97}, &P::Btn_InjectionAction, nullptr, Sound::None,
     &P::dragInjection, &P::endInjection},
    {Tool::Medicine, "Btn_Medicine.png", 10, {475, 88}, &P::Btn_MedicineAction, nullptr, Sound::None,
     &P::dragMedicine, &P::endMedicine},
    {Tool::Plaster, "Btn_Plaster.png", 11, {665, 88}, &P::Btn_PlasterAction, nullptr, Sound::None, &P::dragPlaster,
     &P::endPlaster},
}};

// What every tool's button does before its own step: the button sound, the
// tray out of reach, the help card in, the press's sound armed, the tool in
// the hand.
void Play_Area::pressToolButton(int tool) {
    const ToolRow& row = kToolTable[tool];
    playEffect(exam::kButtonSound);
    Enable_Disable_Button(false);
    if (row.helpCard) showHelpCard(row.helpCard);
    if (row.arms != Sound::None) Sound_Flags[row.arms] = true;
    Tool_Flags[tool] = true;
}

// The first armed tool in table order takes the move; the viewer, when held,
// takes it before any tool.
bool Play_Area::moveTool() {
    if (Tool_Flags[Grab::XrayViewer]) {
        moveXrayViewer();
        return false;
    }
    for (const ToolRow& row : kToolTable)
        if (Tool_Flags[row.tool]) return (this->*row.drag)() == Flow::TouchDone;
    return false;
}

void Play_Area::endTools() {
    for (const ToolRow& row : kToolTable)
        if ((this->*row.end)() == Flow::TouchDone) return;
    Stop_All_Button_Action();
    if (!pickerOpened) Enable_Disable_Button(true);
}

void Play_Area::hideToolButton(int tool) { toolPanels[tool]->setPosition(kOffScreen); }

// Only a button of the page on show comes back; the others wait for their page.
void Play_Area::showToolButton(int tool) {
    const ToolRow& row = kToolTable[tool];
    if (row.traySlot / 4 + 1 != Tray_Page) return;
    toolPanels[tool]->setPosition(at(row.buttonAt));
}
