#pragma once
// Helpers of the package tests: opening built bytes and catching the message of a failure.

#include "QNQtPrinters.h"
#include "QNTestPackageWriter.h"
#include "QNUnrealPackageReader.h"

#include <QString>
#include <QtEndian>

#include <memory>
#include <vector>

inline std::unique_ptr<TQNUnrealPackageReader> OpenBytes(const QByteArray& Bytes,
                                                         const QString& Name = QStringLiteral("TestPkg.u"))
{
    return std::make_unique<TQNUnrealPackageReader>(Bytes, Name);
}

// The message the reader raises when opening the bytes; empty when they open.
inline QString OpenError(const QByteArray& Bytes)
{
    try {
        OpenBytes(Bytes);
    } catch (const EQNUnrealPackageError& error) {
        return error.Message();
    }
    return QString();
}

// A 36-byte header with the given table fields; nothing behind it.
inline QByteArray PackageHeader(int Version, std::int32_t NameCount, std::int32_t NameOffset, std::int32_t ExportCount,
                                std::int32_t ExportOffset, std::int32_t ImportCount, std::int32_t ImportOffset)
{
    return TQNTestBytes()
        .U32(kQNUnrealPackageTag)
        .U16(unsigned(Version))
        .U16(0)
        .U32(0)
        .I32(NameCount)
        .I32(NameOffset)
        .I32(ExportCount)
        .I32(ExportOffset)
        .I32(ImportCount)
        .I32(ImportOffset);
}

// A built package (export table last, as the writer lays it out) whose export Cut claims only
// Length bytes of data: what a package cut inside that export's data looks like to a reader
// whose tables still open.
inline QByteArray WithExportDataCut(const QByteArray& Whole, const std::vector<TQNPackageExportEntry>& Entries,
                                    size_t Cut, int Length)
{
    QByteArray bytes = Whole.left(qFromLittleEndian<std::int32_t>(Whole.constData() + 24));
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TQNPackageExportEntry& e = Entries[i];
        const int size = i == Cut ? Length : e.SerialSize;
        bytes.append(TQNTestBytes()
                         .Compact(e.ClassIndex)
                         .Compact(e.SuperIndex)
                         .I32(e.GroupIndex)
                         .Compact(e.ObjectNameIndex)
                         .U32(e.ObjectFlags)
                         .Compact(size)
                         .Data());
        if (size > 0)
            bytes.append(QNTestCompact(e.SerialOffset));
    }
    return bytes;
}

// Reads one compact index from the bytes.
inline std::int32_t ReadCompact(const QByteArray& Bytes)
{
    TQNMemoryStream stream(Bytes);
    return TQNUnrealPackageReader::ReadCompactIndex(stream);
}
