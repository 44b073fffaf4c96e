#include "exam/Play_Area_Data.h"

namespace {
using L = InjuryLayout;
constexpr int kLeft = 0, kRight = 1;

// Layouts 0, 1, 2 for patients 1 and 3.
const std::array<InjuryLayout, 3> kLayouts13 = {{
    L{{{{535, 535}, {483, 220}}},
      {{kRight, kRight}},
      {{{313, 477}, {319, 405}, {384, 531}, {330, 408}, {460, 487}, {469, 416}}},
      {{{273, 575}, {474, 459}, {227, 526}, {612, 545}, {296, 496}, {403, 417}, {489, 530}, {426, 541}}}},
    L{{{{542, 547}, {299, 220}}},
      {{kRight, kLeft}},
      {{{477, 222}, {458, 488}, {308, 406}, {456, 469}, {304, 489}, {242, 547}}},
      {{{494, 412}, {484, 531}, {199, 558}, {294, 472}, {635, 527}, {455, 243}, {129, 524}, {498, 582}}}},
    L{{{{214, 526}, {299, 223}}},
      {{kLeft, kLeft}},
      {{{464, 222}, {459, 409}, {499, 565}, {294, 448}, {305, 493}, {331, 413}}},
      {{{513, 524}, {572, 522}, {469, 455}, {267, 576}, {189, 475}, {486, 233}, {285, 396}, {282, 527}}}},
}};

const std::array<InjuryLayout, 3> kLayouts2 = {{
    L{{{{542, 544}, {302, 233}}},
      {{kRight, kLeft}},
      {{{453, 479}, {313, 440}, {331, 530}, {426, 425}, {456, 497}, {355, 398}}},
      {{{643, 524}, {463, 236}, {581, 486}, {213, 538}, {152, 516}, {461, 413}, {285, 485}, {304, 426}}}},
    L{{{{553, 523}, {473, 231}}},
      {{kRight, kRight}},
      {{{301, 493}, {457, 505}, {324, 406}, {448, 489}, {454, 499}, {298, 553}}},
      {{{323, 239}, {582, 493}, {123, 511}, {299, 452}, {630, 519}, {465, 415}, {200, 546}, {497, 578}}}},
    L{{{{232, 533}, {302, 236}}},
      {{kLeft, kLeft}},
      {{{450, 492}, {311, 449}, {503, 560}, {311, 432}, {422, 425}, {342, 499}}},
      {{{638, 516}, {128, 517}, {463, 236}, {567, 544}, {477, 456}, {580, 483}, {334, 416}, {290, 507}}}},
}};

const std::array<InjuryLayout, 3> kLayouts4 = {{
    L{{{{548, 507}, {452, 252}}},
      {{kRight, kRight}},
      {{{284, 463}, {475, 398}, {194, 415}, {443, 477}, {293, 415}, {314, 270}}},
      {{{212, 494}, {485, 435}, {297, 308}, {283, 385}, {286, 499}, {491, 485}, {228, 561}, {558, 325}}}},
    L{{{{565, 455}, {315, 243}}},
      {{kRight, kLeft}},
      {{{194, 438}, {450, 293}, {290, 409}, {460, 458}, {453, 471}, {308, 513}}},
      {{{221, 327}, {541, 327}, {222, 543}, {205, 403}, {284, 477}, {492, 489}, {452, 400}, {272, 539}}}},
    L{{{{195, 411}, {317, 285}}},
      {{kLeft, kLeft}},
      {{{464, 396}, {460, 412}, {569, 433}, {448, 275}, {292, 471}, {455, 247}}},
      {{{477, 311}, {549, 333}, {491, 469}, {281, 433}, {558, 529}, {195, 316}, {482, 587}, {276, 586}}}},
}};

// heartbeat, shock 1, shock 2, blood pressure, drip, fever, injection, medicine, plaster 1, plaster 2
constexpr std::array<fw::Vec2, kMarkerCount> kMarkers1 = {{{438, 519},
                                                           {333, 525},
                                                           {428, 525},
                                                           {230, 535},
                                                           {175, 500},
                                                           {415, 628},
                                                           {575, 505},
                                                           {384, 630},
                                                           {333, 525},
                                                           {428, 525}}};

std::array<PatientData, 4> build() {
    std::array<PatientData, 4> p;
    const std::array<fw::Vec2, 4> slots13 = {{{222, 530}, {538, 533}, {303, 220}, {470, 217}}};

    p[0].number = 1;
    p[0].bodyNumber = 1;
    p[0].body = {384, 375};
    p[0].face = {384, 760};
    p[0].leftEye = {320, 785};
    p[0].rightEye = {445, 790};
    p[0].eyeAnchor = {0.3f, 0.3f};
    p[0].blinkFrames = {0, 1, 2, 1, 0};
    p[0].xrayViewer = {670, 210};
    p[0].layouts = kLayouts13;
    p[0].eyeSpots = {{{313, 821}, {334, 772}, {446, 794}, {475, 804}, {441, 823}, {357, 802}, {309, 791}, {352, 823}}};
    p[0].markers = kMarkers1;
    p[0].castSlots = slots13;
    p[0].eyeFollow = {{{330, 800}, {455, 800}}};
    p[0].splinterFlight = 0.1f;
    p[0].dripTubeIn = {90, 443};
    p[0].dripTubeWaiting = {-150, 443};
    p[0].dripInPlace = {183, 499};
    p[0].thermometerRest = {480, 670};

    p[1] = p[0];
    p[1].number = 2;
    p[1].bodyNumber = 2;
    p[1].bodyImage = "Monster2_Body.png";
    p[1].body = {384, 380};
    p[1].face = {384, 750};
    p[1].leftEye = {317, 735};
    p[1].rightEye = {428, 735};
    p[1].xrayViewer = {670, 610};
    p[1].layouts = kLayouts2;
    p[1].eyeSpots = {{{318, 760}, {321, 736}, {332, 750}, {338, 740}, {423, 753}, {449, 753}, {446, 741}, {432, 734}}};
    p[1].markers[kMarkFever] = {412, 642};
    p[1].castSlots = {{{222, 526}, {536, 530}, {302, 238}, {475, 236}}};
    p[1].eyeFollow = {{{325, 743}, {435, 743}}};
    p[1].splinterFlight = 0.5f;
    p[1].thermometerRest = {486, 684};

    p[2] = p[0];
    p[2].number = 3;
    p[2].bodyImage = "Monster3_Body.png";  // patient 1's shape in its own orange
    p[2].leftEye = {315, 723};
    p[2].rightEye = {430, 723};
    p[2].blinkFrames = {0, 1, 2, 3, 2, 1, 0};
    p[2].inertTopButtons = true;
    p[2].eyeFollow = {{{320, 728}, {435, 728}}};
    p[2].splinterFlight = 0.5f;
    p[2].eyeSpots = {{{316, 751}, {316, 727}, {327, 719}, {335, 742}, {430, 751}, {437, 715}, {448, 736}, {432, 729}}};

    p[3] = p[0];
    p[3].number = 4;
    p[3].bodyNumber = 4;
    p[3].bodyImage = "Monster4_Body.png";
    p[3].body = {395, 355};
    p[3].leftEye = {320, 750};
    p[3].rightEye = {455, 750};
    p[3].eyeAnchor = {0.1f, 0.1f};
    p[3].inertTopButtons = true;
    p[3].layouts = kLayouts4;
    p[3].eyeSpots = {{{330, 753}, {324, 752}, {321, 764}, {459, 750}, {453, 766}, {468, 759}, {321, 777}, {337, 759}}};
    p[3].markers[kMarkDrip] = {218, 324};
    p[3].markers[kMarkFever] = {410, 660};
    p[3].markers[kMarkInjection] = {570, 505};
    p[3].markers[kMarkMedicine] = {384, 655};
    p[3].castSlots = {{{206, 450}, {557, 453}, {318, 262}, {448, 260}}};
    p[3].eyeFollow = {{{330, 760}, {465, 760}}};
    p[3].splinterFlight = 0.5f;
    p[3].dripTubeIn = {120, 262};
    p[3].dripTubeWaiting = {-150, 262};
    p[3].dripTubeImage = "Glucose_Bottle_Pipe_Move4.png";
    p[3].dripInPlace = {216, 314};
    p[3].thermometerRest = {480, 705};
    p[3].injectionFinishX = 570;
    return p;
}
}  // namespace

const PatientData& patientData(int patient) {
    static const std::array<PatientData, 4> table = build();
    if (patient < 1 || patient > 4) return table[0];
    return table[patient - 1];
}
