// The host's banner takes a strip of the screen; the game makes room by
// shrinking its scenes away from it. The state lives in the key-value store and
// is reset at every start, so no banner survives from one run to the next.
#pragma once

namespace fw {
class Scene;
}

// Vertical scale every newly shown scene gets.
inline constexpr const char* kKeyScaleRatio = "Scale_Ratio";
// True: the banner sits at the bottom and scenes shrink towards the top edge.
inline constexpr const char* kKeyAdGravityBottom = "Ad_Gravity_Bottom";

// Start-up: stores and flushes the neutral state (ratio 1, banner at the top)
// and has every scene shown from now on follow it.
void installBannerPolicy();

// What a scene shown by run, replace or push gets: its pivot at the edge away
// from the banner, the stored ratio at once; the scene it covers or replaces
// stops its banner animation and stands at full height again.
void applyBannerToIncomingScene(fw::Scene* incoming, fw::Scene* outgoing);

// The pivot edge for the stored banner side.
bool bannerAtBottom();
