/*
 * Maps class names to factories that run when a scene is asked for. Each room's function adds its
 * own to the one shared registry, and names() lists them in sorted order.
 */
#include "common/SceneRegistry.h"

SceneRegistry& SceneRegistry::shared() {
    static SceneRegistry r;
    return r;
}

fw::Scene* SceneRegistry::make(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

void registerGameScenes() {
    SceneRegistry& r = SceneRegistry::shared();
    registerShellScenes(r);
    registerExamScenes(r);
    registerDentistScenes(r);
    registerStomachScenes(r);
    registerStudioScenes(r);
}
