/*
 * Tests the mapping from TQNUccProcessPriority levels to Unix nice values. It also tests
 * QNTrySetProcessPriority, which applies a level to a process and reports failure through an
 * errno-style code, and QNSystemErrorText, which turns such a code into text. Priorities are set
 * on forked children, so the test process itself is not reniced.
 */
#include "QNProcessPriority.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that waits to be killed, for priorities to be set on.
class TSleepingChild {
public:
    // The child blocks in pause until the destructor's SIGKILL; _exit skips the atexit handlers
    // and stdio buffers copied from the parent.
    TSleepingChild() : mPid(fork())
    {
        if (mPid == 0) {
            pause();
            _exit(0);
        }
    }
    ~TSleepingChild()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            // Waiting reaps the killed child so it does not stay a zombie after the test.
            waitpid(mPid, nullptr, 0);
        }
    }
    pid_t Pid() const { return mPid; }

private:
    pid_t mPid;
};

} // namespace

TEST(ProcessPriority, LevelsAreNiceValues)
{
    EXPECT_EQ(QNUccPriorityNiceValue(uppNormal), 0);
    EXPECT_EQ(QNUccPriorityNiceValue(uppAboveNormal), -5);
    EXPECT_EQ(QNUccPriorityNiceValue(uppHigh), -10);
    EXPECT_EQ(QNUccPriorityNiceValue(uppRealtime), -20);
    // A value outside the defined levels maps to 0, like normal.
    EXPECT_EQ(QNUccPriorityNiceValue(static_cast<TQNUccProcessPriority>(7)), 0);
}

TEST(ProcessPriority, SetOnAChild)
{
    TSleepingChild child;
    ASSERT_GT(child.Pid(), 0);
    int error = -1;
    // Only at nice 0 does setting normal mean no raise, so this part needs no privilege.
    if (getpriority(PRIO_PROCESS, 0) == 0) {
        EXPECT_TRUE(QNTrySetProcessPriority(child.Pid(), uppNormal, error));
        EXPECT_EQ(error, 0);
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs root";
    EXPECT_TRUE(QNTrySetProcessPriority(child.Pid(), uppHigh, error));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(child.Pid())), -10);
}

TEST(ProcessPriority, RefusedWithoutTheRightToRaiseIt)
{
    // A process without the right (root drops it in a child first) tries to raise itself.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root may raise priorities, so the child first drops to a non-root user id and exits with
        // 100 if it cannot.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(100);
        const int niceBefore = getpriority(PRIO_PROCESS, 0);
        int error = 0;
        const bool bSet = QNTrySetProcessPriority(getpid(), uppHigh, error);
        const int nice = getpriority(PRIO_PROCESS, 0);
        // Only 0 means success here: the call failed, the nice value stayed the same and the error
        // is EACCES or EPERM.
        _exit(bSet ? 101 : nice != niceBefore ? 102 : error == EACCES || error == EPERM ? 0 : 103);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "100: no unprivileged user, 101: raised, 102: priority changed, 103: other error";
    EXPECT_FALSE(QNSystemErrorText(EACCES).isEmpty());
}

TEST(ProcessPriority, NoProcessIsARefusal)
{
    int error = 0;
    // The test expects pid 0 to be refused with ESRCH instead of acting on the caller.
    EXPECT_FALSE(QNTrySetProcessPriority(0, uppNormal, error));
    EXPECT_EQ(error, ESRCH);
    EXPECT_EQ(QNSystemErrorText(ESRCH), QString::fromLocal8Bit(strerror(ESRCH)));
    // Code 0 gets this fixed text instead of the strerror text.
    EXPECT_EQ(QNSystemErrorText(0), QStringLiteral("Error code: 0"));
}
