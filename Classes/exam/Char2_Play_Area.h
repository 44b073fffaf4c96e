// Patient 2's examination room.
#pragma once

#include "exam/Play_Area.h"

// Passes patient number 2 to Play_Area, which supplies the room's behaviour.
class Char2_Play_Area : public Play_Area {
public:
    Char2_Play_Area() : Play_Area(2) {}
    static fw::Scene* scene();
    static Char2_Play_Area* create();
};
