#include <cstdio>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "shell/MenuPanel.h"

void Play_Area::buildPicker(Picker& p, const char* thumbFormat, int count, int& tagCounter, void (Play_Area::*pick)(),
                            void (Play_Area::*close)()) {
    auto parkedPanel = [&](fw::MenuItemImage* item) {
        MenuPanel* panel = MenuPanel::create(item, nullptr);
        panel->setPosition(kOffScreen);
        addChild(panel, 200);
        return panel;
    };
    p.background = fw::MenuItemImage::create("Bandaid_Color_Bg.png", "Bandaid_Color_Bg.png");
    p.background->setScale(xScale, yScale);
    p.backgroundPanel = parkedPanel(p.background);
    p.close = fw::MenuItemImage::create("Bandaid_Color_Close.png", "Bandaid_Color_Close.png", this, close);
    p.close->setScale(0.f);
    p.closePanel = parkedPanel(p.close);
    for (int i = 1; i <= count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, thumbFormat, i);
        auto* thumb = fw::MenuItemImage::create(name, name, this, pick);
        thumb->setScale(0.f);
        thumb->setTag(tagCounter++);
        p.thumbs.push_back(thumb);
        p.thumbPanels.push_back(parkedPanel(thumb));
    }
}

void Play_Area::BandaidColorAction() { toolNotBuilt(); }
void Play_Area::BandaidColorCloseAction() { toolNotBuilt(); }
void Play_Area::InjectionColorAction() { toolNotBuilt(); }
void Play_Area::InjectionColorCloseAction() { toolNotBuilt(); }
void Play_Area::PlasterColorAction() { toolNotBuilt(); }
void Play_Area::PlasterColorCloseAction() { toolNotBuilt(); }
