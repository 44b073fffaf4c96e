#include "common/ScenePrefetch.h"

#include <fstream>
#include <map>
#include <sstream>

#include "common/Globals.h"
#include "common/Patients.h"
#include "fw/file_io.h"
#include "fw/log.h"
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

// scene name -> patient -> pictures
using Table = std::map<std::string, std::map<int, std::vector<std::string>>>;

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
            auto& list = out[name][p];
            while (std::getline(fields, picture, '\t'))
                if (!picture.empty()) list.push_back(picture);
        }
        return out;
    }();
    return t;
}

}  // namespace

void setScenePicturesFile(std::string path) { listFile() = std::move(path); }

std::string sceneName(fw::Scene* scene) {
    if (auto* t = dynamic_cast<fw::TransitionScene*>(scene)) scene = t->getInScene();
    if (!scene) return {};
    const auto& kids = scene->getChildren();
    return kids.empty() ? scene->className() : kids.front()->className();
}

const std::vector<std::string>& sceneLeadsTo(const std::string& name) {
    static const std::vector<std::string> none;
    auto it = kLeadsTo.find(name);
    return it == kLeadsTo.end() ? none : it->second;
}

std::vector<std::string> scenePictures(const std::string& name, int patient) {
    const Table& t = table();
    auto scene = t.find(name);
    if (scene == t.end()) return {};
    auto list = scene->second.find(patient);
    return list == scene->second.end() ? std::vector<std::string>{} : list->second;
}

void prefetchWhereSceneLeads(fw::Scene* incoming) {
    fw::Scene* owner = incoming;
    if (auto* t = dynamic_cast<fw::TransitionScene*>(incoming)) owner = t->getInScene();
    if (!owner) return;
    const std::vector<std::string>& leads = sceneLeadsTo(sceneName(owner));
    if (leads.empty()) return;
    // Quietly patient 1 for a number that is no patient: the scene itself logs that.
    const Patient& patient = patientInfo(Patient_Selection_Global);
    std::vector<std::string> files;
    for (const std::string& lead : leads) {
        const std::string scene = lead == kExamRoomLead ? patient.examRoom : lead;
        for (std::string& f : scenePictures(scene, patient.number)) files.push_back(std::move(f));
    }
    owner->keepPrefetch(fw::TextureCache::shared().prefetch(files));
}
