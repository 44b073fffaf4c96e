// The hint picture shown once per drag, the tools' looping work sounds, and
// the ways out: the level button, the back key and the paint button, which
// hands a picture of the patient to the design studio.
#include "dentist/Dentist_View.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/render_texture.h"
#include "shell/Level_Selection.h"
#include "studio/Design.h"

void Dentist_View::hint() {
    if (touchPoint.y <= 200 * yScale) return;
    const char* picture = kTools[selectedTool].hint;
    if (!picture || !hintReady) return;
    hintImage->setVisible(true);
    swapPicture(hintImage, picture);
    hintImage->runAction(fw::fadeIn(0.3f));
    hintReady = false;
}

void Dentist_View::Play_My_All_Sounds() {
    if (!soundReady) return;
    const char* sound = kTools[selectedTool].workSound;
    if (!sound) return;
    fw::Director::shared().audio().playEffect(sound, true);
    soundReady = false;
}

void Dentist_View::method_one() {
    levelButton->setEnabled(false);
    auto& audio = fw::Director::shared().audio();
    audio.stopAllEffects();
    audio.playEffect("other button.mp3");
    setTouchEnabled(false);
    setKeypadEnabled(false);
    fw::Director::shared().replaceScene(Level_Selection::scene());
}

void Dentist_View::keyBackClicked() {
    // A drill or brush still looping would otherwise go on in level selection.
    fw::Director::shared().audio().stopAllEffects();
    fw::Director::shared().replaceScene(Level_Selection::scene());
}

void Dentist_View::method_paint() {
    levelMenu->setPosition(at(kOutOfSight.x, kOutOfSight.y));
    paintMenu->setPosition(kOutOfSight);
    fw::RenderTexture* canvas =
        fw::RenderTexture::create(static_cast<int>(winSize.width), static_cast<int>(winSize.height));
    canvas->begin();
    canvas->drawNode(getParent());
    canvas->end();
    // The studio gets the picture as the file will hold it, at once; the file,
    // which its later visits read, is encoded and written behind the frames.
    fw::Image picture = fw::withoutAlpha(canvas->image());
    fw::savePngFileLater(fw::FileUtils::shared().writableFile("Image_Save.png"), picture, false);
    fw::Director::shared().replaceScene(Design::sceneOver(std::move(picture)));
}
