// The dentist's chair as data: the tooth places, the tool numbers (their rows
// are Dentist_View::kTools) and the random layouts of stains, cavities and the
// broken tooth; the patients' faces are the patient table's. Positions are
// design points.
#pragma once

#include <array>
#include <vector>

#include "common/Patients.h"
#include "fw/types.h"

// The patients of the table; any other number has no face at all (nullptr).
const DentistPatient* dentistPatient(int patient);

enum DentistTool : int {
    kNoTool = 0,
    kToothBrush = 1,
    kGermsRemover,
    kGreenMarkBrush,
    kToothCutter,
    kYellowMarkRemover,
    kBlackMarkDrill,
    kToothJoiner,
    kEyeDrops,
    kWaterShower,
    kWaterSaver,
};
inline constexpr int kToolCount = 10;

// Tooth places 1..9 (index 0 unused).
extern const std::array<fw::Vec2, 10> kUpperTeeth;
extern const std::array<fw::Vec2, 10> kLowerTeeth;
// Half size of the clearing rectangle of a replaced tooth, and the replacement's scale.
extern const std::array<float, 10> kUpperHalfSize;
extern const std::array<float, 10> kLowerHalfSize;
extern const std::array<float, 10> kReplacementScale;
// Chooser slots 1..8.
extern const std::array<fw::Vec2, 9> kChooserSlots;

struct MarkPlacement {
    int mark;  // 1-based mark number
    fw::Vec2 at;
};
using MarkLayout = std::vector<MarkPlacement>;
// Indexed by the drawn number; an empty row places nothing.
extern const std::array<MarkLayout, 8> kGreenLayouts;   // random AND 7
extern const std::array<MarkLayout, 8> kYellowLayouts;  // random AND 7
extern const std::array<MarkLayout, 7> kBlackLayouts;   // random mod 7

struct BrokenToothLayout {
    bool upper;
    int tooth;  // 4..6
    int brokenTooth;
    std::array<fw::Vec2, 7> outline;  // points 1..6
};
extern const std::array<BrokenToothLayout, 6> kBrokenLayouts;  // random mod 6

inline constexpr float kGreenMarkScales[6] = {0, 0.8f, 0.6f, 0.6f, 0.4f, 0.3f};
inline constexpr const char* kGermFrames[7] = {nullptr, "greengerms (%d).png", nullptr, nullptr,
                                                nullptr, "bluegerms (%d).png", "pinkgerms (%d).png"};
// Germs that come into the mouth, in placement order.
inline constexpr int kPlacedGerms[3] = {1, 5, 6};
