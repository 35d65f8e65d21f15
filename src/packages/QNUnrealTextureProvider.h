#pragma once
// Textures, fonts and procedural previews of one game folder, by reference: Texture'Pkg.Group.
// Name', Font'Pkg.Name', Pkg.Name or a bare name. The provider finds the package files under
// the game root (the root, System, System64 and Textures folders, Name.u before Name.utx,
// names matched without regard to case), or takes the file a caller names for a package (a
// map the package scan found). It keeps one package reader per file and caches every decoded
// texture variant and font, and every failure, for its whole life: each package is opened
// once, each texture variant and font decoded once, and a failed reference costs one lookup
// afterwards. A failure is reported once per reference spelling through OnDiagnostic.
//
// Settings are taken at creation and never followed: a new game root, package list or frame
// rate needs a new provider.
//
// Threads: none inside, no locks. A provider and everything it hands out belong to one thread
// at a time; every thread that needs one builds its own (and so its own readers).

#include "QNProceduralTexturePreview.h"
#include "QNUnrealPackageReader.h"
#include "QNGameFont.h"
#include "QNWindowPreviewRenderer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

// The packages searched for a reference without a package when no EditPackages are given.
extern const QStringList QN_FALLBACK_UI_PACKAGES;

// A failed texture or font reference: the resource type ("Texture" or "Font"), the reference as
// the caller gave it and the message.
using TQNUnrealResourceDiagnosticEvent =
    std::function<void(const QString& AResourceType, const QString& AReference, const QString& AMessageText)>;

