// Scene tests of the game: the framework fixture plus the game's shared state
// reset, the host call record, and start-up through the real application object.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

#include "AppDelegate.h"
#include "common/Globals.h"
#include "common/ScenePrefetch.h"
#include "common/SceneRegistry.h"
#include "common/HostBridge.h"
#include "scene_fixture.h"

class GameFixture : public fw::testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        registerGameScenes();
        sound_On_Off = 1;
        Patient_Selection_Global = 1;
        ScalePixels = 100.0f;
        TouchCheck = 0;
        getposX = getposY = 0.0f;
        setHostBridge(nullptr);
        setHostCallRecording(true);
        clearHostCallRecord();
        director().setApplication(&app_);
        // The build lists the scenes' pictures beside their folder, as the game binary finds them.
        if (const char* res = std::getenv("QC_RESOURCE_DIR")) setScenePicturesFile(std::string(res) + "/../scene_pictures.tsv");
    }
    void TearDown() override {
        director().setApplication(nullptr);
        SceneFixture::TearDown();
    }

    // Runs start-up (the splash comes first) and one frame.
    void launch() {
        app_.applicationDidFinishLaunching();
        frames(1);
    }
    // Replaces whatever runs by `scene` and lets the change happen.
    void show(fw::Scene* scene) {
        if (running()) director().replaceScene(scene);
        else director().runWithScene(scene);
        frames(1);
    }
    // Lets a transition finish.
    void settle() {
        frames(1);
        for (int i = 0; i < 120 && director().isInTransition(); ++i) frames(1);
        frames(1);
    }
    std::string runningLayerClass() {
        auto* scene = running();
        if (!scene || scene->getChildrenCount() == 0) return scene ? scene->className() : "";
        return scene->getChildren()[0]->className();
    }
    std::vector<std::string> hostMethods() const {
        std::vector<std::string> out;
        for (const auto& c : hostCallRecord()) out.push_back(c.method);
        return out;
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : hostCallRecord()) n += c.method == method;
        return n;
    }
    static fw::Vec2 centre(const fw::Node* n) {
        const fw::Rect b = n->boundingBox();
        return n->getParent() ? n->getParent()->convertToWorldSpace({b.midX(), b.midY()}) : fw::Vec2{b.midX(), b.midY()};
    }

    static bool near(fw::Vec2 a, fw::Vec2 b, float tolerance = 0.01f) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
    }

    AppDelegate app_;
};
