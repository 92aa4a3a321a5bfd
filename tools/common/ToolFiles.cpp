/*
 * Reads whole files and tells apart names of one file from different files. readFile opens the
 * path through openForReading, which turns away folders, and then reads to the end. fileIdentity
 * pairs the device and inode that stat reports, following links. canonicalPath resolves the path
 * with realpath.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fxcore {

namespace {

// The file opened for reading; -1 with a short reason when it cannot be.
int openForReading(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // If fstat fails, info stays zeroed, so S_ISDIR is false and the reason comes from fstat's
    // errno.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A folder opens, and on some systems reads as an empty file.
        error = S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool readFile(const std::string& path, std::string& text, std::string& error) {
    const int fd = openForReading(path, error);
    if (fd < 0) return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A read cut short by a signal is retried; only a return of 0 ends the loop.
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    // `text` is replaced only on success; on any failure it keeps what it held.
    text = std::move(bytes);
    return true;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::string canonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    // realpath fails when the file is missing, so a path that does not exist yet comes back
    // unchanged.
    if (!resolved) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace fxcore
