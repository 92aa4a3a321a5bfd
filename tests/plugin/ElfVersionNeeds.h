// The symbol versions a shared object needs from the libraries it links
// (its ELF version-needs, .gnu.version_r), each with the undefined dynamic
// symbols that ask for it: what the dynamic loader checks before it loads
// the file.
#pragma once

#include <string>
#include <vector>

namespace fxcoretest {

struct VersionNeed {
    std::string library;              // "libc.so.6"
    std::string version;              // "GLIBC_2.34"
    std::vector<std::string> symbols; // the undefined symbols bound to it
};

// Throws std::runtime_error naming the file when it cannot be read or is not
// a 64-bit little-endian ELF file with well-formed version sections.
std::vector<VersionNeed> readVersionNeeds(const std::string& path);

// "GLIBC_2.34" with prefix "GLIBC_" gives {2, 34}; empty when the version
// does not start with the prefix followed by dotted numbers.
std::vector<int> versionNumbers(const std::string& version, const std::string& prefix);

} // namespace fxcoretest
