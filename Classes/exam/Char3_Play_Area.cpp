/*
 * Forwards scene and layer creation to the shared factory templates.
 */
#include "exam/Char3_Play_Area.h"

#include "common/SceneCommon.h"

fw::Scene* Char3_Play_Area::scene() { return sceneWith<Char3_Play_Area>(); }
Char3_Play_Area* Char3_Play_Area::create() { return createLayer<Char3_Play_Area>(); }
