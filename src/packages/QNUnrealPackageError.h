#pragma once
// The one exception class of the package code: every format error a package reader detects
// raises it with a sentence for the user (English; Russian in the Unreal 227 texture decoders).

#include "QNException.h"

class EQNUnrealPackageError : public EQNException {
public:
    using EQNException::EQNException;
};

// The readers' one way to stop at a format fault.
[[noreturn]] inline void QNThrowPackageError(const QString& AMessage)
{
    throw EQNUnrealPackageError(AMessage);
}
