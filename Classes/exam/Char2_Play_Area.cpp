/*
 * Forwards scene and layer creation to the shared factory templates.
 */
#include "exam/Char2_Play_Area.h"

#include "common/SceneCommon.h"

fw::Scene* Char2_Play_Area::scene() { return sceneWith<Char2_Play_Area>(); }
Char2_Play_Area* Char2_Play_Area::create() { return createLayer<Char2_Play_Area>(); }
