#pragma once

// What a folder holds, for checking that a run changed nothing in it but
// what it was asked to write.

#include "CommandTest.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>

namespace fxtest {

// Every entry under a folder, by its path within it: a file by its size, a
// hash of its bytes and its permissions, a link by where it points, a
// folder or a pipe by what it is.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    Snapshot entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            const std::string bytes = readText(e.path().string());
            struct stat info {};
            ::stat(e.path().c_str(), &info);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
            entries[name] = "file of " + std::to_string(bytes.size()) + " bytes, hash " +
                            std::to_string(std::hash<std::string>{}(bytes)) + ", mode " + mode;
        } else {
            entries[name] = e.is_directory() ? "folder" : "something else";
        }
    }
    return entries;
}

} // namespace fxtest
