// Patient 4's examination room.
#pragma once

#include "exam/Play_Area.h"

// Passes patient number 4 to Play_Area, which supplies the room's behaviour.
class Char4_Play_Area : public Play_Area {
public:
    Char4_Play_Area() : Play_Area(4) {}
    static fw::Scene* scene();
    static Char4_Play_Area* create();
};
