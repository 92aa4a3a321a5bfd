#pragma once

// Whole-file reads of the build-time tools, and what tells two names of one
// file apart from two files.

#include <optional>
#include <string>
#include <sys/types.h>

namespace fxcore {

// The file's bytes, unchanged. False with a short reason ("it is a folder",
// or the system's word for it) when it cannot be opened or read.
bool readFile(const std::string& path, std::string& text, std::string& error);

// A file as the file system knows it: the same for every name of it (a
// symbolic link, a hard link, "./x" and "x").
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names, links followed; none when
// there is no such file.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// The absolute path with every link, "." and ".." resolved; the path as
// given when it cannot be resolved.
std::string canonicalPath(const std::string& path);

} // namespace fxcore
