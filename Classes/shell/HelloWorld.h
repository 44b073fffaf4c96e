// The home screen: a building with three doors, a swinging Play sign, dust to
// sweep into the dustbin, and a settings panel with the sound switch and share.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/SceneCommon.h"
#include "fw/layer.h"
#include "fw/menu.h"
#include "fw/particle_system.h"
#include "fw/sprite.h"

class HelloWorld : public fw::Layer {
public:
    static fw::Scene* scene();
    static HelloWorld* create();
    bool init() override;

    void StartAction();
    void MoreAction();
    void create_SettingPanel();
    void ActionOnSettingPanel(fw::Object* sender);
    void ShowSettingPanel();
    void HideSettingPanel();
    void EnabledPanel();
    void DisabledPanel();
    void TouchEnable();
    void More_delay();

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;
    // The system took the finger away: what it was dragging goes home, and
    // nothing is dropped into the bin.
    void touchesCancelled(const fw::TouchSet& touches) override;
    void keyBackClicked() override;

    static constexpr int kSettingTag = 1000;
    static constexpr int kSoundTag = 1002;
    static constexpr int kShareTag = 1003;
    // One point for each slot of dust_ and dragging_. Adding a piece means changing the length of
    // all three arrays together.
    static constexpr std::array<fw::Vec2, 4> kDustHome{{{281, 62}, {415, 65}, {360, 2}, {515, 35}}};

    // Read-only, for tests: the patient in the doorway, the dust pieces 0 to 3,
    // the Play sign's menu, the settings panel's menu and whether it is open.
    const fw::Sprite* character() const { return character_; }
    const fw::Sprite* dust(int i) const { return i >= 0 && i < 4 ? dust_[static_cast<std::size_t>(i)] : nullptr; }
    const fw::Menu* playMenu() const { return playMenu_; }
    const fw::Menu* settingsMenu() const { return panelMenu_; }
    int panelOpen() const { return panelOpen_; }
    // The one way in for tests (defined by them): placing a piece of dust
    // where no drag can leave one.
    struct TestAccess;
    friend struct TestAccess;

private:
    fw::Vec2 scenePoint(const fw::TouchSet& touches);
    fw::MenuItemImage* panelItem(const char* picture, int tag);

    DesignSpace space_;
    fw::Sprite* background_ = nullptr;
    fw::Sprite* rightDoor_ = nullptr;
    fw::Sprite* leftDoor_ = nullptr;
    fw::Sprite* middleDoor_ = nullptr;
    fw::Menu* moreMenu_ = nullptr;
    fw::Menu* playMenu_ = nullptr;
    fw::Sprite* character_ = nullptr;
    fw::Sprite* dustbin_ = nullptr;
    fw::Sprite* dustbinTarget_ = nullptr;
    // The empty braces set all four pointers to null; without them the slots would start with
    // indeterminate values.
    std::array<fw::Sprite*, 4> dust_{};
    std::array<bool, 4> dragging_{};
    fw::Vec2 touchPoint_;
    fw::MenuItemImage* settingItem_ = nullptr;
    fw::MenuItemImage* soundItem_ = nullptr;
    fw::MenuItemImage* shareItem_ = nullptr;
    fw::Menu* panelMenu_ = nullptr;
    int panelOpen_ = 0;
    int panelSoundId_ = 0;
};
