/*
 * Builds menus from a null-ended argument list or a vector, with all the factories ending in
 * createWithArray, and registers them for touches at kHandlerPriority.
 */
#include "shell/MenuPanel.h"

#include "fw/director.h"

MenuPanel* MenuPanel::create() { return createWithArray({}); }

MenuPanel* MenuPanel::create(fw::MenuItem* item, ...) {
    std::va_list args;
    va_start(args, item);
    MenuPanel* panel = createWithItems(item, args);
    va_end(args);
    return panel;
}

MenuPanel* MenuPanel::createWithItems(fw::MenuItem* first, std::va_list args) {
    std::vector<fw::MenuItem*> items;
    // A null first item gives an empty panel. The closing null must be a pointer, since va_arg
    // reads pointers and a plain int 0 would not match.
    for (fw::MenuItem* i = first; i; i = va_arg(args, fw::MenuItem*)) items.push_back(i);
    return createWithArray(items);
}

MenuPanel* MenuPanel::createWithArray(const std::vector<fw::MenuItem*>& items) {
    auto* panel = new MenuPanel();
    if (!panel->initWithArray(items)) {
        panel->release();
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

void MenuPanel::registerWithTouchDispatcher() {
    fw::Director::shared().touchDispatcher().addTargeted(this, this, kHandlerPriority, false);
}
