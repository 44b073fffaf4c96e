#include "common/SceneCommon.h"

#include "fw/action.h"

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
    return fw::sequence({fw::moveTo(0.5f, to), fw::jumpTo(0.5f, to, 50 * sy, 1), fw::jumpTo(0.35f, to, 30 * sy, 1),
                         fw::jumpTo(0.2f, to, 10 * sy, 1)});
}

