// A menu of image buttons that fires on touch down like any menu, but lets the
// touch go on to the scene: a finger that starts on a tool button can drag the
// tool straight onto the patient.
#pragma once

#include <cstdarg>
#include <vector>

#include "fw/menu.h"

class MenuPanel : public fw::Menu {
public:
    // Items end with a null item; no items makes an empty panel.
    static MenuPanel* create();
    static MenuPanel* create(fw::MenuItem* item, ...);
    static MenuPanel* createWithItems(fw::MenuItem* first, std::va_list args);
    static MenuPanel* createWithArray(const std::vector<fw::MenuItem*>& items);

    static constexpr int kHandlerPriority = 0;
    void registerWithTouchDispatcher() override;
};
