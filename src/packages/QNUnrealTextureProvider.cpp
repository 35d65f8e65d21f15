/*
 * Resolves texture, font and procedural-preview references of one game folder to objects read from
 * Unreal package files. A reference is split into package and object path, its package file is
 * found in the search folders or taken from the caller's file, one reader per file is kept in
 * mPackageReaders, and a loader callback runs on that reader through TryLoadByReference. Decoded
 * textures and fonts go through CachedOrLoaded, which stores each success in a cache and each
 * failure in a failure map, and reports a failure through ReportDiagnostic only the first time.
 * TryTakeTextureVariant shares the texture failure map but hands the decoded bitmap to the caller
 * instead of caching it. The search folders are fixed in the constructor, while package files and
 * readers are looked up lazily and kept.
 */
#include "QNUnrealTextureProvider.h"

#include "QNCaseInsensitivePath.h"
#include "QNException.h"
#include "QNMessageName.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// The order matters: a bare name is tried against these packages in turn, and the first one whose
// reader loads it wins.
const QStringList QN_FALLBACK_UI_PACKAGES = {QStringLiteral("Extension"), QStringLiteral("DeusExUI"),
                                             QStringLiteral("DXFonts"), QStringLiteral("Engine"),
                                             QStringLiteral("DeusEx")};

namespace {

// The constructor clamps the preview frame rate into 0 .. 100 with this bound.
constexpr double kMaxAnimTexFrameRate = 100.0;
// These words name the resource type in diagnostics and messages; TryLoadByReference lowercases
// them for "Invalid texture reference.".
const QString kTextureKind = QStringLiteral("Texture");
const QString kFontKind = QStringLiteral("Font");

// Drops the extension: Name.u and Name name the same package.
QString WithoutExtension(const QString& AName)
{
    // Only the last dot counts: "Engine.u" gives "Engine", "My.Pack.utx" gives "My.Pack", and a
    // name without a dot comes back unchanged.
    const qsizetype dot = AName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? AName.left(dot) : AName;
}

QString ExpandedPath(const QString& APath)
{
    // A relative path is resolved against the working folder and "." and ".." are removed, so two
    // spellings of one folder give one string for de-duplication and reader keys.
    return QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
}

// Looks the key up among the cached items and the failures; on a miss runs Load (which fills
// the item, or gives false and a message), then caches the item or the failure, and reports a
// new failure. Nothing escapes: an exception is a failure with its message.
template <typename TItem, typename TLoad, typename TReport>
const TItem* CachedOrLoaded(std::unordered_map<QString, TItem>& Cache, std::unordered_map<QString, QString>& Failures,
                            const QString& Key, TLoad&& Load, TReport&& Report)
{
    // The returned pointer stays valid after later inserts, because std::unordered_map never moves
    // its elements on rehash.
    if (const auto it = Cache.find(Key); it != Cache.end())
        return &it->second;
    if (Failures.contains(Key))
        return nullptr; // reported when it first failed
    QString error;
    try {
        // A fresh item is built on each attempt, so whatever a failed Load left half filled is
        // dropped at the end of the try block.
        TItem item{};
        if (Load(item, error))
            return &Cache.emplace(Key, std::move(item)).first->second;
    } catch (const std::exception& exception) {
        // Any std::exception thrown by Load becomes an ordinary failure message, so no exception
        // leaves this function.
        error = QNExceptionText(exception);
    }
    // Report may turn an empty message into a default text; the stored message is the one that was
    // reported.
    error = Report(error);
    // The failure stays for the provider's life, so later calls with this key return null without
    // loading or reporting again.
    Failures.emplace(Key, error);
    return nullptr;
}

} // namespace

// ----- Creation -----

TQNUnrealTextureProvider::TQNUnrealTextureProvider(const QString& ARootDirectoryName,
                                                   const QStringList& AEditPackageNames, double AAnimTexFrameRate)
{
    // With an empty root, mRootDirectoryName stays empty, BuildSearchDirectories adds no folder
    // and every package lookup fails.
    const QString root = ARootDirectoryName.trimmed();
    if (!root.isEmpty())
        mRootDirectoryName = ExpandedPath(root);
    // std::clamp gives NaN back for a NaN input because every comparison is false, hence the
    // separate test. For example, 250 becomes 100 and -5 becomes 0.
    mAnimTexFrameRate = std::isnan(AAnimTexFrameRate) ? 0.0 : std::clamp(AAnimTexFrameRate, 0.0, kMaxAnimTexFrameRate);
    for (const QString& entry : AEditPackageNames) {
        // The name is trimmed again after the extension goes: " Engine .u" becomes "Engine .u",
        // then "Engine ", then "Engine".
        const QString name = WithoutExtension(entry.trimmed()).trimmed();
        // Duplicates are compared without case and the first spelling and position win, so
        // "Engine.u" followed by "engine" leaves one entry, "Engine".
        if (!name.isEmpty() && !mEditPackageNames.contains(name, Qt::CaseInsensitive))
            mEditPackageNames.append(name);
    }
    // This has to run after mRootDirectoryName is set, because the folders are derived from it.
    BuildSearchDirectories();
}

