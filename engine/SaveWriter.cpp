/*
 * Replaces files so that a kill leaves the old or the new contents under the name, and reads saves
 * back with a backup to fall back on. New bytes go to a sibling file, are flushed and then renamed
 * over the target; a save first turns the old file into its backup. Submit queues the newest bytes
 * per path, and WriteOne writes them with mutex_ released, on a background thread or, without
 * threads, on the caller's. ReadSave moves unreadable copies aside; a path that cannot be moved is
 * refused, and Submit then drops bytes meant for it.
 */
#include "engine/SaveWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <set>
#include <stdexcept>

namespace eng {

// ---- SHA-256 (FIPS 180-4) ---------------------------------------------------------------------

namespace {

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31: shifting a 32-bit value by 32 is undefined.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into the running state h. Blocks must come in order, since each starts
// from the state the last one left.
void Compress(uint32_t h[8], const uint8_t* block) {
    uint32_t w[64];
    // Bytes are joined most significant first by shifts, so the result does not depend on the
    // machine's byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The eighth working word is called k here because h already names the state.
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not overwriting it, is what chains this block to those before it.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    size_t i = 0;
    for (; i + 64 <= bytes.size(); i += 64) Compress(h, bytes.data() + i);
    // At most 63 bytes are left over; with the marker byte and the 8 length bytes that makes 72,
    // so two blocks always suffice.
    uint8_t tail[128] = {};
    const size_t rest = bytes.size() - i;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest) std::memcpy(tail, bytes.data() + i, rest);
    tail[rest] = 0x80;
    // 55 left-over bytes plus 9 fill one block exactly; 56 need a second.
    const size_t blocks = rest + 9 <= 64 ? 1 : 2;
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // The length in bits fills the last 8 bytes, lowest byte last: for 3 input bytes, 24 lands in
    // tail[63].
    for (int k = 0; k < 8; ++k) tail[blocks * 64 - 1 - k] = uint8_t(bits >> (8 * k));
    for (size_t b = 0; b < blocks; ++b) Compress(h, tail + 64 * b);
    static const char* const hex = "0123456789abcdef";
    std::string out(64, '0');
    for (int k = 0; k < 32; ++k) {
        // Takes each word from its top byte down: k = 5 reads h[1] >> 16.
        const uint8_t v = uint8_t(h[k / 4] >> (24 - 8 * (k % 4)));
        out[2 * k] = hex[v >> 4];
        out[2 * k + 1] = hex[v & 15];
    }
    return out;
}

// ---- the crash-safe replace -------------------------------------------------------------------

namespace {

// Atomic because one thread may set the flags while the writer thread or a submitter reads them.
std::atomic<bool> gLogWrites{false};
std::atomic<bool> gWaitForWrites{false};
std::mutex gRefusedMutex;
// Paths Submit must not queue bytes for, guarded by gRefusedMutex. They are compared as text, so
// two spellings of one file are two entries, and an entry stays until the process ends.
std::set<std::string> gRefused;

// The caller passes the error number because clean-up calls made before the throw may change
// errno.
std::runtime_error SysError(const std::string& what, const std::filesystem::path& p, int err) {
    return std::runtime_error(what + " " + p.string() + ": " + std::strerror(err));
}

// Appends to the name itself: "save.dat" with ".bak" gives "save.dat.bak". Staying in the same
// folder is what lets a rename replace the file in one step.
std::filesystem::path Sibling(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    // A bare file name has an empty parent, which could not be opened for the folder flush.
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// One write(2), so a line is never split or interleaved by a kill or another thread.
void Say(const std::string& line) {
    const std::string s = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, s.data(), s.size());
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::filesystem::path& p) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            throw SysError("cannot write", p, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// A name of our own beside `file`, "<file><suffix>-<pid>-<n>", made by `make` (which returns 0
// or errno). A name that is taken (a planted symlink, a stale file of a killed run, another
// process's file) is passed over, never opened, truncated or followed.
template <class Make>
std::filesystem::path MakeUnique(const std::filesystem::path& file, const char* suffix, Make make) {
    // Shared by the threads using this instantiation, so two of them never try the same number;
    // the process id keeps other running processes apart.
    static std::atomic<uint64_t> counter{0};
    const std::string stem = file.string() + suffix + "-" + std::to_string(::getpid()) + "-";
    std::filesystem::path p;
    // Starts as "taken" so that the loop runs at least once.
    int err = EEXIST;
    // Only a taken name leads to another try. Any other error, such as a full disk or a missing
    // folder, ends the loop and is thrown below.
    for (int tries = 0; tries < 1000 && err == EEXIST; ++tries) {
        p = stem + std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
        err = make(p);
    }
    if (err != 0) throw SysError("cannot create", p, err);
    return p;
}

// Writes `bytes` to a new file of our own beside `file` and flushes it to disk; returns its name.
std::filesystem::path WriteDurable(const std::filesystem::path& file, const char* suffix, std::span<const uint8_t> bytes) {
    // Set by the callback, and valid once MakeUnique returns, since MakeUnique throws when no name
    // could be made.
    int fd = -1;
    const auto p = MakeUnique(file, suffix, [&](const std::filesystem::path& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        return fd >= 0 ? 0 : errno;
    });
    try {
        WriteAll(fd, bytes.data(), bytes.size(), p);
        // The contents must be on disk before the caller renames the file into place; otherwise a
        // power loss could keep the new name but lose its bytes.
        if (::fsync(fd) != 0) throw SysError("cannot flush", p, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(p.c_str());
        // The partial file is already removed, so a failed write leaves no temporary behind and
        // the target untouched.
        throw;
    }
    // Some file systems report a failed write only on close, so this result counts as well.
    if (::close(fd) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(p.c_str());
        throw SysError("cannot close", p, err);
    }
    return p;
}

// Flushes the folder's entries, so that a rename made in it also survives a power loss. This is
// best effort: failures are ignored.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot flush a folder; the rename has happened either way
    ::close(fd);
}

bool ReadWhole(const std::filesystem::path& p, std::vector<uint8_t>& out, std::string& why);

// The current file becomes the backup. A hard link is a metadata step and keeps the file in place
// at every moment; where links are not supported the bytes are copied.
void KeepBackup(const std::filesystem::path& file) {
    const auto bak = SaveWriter::BackupPath(file);
    std::filesystem::path tmp;
    try {
        // link refuses a name that exists, so the link gets a fresh name first and the rename
        // below then replaces the old backup in one step.
        tmp = MakeUnique(bak, ".tmp", [&](const std::filesystem::path& name) {
            return ::link(file.c_str(), name.c_str()) == 0 ? 0 : errno;
        });
    } catch (const std::runtime_error&) {
        // Reached on any failure to link. The copy is flushed like a new save before it takes the
        // backup's name.
        std::vector<uint8_t> old;
        std::string why;
        if (!ReadWhole(file, old, why)) throw std::runtime_error("cannot keep a backup of " + file.string() + ": " + why);
        tmp = WriteDurable(bak, ".tmp", old);
    }
    if (::rename(tmp.c_str(), bak.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        throw SysError("cannot keep the backup", bak, e);
    }
}

constexpr size_t kMaxSaveBytes = 64u << 20;  // nothing we write comes near; bounds what a read allocates

bool ReadWhole(const std::filesystem::path& p, std::vector<uint8_t>& out, std::string& why) {
    // O_NONBLOCK: opening a FIFO in a save's place must not wait for a writer; the type check follows.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checks the opened descriptor, not the path, so what is checked is what gets read even if the
    // name changes hands.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    // Comes before the resize, so an oversized file is turned down without allocating for it.
    if (static_cast<uint64_t>(st.st_size) > kMaxSaveBytes) {
        ::close(fd);
        why = "file of " + std::to_string(st.st_size) + " bytes is too large for a save";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        // The file got shorter after its size was taken; the resize below drops the unread end.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

}  // namespace

std::filesystem::path SaveWriter::BackupPath(const std::filesystem::path& file) { return Sibling(file, ".bak"); }

namespace {

// A save keeps the file it replaces as its backup and is listed under --log-saves; a plain file is neither.
void Replace(const std::filesystem::path& file, std::span<const uint8_t> bytes, bool save) {
    // Only a regular file (or a symlink, which the rename replaces without touching its target) is
    // ever replaced: anything else in the file's place was not made by us.
    struct stat st {};
    // lstat looks at a symlink itself and not at its target, in line with the rename, which
    // replaces the link.
    const bool present = ::lstat(file.c_str(), &st) == 0;
    if (present && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw std::runtime_error((save ? "cannot save over " : "cannot replace ") + file.string() + ": not a regular file");
    // The new bytes are complete and on disk before the current file or its backup is touched.
    const auto tmp = WriteDurable(file, ".tmp", bytes);
    // The backup is made before the rename, while the old contents still stand under the file's
    // name. A first save has nothing to keep.
    if (present && save) {
        try {
            KeepBackup(file);
        } catch (const std::exception& e) {
            // The new state matters more than the backup of the old one.
            static std::atomic<bool> said{false};
            // exchange returns the earlier value, so only the first failed backup of the run is
            // reported.
            if (!said.exchange(true)) Say(e.what());
        }
    }
    // Printed before the rename, so the line is out before the new contents appear under the name;
    // alone it does not prove that the rename worked.
    if (save && gLogWrites.load(std::memory_order_relaxed))
        Say("saved " + file.filename().string() + " " + Sha256Hex(bytes));
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw SysError(save ? "cannot rename the new save over" : "cannot rename the new file over", file, err);
    }
    // Comes after the rename, because it is the changed folder entry that needs flushing.
    SyncFolder(FolderOf(file));
}

}  // namespace

void SaveWriter::WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) { Replace(file, bytes, true); }

void SaveWriter::ReplaceFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    Replace(file, bytes, false);
}

void SaveWriter::SetLogWrites(bool on) { gLogWrites.store(on); }
void SaveWriter::SetWaitForWrites(bool on) { gWaitForWrites.store(on); }

namespace {
// Runs after each successful queued write, on the writing thread and with no lock held. It has no
// guard of its own, so set it while no write is under way. It must not throw, as WriteOne calls it
// outside its try block.
std::function<void()> gAfterWrite;
}

void SaveWriter::SetAfterWrite(std::function<void()> hook) { gAfterWrite = std::move(hook); }

void SaveWriter::Refuse(const std::filesystem::path& file) {
    std::lock_guard lock(gRefusedMutex);
    gRefused.insert(file.string());
}

std::filesystem::path SaveWriter::MoveAside(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path target = Sibling(file, (std::string(".damaged-") + stamp).c_str());
    // A second file moved aside within the same second gets "-2", the next "-3", so an earlier
    // damaged copy is not overwritten.
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n)
        target = Sibling(file, (std::string(".damaged-") + stamp + "-" + std::to_string(n)).c_str());
    if (::rename(file.c_str(), target.c_str()) != 0) throw SysError("cannot move aside", file, errno);
    SyncFolder(FolderOf(file));
    return target;
}

// ---- the background writer --------------------------------------------------------------------

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define ICE_SAVE_THREAD 1
#endif

#ifdef ICE_SAVE_THREAD
// Run starts at once and uses the mutex, the queue and the flags, so these members must be
// constructed before thread_.
SaveWriter::SaveWriter() : thread_([this] { Run(); }) {}
#else
SaveWriter::SaveWriter() = default;
#endif

SaveWriter::~SaveWriter() {
    // Gives each pending file an attempt before stopping. A write that keeps failing does not hold
    // up the exit.
    Flush();
    {
        // Setting stop_ under the mutex keeps Run from missing it between its check and its wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
#ifdef ICE_SAVE_THREAD
    // The thread must have ended before the members it uses are destroyed.
    thread_.join();
#endif
}

SaveWriter& SaveWriter::Default() {
    // Built on first use; its destructor flushes the queue at a normal exit.
    static SaveWriter writer;
    return writer;
}

void SaveWriter::Submit(const std::filesystem::path& file, std::vector<uint8_t> bytes) {
    bool refused;
    {
        std::lock_guard lock(gRefusedMutex);
        refused = gRefused.count(file.string()) > 0;
    }
    const auto now = std::chrono::system_clock::now();
    std::vector<uint8_t> replaced;  // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        Entry* e = nullptr;
        // There is one entry per path, so bytes not yet picked up are replaced by newer ones and
        // only the latest state is written.
        for (auto& x : entries_)
            if (x.file.native() == file.native()) e = &x;
        if (!e) {
            e = &entries_.emplace_back();
            e->file = file;
        }
        // Keeps the oldest time: submits at second 0 and second 5 with no write between them leave
        // second 0.
        if (!e->unsavedSince) e->unsavedSince = now;
        // The entry exists only so that Unsaved can report the file; the bytes are dropped.
        if (refused) {
            e->refused = true;
            return;
        }
        // The time of the first submit since the writer last took this entry's bytes. WriteOne
        // moves it to unsavedSince when an older write succeeds.
        if (!e->pending) e->pendingSince = now;
        replaced.swap(e->bytes);
        e->bytes = std::move(bytes);
        e->pending = true;
    }
#ifdef ICE_SAVE_THREAD
    wake_.notify_one();
    // Flush takes mutex_ itself, so it can only be called here, after the block above has released
    // it.
    if (gWaitForWrites.load()) Flush();
#else
    std::unique_lock lock(mutex_);
    // With no thread, the caller writes whatever is due before returning; a file that fails stays
    // queued for a later call.
    while (WriteOne(lock)) {
    }
#endif
}

// Call with mutex_ held. True once each pending entry has failed at or after the flush numbered
// `ticket`, so Flush waits for one attempt and not for success.
bool SaveWriter::Settled(uint64_t ticket) const {
    // An entry being written is no longer pending, so busy_ alone shows that work is still going
    // on.
    if (busy_) return false;
    for (const auto& e : entries_)
        if (e.pending && !(e.failed && e.failedAtFlush >= ticket)) return false;
    return true;
}

bool SaveWriter::Flush() {
    std::unique_lock lock(mutex_);
    // Raising the count makes failed entries due at once, whatever their retry time. For example,
    // flush 3 retries an entry that failed at 2; a new failure records 3, and Settled(3) accepts
    // it.
    const uint64_t ticket = ++flushes_;
#ifdef ICE_SAVE_THREAD
    wake_.notify_one();
#else
    while (WriteOne(lock)) {
    }
#endif
    done_.wait(lock, [&] { return Settled(ticket); });
    // Refused bytes were never queued, so they do not turn the result false; Unsaved reports those
    // files.
    for (const auto& e : entries_)
        if (e.pending) return false;
    return true;
}

uint64_t SaveWriter::completedWrites() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

std::string SaveWriter::Unsaved() const {
    std::lock_guard lock(mutex_);
    const Entry* oldest = nullptr;
    int more = 0;
    for (const Entry& e : entries_) {
        // Takes entries that are refused or still waiting to be written, and passes over those
        // already saved.
        if (!e.unsavedSince || !(e.refused || e.pending)) continue;
        // Counts each match after the first, whichever ends up oldest: three matches give "and 2
        // more files".
        if (oldest) ++more;
        if (!oldest || *e.unsavedSince < *oldest->unsavedSince) oldest = &e;
    }
    if (!oldest) return "";
    const std::time_t t = std::chrono::system_clock::to_time_t(*oldest->unsavedSince);
    std::tm local{};
    localtime_r(&t, &local);
    char when[40];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string name = oldest->file.filename().string();
    // A refusal outranks the last write error, and with neither the file is simply still queued.
    std::string why = oldest->refused ? name + " could not be read nor moved aside, so it is never written"
                      : oldest->error.empty() ? name + " is still being written"
                                              : oldest->error;
    if (more) why += " (and " + std::to_string(more) + (more == 1 ? " more file)" : " more files)");
    return std::string("progress since ") + when + " not saved: " + why;
}

void SaveWriter::Run() {
    // Held throughout, except while waiting and while WriteOne is writing.
    std::unique_lock lock(mutex_);
    for (;;) {
        if (WriteOne(lock)) continue;
        // Checked only when nothing is due, so work that is ready gets done before the thread
        // ends.
        if (stop_) return;
        // Nothing due: sleep until a submit, a flush or the earliest retry.
        auto nextRetry = std::chrono::steady_clock::time_point::max();
        for (const Entry& e : entries_)
            if (e.pending && e.failed) nextRetry = std::min(nextRetry, e.retryAt);
        // The maximum stands for no failed entry, so the sleep needs no deadline. A wake without
        // cause just goes round the loop again.
        if (nextRetry != std::chrono::steady_clock::time_point::max())
            wake_.wait_until(lock, nextRetry);
        else
            wake_.wait(lock);
    }
}

// Writes the first due entry and returns true, or returns false if none is due. The lock must be
// held on entry and is held again on return, but is released during the write.
bool SaveWriter::WriteOne(std::unique_lock<std::mutex>& lock) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    size_t pick = entries_.size();
    for (size_t i = 0; i < entries_.size() && pick == entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // Due if it has not failed since its last success, if a Flush has begun since it failed,
        // or if its retry time has come.
        if (e.pending && (!e.failed || flushes_ > e.failedAtFlush || now >= e.retryAt)) pick = i;
    }
    if (pick == entries_.size()) return false;
    // Copied, because the entry must not be touched while the lock is released.
    const std::filesystem::path file = entries_[pick].file;
    std::vector<uint8_t> bytes = std::move(entries_[pick].bytes);
    entries_[pick].bytes.clear();
    // Cleared before the write, so a Submit that arrives meanwhile sets it again and marks its
    // bytes as newer.
    entries_[pick].pending = false;
    busy_ = true;
    // Disk work can be slow; releasing the lock lets Submit return without waiting for it.
    lock.unlock();

