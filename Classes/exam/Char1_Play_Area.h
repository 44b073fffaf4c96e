// Patient 1's examination room.
#pragma once

#include "exam/Play_Area.h"

// Passes patient number 1 to Play_Area, which supplies the room's behaviour.
class Char1_Play_Area : public Play_Area {
public:
    Char1_Play_Area() : Play_Area(1) {}
    static fw::Scene* scene();
    static Char1_Play_Area* create();
};