TQNUnrealTextureProvider::~TQNUnrealTextureProvider() = default;

void TQNUnrealTextureProvider::AddSearchDirectory(const QString& ADirectoryName)
{
    // An empty name, or a path that is not an existing folder, is skipped, so a game without
    // System64 simply has one folder fewer.
    if (ADirectoryName.isEmpty() || !QFileInfo(ADirectoryName).isDir())
        return;
    const QString directory = ExpandedPath(ADirectoryName);
    if (!mSearchDirectories.contains(directory, Qt::CaseInsensitive))
        mSearchDirectories.append(directory);
}

void TQNUnrealTextureProvider::BuildSearchDirectories()
{
    // The list is cleared so a rebuild cannot add the folders a second time.
    mSearchDirectories.clear();
    if (mRootDirectoryName.isEmpty())
        return;
    // The root comes first and the subfolders follow, so a package in the root hides one of the
    // same name in System.
    AddSearchDirectory(mRootDirectoryName);
    for (const char* folder : {"System", "System64", "Textures"})
        AddSearchDirectory(FindChildCaseInsensitive(mRootDirectoryName, QLatin1String(folder)));
}

// ----- Packages -----

bool TQNUnrealTextureProvider::TryFindPackageFile(const QString& APackageName, QString& PackageFileName) const
{
    // The output is cleared so it is empty whenever false is returned.
    PackageFileName.clear();
    const QString name = WithoutExtension(APackageName.trimmed());
    // A package name is one file name: a path in it would look outside the game folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // The key is lower case, so "Engine", "engine" and "Engine.u" share one remembered file.
    const QString key = name.toLower();
    if (const auto it = mPackageFiles.find(key); it != mPackageFiles.end()) {
        PackageFileName = it->second;
        return true;
    }
    // The folder loop is the outer one, so Root/Foo.utx is found before System/Foo.u, and .u wins
    // only within a single folder.
    for (const QString& directory : mSearchDirectories)
        for (const char* extension : {".u", ".utx"}) {
            const QString path = FindChildCaseInsensitive(directory, name + QLatin1String(extension));
            // The isFile test keeps a folder that happens to be named Foo.u from being taken as a
            // package.
            if (!path.isEmpty() && QFileInfo(path).isFile()) {
                PackageFileName = path;
                // The method is const but can record the hit because mPackageFiles is mutable.
                mPackageFiles.emplace(key, path);
                return true;
            }
        }
    return false;
}

// completeBaseName drops only the last suffix: with "/maps/Intro.dx" and package "intro" the given
// file is used whatever its extension, and any other package name falls back to the search.
bool TQNUnrealTextureProvider::TryFindReferencePackageFile(const QString& APackageName, const QString& APackageFileName,
                                                           QString& PackageFileName) const
{
    // A package is named by its file: the name without folder and extension.
    if (!APackageFileName.isEmpty() &&
        QFileInfo(APackageFileName).completeBaseName().compare(APackageName, Qt::CaseInsensitive) == 0) {
        PackageFileName = APackageFileName;
        return true;
    }
    return TryFindPackageFile(APackageName, PackageFileName);
}

bool TQNUnrealTextureProvider::TryGetPackageReader(const QString& APackageFileName,
                                                   TQNUnrealPackageReader*& PackageReader, QString& ErrorText)
{
    PackageReader = nullptr;
    // The key is the expanded path in lower case, so relative spellings and spellings that differ
    // only in case share one reader.
    const QString key = ExpandedPath(APackageFileName).toLower();
    if (const auto it = mPackageReaders.find(key); it != mPackageReaders.end()) {
        PackageReader = it->second.get();
        return true;
    }
    try {
        auto reader = std::make_unique<TQNUnrealPackageReader>(APackageFileName);
        // The raw pointer is taken before the move; moving the unique_ptr into the map leaves the
        // reader at the same address.
        PackageReader = reader.get();
        mPackageReaders.emplace(key, std::move(reader));
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory is passed on to the caller instead of being turned into a message.
        throw;
    } catch (const std::exception& error) {
        // Not cached: the file may be readable at the next request.
        ErrorText = QNExceptionText(error);
    }
    return false;
}

