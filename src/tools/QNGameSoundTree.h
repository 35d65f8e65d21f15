#pragma once
// The logical tree of the Sounds tab, Package > Group > Sound, rebuilt from the browser's sound
// list at every change of the search: a sound is listed when the search accepts one of its
// texts. Packages keep the order in which the scan published their first sound; groups follow
// with "<Root>" (the empty group) first, then by caption; sounds by object name, then
// reference. Names compare ordinally with ASCII letters folded. UI thread only.
//
// The texts searched per sound (and their lower-cased copies) are built once, when a sound is
// first seen, so that a keystroke costs one pass of plain comparisons.

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

struct TQNGameSoundListItem;

enum TQNGameSoundTreeNodeKind { ugstnkPackage, ugstnkGroup, ugstnkSound };

struct TQNGameSoundTreeNode {
    explicit TQNGameSoundTreeNode(TQNGameSoundTreeNodeKind AKind) : Kind(AKind) {}

    TQNGameSoundTreeNodeKind Kind;
    QString Caption;     // package: "Name (count)"; group: its display name; sound: the reference's display name
    QString PackageName; // as shown: trimmed, or "<Unknown package>"
    QString GroupName;   // group: trimmed (may be empty); sound: the item's group as published
    QString PackageFileName;
    int SoundIndex = -1; // sound nodes: index in the browser's sound list
    TQNGameSoundTreeNode* Parent = nullptr;
    int Row = 0; // index among the parent's children (or among the packages)
    std::vector<std::unique_ptr<TQNGameSoundTreeNode>> Children;
};

// "<Root>" for an empty (or blank) group, else the trimmed name.
QString SoundGroupDisplayName(const QString& AGroupName);

// The search of the Sounds tab: the trimmed needle, "Match case" and "Whole word".
class TQNSoundSearch {
public:
    TQNSoundSearch() = default;
    TQNSoundSearch(const QString& AText, bool bMatchCase, bool bWholeWord);

    const QString& Needle() const { return mNeedle; }
    bool IsEmpty() const { return mNeedle.isEmpty(); }
    bool MatchCase() const { return bMatchCase; }
    bool WholeWord() const { return bWholeWord; }

    // The first match at or after AStart (0-based; below 0 counts as 0); its start and length,
    // or false. An empty needle matches nothing.
    bool FindMatchInText(const QString& AText, qsizetype AStart, qsizetype& MatchStart, qsizetype& MatchLength) const;
    // The same over a text whose lower-cased copy the caller already holds.
    bool FindMatchInText(const QString& AText, const QString& ALowerText, qsizetype AStart, qsizetype& MatchStart,
                         qsizetype& MatchLength) const;
    // Every item without a needle; otherwise whether any of the item's texts (display name,
    // reference, object, package, group display name, format, audio facts) holds a match.
    bool ItemMatches(const TQNGameSoundListItem* AItem) const;

private:
    QString mNeedle;
    QString mLowerNeedle;
    bool bMatchCase = false;
    bool bWholeWord = false;
};

class TQNGameSoundTree {
public:
    static constexpr int kSearchTextCount = 7;

    // Rebuilds the nodes from AItems (which must stay unchanged until the next Rebuild or
    // Invalidate, except for appending).
    void Rebuild(const QList<TQNGameSoundListItem>& AItems, const TQNSoundSearch& ASearch);
    // Forgets the nodes and the cached texts (the list was emptied or replaced).
    void Invalidate();

    const std::vector<std::unique_ptr<TQNGameSoundTreeNode>>& Packages() const { return mPackages; }
    int SoundCount() const { return mSoundCount; } // sound nodes in the tree
    // Sound nodes in tree order.
    std::vector<const TQNGameSoundTreeNode*> SoundNodes() const;

    // The texts searched for one sound, in the order the search tries them.
    static std::array<QString, kSearchTextCount> SearchTexts(const TQNGameSoundListItem& AItem);

private:
    struct TCachedTexts {
        std::array<QString, kSearchTextCount> Texts;
        std::array<QString, kSearchTextCount> Lower;
    };
    bool Matches(const TCachedTexts& ATexts, const TQNSoundSearch& ASearch) const;
    TQNGameSoundTreeNode* FindOrAddPackage(const QString& APackageName, const QString& APackageFileName);
    static TQNGameSoundTreeNode* FindOrAddGroup(TQNGameSoundTreeNode* APackage, const QString& AGroupName);
    void Sort(const QList<TQNGameSoundListItem>& AItems);

    std::vector<std::unique_ptr<TQNGameSoundTreeNode>> mPackages;
    std::vector<TCachedTexts> mTexts; // per item of the list, in its order
    int mSoundCount = 0;
};

// Prev/Next over ACount listed sounds: the index after (or before) ACurrent, wrapping; from -1
// (no sound focused) forward gives the first, backward the last. -1 when nothing is listed.
int QNNextSoundMatchIndex(int ACount, int ACurrent, bool bBackward);
