// Process-wide state the scenes share (all on the main thread).
#pragma once

extern int sound_On_Off;              // 1 sound on, 0 off
extern int Patient_Selection_Global;  // the patient picked, 1 to kPatientCount (common/Patients.h)
extern float ScalePixels;             // the host's banner percentage minus one
extern int TouchCheck;                // 1: the examination room must take touches again (see below)
extern float getposX;                 // window point of the last strip tap
extern float getposY;

// The blood pressure check hands touch input back to the examination room
// beneath it through TouchCheck, which the room polls once a second: the check
// raises the request just before it pops, and the room takes it (which clears
// it) and turns its touches on again.
void requestExamTouchesBack();
// True once per request.
bool takeExamTouchesBackRequest();