// ----- References -----

QString TQNUnrealTextureProvider::NormalizeKey(const QString& AText)
{
    // Only ASCII A to Z are lowered, so the key does not depend on locale: "  Engine.Foo " becomes
    // "engine.foo".
    QString key = AText.trimmed();
    for (QChar& ch : key)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return key;
}

QString TQNUnrealTextureProvider::BuildTextureCacheKey(const QString& ATextureReference, bool bMaskedVariant,
                                                       const QString& APackageFileName)
{
    QString key = NormalizeKey(ATextureReference);
    // An empty reference gives an empty key, which callers treat as a failure that is neither
    // cached nor reported.
    if (key.isEmpty())
        return key;
    // The masked and normal variants of one texture are decoded and cached separately.
    key += bMaskedVariant ? QLatin1String("|masked") : QLatin1String("|normal");
    // Another file may hold another texture of the same name.
    if (!APackageFileName.isEmpty())
        key += u'|' + APackageFileName;
    return key;
}

bool TQNUnrealTextureProvider::TryParseObjectReference(const QString& AObjectReference, QString& PackageName,
                                                       QString& ObjectPath)
{
    PackageName.clear();
    ObjectPath.clear();
    QString text = AObjectReference.trimmed();
    if (text.isEmpty())
        return false;
    // With Texture'Engine.Group.Name' the apostrophes are at two positions and the inner text is
    // kept; a single apostrophe gives first == last, and the text is left as it is.
    const qsizetype first = text.indexOf(QLatin1Char('\''));
    const qsizetype last = text.lastIndexOf(QLatin1Char('\''));
    if (first >= 0 && first < last)
        text = text.mid(first + 1, last - first - 1); // the class word is ignored
    else if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    text = text.trimmed();
    // Brackets are tested after the quotes are stripped, so Texture'A.B[0]' is rejected.
    for (const char* bracket : {"[", "]", "(", ")"})
        if (text.contains(QLatin1String(bracket)))
            return false;
    // "Engine/Group/Name" and "Engine\Group\Name" both become "Engine.Group.Name".
    text.replace(QLatin1Char('/'), QLatin1Char('.')).replace(QLatin1Char('\\'), QLatin1Char('.'));
    if (text.isEmpty())
        return false;
    // "Engine.Group.Name" splits into package "Engine" and path "Group.Name". ".Name" gives an
    // empty package and so counts as a bare name, and "Engine." leaves an empty path and fails.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        PackageName = text.left(dot);
        ObjectPath = text.mid(dot + 1);
    } else {
        ObjectPath = text;
    }
    return !ObjectPath.isEmpty();
}

bool TQNUnrealTextureProvider::TryLoadByReference(const QString& AReference, const QString& AKind,
                                                  const TLoader& Loader, QString& ErrorText,
                                                  const QString& APackageFileName)
{
    ErrorText.clear();
    QString packageName;
    QString objectPath;
    if (!TryParseObjectReference(AReference, packageName, objectPath)) {
        ErrorText = QStringLiteral("Invalid %1 reference.").arg(AKind.toLower());
        return false;
    }
    TQNUnrealPackageReader* reader = nullptr;
    QString fileName;
    if (!packageName.isEmpty()) {
        // With an explicit package there is no fallback to the EditPackages; a missing file ends
        // the lookup here.
        if (!TryFindReferencePackageFile(packageName, APackageFileName, fileName)) {
            ErrorText = QStringLiteral("Unreal package \"%1\" was not found.").arg(QNMessageName(packageName));
            return false;
        }
        // The loader runs only when the reader opened, and ErrorText then holds the message from
        // whichever of the two steps failed.
        return TryGetPackageReader(fileName, reader, ErrorText) && Loader(*reader, objectPath, ErrorText);
    }
    // A bare name: the first package of the list whose reader loads it; the fallback packages
    // only when no EditPackages are configured.
    const bool bConfigured = !mEditPackageNames.isEmpty();
    QString ignored;
    for (const QString& package : bConfigured ? mEditPackageNames : QN_FALLBACK_UI_PACKAGES) {
        // A package whose file is missing or unreadable is skipped silently; the loaders' messages
        // go to ignored, so only the final not-found text is returned.
        if (!TryFindPackageFile(package, fileName) || !TryGetPackageReader(fileName, reader, ignored))
            continue;
        if (Loader(*reader, objectPath, ignored))
            return true;
    }
    // For example: Texture "Foo" was not found in configured EditPackages.
    ErrorText =
        QStringLiteral("%1 \"%2\" was not found in %3.")
            .arg(AKind, QNMessageName(objectPath),
                 bConfigured ? QLatin1String("configured EditPackages") : QLatin1String("fallback UI packages"));
    return false;
}

