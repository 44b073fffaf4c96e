// The examination room's fixed numbers: marker and note order, healing steps,
// picker colours. What differs from patient to patient is the patient table's
// (common/Patients.h).
#pragma once

#include <array>

#include "common/Patients.h"
#include "fw/types.h"

// Target markers, in the order the room keeps them.
enum MarkerIndex : int {
    kMarkHeartbeat = 0,
    kMarkShock1,
    kMarkShock2,
    kMarkBloodPressure,
    kMarkDrip,
    kMarkFever,
    kMarkInjection,
    kMarkMedicine,
    kMarkPlaster1,
    kMarkPlaster2,
    kMarkerCount
};

// Disease note ticks: left column top to bottom, then the right column.
enum NoteMark : int {
    kNoteHeartbeat = 0,
    kNoteBloodPressure,
    kNoteFever,
    kNoteShock,
    kNoteSplinters,
    kNoteDrip,
    kNoteHealedWounds,
    kNoteInjection,
    kNoteCleanedWounds,
    kNoteEyes,
    kNoteFractures,
    kNoteMedicine,
    kNoteMarkCount
};

// Healing: what one more tick under a band-aid or a cast leaves of the
// ailment's opacity. A wound is healed after kWoundHealTicks ticks, a
// fracture's cast pulses and can come off after kCastHealTicks.
inline constexpr std::array<int, 7> kWoundOpacityByTick = {150, 125, 100, 75, 50, 25, 0};
inline constexpr int kWoundHealTicks = 7;
inline constexpr std::array<int, 9> kFractureOpacityByTick = {225, 200, 175, 150, 125, 100, 75, 50, 25};
inline constexpr int kCastHealTicks = 10;
// Eye spots count as burnt away at this opacity or less.
inline constexpr int kEyeSpotBurntOpacity = 50;
// The cotton never cleans a wound below this; band-aids do the rest.
inline constexpr int kCottonCleanFloor = 150;

struct Rgb {
    int r, g, b;
};
// Plaster thumbnails 3001.. and injection thumbnails 2001.., in tag order.
inline constexpr std::array<Rgb, 20> kPlasterColours = {{
    {245, 168, 51}, {62, 224, 38},  {222, 41, 37},  {245, 235, 51},  {222, 37, 146},
    {170, 221, 36}, {254, 126, 41}, {40, 187, 228}, {38, 223, 207},  {181, 39, 217},
    {213, 205, 29}, {146, 146, 146}, {233, 149, 43}, {43, 132, 253}, {75, 220, 159},
    {227, 147, 40}, {242, 42, 122}, {227, 46, 42},  {230, 229, 58},  {225, 54, 136},
}};
inline constexpr std::array<Rgb, 15> kInjectionColours = {{
    {240, 85, 55},  {240, 220, 55}, {121, 55, 240}, {55, 240, 116}, {240, 153, 55},
    {40, 220, 255}, {240, 55, 176}, {255, 40, 59},  {255, 128, 40}, {78, 217, 142},
    {111, 70, 69},  {252, 93, 0},   {184, 45, 0},   {255, 194, 38}, {61, 199, 55},
}};

// The room's patient, from the patient table.
using PatientData = ExamPatient;
static_assert(std::tuple_size_v<decltype(PatientData::markers)> == kMarkerCount);

// Patients 1 to kPatientCount; any other number is patient 1.
const PatientData& patientData(int patient);
