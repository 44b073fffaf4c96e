#include "common/SceneRegistry.h"
#include "exam/Blood_Pressure.h"
#include "exam/Play_Area.h"

void registerExamScenes(SceneRegistry& r) {
    // One examination room per row of the patient table.
    Play_Area::registerRooms(r);
    r.add("Blood_Pressure", &Blood_Pressure::scene);
}
