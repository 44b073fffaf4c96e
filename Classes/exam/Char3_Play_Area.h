// Patient 3's examination room.
#pragma once

#include "exam/Play_Area.h"

// Passes patient number 3 to Play_Area, which supplies the room's behaviour.
class Char3_Play_Area : public Play_Area {
public:
    Char3_Play_Area() : Play_Area(3) {}
    static fw::Scene* scene();
    static Char3_Play_Area* create();
};
