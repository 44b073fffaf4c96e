#include "common/ScenePrefetch.h"

#include <fstream>
#include <map>
#include <sstream>

#include "common/Globals.h"
#include "common/Patients.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/log.h"
#include "fw/sprite.h"
#include "fw/texture.h"

namespace {

// The ways on a child takes at once, and the way back; the blood pressure
// check's back key, which jumps two screens, decodes on the spot.
using Leads = std::map<std::string, std::vector<std::string>>;
const Leads kLeadsTo = [] {
    Leads leads = {
        {"SplashActivity", {"HelloWorld"}},
        {"HelloWorld", {"Patient_Selection"}},
        {"Patient_Selection", {"Level_Selection", "HelloWorld"}},
        {"Level_Selection", {"Stomuch_View", "Dentist_View", kExamRoomLead, "Patient_Selection"}},
        {"Dentist_View", {"Level_Selection", "Design"}},
        {"Stomuch_View", {"Level_Selection"}},
        {"Design", {"Level_Selection"}},
    };
    for (const Patient& p : kPatientTable) leads[p.examRoom] = {"Level_Selection", "Dentist_View", "Blood_Pressure"};
    return leads;
}();

std::string& listFile() {
    static std::string path;
    return path;
}

// What one scene shows a patient: the pictures, of which the first `shownFirst`
// in its first frames.
struct Shows {
    std::vector<std::string> pictures;
    std::size_t shownFirst = 0;
};
// scene name -> patient -> pictures
using Table = std::map<std::string, std::map<int, Shows>>;

const Table& table() {
    static const Table t = [] {
        Table out;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // No loader thread in this build: a prefetch could only decode on the
        // main thread, which first draw does anyway, so there is no list to read.
        return out;
#endif
        const std::string path =
            listFile().empty() ? fw::FileUtils::shared().fullPathFor(kScenePicturesFile) : listFile();
        std::ifstream in(path);
        if (path.empty() || !in) {
            fw::log("%s not found: scenes decode their pictures when built", kScenePicturesFile);
            return out;
        }
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            std::stringstream fields(line);
            std::string name, patient, picture;
            if (!std::getline(fields, name, '\t') || !std::getline(fields, patient, '\t') || name.empty()) continue;
            const int p = std::atoi(patient.c_str());
            if (!isPatient(p)) {
                fw::log("%s:%d: bad patient \"%s\"; line ignored", kScenePicturesFile, lineNo, patient.c_str());
                continue;
            }
            // An empty field parts the first frames' pictures from the later ones.
            Shows& shows = out[name][p];
            shows = {};
            bool later = false;
            while (std::getline(fields, picture, '\t')) {
                if (picture.empty()) later = true;
                else shows.pictures.push_back(picture);
                if (!later) shows.shownFirst = shows.pictures.size();
            }
        }
        return out;
    }();
    return t;
}

// Whether frames have room around the design space, which the backgrounds'
// bleed pictures fill.
bool framesBleed() {
    const fw::Director& d = fw::Director::shared();
    if (d.getFitPolicy() != fw::FitPolicy::Fill) return false;
    const fw::PixelClip a = d.designArea();
    return a.x0 > 0 || a.y0 > 0 || a.x1 < d.frameWidth() || a.y1 < d.frameHeight();
}

// The bleed picture beside `file`, when the resources have one (looked up once a name).
const std::string* bleedOf(const std::string& file) {
    static std::map<std::string, std::string> found;  // "" when there is none
    auto it = found.find(file);
    if (it == found.end()) {
        std::string bleed = fw::Sprite::bleedFileFor(file);
        if (!bleed.empty() && fw::FileUtils::shared().fullPathFor(bleed).empty()) bleed.clear();
        it = found.emplace(file, std::move(bleed)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

}  // namespace

void setScenePicturesFile(std::string path) { listFile() = std::move(path); }

std::string sceneName(fw::Scene* scene) {
    if (auto* t = dynamic_cast<fw::TransitionScene*>(scene)) scene = t->getInScene();
    if (!scene) return {};
    const auto& kids = scene->getChildren();
    // sceneWith() adds the layer as the scene's first child, so that child carries the name; a
    // scene with no children answers with its own class name.
    return kids.empty() ? scene->className() : kids.front()->className();
}

const std::vector<std::string>& sceneLeadsTo(const std::string& name) {
    // A static empty list, because the function returns a reference that must outlive the call.
    static const std::vector<std::string> none;
    auto it = kLeadsTo.find(name);
    return it == kLeadsTo.end() ? none : it->second;
}

namespace {
const Shows* showsOf(const std::string& name, int patient) {
    const Table& t = table();
    auto scene = t.find(name);
    if (scene == t.end()) return nullptr;
    auto shows = scene->second.find(patient);
    return shows == scene->second.end() ? nullptr : &shows->second;
}
}  // namespace

std::vector<std::string> scenePictures(const std::string& name, int patient) {
    const Shows* shows = showsOf(name, patient);
    return shows ? shows->pictures : std::vector<std::string>{};
}

std::vector<std::string> scenePictures(const std::string& name, int patient, Shown when) {
    const Shows* shows = showsOf(name, patient);
    if (!shows) return {};
    const auto split = shows->pictures.begin() + static_cast<std::ptrdiff_t>(shows->shownFirst);
    return when == Shown::First ? std::vector<std::string>(shows->pictures.begin(), split)
                                : std::vector<std::string>(split, shows->pictures.end());
}

void prefetchWhereSceneLeads(fw::Scene* incoming) {
    fw::Scene* owner = incoming;
    if (auto* t = dynamic_cast<fw::TransitionScene*>(incoming)) owner = t->getInScene();
    if (!owner) return;
    const std::string name = sceneName(owner);
    // Quietly patient 1 for a number that is no patient: the scene itself logs that.
    const Patient& patient = patientInfo(Patient_Selection_Global);
    // The list is drawn without room around the design space, so it names no
    // bleed picture: in fill, each background's comes with it.
    const bool bleeds = framesBleed();
    std::vector<std::string> files;
    auto add = [&](const std::string& scene, Shown when) {
        for (std::string& f : scenePictures(scene, patient.number, when)) {
            const std::string* bleed = bleeds ? bleedOf(f) : nullptr;
            files.push_back(std::move(f));
            if (bleed) files.push_back(*bleed);
        }
    };
    // Its own later pictures first: they are wanted soonest.
    add(name, Shown::Later);
    for (const std::string& lead : sceneLeadsTo(name)) add(lead == kExamRoomLead ? patient.examRoom : lead, Shown::First);
    if (!files.empty()) owner->keepPrefetch(fw::TextureCache::shared().prefetch(files));
}