bool TQNUnrealTextureProvider::TryGetTextureClassNameReference(const QString& ATextureReference,
                                                               QString& TextureClassName, QString& ErrorText,
                                                               const QString& APackageFileName)
{
    TextureClassName.clear();
    return TryLoadByReference(
        ATextureReference, kTextureKind,
        [&](TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& Error) {
            return Reader.TryGetTextureClassName(AObjectPath, TextureClassName, Error);
        },
        ErrorText, APackageFileName);
}

bool TQNUnrealTextureProvider::TryLoadTextureSourceReference(const QString& ATextureReference,
                                                             std::unique_ptr<TQNUnrealTextureSourceData>& SourceData,
                                                             QString& ErrorText, const QString& APackageFileName)
{
    SourceData.reset();
    return TryLoadByReference(
        ATextureReference, kTextureKind,
        [&](TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& Error) {
            return Reader.TryLoadTextureSource(AObjectPath, SourceData, Error);
        },
        ErrorText, APackageFileName);
}

QString TQNUnrealTextureProvider::ReportDiagnostic(const QString& AResourceType, const QString& AReference,
                                                   const QString& AMessageText) const
{
    // The reported message is also returned, so CachedOrLoaded stores exactly the text the handler
    // saw.
    const QString message =
        AMessageText.isEmpty()
            ? QStringLiteral("%1 \"%2\" was not found.").arg(AResourceType, QNMessageName(AReference))
            : AMessageText;
    // The handler is optional; without one a failure is only cached.
    if (mOnDiagnostic)
        mOnDiagnostic(AResourceType, AReference, message);
    return message;
}

// ----- Textures and fonts -----

bool TQNUnrealTextureProvider::TryGetTexture(const QString& ATextureReference, const TQNBitmap32*& Bitmap,
                                             TQNWindowTextureInfo& TextureInfo)
{
    // A plain request is the unmasked variant and shares its cache entry with
    // TryGetTextureVariant(..., false, ...).
    return TryGetTextureInternal(ATextureReference, false, Bitmap, TextureInfo);
}

bool TQNUnrealTextureProvider::TryGetTextureVariant(const QString& ATextureReference, bool bMaskedVariant,
                                                    const TQNBitmap32*& Bitmap, TQNWindowTextureInfo& TextureInfo)
{
    return TryGetTextureInternal(ATextureReference, bMaskedVariant, Bitmap, TextureInfo);
}

bool TQNUnrealTextureProvider::LoadTextureItem(const QString& ATextureReference, bool bMaskedVariant,
                                               const QString& APackageFileName, TQNTextureCacheItem& Item,
                                               QString& ErrorText)
{
    const bool bLoaded = TryLoadByReference(
        ATextureReference, kTextureKind,
        [&](TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& LoadError) {
            return Reader.TryLoadTexture(AObjectPath, bMaskedVariant, Item.Image, LoadError);
        },
        ErrorText, APackageFileName);
    // A loader that reports success but leaves no image is still treated as a failure.
    if (!bLoaded || !Item.Image) {
        // The explanation of a missing dependency package is appended with a space, or stands
        // alone when the loader gave no message.
        if (const QString missing = MissingSourcePackageText(ATextureReference, APackageFileName); !missing.isEmpty())
            ErrorText = ErrorText.isEmpty() ? missing : ErrorText + u' ' + missing;
        return false;
    }
    const TQNUnrealTextureImage& image = *Item.Image;
    // The info fields follow the decoded bitmap; the fourth one is always false here.
    Item.Info = {image.mBitmap.Width(), image.mBitmap.Height(), image.bMasked, false, image.bHasAlpha};
    return true;
}

