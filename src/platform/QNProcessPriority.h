#pragma once
// Scheduling priority of a child process (the game's compiler). The four levels of the build's
// priority menu are nice values: normal 0, above normal -5, high -10, real-time -20. Raising a
// process above normal needs the right to (root or CAP_SYS_NICE); without it the system refuses
// and the process keeps its priority. Any thread.

#include <QString>

#include <cstdint>

// In this order; the order is also the value stored in the settings file.
enum TQNUccProcessPriority : std::uint8_t {
    uppNormal,
    uppAboveNormal,
    uppHigh,
    uppRealtime,
};

// The nice value of a level; values outside the enumeration give the normal level's 0.
int QNUccPriorityNiceValue(TQNUccProcessPriority APriority);

// Gives the process the level's nice value. False when the system refuses or the process is
// gone; AErrorCode is then the system's error number (0 on success).
bool QNTrySetProcessPriority(std::int64_t AProcessId, TQNUccProcessPriority APriority, int& AErrorCode);

// The system's text for an error number ("Permission denied"); "Error code: N" when it has none.
QString QNSystemErrorText(int AErrorCode);
