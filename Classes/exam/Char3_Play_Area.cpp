/*
 * Registers patient 3's room with the scene registry during static initialisation, so it can be
 * made by name.
 */
#include "exam/Char3_Play_Area.h"

#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"

namespace {
const bool registered = (SceneRegistry::shared().add("Char3_Play_Area", &Char3_Play_Area::scene), true);
}  // namespace

fw::Scene* Char3_Play_Area::scene() { return sceneWith<Char3_Play_Area>(); }
Char3_Play_Area* Char3_Play_Area::create() { return createLayer<Char3_Play_Area>(); }
