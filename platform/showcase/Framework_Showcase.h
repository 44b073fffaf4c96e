// The framework's showcase scene lives with the game binary and the web page,
// not in the game's library: those two add it beside the rooms.
#pragma once

void registerShowcaseScene();
