// Scenes by class name, for hosts that start somewhere else than the first scene.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fw/scene.h"

class SceneRegistry {
public:
    using Factory = std::function<fw::Scene*()>;
    static SceneRegistry& shared();
    void add(const std::string& name, Factory f) { factories_[name] = std::move(f); }
    // Null when the name is unknown.
    fw::Scene* make(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

// Adds every room's scenes to the shared registry. Start-up calls it, and so
// does every program that makes scenes by name (the runner, tests, benchmarks);
// calling it again changes nothing. Each room's folder defines its own part,
// so the shared folder never reaches up into a room's.
void registerGameScenes();
void registerShellScenes(SceneRegistry& r);
void registerExamScenes(SceneRegistry& r);
void registerDentistScenes(SceneRegistry& r);
void registerStomachScenes(SceneRegistry& r);
void registerStudioScenes(SceneRegistry& r);
