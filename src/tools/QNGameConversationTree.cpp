/*
 * Builds the conversation tree from a scan's rows in two passes and holds the helpers it uses. The
 * first pass collects, for each conversation key, the index of its first row, that row's required
 * flags and the sorted speakers of its conversation-kind rows. The second pass takes only each
 * key's first row and finds or adds the package, mission, speaker, conversation and required-flag
 * nodes, giving each node on the path the key. Group nodes are matched on their values, so rows
 * that share a package or a mission reuse one node, and the finished tree is sorted by caption at
 * every depth.
 */
#include "QNGameConversationTree.h"

#include <QFileInfo>
#include <QHash>

#include <utility>

namespace {

// Separates the parts of a node key, so file "a1" with mission 2 and file "a" with mission 12 give
// different keys.
constexpr QChar kKeySeparator(0x1F);

// Inserts into a list kept sorted by QNCompareTextAscii; nothing when an equal text is there.
void InsertSorted(QStringList& AList, const QString& AText)
{
    // Binary search for the first position whose text sorts at or after AText; low ends there.
    // E.g. adding Bob to [Alice, Carl]: middle 1 (Carl) sorts after Bob, so high becomes 1; middle
    // 0 (Alice) sorts before, so low becomes 1 and Bob goes in at 1.
    qsizetype low = 0;
    qsizetype high = AList.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const int order = QNCompareTextAscii(AList[middle], AText);
        if (order == 0)
            return;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    AList.insert(low, AText);
}

QString MissionCaption(int AMissionNumber)
{
    if (AMissionNumber < 0)
        return QStringLiteral("Mission ?");
    // Padded to two digits, not cut: 3 gives "Mission 03" and 123 gives "Mission 123". A negative
    // number gives "Mission ?".
    return QStringLiteral("Mission %1").arg(AMissionNumber, 2, 10, QLatin1Char('0'));
}

// Every field but the children, keys and parent.
void CopyNodeValues(const TQNGameConversationTreeNode& ASource, TQNGameConversationTreeNode& Target)
{
    // The node type is not copyable and owns its children, so values are copied field by field.
    Target.Kind = ASource.Kind;
    Target.Caption = ASource.Caption;
    Target.DetailText = ASource.DetailText;
    Target.PackageFileName = ASource.PackageFileName;
    Target.PackageName = ASource.PackageName;
    Target.MissionNumber = ASource.MissionNumber;
    Target.MissionDescription = ASource.MissionDescription;
    Target.SpeakerName = ASource.SpeakerName;
    Target.RequiredFlagsText = ASource.RequiredFlagsText;
    Target.ConversationName = ASource.ConversationName;
    Target.ConversationItemIndex = ASource.ConversationItemIndex;
}

// What the first pass learns about one key. FirstIndex is the only row that builds nodes, and
// RequiredFlagsText is that row's flags or the no-flags text.
struct TConversationFacts {
    int FirstIndex = -1;
    QString RequiredFlagsText;
    QStringList Speakers; // sorted, case ignored, no duplicates
};

} // namespace

QString QNConversationTreeNodeKindName(TQNGameConversationTreeNodeKind AKind)
{
    switch (AKind) {
    case ugcgnkPackage:
        return QStringLiteral("Package");
    case ugcgnkMission:
        return QStringLiteral("Mission");
    case ugcgnkSpeaker:
        return QStringLiteral("Speaker");
    case ugcgnkRequiredFlags:
        return QStringLiteral("Required flags");
    case ugcgnkConversation:
        return QStringLiteral("Conversation");
    }
    // Reached only for a value outside the enumeration, since each enumerator returns above.
    return QString();
}

QString QNConversationNodeKey(const QString& APackageFileName, int AMissionNumber, const QString& AConversationName)
{
    // E.g. "Mission.u", 3, "Intro" gives "mission.u", U+001F, "3", U+001F, "intro", so names that
    // differ only in case share a key.
    return APackageFileName.toLower() + kKeySeparator + QString::number(AMissionNumber) + kKeySeparator +
           AConversationName.toLower();
}

QString QNConversationDetailKey(const TQNConversationScanItem& ARow)
{
    // E.g. file "Mission.u" and object index 42 give "Mission.u#42"; the file name keeps its case.
    return ARow.PackageFileName + QLatin1Char('#') + QString::number(ARow.ObjectIndex);
}


void TQNGameConversationTreeNode::AddConversationKey(const QString& AKey)
{
    // A key that is already there is dropped, e.g. when one flag appears twice in a conversation's
    // required-flags text.
    InsertSorted(ConversationKeys, AKey);
}

