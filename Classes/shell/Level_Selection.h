// Choosing a treatment room for the patient picked last.
#pragma once

#include <string>

#include "fw/layer.h"
#include "fw/menu.h"

class Level_Selection : public fw::Layer {
public:
    static fw::Scene* scene();
    static Level_Selection* create();
    bool init() override;

    void StoumuchViewAction();
    void DentistViewAction();
    void InquiryViewAction();
    void Back_LevelAction();

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    void keyBackClicked() override;

private:
    // The name has to be one SceneRegistry knows; otherwise no scene change happens.
    void openRoom(const char* sceneName);
    void openRoomOnceArrived();
    // Holds the chosen room's name between openRoom and openRoomOnceArrived. It is a string of its
    // own, so the wait does not depend on the caller's pointer staying valid.
    std::string roomWaitedFor_;
    fw::Menu* backMenu_ = nullptr;
    fw::Vec2 touchPoint_;
};
