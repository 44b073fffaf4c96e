/*
 * Turns patient numbers, which count from 1, into table rows.
 */
#include "common/Patients.h"

#include "common/Globals.h"
#include "fw/log.h"

bool isPatient(int n) { return n >= 1 && n <= kPatientCount; }

// Patient 3 is row 2; 0 or a number past the last takes row 0.
const Patient& patientInfo(int n) { return kPatientTable[isPatient(n) ? n - 1 : 0]; }

int currentPatient() {
    if (isPatient(Patient_Selection_Global)) return Patient_Selection_Global;
    fw::log("patient %d is not one of the %d patients; showing patient 1", Patient_Selection_Global, kPatientCount);
    return 1;
}