int TQNGameConversationTreeNode::RowIn(const TQNGameConversationTreeNodeList& ARoots) const
{
    // A package node has no parent, so its siblings are the given roots; the match is by pointer.
    const TQNGameConversationTreeNodeList& siblings = Parent ? Parent->Children : ARoots;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

TQNGameConversationTreeNode* QNFindOrAddConversationGroupNode(TQNGameConversationTreeNodeList* AChildren,
                                                              TQNGameConversationTreeNode* AParent,
                                                              const TQNGameConversationTreeNode& AValues)
{
    if (!AChildren)
        return nullptr;
    // A match needs the same kind and mission number and the same caption, package file, speaker,
    // required flags and conversation name, ASCII case ignored. PackageName and DetailText are not
    // compared.
    for (const std::unique_ptr<TQNGameConversationTreeNode>& child : *AChildren) {
        if (child->Kind != AValues.Kind || child->MissionNumber != AValues.MissionNumber ||
            !QNSameTextAscii(child->Caption, AValues.Caption) ||
            !QNSameTextAscii(child->PackageFileName, AValues.PackageFileName) ||
            !QNSameTextAscii(child->SpeakerName, AValues.SpeakerName) ||
            !QNSameTextAscii(child->RequiredFlagsText, AValues.RequiredFlagsText) ||
            !QNSameTextAscii(child->ConversationName, AValues.ConversationName))
            continue;
        // A mission node made from a row without a description takes the first non-empty
        // description of a later row.
        if (child->MissionDescription.isEmpty() && !AValues.MissionDescription.isEmpty())
            child->MissionDescription = AValues.MissionDescription;
        return child.get();
    }
    // The new node gets the values but no keys or children; the caller adds the key.
    auto node = std::make_unique<TQNGameConversationTreeNode>();
    CopyNodeValues(AValues, *node);
    node->Parent = AParent;
    AChildren->push_back(std::move(node));
    return AChildren->back().get();
}

void QNAddConversationRequiredFlagNodes(TQNGameConversationTreeNode* AConversationNode,
                                        const QString& ARequiredFlagsText, const QString& AKey)
{
    // Nothing is added for an empty text, and none for the no-flags text in any ASCII case.
    if (!AConversationNode || ARequiredFlagsText.isEmpty() ||
        QNSameTextAscii(ARequiredFlagsText, QNNoRequiredFlagsText()))
        return;
    // Blanks do not split: a flag test like "Met = True" stays one node.
    for (const QString& flag : QNSplitConversationLabels(ARequiredFlagsText)) {
        TQNGameConversationTreeNode values;
        values.Kind = ugcgnkRequiredFlags;
        values.Caption = flag;
        values.PackageFileName = AConversationNode->PackageFileName;
        values.PackageName = AConversationNode->PackageName;
        values.MissionNumber = AConversationNode->MissionNumber;
        values.MissionDescription = AConversationNode->MissionDescription;
        values.SpeakerName = AConversationNode->SpeakerName;
        values.RequiredFlagsText = ARequiredFlagsText;
        // Two flags with the same text find the same node, which keeps one copy of the key.
        QNFindOrAddConversationGroupNode(&AConversationNode->Children, AConversationNode, values)
            ->AddConversationKey(AKey);
    }
}

void QNSortConversationNodeList(TQNGameConversationTreeNodeList& ANodes)
{
    // The exchange sort the tree has always had: for each position, every later node that
    // sorts before it is swapped in.
    for (size_t i = 0; i < ANodes.size(); ++i)
        for (size_t j = i + 1; j < ANodes.size(); ++j)
            if (QNCompareTextAscii(ANodes[j]->Caption, ANodes[i]->Caption) < 0)
                std::swap(ANodes[i], ANodes[j]);
    // The recursion sorts each child list after its own level, so the whole tree ends up ordered.
    for (const std::unique_ptr<TQNGameConversationTreeNode>& node : ANodes)
        QNSortConversationNodeList(node->Children);
}

TQNGameConversationTreeNodeList QNBuildConversationTree(const TQNConversationScanItemList& AItems)
{
    // The facts are keyed by the lower-cased node key, so "Intro" and "INTRO" in the same file and
    // mission count as one conversation.
    QHash<QString, TConversationFacts> facts;
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        const TQNConversationScanItem& row = AItems[i];
        if (row.ConversationName.isEmpty())
            continue;
        const QString key = QNConversationNodeKey(row.PackageFileName, row.MissionNumber, row.ConversationName);
        TConversationFacts& fact = facts[key];
        if (fact.FirstIndex < 0) {
            fact.FirstIndex = int(i);
            // Only the first row's flags count. An empty text becomes the no-flags text, which the
            // flag step then skips.
            fact.RequiredFlagsText = row.RequiredFlagsText.isEmpty() ? QNNoRequiredFlagsText() : row.RequiredFlagsText;
        }
        // Speakers come from every conversation-kind row of the key, not just the first, so lines
        // by Bob and by Alice put both under the conversation.
        if (row.Kind == qncikConversation && !row.SpeakerName.isEmpty())
            InsertSorted(fact.Speakers, row.SpeakerName);
    }

    TQNGameConversationTreeNodeList packages;
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        const TQNConversationScanItem& row = AItems[i];
        if (row.ConversationName.isEmpty())
            continue;
        const QString key = QNConversationNodeKey(row.PackageFileName, row.MissionNumber, row.ConversationName);
        const TConversationFacts& fact = facts[key];
        // Only the key's first row builds nodes; the key's later rows are already folded into its
        // facts.
        if (fact.FirstIndex != int(i))
            continue;

        TQNGameConversationTreeNode values;
        values.Kind = ugcgnkPackage;
        values.Caption = row.PackageName;
        values.DetailText = QFileInfo(row.PackageFileName).fileName();
        values.PackageFileName = row.PackageFileName;
        values.PackageName = row.PackageName;
        TQNGameConversationTreeNode* package = QNFindOrAddConversationGroupNode(&packages, nullptr, values);
        package->AddConversationKey(key);

        values.Kind = ugcgnkMission;
        // The mission reuses values, so it also carries the package file and name, and it is
        // matched on them.
        values.Caption = MissionCaption(row.MissionNumber);
        values.DetailText = row.MissionDescription;
        values.MissionNumber = row.MissionNumber;
        values.MissionDescription = row.MissionDescription;
        TQNGameConversationTreeNode* mission = QNFindOrAddConversationGroupNode(&package->Children, package, values);
        mission->AddConversationKey(key);

        // A conversation whose rows name no speaker goes under a single "<Unknown speaker>" node.
        const QStringList speakers = fact.Speakers.isEmpty() ? QStringList{QNUnknownSpeakerText()} : fact.Speakers;
        // One speaker node and one conversation node per speaker: speakers [Alice, Bob] put the
        // conversation under both, each node holding the first row's index.
        for (const QString& speakerName : speakers) {
            TQNGameConversationTreeNode speakerValues;
            // Copying the mission values carries the package and mission fields down; speakers
            // have no detail text.
            CopyNodeValues(values, speakerValues);
            speakerValues.Kind = ugcgnkSpeaker;
            speakerValues.Caption = speakerName;
            speakerValues.DetailText.clear();
            speakerValues.SpeakerName = speakerName;
            TQNGameConversationTreeNode* speaker =
                QNFindOrAddConversationGroupNode(&mission->Children, mission, speakerValues);
            speaker->AddConversationKey(key);

            TQNGameConversationTreeNode conversationValues;
            CopyNodeValues(speakerValues, conversationValues);
            conversationValues.Kind = ugcgnkConversation;
            conversationValues.Caption = row.ConversationName;
            conversationValues.DetailText = row.DetailText;
            conversationValues.RequiredFlagsText = fact.RequiredFlagsText;
            conversationValues.ConversationName = row.ConversationName;
            conversationValues.ConversationItemIndex = int(i);
            TQNGameConversationTreeNode* conversation =
                QNFindOrAddConversationGroupNode(&speaker->Children, speaker, conversationValues);
            // Set again after the lookup, so that a node the lookup matched rather than created
            // also points at this row.
            conversation->ConversationItemIndex = int(i);
            conversation->AddConversationKey(key);
            QNAddConversationRequiredFlagNodes(conversation, fact.RequiredFlagsText, key);
        }
    }
    QNSortConversationNodeList(packages);
    return packages;
}

bool QNConversationLabelListContains(const QString& ALabelList, const QString& ALabel)
{
    // Empty inputs never match, so a row without labels links to nothing.
    if (ALabelList.isEmpty() || ALabel.isEmpty())
        return false;
    // The readers separate the labels by CR LF; older lists used ";". Both split here.
    for (const QString& label : QNSplitConversationLabels(ALabelList))
        if (QNSameTextAscii(label, ALabel))
            return true;
    return false;
}

bool QNConversationItemsAreLinked(const TQNConversationScanItem& AFocused, const TQNConversationScanItem& AOther)
{
    // Linked when either row's target labels hold the other's event label, e.g. a focused row
    // labelled "Start" and a row whose targets hold "start".
    return QNConversationLabelListContains(AOther.TargetLabelsText, AFocused.EventLabel) ||
           QNConversationLabelListContains(AFocused.TargetLabelsText, AOther.EventLabel);
}
