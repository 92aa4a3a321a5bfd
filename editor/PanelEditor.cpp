#include "PanelEditor.h"

#include <string>

#include "EmbeddedImages.h"
#include "ImageBitmaps.h"

namespace fxcoreplug {

using namespace VSTGUI;

namespace {

struct ScaleVariant {
    const char* suffix;
    double scaleFactor;
};

// Sharpest first.
constexpr ScaleVariant kScaleVariants[] = {{"@3x", 3.0}, {"@2x", 2.0}, {"", 1.0}};

} // namespace

SharedPointer<CBitmap> PanelEditor::loadImage(const char* name, bool invert) {
    if (name == nullptr)
        return {};
    for (const ScaleVariant& variant : kScaleVariants) {
        const std::string variantName = std::string(name) + variant.suffix;
        const EmbeddedImage* image = findImage(variantName.c_str());
        if (image == nullptr)
            continue;
        SharedPointer<CBitmap> bitmap = bitmapFromPng(image->data, image->length, variant.scaleFactor);
        if (bitmap && invert)
            invertColours(*bitmap);
        return bitmap;
    }
    return {};
}

} // namespace fxcoreplug
