/*
 * Gives window tests a display: a $DISPLAY that is already set is kept, otherwise an Xvfb is
 * forked and DISPLAY is pointed at the number it reports through a pipe. Available decides once,
 * and later calls reuse the answer, failure included. The pid of a started server stays in g_xvfb,
 * through which the global environment's TearDown stops and reaps it.
 */
#include "Display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace testing_display {

namespace {

pid_t g_xvfb = 0;

struct StopXvfb : ::testing::Environment {
    void TearDown() override {
        if (g_xvfb > 0) {
            kill(g_xvfb, SIGTERM);
            waitpid(g_xvfb, nullptr, 0);
            g_xvfb = 0;
        }
    }
};
const bool kStopRegistered = (::testing::AddGlobalTestEnvironment(new StopXvfb), true);

bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -displayfd picks a free display number and writes it to the pipe once the server is ready.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that fails to exec yields end of file, so the
    // loop below ends at once instead of waiting out its ten seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    g_xvfb = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool Available() {
    static const bool available = [] {
        const char* d = std::getenv("DISPLAY");
        if (d && *d) return true;
        return StartXvfb();
    }();
    return available;
}

}  // namespace testing_display
