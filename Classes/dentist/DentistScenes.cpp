/*
 * Registers the dentist scene's factory function under the name "Dentist_View".
 */
#include "common/SceneRegistry.h"
#include "dentist/Dentist_View.h"

void registerDentistScenes(SceneRegistry& r) { r.add("Dentist_View", &Dentist_View::scene); }