    std::string error;
    try {
        WriteFile(file, bytes);
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (error.empty() && gAfterWrite) gAfterWrite();

    lock.lock();
    busy_ = false;
    // Fetched again by index, since Submit may have added entries meanwhile. It only appends, so
    // the index still means the same file.
    Entry& e = entries_[pick];
    if (error.empty()) {
        ++completed_;
        e.failed = false;
        e.error.clear();
        // Newer bytes came in during the write, so what is unsaved now dates from their arrival
        // and not from the state just written.
        if (e.pending)
            e.unsavedSince = e.pendingSince;
        else
            e.unsavedSince.reset();
    } else {
        e.error = error;
        // Said once per run of failures; failed stays set until a write succeeds.
        if (!e.failed) Say("could not save " + file.filename().string() + " (" + error + "); will try again");
        e.failed = true;
        // Also covers a Flush that began during this write: the failure counts as its attempt.
        e.failedAtFlush = flushes_;
        e.retryAt = Clock::now() + std::chrono::seconds(1);
        if (!e.pending) {  // keep these bytes unless newer ones came in meanwhile
            e.bytes = std::move(bytes);
            e.pending = true;
        }
    }
    // Several threads may be waiting in Flush with different tickets, so all of them are woken to
    // check their own.
    done_.notify_all();
    return true;
}

// ---- reading with recovery --------------------------------------------------------------------

namespace {

// Moves an unreadable copy aside and says so; returns false when it had to stay (and is refused).
bool SetAside(const std::filesystem::path& p, const std::string& why, const std::string& next) {
    const std::string name = p.filename().string();
    try {
        const auto moved = SaveWriter::MoveAside(p);
        Say(name + " cannot be read (" + why + "); kept as " + moved.filename().string() + next);
        return true;
    } catch (const std::exception& e) {
        // Keeps a later Submit from replacing contents that could be neither read nor kept
        // elsewhere.
        SaveWriter::Refuse(p);
        Say(name + " cannot be read (" + why + ") nor moved aside (" + e.what() + "); it will not be written" + next);
        return false;
    }
}

}  // namespace

void ReportRepairs(std::string_view fileName, const std::vector<std::string>& repairs) {
    if (repairs.empty()) return;
    std::string line = std::string(fileName) + ": impossible values repaired:";
    // Two repairs "a" and "b" end the line as ": a; b".
    for (size_t i = 0; i < repairs.size(); ++i) line += (i ? "; " : " ") + repairs[i];
    Say(line);
}

// Returns the bytes of the main file if they pass `check`, else those of the backup, else none.
// `check` returns an empty string to accept the bytes, or the reason for turning them down.
SaveRead ReadSave(const std::filesystem::path& file, const std::function<std::string(std::span<const uint8_t>)>& check) {
    const auto bak = SaveWriter::BackupPath(file);
    // lstat: a dangling symlink or a FIFO is there too, and is moved aside like any unreadable file.
    auto exists = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0;
    };
    auto attempt = [&](const std::filesystem::path& p, std::vector<uint8_t>& bytes) {
        std::string why;
        // `check` sees only bytes that were read without an error; either way the result is the
        // reason, empty when the copy is good.
        if (!ReadWhole(p, bytes, why)) return why;
        return check(bytes);
    };

