/*
 * Registers the stomach scene's factory under the name "Stomuch_View".
 */
#include "common/SceneRegistry.h"
#include "stomach/Stomuch_View.h"

void registerStomachScenes(SceneRegistry& r) { r.add("Stomuch_View", &Stomuch_View::scene); }