QString TQNUnrealTextureProvider::MissingSourcePackageText(const QString& ATextureReference,
                                                           const QString& APackageFileName)
{
    QString text;
    QString ignored;
    // The lookup's own result is ignored: the answer is whatever the loader wrote into text.
    TryLoadByReference(
        ATextureReference, kTextureKind,
        [&](TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& Error) {
            const int exportIndex = Reader.FindTextureExport(AObjectPath);
            std::unique_ptr<TQNUnrealObjectData> data;
            // Only exports of a procedural class are examined; for any other texture the text
            // stays empty.
            if (exportIndex < 0 || !IsProceduralTextureClassName(Reader.GetExportClassNameByIndex(exportIndex)) ||
                !Reader.TryReadExportProperties(exportIndex, data, Error))
                return false;
            for (const QString& property : {QStringLiteral("SourceTexture"), QStringLiteral("GlassTexture")}) {
                const QString reference = data->GetObjectReferenceProperty(property);
                QString packageName;
                QString objectPath;
                QString fileName;
                // Only references that name a package are checked, and SourceTexture is checked
                // before GlassTexture; the first missing package ends the loop.
                if (TryParseObjectReference(reference, packageName, objectPath) && !packageName.isEmpty() &&
                    !TryFindReferencePackageFile(packageName, APackageFileName, fileName)) {
                    text = QStringLiteral("Its %1 %2 is in the package \"%3\", which was not found.")
                               .arg(property, QNMessageName(reference), QNMessageName(packageName));
                    break;
                }
            }
            // Returning true stops a bare-name search at the first package that holds the
            // procedural export, whether or not a missing package was found.
            return true;
        },
        ignored, APackageFileName);
    return text;
}

const TQNUnrealTextureProvider::TQNTextureCacheItem*
TQNUnrealTextureProvider::CachedOrLoadedTexture(std::unordered_map<QString, TQNTextureCacheItem>& Cache,
                                                const QString& Key, const QString& ATextureReference,
                                                bool bMaskedVariant, const QString& APackageFileName)
{
    // The texture failure map is shared by both callers, but their keys differ when a package file
    // is given.
    return CachedOrLoaded(
        Cache, mFailedTextureReferences, Key,
        [&](TQNTextureCacheItem& Item, QString& Error) {
            return LoadTextureItem(ATextureReference, bMaskedVariant, APackageFileName, Item, Error);
        },
        [&](const QString& Error) { return ReportDiagnostic(kTextureKind, ATextureReference, Error); });
}

bool TQNUnrealTextureProvider::TryGetTextureInternal(const QString& ATextureReference, bool bMaskedVariant,
                                                     const TQNBitmap32*& Bitmap, TQNWindowTextureInfo& TextureInfo)
{
    Bitmap = nullptr;
    TextureInfo = {};
    // There is no package file here, so the key has no file part.
    const QString key = BuildTextureCacheKey(ATextureReference, bMaskedVariant);
    if (key.isEmpty())
        return false;
    const TQNTextureCacheItem* item =
        CachedOrLoadedTexture(mTextureCache, key, ATextureReference, bMaskedVariant, QString());
    if (!item)
        return false;
    // The bitmap points into the cached image and stays valid for the provider's life.
    Bitmap = &item->Image->mBitmap;
    TextureInfo = item->Info;
    return true;
}

bool TQNUnrealTextureProvider::TryTakeTextureVariant(const QString& ATextureReference, bool bMaskedVariant,
                                                     TQNBitmap32& Bitmap, TQNWindowTextureInfo& TextureInfo,
                                                     const QString& APackageFileName)
{
    Bitmap.Clear();
    TextureInfo = {};
    const QString key = BuildTextureCacheKey(ATextureReference, bMaskedVariant, APackageFileName);
    if (key.isEmpty())
        return false;
    // Only keys without a package file can match here, because those are the keys
    // TryGetTextureInternal stores. The cached bitmap is copied, not moved.
    if (const auto it = mTextureCache.find(key); it != mTextureCache.end()) {
        Bitmap = it->second.Image->mBitmap;
        TextureInfo = it->second.Info;
        return true;
    }
    // The failures alone go through the cache; a decoded item is handed over, not kept.
    std::unordered_map<QString, TQNTextureCacheItem> handedOver;
    const TQNTextureCacheItem* item =
        CachedOrLoadedTexture(handedOver, key, ATextureReference, bMaskedVariant, APackageFileName);
    if (!item)
        return false;
    // A non-null item means the entry exists, so at cannot throw here.
    TQNTextureCacheItem& taken = handedOver.at(key);
    // The bitmap is moved out, and the rest of the image is freed with the local map.
    Bitmap = std::move(taken.Image->mBitmap);
    TextureInfo = taken.Info;
    return true;
}

