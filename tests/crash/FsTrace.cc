// Preloaded into the game by the crash tests (LD_PRELOAD): it sees every file step the game takes in
// one folder and can kill the game right before any of them, so a test can hold the writer to the
// order of its steps (flush before rename) and kill it at each step in turn instead of at random
// moments.
//
//   ICE_FSTRACE_DIR      the folder watched, without a trailing slash (it and paths in it; others
//                        pass untouched)
//   ICE_FSTRACE_LOG      the trace, one line per step:
//                          open <fd> <w|r> <path>    write <fd>    fsync <fd>    close <fd>
//                          rename <from> <to>        link <from> <to>           unlink <path>
//   ICE_FSTRACE_KILL_AT  N: SIGKILL right before the N-th step that changes something on disk
//                        (an open for writing, a write, a flush, a rename, a link, an unlink);
//                        the trace ends with "kill <N>"; a process that ends by itself ends it
//                        with "steps <count>"
//
// Built without sanitizers and kept to plain syscalls: it runs inside every build of the game.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int kMaxFd = 4096;
std::atomic<bool> g_traced[kMaxFd];  // descriptors opened in the folder
std::atomic<long> g_steps{0};

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

ssize_t RealWrite(int fd, const void* buf, size_t n) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, buf, n);
}

const char* Folder() {
    static const char* dir = getenv("ICE_FSTRACE_DIR");
    return dir && *dir ? dir : nullptr;
}

// The folder itself or a path inside it.
bool Watched(const char* path) {
    const char* dir = Folder();
    if (!dir || !path) return false;
    const size_t n = strlen(dir);
    return strncmp(path, dir, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

int LogFd() {
    static int fd = [] {
        const char* p = getenv("ICE_FSTRACE_LOG");
        if (!p || !*p) return -1;
        static auto real = Real<int (*)(const char*, int, ...)>("open");
        return real(p, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    return fd;
}

// One write(2) per line, so lines from the writer's thread and the main thread never mix.
void Line(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr) {
    const int fd = LogFd();
    if (fd < 0) return;
    char buf[4096];
    size_t n = 0;
    for (const char* part : {a, b, c, d}) {
        if (!part) continue;
        if (n && n < sizeof buf) buf[n++] = ' ';
        for (const char* s = part; *s && n < sizeof buf - 1; ++s) buf[n++] = *s;
    }
    buf[n++] = '\n';
    RealWrite(fd, buf, n);
}

void LineFd(const char* what, int fd) {
    char num[16];
    snprintf(num, sizeof num, "%d", fd);
    Line(what, num);
}

bool Traced(int fd) { return fd >= 0 && fd < kMaxFd && g_traced[fd].load(); }

// Called before each step that changes the disk.
void Step() {
    static const long killAt = [] {
        const char* k = getenv("ICE_FSTRACE_KILL_AT");
        return k ? atol(k) : 0L;
    }();
    const long n = ++g_steps;
    if (killAt > 0 && n == killAt) {
        char num[24];
        snprintf(num, sizeof num, "%ld", n);
        Line("kill", num);
        raise(SIGKILL);
    }
}

bool Writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)); }

int Opened(int fd, const char* path, int flags) {
    if (fd >= 0 && fd < kMaxFd) {
        g_traced[fd].store(true);
        char num[16];
        snprintf(num, sizeof num, "%d", fd);
        Line("open", num, Writes(flags) ? "w" : "r", path);
    }
    return fd;
}

mode_t ModeOf(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0; }

// The open calls: `call` opens for real.
template <class Call>
int OpenStep(const char* path, int flags, Call call) {
    if (!Watched(path)) return call();
    if (Writes(flags)) Step();
    return Opened(call(), path, flags);
}

int FlushStep(int fd, int (*real)(int)) {
    if (Traced(fd)) {
        Step();
        LineFd("fsync", fd);
    }
    return real(fd);
}

int PathStep(const char* what, const char* from, const char* to, int (*real)(const char*, const char*)) {
    if (Watched(from) || Watched(to)) {
        Step();
        Line(what, from, to);
    }
    return real(from, to);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenStep(path, flags, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenStep(path, flags, [&] { return real(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    return OpenStep(path, flags, [&] { return real(dirfd, path, flags, mode); });
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (Traced(fd)) {
        Step();
        LineFd("write", fd);
    }
    return RealWrite(fd, buf, n);
}

int fsync(int fd) {
    static auto real = Real<int (*)(int)>("fsync");
    return FlushStep(fd, real);
}

int fdatasync(int fd) {
    static auto real = Real<int (*)(int)>("fdatasync");
    return FlushStep(fd, real);
}

int close(int fd) {
    static auto real = Real<int (*)(int)>("close");
    if (Traced(fd)) {
        g_traced[fd].store(false);
        LineFd("close", fd);
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    return PathStep("rename", from, to, real);
}

int link(const char* from, const char* to) {
    static auto real = Real<int (*)(const char*, const char*)>("link");
    return PathStep("link", from, to, real);
}

int unlink(const char* path) {
    static auto real = Real<int (*)(const char*)>("unlink");
    if (Watched(path)) {
        Step();
        Line("unlink", path);
    }
    return real(path);
}

}  // extern "C"

__attribute__((destructor)) static void CountSteps() {
    if (!Folder()) return;
    char num[24];
    snprintf(num, sizeof num, "%ld", g_steps.load());
    Line("steps", num);
}
