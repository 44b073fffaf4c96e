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
