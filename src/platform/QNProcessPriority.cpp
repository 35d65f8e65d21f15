/*
 * Maps the build's priority levels to nice values and applies them to a process with setpriority,
 * reporting the system's error number and its text when refused.
 */
#include "QNProcessPriority.h"

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

int QNUccPriorityNiceValue(TQNUccProcessPriority APriority)
{
    switch (APriority) {
    case uppAboveNormal:
        return -5;
    case uppHigh:
        return -10;
    case uppRealtime:
        return -20;
    default:
        return 0;
    }
}

bool QNTrySetProcessPriority(std::int64_t AProcessId, TQNUccProcessPriority APriority, int& AErrorCode)
{
    AErrorCode = 0;
    // With an ID of 0, setpriority would act on the calling process itself, so IDs up to 0 are
    // refused as a process that is gone.
    if (AProcessId <= 0) {
        AErrorCode = ESRCH;
        return false;
    }
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(AProcessId), QNUccPriorityNiceValue(APriority)) != 0) {
        AErrorCode = errno;
        return false;
    }
    return true;
}

QString QNSystemErrorText(int AErrorCode)
{
    const char* text = AErrorCode != 0 ? std::strerror(AErrorCode) : nullptr;
    if (!text || !*text)
        return QStringLiteral("Error code: %1").arg(AErrorCode);
    return QString::fromLocal8Bit(text);
}
