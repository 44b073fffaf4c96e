/*
 * Forwards scene and layer creation to the shared factory templates.
 */
#include "exam/Char4_Play_Area.h"

#include "common/SceneCommon.h"

fw::Scene* Char4_Play_Area::scene() { return sceneWith<Char4_Play_Area>(); }
Char4_Play_Area* Char4_Play_Area::create() { return createLayer<Char4_Play_Area>(); }
