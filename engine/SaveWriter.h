// Crash-safe save files.
//
// A save is never written in place: the bytes go to a new file of our own in the same folder
// ("<file>.tmp-<pid>-<n>", created exclusively, so a planted symlink or a stale or foreign file of
// that name is never opened or followed), are flushed to disk, the current file is kept as
// "<file>.bak" (one backup generation), the temporary file is renamed over the file and the folder
// is flushed. A crash or power loss at any moment leaves a complete earlier state under the file's
// name. Anything in the file's place that is not a regular file or a symlink is never replaced.
//
// Every file the game keeps in the data folder goes this way: Submit (or WriteFile) to write it,
// ReadSave to read it with its backup's recovery.
//
// The frame never waits for the disk: callers encode on their own thread and Submit the bytes to the
// one background writer, which always writes the newest bytes of each file (a burst of submits while
// a write runs costs one more write, never a lost change). Flush waits for it, as quitting must.
//
// Files that cannot be read are moved aside ("<file>.damaged-<UTC time>") and never overwritten.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {

// SHA-256 of `bytes` as 64 lowercase hex digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);

class SaveWriter {
public:
    SaveWriter();
    // Writes what is still pending, then stops the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // The writer the game's saves go through.
    static SaveWriter& Default();

    // Hands over the newest bytes of `file` and returns at once.
    void Submit(const std::filesystem::path& file, std::vector<uint8_t> bytes);
    // Waits until everything handed over so far is on disk, or has failed once more after this call
    // (reported on stderr). True when nothing failed.
    bool Flush();
    // Writes finished by this writer so far.
    uint64_t completedWrites() const;
    // After Flush: "" when every change handed over is on disk, else one line for the player,
    // "progress since <local time of the oldest change not on disk> not saved: <why>".
    std::string Unsaved() const;

    // The crash-safe replace on the calling thread. Throws std::runtime_error naming the file and step.
    static void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    // The same crash-safe replace for a file that is not a save (the --report file): no backup is
    // kept and --log-saves does not list it. Throws like WriteFile.
    static void ReplaceFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

    // --log-saves: one stderr line "saved <file name> <sha256 of the bytes>" per write, printed once
    // the bytes are on disk under the temporary name, right before the rename that publishes them, so
    // no file can ever appear on disk without its line.
    static void SetLogWrites(bool on);
    // --wait-saves: Submit returns only once the bytes are on disk, so a run makes the same writes
    // in the same order on any machine (no burst is folded into one write); for crash tests.
    static void SetWaitForWrites(bool on);

    // Called after every completed write (on the writer's thread), e.g. to copy the folder to a
    // browser's storage. Set before the first Submit.
    static void SetAfterWrite(std::function<void()> hook);

    // Never writes `file` again in this run: it holds something unreadable that could not be moved aside.
    static void Refuse(const std::filesystem::path& file);

    static std::filesystem::path BackupPath(const std::filesystem::path& file);
    // Renames `file` to "<name>.damaged-<UTC time>" in its folder and returns the new path. Throws.
    static std::filesystem::path MoveAside(const std::filesystem::path& file);

private:
    struct Entry {
        std::filesystem::path file;
        std::vector<uint8_t> bytes;
        bool pending = false;
        bool refused = false;       // submitted while refused: never written this run
        bool failed = false;        // the last attempt failed (reported once per run of failures)
        std::string error;          // of the last failed attempt
        // The oldest change not yet on disk (none: all written), and the first submit since the
        // bytes in hand were taken by the last attempt.
        std::optional<std::chrono::system_clock::time_point> unsavedSince;
        std::chrono::system_clock::time_point pendingSince{};
        uint64_t failedAtFlush = 0;  // flush counter when it failed
        std::chrono::steady_clock::time_point retryAt{};
    };

    void Run();
    // One write of a pending file, if any is due; the lock is held on entry and on return.
    bool WriteOne(std::unique_lock<std::mutex>& lock);
    bool Settled(uint64_t ticket) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Entry> entries_;  // one per file, never removed
    bool busy_ = false;
    bool stop_ = false;
    uint64_t flushes_ = 0;
    uint64_t completed_ = 0;
    // A browser page without shared memory has one thread: there Submit and Flush write at once.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    std::thread thread_;
#endif
};

enum class SaveSource {
    Main,    // the file was read
    Backup,  // the file was missing, or unreadable and moved aside; the backup was read
    Fresh,   // no file, or neither the file nor its backup could be read
};

struct SaveRead {
    SaveSource source = SaveSource::Fresh;
    std::vector<uint8_t> bytes;  // of the copy that was read
};

// Opens a save. `check` decodes a candidate and returns "" when it is good, else why it is not.
// Anything that does not check out (the file, or its backup; a FIFO, device or folder in their
// place too, opened without waiting) is moved aside and reported once on stderr; a file that cannot
// be moved aside is refused for writing. With a damaged or missing file the backup is tried (said
// once on stderr). Nothing is written here: after Backup or Fresh the caller should save at once,
// and until that save lands the backup still holds the last good state.
SaveRead ReadSave(const std::filesystem::path& file, const std::function<std::string(std::span<const uint8_t>)>& check);

// One stderr line listing what a loaded save needed repaired; nothing when nothing was.
void ReportRepairs(std::string_view fileName, const std::vector<std::string>& repairs);

}  // namespace eng
