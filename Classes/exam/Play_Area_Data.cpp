/*
 * Looks up a patient and returns only the exam part, by reference.
 */
#include "exam/Play_Area_Data.h"

const PatientData& patientData(int patient) { return patientInfo(patient).exam; }
