// Process-wide state the scenes share (all on the main thread).
#pragma once

extern int sound_On_Off;              // 1 sound on, 0 off
extern int Patient_Selection_Global;  // the patient picked, 1 to 4
extern float ScalePixels;             // the host's banner percentage minus one
extern int TouchCheck;                // 1: the examination room must take touches again
extern float getposX;                 // window point of the last strip tap
extern float getposY;
