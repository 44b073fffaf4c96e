// Opening the dentist's chair for a patient and a seed, and dragging its tools.
#pragma once

#include <initializer_list>

#include "dentist/Dentist_View.h"
#include "game_fixture.h"

class DentistFixture : public GameFixture {
protected:
    Dentist_View* open(int patient = 1, std::uint64_t seed = 1) {
        Patient_Selection_Global = patient;
        director().random().seed(seed);
        show(Dentist_View::scene());
        view = static_cast<Dentist_View*>(running()->getChildren()[0].get());
        return view;
    }
    // Where the finger picks a tool up: its icon, or the grip of the shower and saver.
    fw::Vec2 pickUpPoint(int tool) const {
        fw::Node* n = tool == kWaterShower ? view->showerGrip : tool == kWaterSaver ? view->saverGrip : view->toolIcon[tool];
        const fw::Rect b = n->boundingBox();
        return {b.midX(), b.midY()};
    }
    // The finger that puts `tool`'s tip on `p`.
    static fw::Vec2 fingerFor(int tool, fw::Vec2 p) { return p - kDentistTools[tool].tipOffset; }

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
