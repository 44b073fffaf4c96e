// The game as the scene benchmarks start it: quiet log, fixed random seed, the
// build's resources and prefetch list, and a fresh writable folder, so every
// run begins from the same state whatever the last one left.
#pragma once

#include <filesystem>
#include <string>

#include "common/ScenePrefetch.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/log.h"

inline void startBenchGame(int width, int height, const std::string& dataDir) {
    fw::setLogQuiet(true);
    auto& d = fw::Director::shared();
    d.random().seed(1);
    d.setFrameSize(width, height);
    std::filesystem::remove_all(dataDir);
    fw::FileUtils::shared().setSearchPaths({QC_RESOURCE_DIR});
#ifdef QC_SCENE_PICTURES
    setScenePicturesFile(QC_SCENE_PICTURES);
#endif
    fw::FileUtils::shared().setWritablePath(dataDir);
    d.store().setPath(fw::FileUtils::shared().writableFile("UserDefault.kv"));
}
