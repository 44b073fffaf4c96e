// A particle system node: an emitter from a description file (or a built-in
// preset) whose particles are drawn as tinted, spinning copies of one texture.
#pragma once

#include <string>

#include "fw/node.h"
#include "fw/particle_config.h"
#include "fw/texture.h"

namespace fw {

class ParticleSystem : public Node {
public:
    // A missing or malformed file gives a system that emits nothing (logged once).
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    static ParticleSystem* createGalaxy();
    bool init(const ParticleConfig& config);

    void setTotalParticles(int n);
    int getTotalParticles() const;
    void setTexture(Texture* t) { texture_ = t; }
    Texture* getTexture() const { return texture_.get(); }
    void setLife(float seconds);
    void setDuration(float seconds);
    float getDuration() const;
    void stopSystem();
    void resetSystem();
    bool isActive() const;
    std::size_t particleCount() const;
    // A finite system removes itself once its last particle has died.
    void setAutoRemoveOnFinish(bool v) { autoRemove_ = v; }
    const std::string& sourceFile() const { return file_; }
    ParticleEmitter& emitter() { return emitter_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const Affine& toTarget, float opacity) override;

private:
    ParticleEmitter emitter_{ParticleConfig{}};
    Ref<Texture> texture_;
    std::string file_;
    bool autoRemove_ = true;
    bool empty_ = false;
};

}  // namespace fw
