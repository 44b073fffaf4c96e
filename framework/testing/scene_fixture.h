// GoogleTest fixture for driving scenes without a display: a fresh director
// with a manual clock and a temporary writable folder, touches given in design
// points, frames stepped at exactly 1/60 s (or at steps a test chooses), and
// finders for nodes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fw/director.h"
#include "fw/log.h"
#include "fw/menu.h"
#include "fw/sprite.h"
#include "fw/texture.h"

namespace fw::testing {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        setLogQuiet(true);
        clearLogRecord();
        auto& d = Director::shared();
        d.reset();
        d.audio().setRecording(true);
        d.setDesignResolution(kDesignSize);
        d.setFrameSize(static_cast<int>(kDesignSize.width), static_cast<int>(kDesignSize.height));
        clock_ = std::make_shared<ManualClock>();
        d.setClock(clock_);
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("qc-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        FileUtils::shared().setWritablePath(dataDir_.string());
        d.store().setPath((dataDir_ / "UserDefault.kv").string());
        if (const char* res = std::getenv("QC_RESOURCE_DIR")) FileUtils::shared().setSearchPaths({res});
    }

    void TearDown() override {
        // Scenes go first, while the textures their sprites use are still in the cache.
        Director::shared().reset();
        TextureCache::shared().removeAllTextures();
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        std::filesystem::remove_all(dataDir_, ec);
    }

    Director& director() { return Director::shared(); }
    Scene* running() { return director().getRunningScene(); }

    // The steps frames() takes, in turn, from now on: {1/60 s} at first, as
    // every host steps; other rates and uneven patterns show what depends on it.
    void setFrameSteps(std::vector<float> steps) {
        steps_ = steps.empty() ? std::vector<float>{kFrame} : std::move(steps);
        nextStep_ = 0;
    }
    // Runs n frames.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            const float dt = steps_[nextStep_++ % steps_.size()];
            elapsed_ += dt;
            director().mainLoop(dt);
        }
    }
    // Runs whole frames for about `seconds`: until less than half the
    // shortest step is left (at 1/60 s, round(s * 60) frames).
    void seconds(double s) {
        const double until = elapsed_ + s - *std::min_element(steps_.begin(), steps_.end()) / 2.0;
        while (elapsed_ < until) frames(1);
    }
    // The time the frames run so far add up to.
    double elapsed() const { return elapsed_; }

    // Touches in design points (origin bottom left); routed at once.
    void touches(TouchPhase phase, const std::vector<DesignTouch>& fingers) {
        director().dispatchDesignTouches(phase, fingers);
    }
    // The default id makes down, move and up without an id follow one and the same finger. Several
    // fingers at once need distinct ids.
    void touch(TouchPhase phase, Vec2 p, int id = 1) { touches(phase, {DesignTouch{id, p}}); }
    void down(Vec2 p, int id = 1) { touch(TouchPhase::Began, p, id); }
    void move(Vec2 p, int id = 1) { touch(TouchPhase::Moved, p, id); }
    void up(Vec2 p, int id = 1) { touch(TouchPhase::Ended, p, id); }
    // No frame runs between the two phases. A test that needs time to pass while the finger is
    // down calls down, frames and up itself.
    void tap(Vec2 p, int id = 1) {
        down(p, id);
        up(p, id);
    }

    // ----- finders -----
    std::vector<Node*> nodesWhere(const std::function<bool(Node*)>& pred, Node* root = nullptr) {
        std::vector<Node*> out;
        // A null root means the running scene, here and in the finders below.
        collectNodes(root ? root : running(), pred, out);
        return out;
    }
    Node* nodeWhere(const std::function<bool(Node*)>& pred, Node* root = nullptr) {
        return findNode(root ? root : running(), pred);
    }
    // The static_cast holds because the predicate accepts a node only after a dynamic_cast to
    // Sprite succeeded; a null result stays null.
    Sprite* spriteWithPicture(const std::string& file, Node* root = nullptr) {
        return static_cast<Sprite*>(nodeWhere(
            [&](Node* n) {
                auto* s = dynamic_cast<Sprite*>(n);
                return s && s->getTextureFile() == file;
            },
            root));
    }
    // The menu item whose normal picture is `file`.
    MenuItemImage* itemWithPicture(const std::string& file, Node* root = nullptr) {
        return static_cast<MenuItemImage*>(nodeWhere(
            [&](Node* n) {
                auto* i = dynamic_cast<MenuItemImage*>(n);
                // An item may have no normal picture, so that is tested before its file is asked
                // for.
                return i && i->getNormalImage() && i->getNormalImage()->getTextureFile() == file;
            },
            root));
    }
    Node* nodeWithTag(int tag, Node* root = nullptr) {
        return nodeWhere([tag](Node* n) { return n->getTag() == tag; }, root);
    }
    // Subclasses of T match as well. T must derive from Node.
    template <class T>
    T* nodeOfClass(Node* root = nullptr) {
        return static_cast<T*>(nodeWhere([](Node* n) { return dynamic_cast<T*>(n) != nullptr; }, root));
    }
    // Where a node sits in world (scene) points.
    static Vec2 worldPosition(Node* n) {
        // A node's position is given in its parent's space, so the parent does the conversion.
        // Without a parent the position already counts as world points.
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }

    // ----- records -----
    std::vector<std::string> soundsPlayed() const {
        std::vector<std::string> out;
        // Keeps the order of the events and repeats a file for each time it was played.
        for (const auto& e : Director::shared().audio().events())
            if (e.what == "play_effect" || e.what == "play_music") out.push_back(e.file);
        return out;
    }
    // Counts effects and music together; the name must match exactly as it was recorded.
    int played(const std::string& file) const {
        int n = 0;
        for (const auto& s : soundsPlayed()) n += s == file;
        return n;
    }
    bool logContains(const std::string& text) const {
        // SetUp clears the record, so lines of earlier tests cannot match.
        for (const auto& l : logRecord())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<ManualClock> clock_;
    std::filesystem::path dataDir_;

private:
    std::vector<float> steps_{kFrame};
    std::size_t nextStep_ = 0;
    double elapsed_ = 0;

    // A static inside an inline function exists once per process, so all fixtures built on this
    // class draw from the same sequence.
    static int& counter() {
        static int c = 0;
        return c;
    }
};

// A texture of a plain colour, for tests that need sprites without files.
inline Texture* solidTexture(int w, int h, Color4B c = {255, 255, 255, 255}) {
    Image img(w, h);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        // Colours are stored premultiplied by alpha with integer division: red 200 at alpha 100
        // becomes 20000 / 255 = 78. At alpha 255 they stay unchanged.
        img.pixels[i] = static_cast<std::uint8_t>(c.r * c.a / 255);
        img.pixels[i + 1] = static_cast<std::uint8_t>(c.g * c.a / 255);
        img.pixels[i + 2] = static_cast<std::uint8_t>(c.b * c.a / 255);
        img.pixels[i + 3] = c.a;
    }
    return Texture::createWithImage(std::move(img), "solid");
}

}  // namespace fw::testing
