/*
 * Holds the fixed tables behind the dentist's chair: patient faces, tooth places, chooser slots
 * and the layouts a random draw picks from. Only dentistPatient() contains logic; the rest is
 * constant data read by index. Tooth, slot and outline tables count from 1 and carry a filler at
 * index 0, while layout tables are indexed from 0 by the drawn number. Row counts must therefore
 * agree with the range of each draw.
 */
#include "dentist/Dentist_View_Data.h"

namespace {
// Patient 3 wears the C2_ pictures and patient 4 the C3_ ones.
const std::array<DentistPatient, 4> kPatients = {{
    {"Main_Character1.png", "Character1_normal_eye1_ipad.png", {380, 641}, {297, 650}, {482, 655},
     "Character1_eyebal.png", {294, 640}, {480, 645}, "Character1_Eyelash.png", {381, 642}, nullptr, {},
     {"Character1_normal_eye2_ipad.png", "Character1_normal_eye3_ipad.png"},
     {"Character1_cry_eye1_ipad.png", "Character1_cry_eye2_ipad.png"}, 0.05f, {0.28f, 0.28f}, {0.35f, 0.35f},
     "Character1_Eyelash.png"},
    {"Main_Charater2.png", "Character2_normal_eye1_ipad.png", {386, 635}, {305, 651}, {474, 651},
     "Character2_eyebal.png", {306, 634}, {473, 635}, "Character2_eyelash.png", {386, 636}, nullptr, {},
     {"Character2_normal_eye2_ipad.png", "Character2_normal_eye3_ipad.png"},
     {"Character2_cry_eye1_ipad.png", "Character2_cry_eye2_ipad.png"}, 0.06f, {0.4f, 0.4f}, {0.4f, 0.4f},
     "Character2_eyelash.png"},
    {"Main_Character3.png", "C2_normal_eye1_ipad.png", {386, 635}, {292, 635}, {482, 635}, "C2_EYEBALL.png",
     {292, 632}, {483, 632}, "C2_EyeShade.png", {386, 636}, "C2_HAIR.png", {384, 485},
     {"C2_normal_eye3_ipad.png", "C2_normal_eye4_ipad.png"}, {"C2_cry_eye1_ipad.png", "C2_cry_eye2_ipad.png"}, 0.06f,
     {0.28f, 0.28f}, {0.28f, 0.28f}, "C2_EyeShade.png"},
    {"Main_Character4.png", "C3_normal_eye1_ipad.png", {385, 608}, {297, 603}, {475, 641}, "C3_eyeball.png",
     {298, 589}, {473, 631}, "C3_eyelash.png", {386, 608}, nullptr, {},
     {"C3_normal_eye2_ipad.png", "C3_normal_eye3_ipad.png"}, {"C3_cry_eye1_ipad.png", "C3_cry_eye2_ipad.png"}, 0.06f,
     {0.1f, 0.1f}, {0.1f, 0.1f}, "Character4_eyelash.png"},
}};
}  // namespace

// Turns the 1-based patient number into a 0-based row: 1 gives kPatients[0], while 0 or 5 gives
// nullptr. The pointer refers to static constant data, so it stays valid and must not be freed.
const DentistPatient* dentistPatient(int patient) {
    if (patient < 1 || patient > 4) return nullptr;
    return &kPatients[patient - 1];
}

// Upper and lower places with the same index share the same x, so place 5 is (385, 505) above and
// (385, 410) below.
const std::array<fw::Vec2, 10> kUpperTeeth = {
    {{}, {273, 484}, {291, 493}, {316, 500}, {348, 506}, {385, 505}, {421, 505}, {454, 501}, {478, 491}, {497, 482}}};
const std::array<fw::Vec2, 10> kLowerTeeth = {
    {{}, {273, 436}, {291, 425}, {316, 419}, {348, 411}, {385, 410}, {421, 412}, {454, 418}, {478, 427}, {497, 436}}};
