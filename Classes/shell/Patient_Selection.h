// Choosing one of the monster patients (the patient table's cards).
#pragma once

#include <array>

#include "fw/layer.h"
#include "common/Patients.h"
#include "fw/menu.h"

class Patient_Selection : public fw::Layer {
public:
    static fw::Scene* scene();
    static Patient_Selection* create();
    bool init() override;

    // The cards' callbacks: each picks its own patient.
    void Patient_1Action() { choosePatient(1); }
    void Patient_2Action() { choosePatient(2); }
    void Patient_3Action() { choosePatient(3); }
    void Patient_4Action() { choosePatient(4); }
    void Open_Level();
    void Back_LevelAction();

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    void keyBackClicked() override;

private:
    void choosePatient(int n);
    std::array<fw::MenuItemImage*, kPatientCount> patients_{};
    fw::Menu* backMenu_ = nullptr;
    fw::Vec2 touchPoint_;
};
