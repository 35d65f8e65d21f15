#pragma once
// Reads a package every way the conversation browser will: the fast scan with its cache, every
// object index as a conversation (twice, to compare), the fallback reader and the raw property
// dump of every object. Used by the hostile tests and the fuzz target: whatever the bytes,
// each read must end in rows or the package code's own error, never a crash, a hang or another
// exception. Header-only: link qn_packages.

#include "QNConSysFastIndex.h"
#include "QNConversationsReader.h"
#include "QNUnrealPackageReader.h"

struct TQNConversationReadResult {
    int Rows = 0;            // rows and dumps that came out
    int Errors = 0;          // reads that raised the package code's error
    bool bRepeatable = true; // every conversation read twice gave equal rows
};

inline TQNConversationReadResult QNReadWholeConversationPackage(const QByteArray& Bytes,
                                                                const QString& FileName = QStringLiteral("Fuzz.u"))
{
    TQNConversationReadResult result;
    const auto attempt = [&result](auto&& Read) {
        try {
            Read();
        } catch (const EQNUnrealPackageError&) {
            ++result.Errors;
        }
    };
    attempt([&] {
        auto reader = std::make_unique<TQNUnrealPackageReader>(Bytes, FileName);
        const int exportCount = reader->ExportCount();
        std::unique_ptr<TQNConSysFastConversationCache> cache;
        attempt([&] {
            TQNConversationScanItemList rows;
            TQNConSysFastIndex::TryReadPackageFromReaderWithCache(reader, FileName, &rows, cache);
            result.Rows += int(rows.size());
        });
        // Without conversation data (or after an error) the reader is still ours: events are
        // read through a cache made on demand, as the browser does.
        if (!cache)
            cache = std::make_unique<TQNConSysFastConversationCache>(std::move(reader), FileName);
        for (int index = -1; index <= exportCount + 1; ++index) {
            attempt([&] {
                TQNConversationScanItemList first;
                TQNConversationScanItemList second;
                if (!cache->TryReadConversation(index, &first))
                    return;
                cache->TryReadConversation(index, &second);
                result.Rows += int(first.size());
                result.bRepeatable = result.bRepeatable && first == second;
            });
        }
    });
    attempt([&] {
        TQNUnrealPackageReader reader(Bytes, FileName);
        TQNConversationScanItemList rows;
        TQNConversationsReader::ReadPackageFromReader(&reader, FileName, &rows);
        result.Rows += int(rows.size());
        QString text;
        QString error;
        for (int index = 0; index <= reader.ExportCount() + 1; ++index)
            if (TQNConversationsReader::TryBuildObjectPropertiesTextFromReader(reader, index, text, error))
                ++result.Rows;
    });
    return result;
}
