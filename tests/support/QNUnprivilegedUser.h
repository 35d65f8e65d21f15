#pragma once
// Files and folders a test cannot read. Permissions bind every user but the superuser, who
// reads everything; tests run as root in CI. So a test takes the rights away with
// TQNScopedNoAccess and does its reading inside a TQNScopedUnprivilegedUser: when the program
// runs as root, that switches the real and effective user and group of the whole process (every
// thread) to nobody until its end, keeping root as the saved user to switch back to. As any
// other user it changes nothing, the permissions binding already.
//
// What the reading part must reach, nobody must reach too: a test's temporary folder is made
// so with ShareWithEveryone once its files are written. A switch that fails fails the test; a
// switch back that fails ends the program, since every later test would run without rights.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

class TQNScopedUnprivilegedUser {
public:
    static constexpr uid_t kNobody = 65534;

    TQNScopedUnprivilegedUser()
    {
        if (geteuid() != 0)
            return;
        getresuid(&mUser[0], &mUser[1], &mUser[2]);
        getresgid(&mGroup[0], &mGroup[1], &mGroup[2]);
        mGroups.resize(std::size_t(std::max(getgroups(0, nullptr), 0)));
        if (getgroups(int(mGroups.size()), mGroups.data()) < 0)
            mGroups.clear();
        mDumpable = prctl(PR_GET_DUMPABLE);
        // The groups first: once the user is nobody, they cannot be changed.
        const bool bSwitched = setgroups(0, nullptr) == 0 && ++mSteps && setresgid(kNobody, kNobody, mGroup[2]) == 0 &&
                               ++mSteps && setresuid(kNobody, kNobody, mUser[2]) == 0 && ++mSteps;
        if (!bSwitched) {
            ADD_FAILURE() << "Cannot switch to the user nobody, so permissions cannot be tried: "
                          << std::strerror(errno);
            SwitchBack();
        }
    }
    ~TQNScopedUnprivilegedUser() { SwitchBack(); }
    TQNScopedUnprivilegedUser(const TQNScopedUnprivilegedUser&) = delete;
    TQNScopedUnprivilegedUser& operator=(const TQNScopedUnprivilegedUser&) = delete;

    // Lets every user read a folder and everything in it (a temporary folder is its owner's
    // alone, and a strict umask keeps what is written in it so).
    static bool ShareWithEveryone(const QString& Folder)
    {
        const QFileDevice::Permissions read =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QFileDevice::Permissions enter = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        bool bShared = QFile::setPermissions(Folder, read | enter);
        QDirIterator it(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            bShared = QFile::setPermissions(entry.filePath(), entry.isDir() ? read | enter : read) && bShared;
        }
        return bShared;
    }

    // Whether the process may read a file or list a folder now: a test checks with it that
    // what it locked is locked for it.
    static bool CanRead(const QString& Path) { return access(QFile::encodeName(Path).constData(), R_OK) == 0; }

private:
    uid_t mUser[3] = {};
    gid_t mGroup[3] = {};
    std::vector<gid_t> mGroups;
    int mDumpable = 1;
    int mSteps = 0; // of the switch that were taken: groups, group, user

    // Undoes the steps taken, in reverse: back as root, the groups may be set again.
    void SwitchBack()
    {
        const bool bBack = (mSteps < 3 || setresuid(mUser[0], mUser[1], mUser[2]) == 0) &&
                           (mSteps < 2 || setresgid(mGroup[0], mGroup[1], mGroup[2]) == 0) &&
                           (mSteps < 1 || setgroups(mGroups.size(), mGroups.data()) == 0);
        if (!bBack) {
            std::fprintf(stderr, "Cannot switch back from the user nobody: %s\n", std::strerror(errno));
            std::abort();
        }
        // A change of user or group makes the process undumpable; it was not.
        if (mSteps > 1)
            prctl(PR_SET_DUMPABLE, mDumpable);
        mSteps = 0;
    }
};

// Takes every right on a file or folder away until its end, then gives the former ones back
// (so that a temporary folder can be removed). Made before the TQNScopedUnprivilegedUser, it
// ends after it, when the rights are the owner's again.
class TQNScopedNoAccess {
public:
    explicit TQNScopedNoAccess(const QString& Path) : mPath(Path), mPermissions(QFileInfo(Path).permissions())
    {
        EXPECT_TRUE(QFile::setPermissions(mPath, QFileDevice::Permissions())) << mPath.toStdString();
    }
    ~TQNScopedNoAccess() { QFile::setPermissions(mPath, mPermissions); }
    TQNScopedNoAccess(const TQNScopedNoAccess&) = delete;
    TQNScopedNoAccess& operator=(const TQNScopedNoAccess&) = delete;

private:
    QString mPath;
    QFileDevice::Permissions mPermissions;
};
