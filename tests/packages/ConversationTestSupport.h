#pragma once
// Helpers of the conversation tests: reading built packages through both readers and writing
// rows as one line of text each, so that tables of expected rows stay readable.

#include "PackageTestSupport.h"
#include "QNConSysFastIndex.h"
#include "QNConversationsReader.h"
#include "QNTestConSysWriter.h"

#include <QStringList>

inline void PrintTo(const TQNConversationScanItem& Row, std::ostream* Stream)
{
    *Stream << Row.Level << ' ' << Row.Caption.toStdString();
}

// The rows one package read gives for the bytes: the fast index's structure rows (none when
// it finds nothing; its errors raise), or the fallback reader's.
enum class TPackageRead { Fast, Fallback };
inline TQNConversationScanItemList ReadRows(const QByteArray& Bytes, TPackageRead ARead, const QString& FileName)
{
    TQNConversationScanItemList rows;
    const auto reader = OpenBytes(Bytes, FileName);
    if (ARead == TPackageRead::Fast)
        TQNConSysFastIndex::TryReadPackageFromReader(reader.get(), FileName, &rows);
    else
        TQNConversationsReader::ReadPackageFromReader(reader.get(), FileName, &rows);
    return rows;
}

inline TQNConversationScanItemList FastScan(const QByteArray& Bytes,
                                            const QString& FileName = QStringLiteral("DeusExConText.u"))
{
    return ReadRows(Bytes, TPackageRead::Fast, FileName);
}

inline TQNConversationScanItemList FallbackRows(const QByteArray& Bytes,
                                                const QString& FileName = QStringLiteral("DeusExConText.u"))
{
    return ReadRows(Bytes, TPackageRead::Fallback, FileName);
}

// The event rows of one conversation through a cache over the bytes.
inline TQNConversationScanItemList FastEvents(const QByteArray& Bytes, int ConversationIndex,
                                              const QString& FileName = QStringLiteral("DeusExConText.u"))
{
    TQNConversationScanItemList rows;
    TQNConSysFastConversationCache cache(OpenBytes(Bytes, FileName), FileName);
    cache.TryReadConversation(ConversationIndex, &rows);
    return rows;
}

// An unreachable flag reference whose tag names no name: the fast index parses every flag
// reference at scan time and fails on it; the fallback reader never reaches it.
inline void AddBrokenOrphanFlag(TQNTestConSysWriter& Writer)
{
    Writer.Object(QStringLiteral("ConFlagRef"), QStringLiteral("Broken"),
                  [](TQNTestProperties& P) { P.Raw(QNTestCompact(100000)); });
}

// CR LF shown as "|" so that a lone CR or LF stays visible.
inline QString Lines(const QString& Text)
{
    return QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}

// Level, kind, caption, detail, targets, speaker, listener, sound id and reference, label.
inline QString Summary(const TQNConversationScanItem& Row)
{
    return QString::number(Row.Level) + QLatin1Char(' ') + QNConversationItemKindName(Row.Kind) + QStringLiteral(" [") +
           Row.Caption + QStringLiteral("] detail=") + Lines(Row.DetailText) + QStringLiteral(" targets=") +
           Lines(Row.TargetLabelsText) + QStringLiteral(" npc=") + Row.SpeakerName + QStringLiteral(" to=") +
           Row.SpeakingToName + QStringLiteral(" sound=") + QString::number(Row.SoundID) + QLatin1Char(' ') +
           Row.SoundReference + QStringLiteral(" label=") + Row.EventLabel;
}

inline QStringList Summaries(const TQNConversationScanItemList& Rows)
{
    QStringList lines;
    for (const TQNConversationScanItem& row : Rows)
        lines.append(Summary(row));
    return lines;
}

// Level, kind and caption only.
inline QStringList Shape(const TQNConversationScanItemList& Rows)
{
    QStringList lines;
    for (const TQNConversationScanItem& row : Rows)
        lines.append(QString::number(row.Level) + QLatin1Char(' ') + QNConversationItemKindName(row.Kind) +
                     QStringLiteral(" [") + row.Caption + QLatin1Char(']'));
    return lines;
}

// The object index of the first conversation row of that caption; 0 when none.
inline int ConversationIndex(const TQNConversationScanItemList& Rows, const QString& Caption)
{
    for (const TQNConversationScanItem& row : Rows)
        if (row.Kind == qncikConversation && row.Caption == Caption)
            return row.ObjectIndex;
    return 0;
}
