/*
 * Shows and plays the patient's side of the examination: the face, the note with its marks, the
 * heart-rate reading, the queued sounds and the closing burst of stars. Other code raises entries
 * in Sound_Flags, and Sound_Effect_Play_Action plays and clears them in one fixed order. Faces go
 * through showExpression, which records in Face_Is_Normal whether the timed Animation_Control has
 * anything to undo. The note is built at scale 0, then opened and closed by scaling alone.
 */
#include <string>

#include "exam/Blood_Pressure.h"
#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

namespace {
// A looping sound has no end of its own here; xtTouchesEnded silences it with stopAllEffects when
// the finger lifts.
struct SoundFlag {
    const char* file;
    bool loop;
};
// Indexed by Sound value, so a row's position is its key and moving a row gives a flag another's
// file. The three Ouch rows stay apart because each answers to its own flag.
const std::array<SoundFlag, Sound::Count> kSounds = {{
    {"Crack_Plate_Drop.mp3", false},
    {"HeartBeat.mp3", true},
    {"Electro_Shock.mp3", false},
    {"Ouch.mp3", false},
    {"Thank_You.mp3", false},
    {"Fever.mp3", false},
    {"Ouch.mp3", false},
    {"Injury_Remover.mp3", true},
    {"Bandaid.mp3", false},
    {"EyeDrops.mp3", false},
    {"EyeLaser.mp3", true},
    {"Ouch.mp3", false},
    {"Medicine.mp3", false},
    {"Plaster.mp3", false},
}};
// The stethoscope's heartbeat leads, the splinter's crack follows the ouch.
constexpr std::array<int, Sound::Count> kSoundOrder = {
    Sound::Heartbeat,    Sound::ElectroShock,  Sound::DripOuch, Sound::ThankYou, Sound::Fever,
    Sound::SplinterOuch, Sound::SplinterCrack, Sound::Cleaning, Sound::Bandaid,  Sound::EyeDrops,
    Sound::EyeLaser,     Sound::InjectionOuch, Sound::Medicine, Sound::Plaster};

// Design heights shared by both columns of marks: index 8 lands in the right column, x 580, at row
// 8 % 6 = 2, y 485.
constexpr std::array<float, 6> kNoteRows = {755, 625, 485, 380, 255, 130};
}  // namespace

void Play_Area::showExpression(const char* mood, bool normal) {
    Face_Is_Normal = normal;
    face->stopAllActions();
    const std::string image = patientImage(mood);
    // Both frames are the same picture, so the face holds still until another expression stops the
    // action.
    expressionAnimation = fw::Animation::create({image, image}, 1.0f);
    expressionAnimate = fw::animate(expressionAnimation.get());
    expressionForever = fw::repeatForever(expressionAnimate.get());
    face->runAction(expressionForever.get());
}

void Play_Area::Normal_Expression() { showExpression("Normal.png", true); }
void Play_Area::Sad_Expression() { showExpression("Sad.png", false); }
void Play_Area::Happy_Expression() { showExpression("Happy.png", false); }
void Play_Area::DropMedicine_Expression() { showExpression("Drop_Medicine.png", false); }
void Play_Area::Injection_Expression() { showExpression("Injection.png", false); }
void Play_Area::RemoveSplinters_Expression() { showExpression("Remove_Splinters.png", false); }

// Scheduled by xtTouchesEnded to run five seconds after a lift; the flag spares a face that is
// already normal a restart.
void Play_Area::Animation_Control() {
    if (!Face_Is_Normal) Normal_Expression();
}

void Play_Area::Patient_Desies_Create() {
    noteItem = fw::MenuItemImage::create("Patient_Desies.png", "Patient_Desies.png", this,
                                         &Play_Area::Patient_Desies_Note_Action);
    noteItem->setScale(xScale, yScale);
    noteMenu = singleButtonMenu(noteItem, ds.at(685, 685));
    addChild(noteMenu, 25);
    noteCloseItem = fw::MenuItemImage::create("Bandaid_Color_Close.png", "Bandaid_Color_Close.png", this,
                                              &Play_Area::Patient_Desies_Note_Close_Action);
    noteCloseItem->setScale(0.f);
    noteCloseMenu = singleButtonMenu(noteCloseItem, ds.at(720, 512));
    addChild(noteCloseMenu, 210);
    noteSheet = ds.place(this, fw::Sprite::create("Patient_Desies_Note.png"), 384, 512, 205);
    noteSheet->setScale(0.f);
    for (int i = 0; i < kNoteMarkCount; ++i) {
        const float x = i < 6 ? 325.f : 580.f;
        noteMarks[i] = ds.place(this, fw::Sprite::create("Patient_Desies_Plain.png"), x, kNoteRows[i % 6], 205);
        noteMarks[i]->setScale(0.f);
    }
}

