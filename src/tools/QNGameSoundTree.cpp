/*
 * Builds the Sounds tab's package, group and sound tree from a flat sound list, keeping only the
 * items a text search matches. TQNSoundSearch looks for the trimmed needle, optionally
 * case-sensitive and whole-word, in the texts SearchTexts gives for each item. The tree caches
 * those texts and their lower-case copies by item position in mTexts, so Rebuild computes texts
 * only for items added since the last call; Invalidate must be called when existing items change.
 * Rebuild groups the matching items, then Sort orders groups and sounds and sets each node's Row
 * and each package's count caption.
 */
#include "QNGameSoundTree.h"

#include "QNAsciiText.h"
#include "QNGameSoundFormat.h"
#include "QNIdentifiers.h"
#include "QNResourceReferences.h"
#include "uFrmResourceBrowser.h"

#include <algorithm>

namespace {

// Packages whose name is empty or only whitespace are gathered under this name.
const QString kUnknownPackage = QStringLiteral("<Unknown package>");

bool IsWordCharAt(const QString& AText, qsizetype AIndex)
{
    // An index before the start or past the end counts as a non-word character, so the text's
    // edges act as word boundaries.
    return AIndex >= 0 && AIndex < AText.size() && QNIsIdentifierChar(AText.at(AIndex));
}

} // namespace

QString SoundGroupDisplayName(const QString& AGroupName)
{
    const QString name = AGroupName.trimmed();
    // An empty or whitespace-only group name is shown as "<Root>".
    return name.isEmpty() ? QStringLiteral("<Root>") : name;
}

int QNNextSoundMatchIndex(int ACount, int ACurrent, bool bBackward)
{
    // With a count of 3: current -1 gives 0 going forward and 2 going backward; current 2 forward
    // wraps to 0; current 0 backward wraps to 2.
    if (ACount <= 0)
        return -1;
    if (ACurrent < 0 || ACurrent >= ACount)
        return bBackward ? ACount - 1 : 0;
    if (bBackward)
        return ACurrent == 0 ? ACount - 1 : ACurrent - 1;
    return ACurrent + 1 >= ACount ? 0 : ACurrent + 1;
}

// ---------------------------------------------------------------------------------------------
// Search

TQNSoundSearch::TQNSoundSearch(const QString& AText, bool bAMatchCase, bool bAWholeWord)
    : mNeedle(AText.trimmed()), bMatchCase(bAMatchCase), bWholeWord(bAWholeWord)
{
    // The needle is lower-cased once here instead of on every search.
    mLowerNeedle = mNeedle.toLower();
}

bool TQNSoundSearch::FindMatchInText(const QString& AText, qsizetype AStart, qsizetype& MatchStart,
                                     qsizetype& MatchLength) const
{
    // This overload lower-cases the text on every call; the tree uses the other overload with its
    // cached lower-case copies.
    return FindMatchInText(AText, bMatchCase ? AText : AText.toLower(), AStart, MatchStart, MatchLength);
}

bool TQNSoundSearch::FindMatchInText(const QString& AText, const QString& ALowerText, qsizetype AStart,
                                     qsizetype& MatchStart, qsizetype& MatchLength) const
{
    MatchStart = -1;
    MatchLength = 0;
    if (mNeedle.isEmpty() || AText.isEmpty())
        return false;
    const QString& haystack = bMatchCase ? AText : ALowerText;
    const QString& needle = bMatchCase ? mNeedle : mLowerNeedle;
    qsizetype from = std::max<qsizetype>(AStart, 0);
    // After a rejected match the search moves on by one character, so overlapping occurrences are
    // tried. Whole word "wind" in "windy wind" rejects position 0 because 'y' follows, then
    // accepts position 6.
    while (from <= haystack.size()) {
        const qsizetype at = haystack.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            return false;
        // The word test looks at the text itself, not at its lower-cased copy.
        if (!bWholeWord || (!IsWordCharAt(AText, at - 1) && !IsWordCharAt(AText, at + needle.size()))) {
            MatchStart = at;
            MatchLength = needle.size();
            return true;
        }
        from = at + 1;
    }
    return false;
}

