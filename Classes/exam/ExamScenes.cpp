#include "common/SceneRegistry.h"
#include "exam/Blood_Pressure.h"
#include "exam/Char1_Play_Area.h"
#include "exam/Char2_Play_Area.h"
#include "exam/Char3_Play_Area.h"
#include "exam/Char4_Play_Area.h"

void registerExamScenes(SceneRegistry& r) {
    r.add("Char1_Play_Area", &Char1_Play_Area::scene);
    r.add("Char2_Play_Area", &Char2_Play_Area::scene);
    r.add("Char3_Play_Area", &Char3_Play_Area::scene);
    r.add("Char4_Play_Area", &Char4_Play_Area::scene);
    r.add("Blood_Pressure", &Blood_Pressure::scene);
}
