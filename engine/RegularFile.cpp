#include "engine/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

const char* KindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a plain file";
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path, std::string& why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = std::string("not a regular file (") + (S_ISREG(st.st_mode) ? "cannot stat" : KindOf(st.st_mode)) + ")";
        ::close(fd);
        return -1;
    }
    // Back to blocking reads: a regular file never waits, and a short read must not look like an end.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out, std::string& why) {
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        why = "a file of " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
              " allowed";
        ::close(fd);
        return false;
    }
    out.assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // The file may grow while it is read; never past the bound.
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= maxBytes) break;
            out.resize(std::min(maxBytes, out.size() + 4096));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

}  // namespace eng
