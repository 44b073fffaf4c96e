/*
 * Enters the four shell scenes in the registry under their names, passing each factory function
 * uncalled, so no scene is built here.
 */
#include "common/SceneRegistry.h"
#include "shell/HelloWorld.h"
#include "shell/Level_Selection.h"
#include "shell/Patient_Selection.h"
#include "shell/SplashActivity.h"

void registerShellScenes(SceneRegistry& r) {
    r.add("SplashActivity", &SplashActivity::scene);
    r.add("HelloWorld", &HelloWorld::scene);
    r.add("Patient_Selection", &Patient_Selection::scene);
    r.add("Level_Selection", &Level_Selection::scene);
}
