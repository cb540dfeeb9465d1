// Output written before SIGINT or SIGTERM survives when standard output is a pipe, where it is
// buffered; the process still ends by the signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "apps/cil/CilRunner.h"

namespace {

TEST(CilSignals, OutputWrittenBeforeTheSignalIsKept) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            cil::KeepOutputAtSignals();
            std::fputs("line one\nline two\n", stdout);  // stays in the buffer of a pipe
            kill(getpid(), sig);
            for (;;) pause();
        }
        close(fds[1]);
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig);
        }
        EXPECT_EQ(out, "line one\nline two\n");
    }
}

}  // namespace
