// The examination room under test: a room for any patient and seed, the tray
// buttons by tool, and a finger that drags in small steps like a child's.
#pragma once

#include <array>
#include <string>

#include "exam/Char1_Play_Area.h"
#include "exam/Char2_Play_Area.h"
#include "exam/Char3_Play_Area.h"
#include "exam/Char4_Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "game_fixture.h"

class ExamFixture : public GameFixture {
protected:
    Play_Area* open(int patient = 1, std::uint64_t seed = 1) {
        Patient_Selection_Global = patient;
        director().random().seed(seed);
        static fw::Scene* (*const kRooms[])() = {&Char1_Play_Area::scene, &Char2_Play_Area::scene,
                                                 &Char3_Play_Area::scene, &Char4_Play_Area::scene};
        show(kRooms[patient - 1]());
        room = dynamic_cast<Play_Area*>(running()->getChildren()[0].get());
        return room;
    }
    bool ticked(int mark) const { return room->noteMarks[mark]->getTextureFile() == "Patient_Desies_Mark.png"; }

    // Tray button points, in tray order.
    static fw::Vec2 buttonAt(int slot) {
        static const std::array<fw::Vec2, 12> kAt = {{{90, 93},
                                                      {285, 95},
                                                      {473, 95},
                                                      {670, 88},
                                                      {95, 90},
                                                      {285, 90},
                                                      {477, 85},
                                                      {665, 88},
                                                      {95, 87},
                                                      {295, 97},
                                                      {475, 88},
                                                      {665, 88}}};
        return kAt[slot];
    }
    // Turns the tray to the tool's page and puts a finger down on its button.
    void press(int slot) {
        const int page = slot / 4 + 1;
        while (room->Tray_Page < page) tap({140, 240});
        while (room->Tray_Page > page) tap({40, 240});
        finger = buttonAt(slot);
        down(finger);
    }
    // Moves the finger to `to` in `steps` moves.
    void dragTo(fw::Vec2 to, int steps = 6) {
        const fw::Vec2 from = finger;
        for (int i = 1; i <= steps; ++i) {
            finger = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
            move(finger);
        }
    }
    void lift() { up(finger); }
    // One whole use of a tool: press its button, drag onto `to`, lift.
    void use(int slot, fw::Vec2 to) {
        press(slot);
        dragTo(to);
        lift();
    }
    void touchAt(fw::Vec2 p) {
        finger = p;
        down(p);
    }
    static fw::Vec2 designOf(fw::Node* n) { return n->getPosition(); }
    bool parked(fw::Node* n) const { return n->getPosition() == kOffScreen; }

    Play_Area* room = nullptr;
    fw::Vec2 finger;
};
