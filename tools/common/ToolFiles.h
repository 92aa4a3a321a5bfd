#pragma once

// Whole-file reads and writes of the build-time tools.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace fxcore {

// The file's bytes, unchanged. False when it cannot be opened or read.
inline bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Writes beside the destination and renames, so that the destination is
// either the complete new text or left as it was; no temporary file stays.
inline bool writeFileWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace fxcore
