/*
 * Defines the scenes' shared values and a request flag that taking resets to 0.
 */
#include "common/Globals.h"

int sound_On_Off = 1;
int Patient_Selection_Global = 1;
float ScalePixels = 100.0f;
int TouchCheck = 0;
float getposX = 0.0f;
float getposY = 0.0f;

void requestExamTouchesBack() { TouchCheck = 1; }

bool takeExamTouchesBackRequest() {
    if (TouchCheck != 1) return false;
    TouchCheck = 0;
    return true;
}
