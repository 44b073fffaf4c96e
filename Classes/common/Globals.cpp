#include "common/Globals.h"

int sound_On_Off = 1;
int Patient_Selection_Global = 1;
float ScalePixels = 100.0f;
int TouchCheck = 0;
float getposX = 0.0f;
float getposY = 0.0f;
