// Pictures of the scenes a scene leads to start decoding off the main thread as
// soon as that scene is on its way in, so that the next change finds them ready
// (the splash warms the home screen this way, level selection its rooms).
#pragma once

#include <string>
#include <vector>

#include "fw/scene.h"

// The build writes scene_pictures.tsv (platform/scene_pictures.cpp): per scene
// and patient, the pictures its first second shows, in the order first drawn
// (what a scene builds but keeps hidden decodes when first shown), those of
// its first kShownFirstFrames frames apart from the rest.
// Looked for among the resources unless a host names the file; read once.
inline constexpr const char* kScenePicturesFile = "scene_pictures.tsv";
void setScenePicturesFile(std::string path);
// A scene leading to another holds decoded only what the other's first frames
// show; the rest that one queues as it comes in, which leaves the loader this
// long (100 ms) before they are drawn.
inline constexpr int kShownFirstFrames = 6;

// Scene enter hook: queues the pictures `incoming` (or the scene a transition
// brings in) shows after its first frames, then those that the first frames of
// where it leads show, held by that scene until it stops for good.
void prefetchWhereSceneLeads(fw::Scene* incoming);

// The pictures kept for scene `name` with patient `patient` (1 to kPatientCount); empty
// when the list has no such scene or could not be read (logged once).
std::vector<std::string> scenePictures(const std::string& name, int patient);
// Of those, the ones its first kShownFirstFrames frames show, or the others.
enum class Shown { First, Later };
std::vector<std::string> scenePictures(const std::string& name, int patient, Shown when);

// Where a scene leads, as prefetched; kExamRoomLead is the current patient's room.
inline constexpr const char* kExamRoomLead = "exam room";
const std::vector<std::string>& sceneLeadsTo(const std::string& name);

// The game's class name of a scene: its layer's (the target's, for a transition).
std::string sceneName(fw::Scene* scene);
