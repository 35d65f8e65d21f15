// Opens the input as a package and reads it every way the conversation browser will: the
// fast scan with its cache, every object index as a conversation (twice), the fallback reader
// and the raw property dump of every object (QNReadWholeConversationPackage.h). Any crash,
// sanitizer report, hang or exception other than the package code's own error is a finding;
// so is a conversation that reads differently the second time.

#include "QNReadWholeConversationPackage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    if (!QNReadWholeConversationPackage(bytes).bRepeatable)
        std::abort();
    return 0;
}