void Play_Area::Patient_Desies_Note_Action() {
    playEffect(exam::kButtonSound);
    hintArrow->stopAllActions();
    hintArrow->setVisible(false);
    hintArrow->setPosition(kOffScreen);
    noteSheet->stopAllActions();
    noteSheet->runAction(fw::scaleTo(0.2f, xScale, yScale));
    noteCloseItem->stopAllActions();
    noteCloseItem->runAction(fw::scaleTo(0.5f, xScale, yScale));
    for (fw::Sprite* m : noteMarks) {
        m->stopAllActions();
        m->runAction(fw::scaleTo(0.5f, xScale, yScale));
    }
}

void Play_Area::Patient_Desies_Note_Close_Action() {
    playEffect(exam::kButtonSound);
    noteSheet->stopAllActions();
    noteSheet->runAction(fw::scaleTo(0.5f, 0.f));
    noteCloseItem->stopAllActions();
    noteCloseItem->runAction(fw::scaleTo(0.2f, 0.f));
    for (fw::Sprite* m : noteMarks) {
        // Stopping first lets a close tapped during the opening take over from the current size,
        // without two scalings pulling on one mark.
        m->stopAllActions();
        m->runAction(fw::scaleTo(0.2f, 0.f));
    }
}

// Ours, beyond the game's design: a burst of stars over the patient, its happy face and
// "Good job" when every mark on the note is ticked. It plays no armed sound
// and leaves every tool as it was.
void Play_Area::celebrateWhenIdle() {
    // While a finger is down the call just returns and stays scheduled; the first call without one
    // unschedules it, so the burst comes once.
    if (activeFinger != kNoFinger) return;
    unschedule(&Play_Area::celebrateWhenIdle);
    if (fw::ParticleSystem* stars = fw::ParticleSystem::create("Patient_Well_Stars.plist")) {
        stars->setScale(xScale, yScale);
        stars->setPosition(at({data_.face.x, (data_.face.y + data_.body.y) / 2.f}));
        addChild(stars, 100);
    }
    Happy_Expression();
    fw::Director::shared().audio().playEffect("GoodJob.mp3");
}

void Play_Area::Display_Hearbeat_Count() {
    // From a count of 0, six calls show a reading and the seventh ends the check. A draw of 13
    // gives 13 % 5 + 70 = 73; the range is 70 to 74.
    if (Heartbeat_Count <= 5) {
        const std::uint32_t r = fw::Director::shared().random().next();
        heartRateLabel->setString(std::to_string(r % 5 + 70));
        ++Heartbeat_Count;
        return;
    }
    if (fw::ParticleSystem* p = fw::ParticleSystem::create("Heart_Beat_Check_Particals.plist")) {
        p->setScale(xScale, yScale);
        p->setPosition(ds.at(610, 310));
        addChild(p, 100);
        heartRateParticles = fw::WeakRef<fw::ParticleSystem>(p);
    }
    tickMark(kNoteHeartbeat);
    unschedule(&Play_Area::Display_Hearbeat_Count);
}

void Play_Area::Sound_Effect_Play_Action() {
    auto& audio = fw::Director::shared().audio();
    for (int flag : kSoundOrder) {
        if (!Sound_Flags[flag]) continue;
        audio.playEffect(kSounds[flag].file, kSounds[flag].loop);
        // Cleared once played, so dragCotton can call this on every move over a wound without
        // starting the cleaning loop again.
        Sound_Flags[flag] = false;
    }
}

void Play_Area::xtSwipeGesture(XTTouchDirection, float, float) {}

void Play_Area::Blood_Pressure_View() {
    for (MenuPanel* p : toolPanels) p->setTouchEnabled(false);
    noteMenu->setTouchEnabled(false);
    Stop_All_Button_Action();
    Enable_Disable_Button(true);
    fw::Director::shared().pushScene(Blood_Pressure::scene());
    // The room stays beneath the pushed scene, so its touches go off, and the finger that opened
    // it is forgotten.
    disableRoomTouches();
    tickMark(kNoteBloodPressure);
}
