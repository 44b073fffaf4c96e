// The four monster patients: what each scene needs to know of them, and the
// one rule for a patient number that is not one of the four.
#pragma once

#include <string>

struct PatientInfo {
    int number;             // 1 to 4
    const char* examRoom;   // the examination room's scene
    const char* face;       // the patient's face in the dentist's chair
    const char* prefix;     // how the patient's own eye pictures begin
};

inline constexpr int kPatientCount = 4;

// The patient n; any other number is patient 1 (quietly: see currentPatient).
const PatientInfo& patientInfo(int n);

// The patient picked last (Patient_Selection_Global). A number that is not
// one of the four names no picture and no room, so it counts as patient 1,
// with one log line a call: call it once when a scene is built.
int currentPatient();

// A picture name with the patient's number in place of its %d, e.g.
// "Good_Job_Char%d.png".
std::string patientPicture(const char* pattern, int patient);
