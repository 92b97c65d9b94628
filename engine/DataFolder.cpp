#include "engine/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace eng {

namespace {

std::filesystem::path DefaultFolder() {
    // Relative values are to be ignored by the XDG rules.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "ice-island";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "ice-island";
    throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}

// "<file>.tmp-<pid>-<n>", the save writer's temporary names.
bool IsWriterTemporary(const std::string& name) {
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string tail = name.substr(at + 5);
    const size_t dash = tail.find('-');
    auto digits = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; };
    return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

}  // namespace

void DataFolder::RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (!IsWriterTemporary(e.path().filename().string())) continue;
        // Never a folder; a symlink goes, never what it points at.
        std::error_code typeEc;
        if (e.symlink_status(typeEc).type() == std::filesystem::file_type::directory) continue;
        ::unlink(e.path().c_str());
    }
}

const std::filesystem::path& DataFolder::Path() {
    if (!resolved_.empty()) return resolved_;
    std::filesystem::path folder = override_.empty() ? DefaultFolder() : override_;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("cannot create the data folder " + folder.string() + ": " +
                                 (ec ? ec.message() : "not a directory"));
    resolved_ = std::move(folder);
    return resolved_;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::optional<FolderLock> FolderLock::TryAcquire(const std::filesystem::path& folder) {
    const auto file = folder / kFileName;
    // O_NOFOLLOW and O_NONBLOCK: a planted symlink or FIFO is refused, never followed or waited on.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the lock file " + file.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("the lock file " + file.string() + " is not a regular file; remove it");
    }
#ifndef __EMSCRIPTEN__
    // flock, not fcntl locks: it belongs to this descriptor, so a second FolderLock in the same
    // process is refused too, and closing some other descriptor of the file never drops it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return std::nullopt;
        throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(err));
    }
#endif
    return FolderLock(fd);
}

void DataFolder::Hold() {
    const auto& folder = Path();
    std::optional<FolderLock> lock;
    try {
        lock = FolderLock::TryAcquire(folder);
    } catch (const std::runtime_error&) {
        // No lock file can be made in a read-only folder; nor can any save, so there is nothing to guard.
        if (::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES)) return;
        throw;
    }
    if (!lock)
        throw DataFolderInUse("the data folder " + folder.string() +
                              " is in use by another running copy of the game; close it, or give another --data-dir");
    held_ = std::move(lock);
    // Whatever a killed run left half-written is nobody's now: only the holder writes here.
    RemoveStaleTemporaries(folder);
}

void DataFolder::SetOverride(std::filesystem::path folder) {
    override_ = std::move(folder);
    resolved_.clear();
    held_.reset();
}

}  // namespace eng
