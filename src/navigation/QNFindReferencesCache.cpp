#include "QNFindReferencesCache.h"

#include "QNCaseInsensitivePath.h"

#include <algorithm>
#include <numeric>

namespace {

// Compares as QString::compare without regard to case; two ASCII names (the usual case) by
// their ASCII lower case, which orders them the same way at a fraction of the cost.
struct TNameOrder {
    const std::vector<QByteArray>& AsciiLower; // empty for a name with other characters
    const QStringList& Names;
    bool operator()(std::size_t A, std::size_t B) const
    {
        if (!AsciiLower[A].isEmpty() && !AsciiLower[B].isEmpty())
            return AsciiLower[A] < AsciiLower[B];
        return Names[qsizetype(A)].compare(Names[qsizetype(B)], Qt::CaseInsensitive) < 0;
    }
};

QByteArray AsciiLowerOf(const QString& Name)
{
    QByteArray lower(Name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c == 0 || c >= 0x80)
            return {};
        lower[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    return lower;
}

} // namespace

TQNFindReferencesCache::TQNFindReferencesCache() = default;

TQNFindReferencesCache::~TQNFindReferencesCache() = default;

TQNReferenceSource& TQNFindReferencesCache::Source(const QString& FileKey)
{
    std::unique_ptr<TQNReferenceSource>& slot = mSources[FileKey];
    if (!slot)
        slot = std::make_unique<TQNReferenceSource>();
    return *slot;
}

const QStringList& TQNFindReferencesCache::FolderScripts(const QString& Folder)
{
    TFolder& folder = mFolders[Folder];
    const TQNFileStamp stamp = QNFolderStampOf(Folder);
    if (folder.bReusable && stamp == folder.Stamp)
        return folder.Scripts;
    const std::int64_t listedAt = QNFileClockNowNs();
    ++mFolderLists;
    // A folder that cannot be listed lists as empty.
    folder.Scripts = ListFilesWithSuffix(Folder, QStringLiteral(".uc"));
    folder.Stamp = stamp;
    folder.bReusable = QNStampIsSettled(stamp, listedAt) && QNFolderStampOf(Folder) == stamp;
    return folder.Scripts;
}

const QStringList& TQNFindReferencesCache::SortedScripts(const QStringList& Folders)
{
    std::vector<QStringList> listings;
    listings.reserve(std::size_t(Folders.size()));
    for (const QString& folder : Folders)
        listings.push_back(FolderScripts(folder));
    if (Folders == mSortedFolders && listings == mSortedListings)
        return mSortedScripts;

    QStringList names;
    for (const QStringList& listing : listings)
        names += listing;
    std::vector<QByteArray> asciiLower;
    asciiLower.reserve(std::size_t(names.size()));
    for (const QString& name : std::as_const(names))
        asciiLower.push_back(AsciiLowerOf(name));
    std::vector<std::size_t> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), std::size_t(0));
    const TNameOrder less{asciiLower, names};
    // Stable, so that of names equal but for case the first listed is the one kept.
    std::stable_sort(order.begin(), order.end(), less);
    QStringList sorted;
    sorted.reserve(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || less(order[i - 1], order[i]))
            sorted.append(names[qsizetype(order[i])]);

    mSortedFolders = Folders;
    mSortedListings = std::move(listings);
    mSortedScripts = std::move(sorted);
    return mSortedScripts;
}
