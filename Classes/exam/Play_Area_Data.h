// The four examination rooms differ only in these numbers: where the patient's
// parts sit, where its ailments may fall and where its invisible targets are.
#pragma once

#include <array>
#include <vector>

#include "fw/types.h"

struct InjuryLayout {
    std::array<fw::Vec2, 2> fractures;
    std::array<int, 2> fractureSides;  // 0 left of the body, 1 right
    std::array<fw::Vec2, 6> wounds;
    std::array<fw::Vec2, 8> splinters;
};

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

struct PatientData {
    int number = 1;
    int bodyNumber = 1;  // patient 3 wears patient 1's body and casts
    fw::Vec2 body, face, leftEye, rightEye, eyeAnchor;
    std::vector<int> blinkFrames;
    fw::Vec2 xrayViewer;
    bool inertTopButtons = false;
    std::array<InjuryLayout, 3> layouts;  // indexed by the drawn layout number 0..2
    std::array<fw::Vec2, 8> eyeSpots;
    std::array<fw::Vec2, kMarkerCount> markers;  // plaster markers start here, then follow the fractures
    std::array<fw::Vec2, 4> castSlots;
};

// Patients 1 to 4; anything else falls back to patient 1.
const PatientData& patientData(int patient);
