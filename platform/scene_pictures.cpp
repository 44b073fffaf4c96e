// Writes the list of pictures each scene shows (scene_pictures.tsv): builds
// every scene for every patient and draws its first second, noting each picture
// whose pixels are needed, in that order; an empty field parts those of its
// first kShownFirstFrames frames from those shown later. The game prefetches
// from the list (common/ScenePrefetch.h), so the list follows the scenes' code
// without anyone keeping it by hand.
//   scene_pictures RESOURCES_DIR OUT_FILE
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/Globals.h"
#include "common/Patients.h"
#include "common/ScenePrefetch.h"
#include "common/SceneRegistry.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/log.h"
#include "fw/object.h"
#include "fw/texture.h"

int main(int argc, char** argv) {
    static_assert(kShownFirstFrames > 0 && kShownFirstFrames < 60);
    if (argc != 3) {
        std::fprintf(stderr, "usage: scene_pictures RESOURCES_DIR OUT_FILE\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("qc-scene-pictures-" + std::to_string(::getpid()));
    fw::setLogQuiet(true);
    fw::AutoreleasePool pool;
    auto& d = fw::Director::shared();
    auto& cache = fw::TextureCache::shared();
    std::vector<std::string> asked;
    std::size_t shownFirst = 0;  // of `asked`, those needed in the first frames
    cache.setPixelsObserver([&](const std::string& f) {
        if (std::find(asked.begin(), asked.end(), f) == asked.end()) asked.push_back(f);
    });

    registerGameScenes();
    std::string out;
    for (const std::string& name : SceneRegistry::shared().names()) {
        for (int patient = 1; patient <= kPatientCount; ++patient) {
            d.reset();
            std::filesystem::remove_all(scratch);
            fw::FileUtils::shared().setSearchPaths({resources.string()});
            fw::FileUtils::shared().setWritablePath(scratch.string());
            d.store().setPath(fw::FileUtils::shared().writableFile("UserDefault.kv"));
            d.setDesignResolution(fw::kDesignSize);
            d.setFrameSize(static_cast<int>(fw::kDesignSize.width), static_cast<int>(fw::kDesignSize.height));
            cache.removeAllTextures();  // every picture shown counts, however often it was shown before
            Patient_Selection_Global = patient;
            asked.clear();
            fw::Scene* scene = SceneRegistry::shared().make(name);
            if (!scene) continue;
            d.runWithScene(scene);
            fw::Image picture;
            for (int frame = 0; frame < 60; ++frame) {
                d.mainLoop(1.0f / 60.0f);
                d.drawScene(picture);
                if (frame + 1 == kShownFirstFrames) shownFirst = asked.size();
            }
            out += name + "\t" + std::to_string(patient);
            // Only the game's own pictures: what the player saved is read afresh.
            for (std::size_t i = 0; i < asked.size(); ++i) {
                if (i == shownFirst) out += "\t";
                if (std::filesystem::is_regular_file(resources / asked[i])) out += "\t" + asked[i];
            }
            out += "\n";
        }
    }
    d.reset();
    cache.setPixelsObserver(nullptr);
    std::filesystem::remove_all(scratch);
    const std::filesystem::path target = argv[2];
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file) {
            std::fprintf(stderr, "scene_pictures: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temp, target);
    return 0;
}