bool TQNSoundSearch::ItemMatches(const TQNGameSoundListItem* AItem) const
{
    // An empty needle matches every item, even a null one.
    if (mNeedle.isEmpty())
        return true;
    if (!AItem)
        return false;
    qsizetype start = 0;
    qsizetype length = 0;
    for (const QString& text : TQNGameSoundTree::SearchTexts(*AItem))
        if (FindMatchInText(text, 0, start, length))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tree

std::array<QString, TQNGameSoundTree::kSearchTextCount> TQNGameSoundTree::SearchTexts(const TQNGameSoundListItem& AItem)
{
    // The order matters: Rebuild uses entry 0, the display name, as the sound's caption.
    return {QNReferenceToDisplayName(AItem.Reference, QStringLiteral("Sound")),
            AItem.Reference,
            AItem.ObjectName,
            AItem.PackageName,
            SoundGroupDisplayName(AItem.GroupName),
            UnrealSoundFormatName(AItem.SoundFormat),
            QNFormatSoundAudioInfo(AItem.AudioInfo)};
}

void TQNGameSoundTree::Invalidate()
{
    // Clearing mTexts makes the next Rebuild compute every item's search texts again.
    mPackages.clear();
    mTexts.clear();
    mSoundCount = 0;
}

bool TQNGameSoundTree::Matches(const TCachedTexts& ATexts, const TQNSoundSearch& ASearch) const
{
    qsizetype start = 0;
    qsizetype length = 0;
    for (int i = 0; i < kSearchTextCount; ++i)
        if (ASearch.FindMatchInText(ATexts.Texts[i], ATexts.Lower[i], 0, start, length))
            return true;
    return false;
}

TQNGameSoundTreeNode* TQNGameSoundTree::FindOrAddPackage(const QString& APackageName, const QString& APackageFileName)
{
    QString name = APackageName.trimmed();
    if (name.isEmpty())
        name = kUnknownPackage;
    for (const auto& package : mPackages)
        if (QNCompareTextAscii(package->PackageName, name) == 0)
            return package.get();
    auto node = std::make_unique<TQNGameSoundTreeNode>(ugstnkPackage);
    node->Caption = name;
    node->PackageName = name;
    node->PackageFileName = APackageFileName;
    // A package's Row is its insertion order; Sort reorders groups and sounds but never packages.
    node->Row = int(mPackages.size());
    mPackages.push_back(std::move(node));
    return mPackages.back().get();
}

TQNGameSoundTreeNode* TQNGameSoundTree::FindOrAddGroup(TQNGameSoundTreeNode* APackage, const QString& AGroupName)
{
    const QString name = AGroupName.trimmed();
    for (const auto& group : APackage->Children)
        if (QNCompareTextAscii(group->GroupName, name) == 0)
            return group.get();
    auto node = std::make_unique<TQNGameSoundTreeNode>(ugstnkGroup);
    node->PackageName = APackage->PackageName;
    node->PackageFileName = APackage->PackageFileName;
    node->GroupName = name;
    node->Caption = SoundGroupDisplayName(name);
    node->Parent = APackage;
    APackage->Children.push_back(std::move(node));
    return APackage->Children.back().get();
}

void TQNGameSoundTree::Rebuild(const QList<TQNGameSoundListItem>& AItems, const TQNSoundSearch& ASearch)
{
    mPackages.clear();
    mSoundCount = 0;
    // The cache is keyed by position, so a shorter list is treated as a new list and all texts are
    // computed again. A list of the same or greater length is taken to extend the old one.
    if (qsizetype(mTexts.size()) > AItems.size())
        mTexts.clear(); // the list was replaced by a shorter one
    while (qsizetype(mTexts.size()) < AItems.size()) {
        TCachedTexts texts;
        texts.Texts = SearchTexts(AItems[qsizetype(mTexts.size())]);
        for (int i = 0; i < kSearchTextCount; ++i)
            texts.Lower[i] = texts.Texts[i].toLower();
        mTexts.push_back(std::move(texts));
    }

    // The last package and group found: a scan publishes a package's sounds together, so the
    // linear lookups mostly end at once.
    TQNGameSoundTreeNode* lastPackage = nullptr;
    TQNGameSoundTreeNode* lastGroup = nullptr;
    QString lastPackageKey;
    QString lastGroupKey;
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        // With an empty search, every item is added.
        if (!ASearch.IsEmpty() && !Matches(mTexts[size_t(i)], ASearch))
            continue;
        const TQNGameSoundListItem& item = AItems[i];
        // The raw PackageName is compared, so only identical names reuse the last package.
        // lastGroup is reset because groups belong to one package.
        if (!lastPackage || lastPackageKey != item.PackageName) {
            lastPackage = FindOrAddPackage(item.PackageName, item.PackageFileName);
            lastPackageKey = item.PackageName;
            lastGroup = nullptr;
        }
        if (!lastGroup || lastGroupKey != item.GroupName) {
            lastGroup = FindOrAddGroup(lastPackage, item.GroupName);
            lastGroupKey = item.GroupName;
        }
        auto sound = std::make_unique<TQNGameSoundTreeNode>(ugstnkSound);
        sound->PackageName = lastPackage->PackageName;
        // The sound keeps the item's raw group name, while PackageName comes from the package
        // node, which is trimmed or "<Unknown package>".
        sound->GroupName = item.GroupName;
        sound->PackageFileName = item.PackageFileName;
        // SoundIndex is a position in AItems, and Sort reads the items through it, so Sort must be
        // given the same list.
        sound->SoundIndex = int(i);
        sound->Caption = mTexts[size_t(i)].Texts[0];
        sound->Parent = lastGroup;
        lastGroup->Children.push_back(std::move(sound));
        ++mSoundCount;
    }
    Sort(AItems);
}

