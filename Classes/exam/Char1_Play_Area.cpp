/*
 * Forwards scene and layer creation to the shared factory templates.
 */
#include "exam/Char1_Play_Area.h"

#include "common/SceneCommon.h"

fw::Scene* Char1_Play_Area::scene() { return sceneWith<Char1_Play_Area>(); }
Char1_Play_Area* Char1_Play_Area::create() { return createLayer<Char1_Play_Area>(); }
