// The sound loaders of TQNUnrealPackageReader: a Sound export's whole payload, or its facts
// probed from the first bytes.

#include "QNUnrealPackageReader.h"

#include "QNMessageName.h"

namespace {

// Sound exports of packages from this version on carry a u32 (not used) before the size.
constexpr int kFirstVersionWithSoundField = 63;

} // namespace

// Reads the header that follows the property list: a name index for the file type, then from
// version 63 a u32 that is skipped, then the payload size as a compact index. It leaves the stream
// on the first payload byte. It throws a package error when the size is negative, above
// kQNMaxExportSerialSize or larger than the bytes left, so callers can size a buffer from DataSize
// without checking again.
TQNUnrealPackageReader::TSoundHeader TQNUnrealPackageReader::ReadSoundHeader(TQNStream& AStream) const
{
    TSoundHeader header;
    header.FileType = GetName(ReadCompactIndex(AStream));
    // A name that resolves to empty is stored as "UNKNOWN", so FileType is never empty.
    if (header.FileType.isEmpty())
        header.FileType = QStringLiteral("UNKNOWN");
    if (mVersion >= kFirstVersionWithSoundField)
        ReadCardinal(AStream);
    header.DataSize = ReadCompactIndex(AStream);
    if (header.DataSize < 0 || header.DataSize > kQNMaxExportSerialSize)
        QNThrowPackageError(QStringLiteral("Invalid serialized sound data size: %1.").arg(header.DataSize));
    if (header.DataSize > AStream.BytesLeft())
        QNThrowPackageError(QStringLiteral("The serialized Sound payload is truncated."));
    return header;
}

// Loads the whole sound payload. The state frame and the properties must be consumed first,
// because ReadSoundHeader reads from wherever the stream stands.
bool TQNUnrealPackageReader::TryLoadSoundSource(const QString& AObjectPath,
                                                std::unique_ptr<TQNUnrealSoundSourceData>& SourceData,
                                                QString& ErrorText)
{
    SourceData.reset();
    ErrorText.clear();
    return Guarded(TOutOfMemory::Raise, ErrorText, [&] {
        const int exportIndex = FindSoundExport(AObjectPath);
        if (exportIndex < 0) {
            ErrorText = NotFoundText("Sound", AObjectPath);
            return false;
        }
        const std::unique_ptr<TQNStream> stream = CreateExportStream(exportIndex);
        auto data = std::make_unique<TQNUnrealSoundSourceData>();
        SkipStateFrame(*stream, mExports[size_t(exportIndex)]);
        TQNTextureProperties unused;
        // Here the property list is kept in the source data, while the texture-property output is
        // thrown away.
        ReadProperties(*stream, unused, false, &data->mProperties);
        const TSoundHeader header = ReadSoundHeader(*stream);
        // ReadSoundHeader has already checked DataSize against the bytes left, so this buffer
        // holds exactly the payload.
        data->mAudioData.resize(header.DataSize);
        ReadBuffer(*stream, data->mAudioData.data(), header.DataSize);
        data->mSoundClassName = GetExportClassName(exportIndex);
        data->mSourcePackageFileName = mFileName;
        data->mObjectPath = BuildObjectPath(exportIndex + 1);
        data->mFileType = header.FileType;
        // Format detection sees the full payload here, whereas the metadata readers only pass it
        // the leading bytes.
        data->mSoundFormat = DetectSoundFormat(header.FileType, data->mAudioData);
        SourceData = std::move(data);
        return true;
    });
}

// Resets every output before the lookup, so a path that is not found still returns zeroed outputs
// and the "not found" text.
bool TQNUnrealPackageReader::TryGetSoundMetadata(const QString& AObjectPath, QString& SoundClassName, QString& FileType,
                                                 TQNUnrealSoundFormat& SoundFormat, int& DataSize,
                                                 TQNUnrealSoundAudioInfo& AudioInfo, QString& ErrorText)
{
    SoundClassName.clear();
    FileType.clear();
    SoundFormat = qnsfUnknown;
    DataSize = 0;
    AudioInfo = {};
    ErrorText.clear();
    const int exportIndex = FindSoundExport(AObjectPath);
    if (exportIndex < 0) {
        ErrorText = NotFoundText("Sound", AObjectPath);
        return false;
    }
    return TryGetSoundMetadataByExportIndex(exportIndex, SoundClassName, FileType, SoundFormat, DataSize, AudioInfo,
                                            ErrorText);
}

// Reads only the facts of a sound export: its class, header, format and audio info. It never loads
// more than the leading bytes of the payload. Any failure throws inside Guarded, and the outputs
// are then cleared again, so a class name set before a later throw does not leak out.
bool TQNUnrealPackageReader::TryGetSoundMetadataByExportIndex(int ExportIndex, QString& SoundClassName,
                                                              QString& FileType, TQNUnrealSoundFormat& SoundFormat,
                                                              int& DataSize, TQNUnrealSoundAudioInfo& AudioInfo,
                                                              QString& ErrorText)
{
    auto clear = [&] {
        SoundClassName.clear();
        FileType.clear();
        SoundFormat = qnsfUnknown;
        DataSize = 0;
        AudioInfo = {};
    };
    clear();
    ErrorText.clear();
    const bool bRead = Guarded(TOutOfMemory::Report, ErrorText, [&] {
        if (ExportIndex < 0 || ExportIndex >= int(mExports.size()))
            QNThrowPackageError(QStringLiteral("Invalid Unreal sound export index."));
        SoundClassName = GetExportClassName(ExportIndex);
        if (!IsSoundClassName(SoundClassName))
            QNThrowPackageError(
                QStringLiteral("Export #%1 is \"%2\", not Sound.").arg(ExportIndex).arg(QNMessageName(SoundClassName)));
        const std::unique_ptr<TQNStream> stream = CreateExportRangeStream(ExportIndex);
        SkipStateFrame(*stream, mExports[size_t(ExportIndex)]);
        TQNTextureProperties unused;
        ReadProperties(*stream, unused, false, nullptr);
        const TSoundHeader header = ReadSoundHeader(*stream);
        FileType = header.FileType;
        DataSize = header.DataSize;
        // At most QN_SOUND_METADATA_AUDIO_HEADER_LIMIT bytes are read. A 50-byte payload gives a
        // 50-byte head, and anything longer is cut to the limit.
        QByteArray head(std::min(header.DataSize, QN_SOUND_METADATA_AUDIO_HEADER_LIMIT), Qt::Uninitialized);
        ReadBuffer(*stream, head.data(), head.size());
        SoundFormat = DetectSoundFormat(FileType, head);
        // The result of this call is not checked, so metadata succeeds once the format is
        // detected, whatever audio info comes back.
        QNTryReadSoundAudioInfo(SoundFormat, head, DataSize, AudioInfo);
        return true;
    });
    if (!bRead)
        clear();
    return bRead;
}
