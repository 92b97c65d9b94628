// The persistent data folder the saves live in: --data-dir when given, else
// $XDG_DATA_HOME/ice-island, else ~/.local/share/ice-island. Created on first use.
#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace eng {

// Another running process holds the folder.
struct DataFolderInUse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An advisory lock on "ice-island.lock" in a folder. The kernel drops it when the holder's
// descriptor closes or the process dies, so a crash never leaves the folder stuck.
class FolderLock {
public:
    // The lock, or nothing when another process (or another FolderLock) holds it. Throws
    // std::runtime_error when the lock file cannot be had for another reason.
    static std::optional<FolderLock> TryAcquire(const std::filesystem::path& folder);
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    ~FolderLock();

    static constexpr const char* kFileName = "ice-island.lock";

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

class DataFolder {
public:
    // The folder, created if missing. Throws std::runtime_error when there is none to be had.
    static const std::filesystem::path& Path();
    // Used instead of the default from now on (the app's --data-dir); an empty path restores it.
    static void SetOverride(std::filesystem::path folder);
    // Holds Path() for the rest of the run, so two running games never write the same saves.
    // Throws DataFolderInUse when another process holds it. A folder nothing can be written in
    // (read-only) is not locked: no save of this run can land there anyway.
    // Also removes the temporary files a killed run left behind, now that nobody else writes here.
    static void Hold();
    // Removes "<file>.tmp-<pid>-<n>" entries (the save writer's temporaries) from `folder`; call it
    // only while holding the folder.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

private:
    static inline std::filesystem::path override_;
    static inline std::filesystem::path resolved_;
    static inline std::optional<FolderLock> held_;
};

}  // namespace eng
