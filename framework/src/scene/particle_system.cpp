/*
 * Runs a particle emitter as a node: a description file or a ready configuration sets up the
 * emitter, update advances it, and draw turns each particle into one textured quad. The
 * configuration lives inside the emitter, and the setters write straight into it. A description
 * that can't be read still yields a node, silent and marked empty, so callers need no null check
 * for a bad file. With autoRemove_ set, the node leaves its parent once the emitter has finished.
 */
#include "fw/particle_system.h"

#include <algorithm>
#include <cmath>

#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/render_backend.h"

namespace fw {

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleConfig config;
    bool ok = false;
    const std::string path = FileUtils::shared().fullPathFor(file);
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !readWholeFile(path, bytes)) {
        // Shares its key with the damage message below, so a file is reported once whichever way
        // it fails.
        logOnce("particles:" + file, "particle description not found: \"%s\"", file.c_str());
    } else {
        std::string error;
        if (auto parsed = parseParticlePlist(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
            config = std::move(*parsed);
            ok = true;
        } else {
            logOnce("particles:" + file, "particle description \"%s\" is damaged: %s", file.c_str(), error.c_str());
        }
    }
    ParticleSystem* ps = createWithConfig(config);
    ps->file_ = file;
    if (!ok) {
        // Keeps resetSystem from starting the default configuration that stands in for the
        // unreadable one.
        ps->empty_ = true;
        ps->emitter_.stopEmitting();
    }
    return ps;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return makeAutoreleased<ParticleSystem>(config);
}

ParticleSystem* ParticleSystem::createGalaxy() { return createWithConfig(galaxyPreset()); }

bool ParticleSystem::init(const ParticleConfig& config) {
    emitter_ = ParticleEmitter(config);
    anchor_ = {0.5f, 0.5f};
    // If no texture results, the emitter still runs and can finish, but draw shows nothing.
    if (!config.textureFileName.empty()) texture_ = TextureCache::shared().addImage(config.textureFileName);
    return true;
}

// Out-of-range counts are pulled in: -5 becomes 0 and 20000 becomes 10000.
void ParticleSystem::setTotalParticles(int n) { emitter_.config().maxParticles = std::clamp(n, 0, 10000); }
int ParticleSystem::getTotalParticles() const { return emitter_.config().maxParticles; }
void ParticleSystem::setLife(float s) { emitter_.config().life = std::max(0.f, s); }
void ParticleSystem::setDuration(float s) { emitter_.config().duration = s; }
float ParticleSystem::getDuration() const { return emitter_.config().duration; }
void ParticleSystem::stopSystem() { emitter_.stopEmitting(); }
void ParticleSystem::resetSystem() {
    if (!empty_) emitter_.resetSystem();
}
bool ParticleSystem::isActive() const { return emitter_.isEmitting(); }
std::size_t ParticleSystem::particleCount() const { return emitter_.particles().size(); }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    emitter_.update(dt, Director::shared().random());
    // Without a parent there is nothing to leave, so the check is made again on the next update.
    if (autoRemove_ && emitter_.finished() && getParent()) {
        unscheduleUpdate();
        // Must stay last: the parent's reference may be the one that keeps this node alive.
        removeFromParent();
    }
}

void ParticleSystem::draw(DrawContext& ctx, const Affine& toTarget, float opacity) {
    if (!ctx.quads || !texture_ || opacity <= 0.f) return;
    const Image& img = texture_->image();
    if (img.empty()) return;
    const float tw = static_cast<float>(img.width), th = static_cast<float>(img.height);
    // Descriptions speak of straight-alpha textures; ours are premultiplied, so a
    // source factor of "source alpha" is already in the texel.
    BlendFunc blend = emitter_.config().blend;
    if (blend.src == BlendFactor::SrcAlpha) blend.src = BlendFactor::One;
    for (const Particle& p : emitter_.particles()) {
        if (p.size <= 0.f) continue;
        // Scales by the longer side so the picture keeps its shape: a 64 by 32 texture at size 16
        // gets 0.25 and is drawn 16 by 8.
        const float s = p.size / std::max(tw, th);
        const float r = -degToRad(p.rotation);
        const float c = std::cos(r) * s, sn = std::sin(r) * s;
        // Centre the texture on the particle, scaled and spun about its middle.
        Affine local{c, sn, -sn, c, p.pos.x, p.pos.y};
        // Moves the origin so that the texture's middle, (tw / 2, th / 2), lands exactly on p.pos
        // whatever the spin.
        local.tx -= local.a * tw * 0.5f + local.c * th * 0.5f;
        local.ty -= local.b * tw * 0.5f + local.d * th * 0.5f;
        DrawQuad q;
        q.image = &img;
        q.imageVersion = texture_->version();
        q.src = Rect(0, 0, tw, th);
        q.dest = Rect(0, 0, tw, th);
        q.toTarget = toTarget * local;
        auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
        // Node opacity goes into alpha alone. The channels are clamped before conversion, as a
        // value above 1 would not fit a byte.
        q.color = Color4B{ch(p.color.r), ch(p.color.g), ch(p.color.b), ch(p.color.a * opacity)};
        q.blend = blend;
        ctx.add(q);
    }
}

}  // namespace fw
