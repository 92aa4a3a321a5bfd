#pragma once

// The panel pictures compiled into the plug-in. The table itself is generated
// at build time from resources/images/*.png by tools/embed_images.

#include <cstdint>

namespace fxcoreplug {

// One PNG file: its name (the file name without ".png"), its bytes and their
// count. A record whose name is null is skipped by the lookup.
struct EmbeddedImage {
    const char* name;
    const unsigned char* data;
    std::uint64_t length;
};

// In ascending byte order of the names; kEmbeddedImageCount records are used.
extern const EmbeddedImage kEmbeddedImages[];
extern const std::int32_t kEmbeddedImageCount;

// The first of the `count` records of `table` whose name equals `name`
// exactly (byte for byte, case counts), or null; null for a null name or a
// count of 0 or less.
const EmbeddedImage* findImageIn(const EmbeddedImage* table, std::int32_t count, const char* name);

// findImageIn over kEmbeddedImages.
const EmbeddedImage* findImage(const char* name);

} // namespace fxcoreplug