// Unlike the scales below, these sizes are not mirrored left to right: place 1 has 16 and place 9
// has 11. Upper and lower rows also differ at places 8 and 9, so one cannot stand in for the
// other.
const std::array<float, 10> kUpperHalfSize = {0, 16, 16, 22, 26, 26, 26, 22, 22, 11};
const std::array<float, 10> kLowerHalfSize = {0, 16, 16, 22, 26, 26, 26, 22, 16, 16};
// Mirrored around the middle place: entries i and 10 - i are equal, as with 0.65 at places 2 and
// 8.
const std::array<float, 10> kReplacementScale = {0, 0.45f, 0.65f, 0.8f, 0.95f, 0.99f, 0.95f, 0.8f, 0.65f, 0.45f};
// Two columns filled row by row from the top: odd slots on the left at x 285, even ones on the
// right at 463. Slot 5 is thus the left one of the third row.
const std::array<fw::Vec2, 9> kChooserSlots = {
    {{}, {285, 699}, {463, 699}, {285, 580}, {463, 580}, {285, 460}, {463, 460}, {285, 340}, {463, 340}}};

// Mark numbers index greenMarks, so they must stay within 1 to 5, and each appears at most once in
// a row because it stands for one sprite. Rows 6 and 7 are empty, so two of the eight draws leave
// no green stain.
const std::array<MarkLayout, 8> kGreenLayouts = {{
    {{1, {387, 404}}, {3, {455, 416}}, {4, {292, 495}}},
    {{4, {291, 421}}, {5, {478, 425}}},
    {{1, {423, 502}}, {2, {317, 417}}, {3, {455, 414}}},
    {{4, {478, 491}}, {5, {273, 433}}},
    {{1, {350, 506}}, {2, {424, 505}}, {3, {315, 416}}},
    {{2, {316, 415}}, {5, {496, 481}}},
    {},
    {},
}};

// Marks run from 1 to 4 here, and only row 7 is empty. A ninth row would never be drawn, since AND
// 7 yields just 0 to 7.
const std::array<MarkLayout, 8> kYellowLayouts = {{
    {{1, {442, 501}}, {2, {405, 407}}, {3, {319, 499}}, {4, {453, 416}}},
    {{1, {470, 423}}, {2, {367, 409}}, {3, {454, 501}}, {4, {292, 422}}},
    {{1, {332, 413}}, {2, {365, 505}}},
    {{1, {302, 498}}, {2, {437, 501}}},
    {{3, {456, 416}}, {4, {385, 511}}},
    {{3, {455, 501}}, {4, {377, 400}}},
    {{3, {454, 501}}, {4, {292, 422}}},
    {},
}};

// Seven rows for a draw modulo 7, the last two empty. The layouts use marks 1 to 4 only, although
// blackMarks has slots up to 6.
const std::array<MarkLayout, 7> kBlackLayouts = {{
    {{1, {345, 404}}, {2, {348, 505}}, {3, {454, 411}}, {4, {315, 417}}},
    {{1, {421, 507}}, {2, {318, 499}}},
    {{3, {426, 400}}, {4, {385, 517}}},
    {{1, {480, 492}}, {2, {292, 492}}},
    {{3, {455, 413}}, {4, {349, 510}}},
    {},
    {},
}};

// No row is empty, so each draw names a tooth: upper 4 to 6, then lower 4 to 6, with brokenTooth
// being the row index plus 1. Outline points run left to right around the tooth; row 0 spans x 335
// to 359 about upper tooth 4 at 348.
const std::array<BrokenToothLayout, 6> kBrokenLayouts = {{
    {true, 4, 1, {{{}, {335, 493}, {342, 492}, {346, 496}, {351, 495}, {353, 492}, {359, 490}}}},
    {true, 5, 2, {{{}, {378, 487}, {379, 496}, {381, 504}, {387, 503}, {390, 497}, {395, 491}}}},
    {true, 6, 3, {{{}, {406, 496}, {414, 498}, {419, 495}, {426, 496}, {432, 498}, {437, 497}}}},
    {false, 4, 4, {{{}, {334, 421}, {340, 422}, {345, 419}, {352, 419}, {355, 423}, {360, 424}}}},
    {false, 5, 5, {{{}, {374, 428}, {376, 419}, {377, 409}, {385, 405}, {389, 413}, {394, 424}}}},
    {false, 6, 6, {{{}, {404, 419}, {410, 417}, {418, 417}, {426, 420}, {432, 420}, {437, 419}}}},
}};