class TQNUnrealTextureProvider final : public IQNWindowTextureProvider,
                                       public IQNWindowTextureProvider2,
                                       public IQNGameFontProvider {
public:
    // ARootDirectoryName may be empty (nothing is ever found then). AEditPackageNames are the
    // packages searched for references without a package, in order (trimmed, extensions and
    // empty names dropped, duplicates ignored); when there are none, QN_FALLBACK_UI_PACKAGES.
    // The frame rate of the procedural previews is clamped to 0 .. 100.
    TQNUnrealTextureProvider(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                             double AAnimTexFrameRate);
    ~TQNUnrealTextureProvider() override;
    TQNUnrealTextureProvider(const TQNUnrealTextureProvider&) = delete;
    TQNUnrealTextureProvider& operator=(const TQNUnrealTextureProvider&) = delete;

    // The bitmaps and fonts handed out belong to the caches: callers draw or copy them, never
    // free them; they stay valid as long as the provider lives.
    bool TryGetTexture(const QString& ATextureReference, const TQNBitmap32*& Bitmap,
                       TQNWindowTextureInfo& TextureInfo) override;
    bool TryGetTextureVariant(const QString& ATextureReference, bool bMaskedVariant, const TQNBitmap32*& Bitmap,
                              TQNWindowTextureInfo& TextureInfo) override;
    bool TryGetFont(const QString& AFontReference, const TQNGameFont*& Font) override;
    // A texture variant decoded for the caller to keep: the bitmap is moved out, never cached
    // here (a loader that hands each texture over once needs no second copy); a variant
    // cached already is copied. Failures are cached and reported as by TryGetTextureVariant.
    //
    // APackageFileName, when not empty, is the file the reference's own package is read from,
    // whatever its extension or folder (a map the package scan found): that package is not
    // searched for. A reference into another package (a procedural texture's SourceTexture)
    // is searched for as always. Cached and failed apart from the searched reference.
    bool TryTakeTextureVariant(const QString& ATextureReference, bool bMaskedVariant, TQNBitmap32& Bitmap,
                               TQNWindowTextureInfo& TextureInfo, const QString& APackageFileName = QString());

    // A new animated preview owned by the caller, already run QN_PROCEDURAL_PRIME_FRAMES
    // frames, for a FireTexture, WaveTexture, WetTexture or IceTexture (with the source and
    // glass textures it names). False with an empty ErrorText for a texture of any other class;
    // false with the message when the texture or a dependency cannot be read or previewed.
    // Neither cached nor reported; std::bad_alloc is let through. APackageFileName as for
    // TryTakeTextureVariant.
    bool TryCreateProceduralPreview(const QString& ATextureReference,
                                    std::unique_ptr<TQNProceduralTexturePreview>& Preview,
                                    TQNWindowTextureInfo& TextureInfo, QString& ErrorText,
                                    const QString& APackageFileName = QString());

    // The trimmed, expanded root without trailing separator; empty when none was given.
    const QString& RootDirectoryName() const { return mRootDirectoryName; }
    double AnimTexFrameRate() const { return mAnimTexFrameRate; }
    // The existing package folders, in search order.
    const QStringList& SearchDirectories() const { return mSearchDirectories; }
    const QStringList& EditPackageNames() const { return mEditPackageNames; }

    const TQNUnrealResourceDiagnosticEvent& OnDiagnostic() const { return mOnDiagnostic; }
    void SetOnDiagnostic(TQNUnrealResourceDiagnosticEvent AHandler) { mOnDiagnostic = std::move(AHandler); }

    // A reference split into its package (empty for a bare name) and object path: the text
    // between a first and a different last apostrophe (the class word dropped), or inside
    // enclosing double quotes; "/" and "\" become "."; the package is what precedes the first
    // dot. False for an empty text, an empty object path, or one holding "[", "]", "(" or ")"
    // (array elements and expressions are no references).
    static bool TryParseObjectReference(const QString& AObjectReference, QString& PackageName, QString& ObjectPath);
    // The package file of a name (any extension dropped): Name.u, else Name.utx, in the first
    // search folder holding either; false when none does. A file found is remembered for the
    // provider's life (a missing one is looked for again).
    bool TryFindPackageFile(const QString& APackageName, QString& PackageFileName) const;

private:
    struct TQNTextureCacheItem {
        std::unique_ptr<TQNUnrealTextureImage> Image;
        TQNWindowTextureInfo Info;
    };
    // Loads an object from the reader of one package; false with the reader's message.
    using TLoader = std::function<bool(TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& ErrorText)>;

    static QString NormalizeKey(const QString& AText);
    // A texture read from a given package file is keyed with that file as well.
    static QString BuildTextureCacheKey(const QString& ATextureReference, bool bMaskedVariant,
                                        const QString& APackageFileName = QString());
    void AddSearchDirectory(const QString& ADirectoryName);
    void BuildSearchDirectories();
    // The cached reader of a package file, opened on first use; a failure is not cached.
    bool TryGetPackageReader(const QString& APackageFileName, TQNUnrealPackageReader*& PackageReader,
                             QString& ErrorText);
    // The file of a reference's package: APackageFileName when it is that package's file,
    // else the searched one (TryFindPackageFile).
    bool TryFindReferencePackageFile(const QString& APackageName, const QString& APackageFileName,
                                     QString& PackageFileName) const;
    // Resolves a reference to its package (or, without one, to the first EditPackage or
    // fallback package whose reader loads it) and runs the loader there. AKind ("Texture",
    // "Font") names the object in the not-found texts; an invalid reference gives
    // "Invalid <kind lower case> reference.". APackageFileName as for TryTakeTextureVariant.
    bool TryLoadByReference(const QString& AReference, const QString& AKind, const TLoader& Loader, QString& ErrorText,
                            const QString& APackageFileName = QString());
    bool TryGetTextureClassNameReference(const QString& ATextureReference, QString& TextureClassName,
                                         QString& ErrorText, const QString& APackageFileName);
    bool TryLoadTextureSourceReference(const QString& ATextureReference,
                                       std::unique_ptr<TQNUnrealTextureSourceData>& SourceData, QString& ErrorText,
                                       const QString& APackageFileName);
    bool TryGetTextureInternal(const QString& ATextureReference, bool bMaskedVariant, const TQNBitmap32*& Bitmap,
                               TQNWindowTextureInfo& TextureInfo);
    // Decodes a texture variant into Item; false with the message.
    bool LoadTextureItem(const QString& ATextureReference, bool bMaskedVariant, const QString& APackageFileName,
                         TQNTextureCacheItem& Item, QString& ErrorText);
    // When the texture is procedural and its SourceTexture or GlassTexture lies in a package
    // that is not on disk, a sentence naming that package, else nothing: the reason a texture
    // drawn from it cannot be shown.
    QString MissingSourcePackageText(const QString& ATextureReference, const QString& APackageFileName);
    // The item for Key in Cache, decoded into it when absent; a failure is remembered and reported
    // once, as for every cached resource.
    const TQNTextureCacheItem* CachedOrLoadedTexture(std::unordered_map<QString, TQNTextureCacheItem>& Cache,
                                                     const QString& Key, const QString& ATextureReference,
                                                     bool bMaskedVariant, const QString& APackageFileName);
    // Raises OnDiagnostic; an empty message becomes "<type> "<reference>" was not found.". The
    // message reported.
    QString ReportDiagnostic(const QString& AResourceType, const QString& AReference,
                             const QString& AMessageText) const;

    QString mRootDirectoryName;
    double mAnimTexFrameRate = 0.0;
    QStringList mSearchDirectories;
    QStringList mEditPackageNames;
    std::unordered_map<QString, std::unique_ptr<TQNUnrealPackageReader>> mPackageReaders;
    // Lower-case package name (no extension) to the file found for it: each lookup lists folders.
    mutable std::unordered_map<QString, QString> mPackageFiles;
    std::unordered_map<QString, TQNTextureCacheItem> mTextureCache;
    std::unordered_map<QString, std::unique_ptr<TQNGameFont>> mFontCache;
    std::unordered_map<QString, QString> mFailedTextureReferences;
    std::unordered_map<QString, QString> mFailedFontReferences;
    TQNUnrealResourceDiagnosticEvent mOnDiagnostic;
};
