/*
 * Finds an embedded picture by exact name with a linear scan that returns the first match and
 * skips nameless records; findImage runs it over the built-in table.
 */
#include "EmbeddedImages.h"

#include <cstring>

namespace fxcoreplug {

const EmbeddedImage* findImageIn(const EmbeddedImage* table, std::int32_t count, const char* name) {
    if (name == nullptr || table == nullptr || count <= 0) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        const EmbeddedImage& image = table[i];
        if (image.name != nullptr && std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

const EmbeddedImage* findImage(const char* name) { return findImageIn(kEmbeddedImages, kEmbeddedImageCount, name); }

} // namespace fxcoreplug
