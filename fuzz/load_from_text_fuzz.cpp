// Feeds arbitrary bytes to the program loader and checks what every load
// must keep, whatever the text:
// - a successful load holds 1..1024 words and no error, a failed one no words
//   and an error text;
// - what loaded writes back as an image that loads again cleanly into the
//   same words and presets.
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    fxcore::FXCoreProgram program{};
    program.words = {1, 2, 3}; // a load must replace what was there
    program.name = "name";
    const auto result = program.loadFromText(text);
    require(program.name == "name");
    if (result.ok) {
        require(!program.words.empty() && program.words.size() <= size_t(fxcore::FXCoreProgram::kMaxWords));
        require(result.error.empty());
    } else {
        require(program.words.empty());
        require(!result.error.empty());
    }
    require(result.warnings.size() <= 6);
    // A record error ends the load before any section is looked at.
    if (result.error.rfind("Line ", 0) == 0) require(result.warnings.empty());
    if (!result.ok) return 0;

    fxcore::FXCoreProgram again{};
    const auto reloaded = again.loadFromText(fxcore::writeIntelHex(program));
    require(reloaded.ok && reloaded.warnings.empty());
    require(again.words == program.words);
    require(std::memcmp(&again.presets, &program.presets, sizeof program.presets) == 0);
    return 0;
}
