/*
 * Builds the pieces scenes have in common: menus, transitions, the dropping button and the
 * good-job panel. Positions and scales go through the caller's DesignSpace, which beginScene
 * returns, so a layer calls that first and hands the result on. Nodes are added to the parent
 * passed in, and the returned structs only point at them.
 */
#include "common/SceneCommon.h"

#include <cstdio>
#include <initializer_list>

#include "common/Patients.h"
#include "fw/action.h"
#include "common/demoClass.h"

std::string numberedName(const char* pattern, int n) {
    char name[64];
    // Cuts the name to 63 characters if the filled pattern is longer.
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

fw::Menu* singleButtonMenu(fw::MenuItemImage* item, fw::Vec2 at, int z) {
    fw::Menu* menu = fw::Menu::createWithItem(item);
    menu->setPosition(at);
    menu->setZOrder(z);
    return menu;
}

fw::TransitionScene* pageTurn(fw::Scene* target, bool backwards) {
    return fw::TransitionScene::create(fw::TransitionScene::Kind::PageTurn, 0.5f, target, backwards);
}

fw::TransitionScene* fadeUp(fw::Scene* target) {
    return fw::TransitionScene::create(fw::TransitionScene::Kind::FadeUp, 0.5f, target);
}

// The back button drops in from above the top edge and bounces three times.
fw::Action* dropInBounce(fw::Vec2 to, float sy) {
    // Each jump starts and ends at the same point, so the button rests exactly there after 1.55
    // seconds.
    return fw::sequence({fw::moveTo(0.5f, to), fw::jumpTo(0.5f, to, 50 * sy, 1), fw::jumpTo(0.35f, to, 30 * sy, 1),
                         fw::jumpTo(0.2f, to, 10 * sy, 1)});
}


DesignSpace beginScene(fw::Layer* layer, bool homeScreen) {
    demoClass::ZylPromotion_ShowHomeScreenPopup(homeScreen);
    layer->setKeypadEnabled(true);
    layer->setTouchEnabled(true);
    return DesignSpace::read();
}

DropInButton addDropInButton(fw::Node* parent, fw::MenuItemImage* item, const DesignSpace& ds, fw::Vec2 to, int z,
                             float heightFactor) {
    // Parked above the top edge until the drop brings it in.
    constexpr float kAboveTheTop = 1150.f;
    item->setScale(ds.sx, ds.sy * heightFactor);
    // The menu starts at the target's x, so it falls straight down; it is the menu that moves,
    // while the item carries the scale.
    fw::Menu* menu = singleButtonMenu(item, ds.at(to.x, kAboveTheTop));
    parent->addChild(menu, z);
    menu->runAction(dropInBounce(ds.at(to), ds.sy));
    return {item, menu};
}

GoodJobPanel GoodJobPanel::build(fw::Node* parent, const DesignSpace& ds, int patient, const Text& title,
                                 const Text& plateText) {
    constexpr int kPanelZ = 40;
    GoodJobPanel p;
    auto sprite = [&](const std::string& file, float x, float y) {
        return ds.place(parent, fw::Sprite::create(file), x, y, kPanelZ);
    };
    auto label = [&](const Text& t, float x, float y) {
        fw::Label* l = fw::Label::create(t.text, t.font, t.size);
        l->setColor(fw::kWhite);
        return ds.place(parent, l, x, y, t.z);
    };
    p.background = sprite("Good_Job_Bg.png", 384, 512);
    p.stripe = sprite("Good_Job_Stripe.png", 384, 512);
    // 45 degrees each half second makes a full turn in 4 seconds.
    p.stripe->runAction(fw::repeatForever(fw::rotateBy(0.5f, 45.f)));
    p.title = label(title, 384, 850);
    // A number that is no patient shows patient 1 here.
    p.patient = sprite(patientInfo(patient).goodJob, 384, 445);
    p.plate = sprite("Good_Job_Plain.png", 384, 100);
    p.plateText = label(plateText, 384, 100);
    p.setVisible(false);
    return p;
}

void GoodJobPanel::setVisible(bool shown) const {
    // No pointer is tested for null, so call this only on a panel that build returned.
    for (fw::Node* n : std::initializer_list<fw::Node*>{background, stripe, title, patient, plate, plateText})
        n->setVisible(shown);
}
