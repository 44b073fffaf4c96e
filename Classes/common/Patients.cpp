#include "common/Patients.h"

#include "common/Globals.h"
#include "common/SceneCommon.h"
#include "fw/log.h"

namespace {
// Patient 2's face is spelt as the picture was delivered; 3 and 4 share the
// eye pictures that begin with C2_ and C3_.
constexpr PatientInfo kPatients[kPatientCount] = {
    {1, "Char1_Play_Area", "Main_Character1.png", "Character1_"},
    {2, "Char2_Play_Area", "Main_Charater2.png", "Character2_"},
    {3, "Char3_Play_Area", "Main_Character3.png", "C2_"},
    {4, "Char4_Play_Area", "Main_Character4.png", "C3_"},
};

bool isPatient(int n) { return n >= 1 && n <= kPatientCount; }
}  // namespace

const PatientInfo& patientInfo(int n) { return kPatients[isPatient(n) ? n - 1 : 0]; }

int currentPatient() {
    if (isPatient(Patient_Selection_Global)) return Patient_Selection_Global;
    fw::log("patient %d is not one of the four; showing patient 1", Patient_Selection_Global);
    return 1;
}

std::string patientPicture(const char* pattern, int patient) {
    return numberedName(pattern, patientInfo(patient).number);
}
