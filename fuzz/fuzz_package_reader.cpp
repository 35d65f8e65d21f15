// Opens the input as a package and reads everything the reader offers. Any crash, sanitizer
// report, hang or exception other than the reader's own format error is a finding; so is
// std::bad_alloc, which would mean a size reached an allocation unchecked.

#include "QNReadWholePackage.h"
#include "QNUnrealPackageReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        TQNUnrealPackageReader reader(bytes, QStringLiteral("Fuzz.u"));
        if (Size % 2) // both ways of reading export data
            reader.EnableMemoryBackedRangeReads(false);
        QNReadWholePackage(reader);
    } catch (const EQNUnrealPackageError&) {
    }
    return 0;
}
