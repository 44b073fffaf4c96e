/*
 * Registers the studio's two scenes by name, each with its factory function.
 */
#include "common/SceneRegistry.h"
#include "studio/Design.h"
#include "studio/ZylScrollview/ZylScroll_Demo.h"

void registerStudioScenes(SceneRegistry& r) {
    r.add("Design", &Design::scene);
    r.add("ZylScroll_Demo", &ZylScroll_Demo::scene);
}