    // Recovery never writes: the backup stays untouched until the caller's next save has put its
    // bytes back under the file's name, so a kill at any step leaves a readable backup to start from.
    SaveRead result;
    const bool present = exists(file);
    if (present) {
        std::string why = attempt(file, result.bytes);
        if (why.empty()) {
            result.source = SaveSource::Main;
            // The backup is replaced by the next save: make sure it holds nothing unreadable first.
            std::vector<uint8_t> backup;
            if (exists(bak))
                if (std::string bakWhy = attempt(bak, backup); !bakWhy.empty()) SetAside(bak, bakWhy, "");
            return result;
        }
        // Drops the rejected bytes, so the result never carries contents that failed the check.
        result.bytes.clear();
        std::vector<uint8_t> backup;
        // The backup is judged before the main file is moved, so the message can say what the run
        // goes on with.
        const std::string bakWhy = exists(bak) ? attempt(bak, backup) : "no backup";
        const bool bakGood = bakWhy.empty();
        SetAside(file, why, bakGood ? "; going on with the backup " + bak.filename().string()
                                    : "; starting with fresh values");
        if (bakGood) {
            result.source = SaveSource::Backup;
            result.bytes = std::move(backup);
            return result;
        }
        if (exists(bak)) SetAside(bak, bakWhy, "");
        return result;
    }
    // No file beside a backup: a kill during an earlier recovery, or a deleted file.
    if (exists(bak)) {
        std::vector<uint8_t> backup;
        if (std::string why = attempt(bak, backup); !why.empty()) {
            SetAside(bak, why, "");
        } else {
            // Only reported: the backup is not renamed or copied to the main name here.
            Say(file.filename().string() + " is missing; going on with the backup " + bak.filename().string());
            result.source = SaveSource::Backup;
            result.bytes = std::move(backup);
        }
    }
    // Also reached when there is no file at all or the lone backup was unreadable; the bytes are
    // then empty and the source keeps its initial value.
    return result;
}

}  // namespace eng