bool TQNUnrealTextureProvider::TryGetFont(const QString& AFontReference, const TQNGameFont*& Font)
{
    Font = nullptr;
    // A font key carries no variant or file part.
    const QString key = NormalizeKey(AFontReference);
    if (key.isEmpty())
        return false;
    const std::unique_ptr<TQNGameFont>* item = CachedOrLoaded(
        mFontCache, mFailedFontReferences, key,
        [&](std::unique_ptr<TQNGameFont>& Item, QString& Error) {
            // Success with a null font still counts as a failure.
            return TryLoadByReference(
                       AFontReference, kFontKind,
                       [&](TQNUnrealPackageReader& Reader, const QString& AObjectPath, QString& LoadError) {
                           return Reader.TryLoadFont(AObjectPath, Item, LoadError);
                       },
                       Error) &&
                   Item;
        },
        [&](const QString& Error) { return ReportDiagnostic(kFontKind, AFontReference, Error); });
    if (!item)
        return false;
    Font = item->get();
    return true;
}

// ----- Procedural previews -----

bool TQNUnrealTextureProvider::TryCreateProceduralPreview(const QString& ATextureReference,
                                                          std::unique_ptr<TQNProceduralTexturePreview>& Preview,
                                                          TQNWindowTextureInfo& TextureInfo, QString& ErrorText,
                                                          const QString& APackageFileName)
{
    Preview.reset();
    ErrorText.clear();
    TextureInfo = {};
    QString className;
    // The class name is read first, so an ordinary texture gives false with ErrorText empty before
    // any source data is loaded.
    if (!TryGetTextureClassNameReference(ATextureReference, className, ErrorText, APackageFileName))
        return false;
    if (!IsProceduralTextureClassName(className))
        return false; // an ordinary texture: nothing to animate, nothing to say
    std::unique_ptr<TQNUnrealTextureSourceData> source;
    if (!TryLoadTextureSourceReference(ATextureReference, source, ErrorText, APackageFileName))
        return false;
    // The class is checked again on the loaded data, because the preview is built from that.
    if (!IsProceduralTextureClassName(source->mTextureClassName))
        return false;

    std::unique_ptr<TQNUnrealTextureSourceData> sourceTexture;
    std::unique_ptr<TQNUnrealTextureSourceData> glassTexture;
    const QString& sourceClass = source->mTextureClassName;
    // Only WetTexture and IceTexture use their dependencies; FireTexture and WaveTexture go on
    // with null source and glass pointers.
    const QString sourceReference = source->GetObjectReferenceProperty(QStringLiteral("SourceTexture"));
    if (sourceClass.compare(QLatin1String("WetTexture"), Qt::CaseInsensitive) == 0) {
        if (sourceReference.isEmpty()) {
            ErrorText = QStringLiteral("WetTexture has no SourceTexture reference.");
            return false;
        }
        // Dependencies resolve with the same APackageFileName, so one in the caller's package uses
        // that file and any other package is searched for.
        if (!TryLoadTextureSourceReference(sourceReference, sourceTexture, ErrorText, APackageFileName))
            return false;
    } else if (sourceClass.compare(QLatin1String("IceTexture"), Qt::CaseInsensitive) == 0) {
        const QString glassReference = source->GetObjectReferenceProperty(QStringLiteral("GlassTexture"));
        if (sourceReference.isEmpty() || glassReference.isEmpty()) {
            ErrorText = QStringLiteral("IceTexture has no SourceTexture or GlassTexture reference.");
            return false;
        }
        // The source is loaded before the glass, and the first failure's message is the one kept.
        if (!TryLoadTextureSourceReference(sourceReference, sourceTexture, ErrorText, APackageFileName) ||
            !TryLoadTextureSourceReference(glassReference, glassTexture, ErrorText, APackageFileName))
            return false;
    }

    std::unique_ptr<TQNProceduralTexturePreview> preview;
    if (!TryCreateProceduralTexturePreview(source.get(), sourceTexture.get(), glassTexture.get(), mAnimTexFrameRate,
                                           preview, ErrorText))
        return false;
    TextureInfo = {preview->Width(), preview->Height(), preview->IsMasked(), false, preview->HasAlpha()};
    // Preview is set only on success, so it stays empty on every false return.
    Preview = std::move(preview);
    return true;
}