void TQNGameSoundTree::Sort(const QList<TQNGameSoundListItem>& AItems)
{
    for (const auto& package : mPackages) {
        auto& groups = package->Children;
        std::stable_sort(groups.begin(), groups.end(), [](const auto& A, const auto& B) {
            // "<Root>", the empty group, first.
            if (A->GroupName.isEmpty() != B->GroupName.isEmpty())
                return A->GroupName.isEmpty();
            return QNCompareTextAscii(A->Caption, B->Caption) < 0;
        });
        int count = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            TQNGameSoundTreeNode* group = groups[g].get();
            group->Row = int(g);
            std::vector<std::pair<QString, std::unique_ptr<TQNGameSoundTreeNode>>> keyed;
            keyed.reserve(group->Children.size());
            for (auto& sound : group->Children) {
                const TQNGameSoundListItem& item = AItems[sound->SoundIndex];
                // Sounds sort by object name, then by reference. The low '\x0001' separator puts
                // "Wind" ahead of "Windy" under a code-by-code comparison, because '\x0001' sorts
                // below 'y'.
                keyed.emplace_back(item.ObjectName + QChar(u'\x0001') + item.Reference, std::move(sound));
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& A, const auto& B) { return QNCompareTextAscii(A.first, B.first) < 0; });
            for (size_t s = 0; s < keyed.size(); ++s) {
                keyed[s].second->Row = int(s);
                // Each sound moves back into its group in sorted order, with Row set to its new
                // position.
                group->Children[s] = std::move(keyed[s].second);
            }
            count += int(keyed.size());
        }
        package->Caption = QStringLiteral("%1 (%2)").arg(package->PackageName).arg(count);
    }
}

std::vector<const TQNGameSoundTreeNode*> TQNGameSoundTree::SoundNodes() const
{
    std::vector<const TQNGameSoundTreeNode*> nodes;
    // Nodes come in tree order: packages in insertion order, then sorted groups, then sorted
    // sounds.
    nodes.reserve(size_t(mSoundCount));
    for (const auto& package : mPackages)
        for (const auto& group : package->Children)
            for (const auto& sound : group->Children)
                nodes.push_back(sound.get());
    return nodes;
}
