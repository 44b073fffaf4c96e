/*
 * Registers patient 1's room with the scene registry during static initialisation, so it can be
 * made by name.
 */
#include "exam/Char1_Play_Area.h"

#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"

namespace {
const bool registered = (SceneRegistry::shared().add("Char1_Play_Area", &Char1_Play_Area::scene), true);
}  // namespace

fw::Scene* Char1_Play_Area::scene() { return sceneWith<Char1_Play_Area>(); }
Char1_Play_Area* Char1_Play_Area::create() { return createLayer<Char1_Play_Area>(); }
