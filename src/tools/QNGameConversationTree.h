#pragma once
// The logical tree of the browser's Conversations tab: the conversation rows of a scan grouped
// as Package > Mission > Speaker > Conversation > Required flags, the keys that identify a
// conversation, and the rule that links two event rows through their labels.
//
// A conversation owned by several speakers is placed once below each of them; all these
// conversation nodes refer to the same first row, so they open the same events. Event rows
// appended to the row list later (they carry the conversation's key too) never add nodes: only
// the first row of a key does.
//
// Names and captions compare the way the browser compares them everywhere: case-insensitively
// over the ASCII letters only. Pure functions and plain data; QtCore only, any thread.

#include "QNAsciiText.h"
#include "QNConversationsReader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TQNGameConversationTreeNodeKind {
    ugcgnkPackage,
    ugcgnkMission,
    ugcgnkSpeaker,
    ugcgnkRequiredFlags,
    ugcgnkConversation,
};

// "Package", "Mission", "Speaker", "Required flags", "Conversation"; empty for other values.
QString QNConversationTreeNodeKindName(TQNGameConversationTreeNodeKind AKind);

// Identifies one conversation within one mission of one package file: the lower-cased file
// name, U+001F, the mission number, U+001F, the lower-cased conversation name.
QString QNConversationNodeKey(const QString& APackageFileName, int AMissionNumber, const QString& AConversationName);
// Identifies one Conversation object of one package: file name, "#", object index. Compared
// case-sensitively.
QString QNConversationDetailKey(const TQNConversationScanItem& ARow);

// The text of a conversation without required flags.
inline QString QNNoRequiredFlagsText()
{
    return QStringLiteral("<No required flags>");
}
// The speaker of a conversation whose rows name none.
inline QString QNUnknownSpeakerText()
{
    return QStringLiteral("<Unknown speaker>");
}

class TQNGameConversationTreeNode;
using TQNGameConversationTreeNodeList = std::vector<std::unique_ptr<TQNGameConversationTreeNode>>;

// Owns its children; not copyable.
class TQNGameConversationTreeNode {
public:
    TQNGameConversationTreeNode() = default;
    TQNGameConversationTreeNode(const TQNGameConversationTreeNode&) = delete;
    TQNGameConversationTreeNode& operator=(const TQNGameConversationTreeNode&) = delete;

    TQNGameConversationTreeNodeKind Kind = ugcgnkPackage;
    QString Caption;
    // The package file name without folder, the mission description, or the conversation row's
    // detail text.
    QString DetailText;
    QString PackageFileName;
    QString PackageName;
    int MissionNumber = -1;
    QString MissionDescription;
    QString SpeakerName;       // speaker, conversation and required-flag nodes
    QString RequiredFlagsText; // conversation and required-flag nodes
    QString ConversationName;  // conversation nodes
    // Index of the conversation's first row in the row list; conversation nodes only.
    int ConversationItemIndex = -1;
    // The node keys of all conversations placed under this node: sorted, case ignored, no
    // duplicates.
    QStringList ConversationKeys;
    TQNGameConversationTreeNodeList Children;
    TQNGameConversationTreeNode* Parent = nullptr; // not owned; nullptr for a package node

    void AddConversationKey(const QString& AKey);
    // This node's position in its parent's children (or in ARoots for a package node); -1 when
    // not found.
    int RowIn(const TQNGameConversationTreeNodeList& ARoots) const;
};

// The child of AChildren that has the kind, caption, package file, speaker, required flags and
// conversation name (case ignored) and the mission number of AValues, after taking AValues'
// mission description when it has none; else a copy of AValues (without children or keys)
// appended below AParent. nullptr for a null list.
TQNGameConversationTreeNode* QNFindOrAddConversationGroupNode(TQNGameConversationTreeNodeList* AChildren,
                                                              TQNGameConversationTreeNode* AParent,
                                                              const TQNGameConversationTreeNode& AValues);

// The required-flag nodes below a conversation node, one per flag of the text (split at CR, LF
// and ";", trimmed, empty pieces dropped), each given the key. None for an empty text or
// "<No required flags>".
void QNAddConversationRequiredFlagNodes(TQNGameConversationTreeNode* AConversationNode,
                                        const QString& ARequiredFlagsText, const QString& AKey);

// Every child list at every depth ordered by caption, ascending, case ignored.
void QNSortConversationNodeList(TQNGameConversationTreeNodeList& ANodes);

// The package nodes of the rows' tree, sorted.
TQNGameConversationTreeNodeList QNBuildConversationTree(const TQNConversationScanItemList& AItems);

// Whether a label list (a row's TargetLabelsText: labels separated by CR LF, CR, LF or ";")
// holds the label, case ignored; false when either is empty.
bool QNConversationLabelListContains(const QString& ALabelList, const QString& ALabel);
// Whether one row jumps to the other's label, either way.
bool QNConversationItemsAreLinked(const TQNConversationScanItem& AFocused, const TQNConversationScanItem& AOther);
