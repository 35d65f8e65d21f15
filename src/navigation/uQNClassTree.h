#pragma once
// The class tree: every class of the project index in a tree ordered by inheritance, shown in a
// QTreeView that the tree creates inside the parent widget it is given.
//
// A rebuild copies what it needs out of the index's class list into items (the index's records
// are not kept), works out which classes pass the filters once, and resets the view's model once
// with every node created. Classes whose parent is not indexed hang below a grey node of that
// parent under the category "<parent not found>". Filters: Actor classes only, and the classes
// of a set of packages with all their ancestors (ancestors from other packages drawn grey).
// Every walk up a parent chain is bounded by the number of items, so declared inheritance cycles
// cannot hang a rebuild; a cycle shows as a top-level class with the rest of the cycle below it.
//
// Ownership: the tree owns its items and its view's model; the view belongs to the parent widget.
// The index given to RebuildFromIndex is borrowed and remembered for the filter switches, which
// rebuild from it; it must outlive the tree or be replaced by another rebuild (nullptr forgets
// it). UI thread only.

#include <QColor>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class QFont;
class QModelIndex;
class QWidget;
class TQNProjectIndex;

enum TQNClassTreeNodeKind { ctnkClass, ctnkMissingParentCategory, ctnkMissingParent };
enum TQNClassTreeLineStyle { ctlsDotted, ctlsSolid };
enum TQNClassTreeLineMode { ctlmNormal, ctlmBands };

// One node of the current build.
struct TQNClassTreeItem {
    TQNClassTreeNodeKind NodeKind = ctnkClass;
    QString ClassName;           // as declared; the parent name as its first child wrote it; the category's caption
    QString PackageName;         // folder above the file's Classes folder, else empty
    QString NormalizedClassName; // lookup key ("category:parent-not-found" for the category)
    QString ParentClassName;     // as declared; empty for the category and missing parents
    QString SourceFileName;      // empty for the category and missing parents
    QString DeclarationText;
    QString DocComment;
    int Line = 1;
    int Column = 1;
    bool bAbstract = false;
    bool bNative = false;
    bool bPlaceable = false;
    bool bUnreal227Only = false;         // cpptext, cppbitmask or autodestruct
    bool bPackageFilterAncestor = false; // shown only as an ancestor of a filtered package's class
    bool bAdded = false;                 // has a node in the current build

    // The node: parent node (nullptr at top level), row among its siblings, shown children.
    TQNClassTreeItem* ParentNode = nullptr;
    int Row = -1;
    std::vector<TQNClassTreeItem*> Nodes;

    // Rebuild bookkeeping: normalised parent name, position in the item list, filter result.
    QString NormalizedParentClassName;
    int ListIndex = -1;
    bool bPassesFilters = false;
};

struct TQNClassTreeVisualStyle {
    QColor BackgroundColor;
    QColor TextColor;
    QColor SelectionColor;
    QColor SelectionTextColor;
    QColor TreeLineColor;
    QColor MissingParentTextColor;
    QColor AbstractTextColor;
    TQNClassTreeLineStyle LineStyle = ctlsDotted;
    TQNClassTreeLineMode LineMode = ctlmNormal;
    bool bShowButtons = true;
    bool bShowTreeLines = true;
    bool bShowHints = true;

    // The system's window, text, highlight and grey-text colours, dotted lines, normal mode.
    static TQNClassTreeVisualStyle Default();
};

class TQNClassTree;
using TQNClassTreeOpenClassEvent =
    std::function<void(TQNClassTree& Sender, const QString& AFileName, int ALine, int AColumn)>;

class TQNClassTree : public QObject {
    Q_OBJECT
public:
    // Creates the view inside AParent (added to its layout, or filling it when it has none).
    TQNClassTree(QObject* AOwner, QWidget* AParent);
    ~TQNClassTree() override;

    // Empties the view and the items (the last index is kept).
    void Clear();
    // Rebuilds from the index's classes, keeping the focused class focused when it is still
    // shown; nullptr clears the tree and forgets the last index.
    void RebuildFromIndex(const TQNProjectIndex* AIndex);

