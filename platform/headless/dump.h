// The JSON picture of a run: the scene graph, sounds, host calls and the log.
#pragma once

#include <string>

// Writes the dump to `path` atomically; false (and a log line) on failure.
bool writeDump(const std::string& path);
std::string dumpJson();
