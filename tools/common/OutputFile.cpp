#include "OutputFile.h"

#include "TemporaryFiles.h"
#include "ToolFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fxcore {

namespace {

// The temporary file's name keeps the start of the output's name, so that
// one left by a killed run shows whose it was, and stays within the longest
// name a folder takes (255 bytes) with the dot and the unique suffix.
constexpr size_t kLeafKept = 200;

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A path's folder, with its closing slash ("" for a bare name), and the
// name within it.
std::pair<std::string, std::string> splitFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Where an output will be: the file it names, links followed, or for a file
// yet to be made its name in its folder's canonical path. Two outputs with
// the same place would be written over each other.
std::string outputPlace(const std::string& path) {
    if (fileIdentity(path)) return canonicalPath(path);
    const auto [folder, leaf] = splitFolder(path);
    return canonicalPath(folder.empty() ? "." : folder) + "/" + leaf;
}

std::string cannotWrite(const std::string& path, std::string_view why) {
    return "cannot write '" + path + "': " + std::string(why);
}

// Why the user may not replace the existing regular file at `path`, as cp
// decides it: by the write permission for the effective user (root may
// write any), although the folder might let a rename replace it. Empty
// when they may.
std::string writeProblem(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return cannotWrite(path, std::strerror(errno));
}

} // namespace

std::string outputProblem(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (outputPlace(outputs[i]) == outputPlace(outputs[j]))
                return "the outputs '" + outputs[i] + "' and '" + outputs[j] + "' are the same file";
    for (const std::string& output : outputs) {
        struct stat info {};
        if (::stat(output.c_str(), &info) != 0) continue; // a new file is no input
        if (S_ISDIR(info.st_mode)) return "the output '" + output + "' is a folder";
        const FileIdentity identity{info.st_dev, info.st_ino};
        for (const std::string& input : inputs)
            if (fileIdentity(input) == identity) return "the output would overwrite the input '" + input + "'";
        if (S_ISREG(info.st_mode))
            if (std::string problem = writeProblem(output); !problem.empty()) return problem;
    }
    return {};
}

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::string& error) {
    std::unique_ptr<OutputFile> file(new OutputFile());
    file->m_path = path;
    struct stat info {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "the output '" + path + "' is a folder";
            return nullptr;
        }
        if (!S_ISREG(info.st_mode)) {
            file->m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (file->m_fd < 0) {
                error = file->failure(std::strerror(errno));
                return nullptr;
            }
            return file;
        }
        if (std::string problem = writeProblem(path); !problem.empty()) {
            error = problem;
            return nullptr;
        }
        // A link is followed: the file it names is replaced, the link stays.
        file->m_target = canonicalPath(path);
        mode = info.st_mode & 0777;
    } else if (errno == ENOENT) {
        file->m_target = path;
        mode = newFileMode();
    } else {
        error = file->failure(std::strerror(errno));
        return nullptr;
    }

    const auto [folder, leaf] = splitFolder(file->m_target);
    std::string name = folder + "." + leaf.substr(0, kLeafKept) + ".XXXXXX";
    file->m_fd = temporaries::create(name);
    if (file->m_fd < 0) {
        error = file->failure(std::strerror(errno));
        return nullptr;
    }
    file->m_temporary = name;
    // mkostemp makes the file private (0600); give it the mode the output
    // should have. A file system without modes refuses, which is harmless.
    (void)::fchmod(file->m_fd, mode);
    return file;
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && !m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        temporaries::forget(m_temporary);
    }
}

std::string OutputFile::failure(std::string_view why) const { return cannotWrite(m_path, why); }

bool OutputFile::write(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failure(std::strerror(errno));
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool OutputFile::finish(std::string& error) {
    if (m_fd < 0) return true;
    // A device or a pipe has no disk to sync with.
    const bool synced = m_temporary.empty() || ::fsync(m_fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed) {
        error = failure(std::strerror(synced ? errno : syncError));
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (!finish(error)) return false;
    if (!m_temporary.empty()) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            error = failure(std::strerror(errno));
            return false;
        }
        temporaries::forget(m_temporary);
    }
    m_committed = true;
    return true;
}

bool writeOutputs(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
    std::vector<std::unique_ptr<OutputFile>> opened;
    for (const auto& [path, bytes] : files) {
        opened.push_back(OutputFile::open(path, error));
        if (!opened.back() || !opened.back()->write(bytes, error) || !opened.back()->finish(error)) return false;
    }
    for (const std::unique_ptr<OutputFile>& file : opened)
        if (!file->commit(error)) return false;
    return true;
}

} // namespace fxcore
