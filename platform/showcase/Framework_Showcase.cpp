// A scene that shows every drawing feature of the framework at once, for
// looking at the renderer headless and in the desktop window:
//   quibbleton --scene Framework_Showcase
// Sprites with tint, flip, rotation and opacity; the inverting and erasing
// blends; a label; particles; a canvas with strokes and an erased stroke; and
// the home tune, to hear the mixer through the device.
#include <cmath>

#include "showcase/Framework_Showcase.h"

#include "common/SceneCommon.h"
#include "common/SceneRegistry.h"
#include "fw/action.h"
#include "fw/label.h"
#include "fw/layer.h"
#include "fw/particle_system.h"
#include "fw/render_texture.h"

namespace {

class Framework_Showcase : public fw::Layer {
public:
    static fw::Scene* scene() { return sceneWith<Framework_Showcase>(); }
    static Framework_Showcase* create() { return createLayer<Framework_Showcase>(); }

    bool init() override {
        if (!fw::Layer::init()) return false;
        addChild(fw::LayerColor::create({250, 240, 225, 255}), -10);
        addChild(make("PlayArea_Bad_Bg.png", {384, 512}), -5);

        // Row of patients: plain, tinted, flipped, rotated, half transparent.
        struct Look { const char* file; fw::Vec2 at; fw::Color3B tint; bool flip; float rotation; std::uint8_t opacity; };
        const Look looks[] = {{"Patient_1.png", {130, 820}, fw::kWhite, false, 0, 255},
                              {"Patient_1.png", {384, 820}, {255, 120, 120}, false, 0, 255},
                              {"Btn_Heartbeat.png", {590, 880}, fw::kWhite, false, 0, 255},
                              {"Btn_Heartbeat.png", {590, 730}, fw::kWhite, true, 0, 255},
                              {"Patient_1.png", {250, 560}, {140, 200, 255}, false, 25, 255},
                              {"Patient_1.png", {520, 560}, fw::kWhite, false, -15, 110}};
        for (const Look& l : looks) {
            fw::Sprite* s = make(l.file, l.at);
            s->setScale(0.85f);
            s->setColor(l.tint);
            s->setFlipX(l.flip);
            s->setRotation(l.rotation);
            s->setOpacity(l.opacity);
            addChild(s, 1);
        }

        // The X-ray lens inverts what lies under it.
        fw::Sprite* lens = make("XRay_Blend.png", {384, 560});
        lens->setScale(2.2f);
        lens->setBlendFunc(fw::kBlendInvert);
        addChild(lens, 5);
        lens->runAction(fw::repeatForever(fw::sequence({fw::moveBy(2.f, {120, 0}), fw::moveBy(2.f, {-120, 0})})));

        fw::Label* title = fw::Label::create("Framework 123", "BEBAS", 64);
        title->setColor({60, 30, 90});
        title->setPosition(384, 980);
        addChild(title, 6);

        // A canvas with three painted strokes, one of them partly erased.
        fw::RenderTexture* canvas = fw::RenderTexture::create(700, 300);
        canvas->setPosition(384, 200);
        addChild(canvas, 2);
        canvas->begin();
        const fw::Color3B inks[] = {{230, 60, 90}, {60, 170, 80}, {60, 110, 230}};
        for (int stroke = 0; stroke < 3; ++stroke) {
            for (int i = 0; i <= 60; ++i) {
                fw::Sprite* dab = fw::Sprite::create("Main_Brush_1.png");
                const float t = static_cast<float>(i) / 60.f;
                dab->setPosition(40 + 620 * t, 60 + 90 * stroke + 30 * std::sin(t * 6.28f + stroke));
                dab->setColor(inks[stroke]);
                canvas->drawNode(dab);
            }
        }
        for (int i = 0; i <= 30; ++i) {
            fw::Sprite* rubber = fw::Sprite::create("Main_Brush_1.png");
            rubber->setScale(1.4f);
            rubber->setPosition(350, 10 + 9.5f * i);
            rubber->setBlendFunc(fw::kBlendErase);
            canvas->drawNode(rubber);
        }
        canvas->end();

        fw::ParticleSystem* galaxy = fw::ParticleSystem::createGalaxy();
        galaxy->setTexture(fw::TextureCache::shared().addImage("Particle_Glow.png"));
        galaxy->setPosition(150, 380);
        addChild(galaxy, 7);
        fw::ParticleSystem* hearts = fw::ParticleSystem::create("Heart_Beat_Check_Particals.plist");
        hearts->setAutoRemoveOnFinish(false);
        hearts->setDuration(-1);
        hearts->setPosition(620, 380);
        addChild(hearts, 7);
        fw::Director::shared().audio().playBackgroundMusic("MainScreen.mp3", true);
        return true;
    }

private:
    static fw::Sprite* make(const char* file, fw::Vec2 at) {
        fw::Sprite* s = fw::Sprite::create(file);
        s->setPosition(at);
        return s;
    }
};

}  // namespace

void registerShowcaseScene() { SceneRegistry::shared().add("Framework_Showcase", &Framework_Showcase::scene); }
