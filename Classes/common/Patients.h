// The monster patients: what every room needs to know of each, and the one
// rule for a patient number that is none of them. The values live in
// patients.toml beside this file; the build writes them out as
// kPatientTable (scripts/patient_table.py), in the order of these fields.
#pragma once

#include <array>
#include <span>

#include "fw/types.h"
#include "patients_table.h"  // kPatientCount, written by the build

// Where one examination-room layout puts the patient's visible ailments.
struct InjuryLayout {
    std::array<fw::Vec2, 2> fractures;
    std::array<int, 2> fractureSides;  // 0 left of the body, 1 right
    std::array<fw::Vec2, 6> wounds;
    std::array<fw::Vec2, 8> splinters;
};

// The examination room's patient.
struct ExamPatient {
    const char* pictures;  // "<pictures>_Sad.png", "<pictures>_Eye_Left.png", "Fever_Facemask_<pictures>.png"
    const char* bodyImage;
    int bodyNumber;  // whose casts fit the body: patient 3 wears patient 1's
    fw::Vec2 body, face, leftEye, rightEye, eyeAnchor;
    std::span<const int> blinkFrames;  // numbers of "<pictures>_Eye_Close<n>.png"
    std::array<fw::Vec2, 2> eyeFollow;  // where the eyes turn from while a finger moves
    fw::Vec2 xrayViewer;
    bool inertTopButtons;
    std::array<fw::Vec2, 8> eyeSpots;
    std::array<fw::Vec2, 4> castSlots;
    float splinterFlight;  // seconds from the plate to its edge
    const char* dripTubeImage;  // a tube that reaches this patient's needle
    fw::Vec2 dripTubeIn, dripTubeWaiting;
    fw::Vec2 dripInPlace;  // needle and its band-aid once the drip runs
    fw::Vec2 thermometerRest;
    float injectionFinishX;
    // heartbeat, shock 1 and 2, blood pressure, drip, fever, injection,
    // medicine, plaster 1 and 2 (the room's marker order)
    std::array<fw::Vec2, 10> markers;
    std::array<InjuryLayout, 3> layouts;  // by the drawn layout number 0..2
};

// The dentist's chair's patient: its face and the eye group over it.
struct DentistPatient {
    const char* body;
    const char* openEye;
    fw::Vec2 openEyeAt;
    fw::Vec2 redPatchLeftAt, redPatchRightAt;
    const char* eyeball;
    fw::Vec2 eyeballLeftAt, eyeballRightAt;
    const char* blink;  // lashes or eye shade: plays blinks and crying
    fw::Vec2 blinkAt;
    const char* hair;  // nullptr: no hair sprite
    fw::Vec2 hairAt;
    std::array<const char*, 2> blinkFrames;
    std::array<const char*, 2> cryFrames;
    float cryDelay;
    fw::Vec2 followAnchorLeft, followAnchorRight;
    const char* dropsLashes;  // what the lashes show while the eye drops are dragged
};

struct Patient {
    int number;  // 1 to kPatientCount
    const char* examRoom;  // the examination room's scene and class name
    const char* selectionCard;
    fw::Vec2 selectionCardAt;
    const char* homeCharacter;
    const char* goodJob;  // the patient on the good-job panels
    const char* bloodPressureArm;
    ExamPatient exam;
    DentistPatient dentist;
};

extern const Patient kPatientTable[kPatientCount];

bool isPatient(int n);

// The patient n; any other number is patient 1 (quietly: see currentPatient).
const Patient& patientInfo(int n);

// The patient picked last (Patient_Selection_Global). A number that is none
// of the patients names no picture and no room, so it counts as patient 1,
// with one log line a call: call it once when a scene is built. (The
// dentist's chair has a rule of its own: no face at all.)
int currentPatient();
