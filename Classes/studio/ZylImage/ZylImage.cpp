#include "studio/ZylImage/ZylImage.h"

#include "fw/log.h"

ZylImage* ZylImage::imageAdd(fw::Node* parent, const std::string& file, float x, float y) {
    if (!parent) {
        // An unparented sprite would die at the end of the frame under the caller's feet.
        fw::log("ZylImage::imageAdd: no parent for %s", file.c_str());
        return nullptr;
    }
    auto* image = new ZylImage();
    image->initWithFile(file);
    image->autorelease();
    image->setPosition(x, y);
    parent->addChild(image);
    return image;
}
