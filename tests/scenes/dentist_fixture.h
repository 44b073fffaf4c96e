// Opening the dentist's chair for a patient and a seed, and dragging its tools.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dentist/Dentist_View.h"
#include "game_fixture.h"

// The chair's one test hook: puts a sprite somewhere or sets a number that
// input would take hundreds of events, or a lucky seed, to reach. Everything a
// test reads goes through the chair's queries (part, state) or the scene graph.
struct Dentist_View::TestAccess {
    static void place(Dentist_View* v, Part p, int i, fw::Vec2 at) { v->sprite(p, i)->setPosition(at); }
    static void setOpacity(Dentist_View* v, Part p, int i, std::uint8_t o) { v->sprite(p, i)->setOpacity(o); }
    static void setWaterLevel(Dentist_View* v, int level) { v->waterLevel = level; }
};

class DentistFixture : public GameFixture {
protected:
    using Part = Dentist_View::Part;
    using Access = Dentist_View::TestAccess;

    Dentist_View* open(int patient = 1, std::uint64_t seed = 1) {
        Patient_Selection_Global = patient;
        director().random().seed(seed);
        show(Dentist_View::scene());
        view = static_cast<Dentist_View*>(running()->getChildren()[0].get());
        return view;
    }
    const fw::Sprite* part(Part p, int i = 0) const { return view->part(p, i); }
    Dentist_View::State state() const { return view->state(); }
    // The level button and the menus of the two buttons, as the scene holds them.
    fw::MenuItemImage* levelButton() { return itemWithPicture("menu_level.png"); }
    fw::Node* levelMenu() { return levelButton()->getParent(); }

    // Where the finger picks a tool up: its icon, or the grip of the shower and saver.
    fw::Vec2 pickUpPoint(int tool) const {
        const fw::Sprite* n = part(tool == kWaterShower ? Part::ShowerGrip
                                   : tool == kWaterSaver ? Part::SaverGrip
                                                         : Part::ToolIcon,
                                   tool);
        const fw::Rect b = n->boundingBox();
        return {b.midX(), b.midY()};
    }
    // The finger that puts `tool`'s tip on `p`.
    static fw::Vec2 fingerFor(int tool, fw::Vec2 p) { return p - Dentist_View::kTools[tool].tipOffset; }

    void pickUp(int tool) { down(pickUpPoint(tool)); }
    // Picks the tool up and rubs its tip over p, n move events, without lifting.
    void rub(int tool, fw::Vec2 p, int n = 1) {
        for (int i = 0; i < n; ++i) move(fingerFor(tool, p));
    }
    void drag(int tool, std::initializer_list<fw::Vec2> fingerPoints, bool lift = true) {
        pickUp(tool);
        fw::Vec2 last = pickUpPoint(tool);
        for (fw::Vec2 p : fingerPoints) move(last = p);
        if (lift) up(last);
    }

    Dentist_View* view = nullptr;
};