    // Replaces the package names (none for nullptr), switches the filter and rebuilds from the
    // last index. With the filter on and no names nothing is shown.
    void SetPackageFilter(const QStringList* PackageNames, bool bEnabled);
    bool ShowPackageClass() const { return bShowPackageClass; }
    // Package.Class texts; repaints, no rebuild.
    void SetShowPackageClass(bool bValue);
    bool ShowActorClassesOnly() const { return bShowActorClassesOnly; }
    // Rebuilds from the last index when the value changes.
    void SetShowActorClassesOnly(bool bValue);
    bool ShowCheckedPackagesOnly() const { return bShowCheckedPackagesOnly; }
    const QStringList& PackageFilterNames() const { return mPackageFilterNames; }

    // The menu the view pops up on a right click (borrowed; nullptr for none).
    QMenu* PopupMenu() const { return mPopupMenu; }
    void SetPopupMenu(QMenu* AMenu) { mPopupMenu = AMenu; }

    // Expands the class's ancestors, then focuses, selects and scrolls to it; nothing when the
    // class is not indexed or not shown.
    void LocateClass(const QString& AClassName);
    // Copies the font into the view and applies the colours, lines, buttons and hints.
    void ApplyVisualStyle(const QFont& AFont, const TQNClassTreeVisualStyle& AVisualStyle);
    const TQNClassTreeVisualStyle& VisualStyle() const { return mVisualStyle; }

    // True with the focused class's name, file and declaration position when the focused node is
    // an indexed class with a source file; else false, empty texts and 0.
    bool TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine, int& AColumn) const;
    // Selects the first class, in item-list order, whose "Class Package Package.Class" text
    // holds the trimmed text without regard to case. False for an empty text or no match.
    bool FindFirstClassContaining(const QString& AText);
    // The same, starting after the focused class and wrapping, so the focused class is tried last.
    bool FindNextClassContaining(const QString& AText);

    // Raised on a double click or Enter on an indexed class that has a source file.
    void SetOnOpenClass(TQNClassTreeOpenClassEvent Value) { mOnOpenClass = std::move(Value); }

    QTreeView* Tree() const { return mTree; }
    // The items of the current build, in creation order.
    const std::vector<std::unique_ptr<TQNClassTreeItem>>& Items() const { return mItems; }
    // The item of the focused node; nullptr when none.
    const TQNClassTreeItem* FocusedItem() const;
    // The text a node shows: the class name, or Package.Class while ShowPackageClass is on.
    QString DisplayText(const TQNClassTreeItem& AItem) const;

    // Whether the word stands in the text as a whole word (0-9, a-z and _ are word characters),
    // without regard to case. An empty word is never found.
    static bool DeclarationHasWord(const QString& AText, const QString& AWord);

private:
    class TModel;
    class TView;
    friend class TModel;
    friend class TView;

    void RebuildFromLastIndex();
    void ComputeFilterResults();
    bool IsActorClass(const TQNClassTreeItem& AItem) const;
    bool IsPackageListed(const QString& APackageName) const;
    void OpenItem(const QModelIndex& Index);
    void SelectItemNode(const TQNClassTreeItem& AItem);
    bool SelectFirstMatch(int AStart, const QString& AText);
    QModelIndex IndexOfItem(const TQNClassTreeItem& AItem) const;
    void ScheduleColumnWidthUpdate();
    void UpdateColumnWidth();

    QPointer<QTreeView> mTree;
    TModel* mModel = nullptr;
    std::vector<std::unique_ptr<TQNClassTreeItem>> mItems;
    std::vector<TQNClassTreeItem*> mTopNodes;
    QHash<QString, TQNClassTreeItem*> mClassItems; // class key, or "missing:" + parent key
    TQNClassTreeOpenClassEvent mOnOpenClass;
    TQNClassTreeVisualStyle mVisualStyle;
    const TQNProjectIndex* mLastIndex = nullptr;
    QStringList mPackageFilterNames;  // sorted without regard to case, no duplicates
    QSet<QString> mPackageFilterKeys; // the same, lower case
    QPointer<QMenu> mPopupMenu;
    bool bShowPackageClass = false;
    bool bShowActorClassesOnly = false;
    bool bShowCheckedPackagesOnly = false;
    bool bColumnWidthUpdatePending = false;
};
