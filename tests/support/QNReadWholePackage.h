#pragma once
// Reads everything a package reader offers, export by export, the way the resource browser
// and the conversation readers will: names, paths, references, properties, texture and sound
// metadata, decoded textures, texture sources with their procedural previews run a few frames,
// fonts, sound payloads and the collections. Used by the
// truncation tests and the fuzz target: whatever the bytes, this must end without a crash,
// hang or escaping exception other than the reader's own. Header-only: link qn_packages.

#include "QNProceduralTexturePreview.h"
#include "QNUnrealPackageReader.h"
#include "QNGameFont.h"

#include <QStringList>

// Counts what came out, so that a caller (or an optimiser) cannot skip the work.
inline int QNReadWholePackage(TQNUnrealPackageReader& Reader)
{
    int results = 0;
    QString error;
    QStringList references;
    Reader.CollectTextureReferences(&references);
    Reader.CollectSoundReferences(&references);
    Reader.CollectFontReferences(&references);
    Reader.CollectObjectReferencesByClassName(QStringLiteral("Palette"), &references);
    results += int(references.size());
    for (int i = 0; i < Reader.NameCount(); ++i) {
        int index = -1;
        results += Reader.TryGetNameIndex(Reader.GetNameByIndex(i), index) ? 1 : 0;
    }
    for (int i = 0; i < Reader.ExportCount(); ++i) {
        const QString className = Reader.GetExportClassNameByIndex(i);
        const QString path = Reader.GetExportObjectPathByIndex(i);
        results += int(Reader.GetExportObjectReferenceByIndex(i).size() + path.size() + className.size());
        std::unique_ptr<TQNUnrealObjectData> data;
        if (Reader.TryReadExportProperties(i, data, error))
            results += int(data->mProperties.size());
        int width = 0;
        int height = 0;
        int format = 0;
        QString textureClass;
        if (Reader.TryGetTextureMetadataByExportIndex(i, width, height, textureClass, format, error))
            ++results;
        QString fileType;
        TQNUnrealSoundFormat soundFormat = qnsfUnknown;
        int dataSize = 0;
        TQNUnrealSoundAudioInfo info;
        if (Reader.TryGetSoundMetadataByExportIndex(i, textureClass, fileType, soundFormat, dataSize, info, error))
            ++results;
        if (path.isEmpty())
            continue;
        if (TQNUnrealPackageReader::IsTextureClassName(className)) {
            for (bool masked : {false, true}) {
                std::unique_ptr<TQNUnrealTextureImage> image;
                if (Reader.TryLoadTexture(path, masked, image, error))
                    results += image->mBitmap.Width();
            }
            std::unique_ptr<TQNUnrealTextureSourceData> source;
            if (Reader.TryLoadTextureSource(path, source, error)) {
                results += source->mWidth;
                // The texture stands in for its own dependencies, so that wet and ice run too.
                std::unique_ptr<TQNProceduralTexturePreview> preview;
                if (TryCreateProceduralTexturePreview(source.get(), source.get(), source.get(), 30.0, preview, error)) {
                    TQNBitmap32 bitmap;
                    for (int frame = 0; frame < 4; ++frame)
                        preview->TickFrame(0.05f);
                    preview->RenderToBitmap(&bitmap);
                    results += bitmap.Width();
                }
            }
            if (Reader.TryGetTextureClassName(path, textureClass, error))
                ++results;
        }
        if (TQNUnrealPackageReader::IsFontClassName(className)) {
            std::unique_ptr<TQNGameFont> font;
            if (Reader.TryLoadFont(path, font, error))
                results += font->PageCount() + 1;
        }
        if (TQNUnrealPackageReader::IsSoundClassName(className)) {
            std::unique_ptr<TQNUnrealSoundSourceData> sound;
            if (Reader.TryLoadSoundSource(path, sound, error))
                results += int(sound->mAudioData.size() + sound->SuggestedFileExtension().size());
        }
    }
    return results;
}
