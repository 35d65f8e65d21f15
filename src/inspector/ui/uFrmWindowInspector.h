#pragma once
// The non-modal "Window Inspector" window: shows one finished window analysis as the control
// hierarchy on the left and, for the selected control, its Creation Trace, Property History and
// Draw Trace, plus the Resources of the whole window. Every row that carries a source location
// can be opened by double-click or by the three go-to buttons; the form only raises OnNavigate,
// its owner opens the script. Before it does, it asks its owner whether the scripts the view was
// built from are unchanged; when they are not, it offers to rebuild the view instead of opening
// a place that may have moved. Esc closes the window.
//
// Ownership: ShowDesign takes the model over and frees the one shown before; every row of the
// five views holds a borrowed pointer into the model the form owns, and every view is emptied
// before that model goes. The resource items are the form's own.
//
// Lifetime: created once by its owner and kept; closing only hides it, and the next ShowDesign
// shows it again. User-interface thread only.

#include "QNWindowDesignModel.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class TfrmWindowInspector;

// Asks the owner to open a script at a 1-based line and column; Sender is the form.
using TQNWindowNavigateEvent =
    std::function<void(TfrmWindowInspector& Sender, const QString& AFileName, int ALine, int AColumn)>;
// Whether the scripts the shown model was built from still read as they did then.
using TQNWindowDesignCurrentEvent =
    std::function<bool(TfrmWindowInspector& Sender, const TQNWindowDesignModel& AModel)>;
// A new analysis of the class for a rebuild of the view; null gives an empty view.
using TQNWindowAnalyzeClassEvent =
    std::function<std::unique_ptr<TQNWindowDesignModel>(TfrmWindowInspector& Sender, const QString& AClassName)>;

// One row of the Resources tab: a texture, font, sound, mesh or class that a control's property
// or draw command refers to.
struct TQNWindowResourceItem {
    QString ResourceType;                            // "Texture", "Font", "Sound", "Mesh" or "Class"
    QString ReferenceText;                           // the value as written
    QString OwnerName;                               // node name + ": " + node class name
    QString SourceName;                              // the property name, or the draw command's kind name
    const TQNWindowSourceBinding* Binding = nullptr; // borrowed from the model; may be null
};

// What one row of each view holds: a borrowed pointer into the shown model (or, for Resources,
// into the form's resource items).
struct TQNWindowHierarchyNodeData {
    const TQNWindowDesignNode* DesignNode = nullptr;
};
struct TQNWindowBindingNodeData {
    const TQNWindowSourceBinding* Binding = nullptr;
};
struct TQNWindowHistoryNodeData {
    const TQNWindowPropertyAssignment* Assignment = nullptr;
};
struct TQNWindowDrawNodeData {
    const TQNWindowDrawCommand* Command = nullptr;
};
struct TQNWindowResourceNodeData {
    const TQNWindowResourceItem* Item = nullptr;
};

class TfrmWindowInspector : public QWidget {
    Q_OBJECT
public:
    // The hierarchy's single column never gets narrower than this.
    static constexpr int MinHierarchyColumnWidth = 160;

    // A top-level window of its own, owned (and centred on first showing) by AOwner.
    explicit TfrmWindowInspector(QWidget* AOwner = nullptr);
    ~TfrmWindowInspector() override;

    TfrmWindowInspector(const TfrmWindowInspector&) = delete;
    TfrmWindowInspector& operator=(const TfrmWindowInspector&) = delete;

    // Frees the model shown so far and shows AModel (which may be null) for the class: the
    // hierarchy fully expanded with its root selected, the resources, the info line; then shows,
    // raises and activates the window.
    void ShowDesign(const QString& AClassName, std::unique_ptr<TQNWindowDesignModel> AModel);

    // Raised only for a binding that exists and names a file, only while a handler is set, and
    // only while the view is current (see SetOnCheckDesignCurrent).
    void SetOnNavigate(TQNWindowNavigateEvent AHandler) { mOnNavigate = std::move(AHandler); }
    const TQNWindowNavigateEvent& OnNavigate() const { return mOnNavigate; }
    // Asked before every go-to. False makes the go-to ask whether to rebuild the view: Yes
    // rebuilds it (RebuildDesign), No leaves it; neither opens anything. Without a handler the
    // view counts as current.
    void SetOnCheckDesignCurrent(TQNWindowDesignCurrentEvent AHandler) { mOnCheckDesignCurrent = std::move(AHandler); }
    void SetOnAnalyzeClass(TQNWindowAnalyzeClassEvent AHandler) { mOnAnalyzeClass = std::move(AHandler); }
    // Shows a new analysis of the class shown (through OnAnalyzeClass; nothing without one),
    // the same control selected when the new model still has it at the same place (same names
    // and classes from the root down), else the root.
    void RebuildDesign();
    // The class of the last ShowDesign; empty before.
    const QString& ClassName() const { return mClassName; }

    // The model shown; null before the first ShowDesign or when it was given none.
    const TQNWindowDesignModel* Model() const { return mModel.get(); }
    // The control whose traces are shown; null when none.
    const TQNWindowDesignNode* SelectedNode() const { return mSelectedNode; }
    // Shows the node's traces; with bSynchronize the hierarchy's focus moves to its row too.
    void SelectDesignNode(const TQNWindowDesignNode* ANode, bool bSynchronize);
    const std::vector<std::unique_ptr<TQNWindowResourceItem>>& ResourceItems() const { return mResourceItems; }

    // What one row of a view holds; empty for an invalid index or one of another view.
    TQNWindowHierarchyNodeData HierarchyNodeData(const QModelIndex& AIndex) const;
    TQNWindowBindingNodeData CreationTraceNodeData(const QModelIndex& AIndex) const;
    TQNWindowHistoryNodeData HistoryNodeData(const QModelIndex& AIndex) const;
    TQNWindowDrawNodeData DrawNodeData(const QModelIndex& AIndex) const;
    TQNWindowResourceNodeData ResourceNodeData(const QModelIndex& AIndex) const;

    QLabel* ClassNameLabel() const { return lblClassName; }
    QLabel* InspectorInfoLabel() const { return lblInspectorInfo; }
    QLabel* PropertyHistoryFilterLabel() const { return lblPropertyHistoryFilter; }
    QPushButton* GoToClassButton() const { return btnGoToClass; }
    QPushButton* GoToCreationButton() const { return btnGoToCreation; }
    QPushButton* GoToLastAssignmentButton() const { return btnGoToLastAssignment; }
    QSplitter* HierarchySplitter() const { return splHierarchy; }
    QTabWidget* InspectorPages() const { return pcInspector; }
    QTreeView* HierarchyTree() const { return tvHierarchy; }
    QTreeView* CreationTraceTree() const { return tvCreationTrace; }
    QTreeView* PropertyHistoryTree() const { return tvPropertyHistory; }
    QTreeView* DrawTraceTree() const { return tvDrawTrace; }
    QTreeView* ResourcesTree() const { return tvResources; }

    // Texts of the views' cells.
    // File name without folder, then ":" + line when the line is above 0; empty without binding.
    static QString BindingLocationText(const TQNWindowSourceBinding* ABinding);
    // Each condition's text, a negated one as "not (text)", joined by " and ".
    static QString ConditionsText(const std::vector<TQNWindowCondition>& AConditions);
    // Each argument's expression text where there is one, else its value's display text,
    // joined by ", ".
    static QString DrawArgumentsText(const TQNWindowDrawCommand& ACommand);
    // Names the engine keeps to itself (bNative..., bScript..., layout...): never listed or
    // counted.
    static bool IsInternalPropertyName(const QString& AName);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    class THierarchyModel;
    template <typename TNodeData>
    class TListModel;

    void CreateControls();
    void ConfigureTrees();
    void UpdateColumnWidths();
    void ClearViews();
    void RebuildHierarchy();
    void RebuildCreationTrace();
    void RebuildPropertyHistory();
    void RebuildDrawTrace();
    void RebuildResources();
    void AddResourceCandidate(const TQNWindowDesignNode& ANode, const QString& ASourceName,
                              const TQNWindowPropertyValue& AValue, const TQNWindowSourceBinding* ABinding,
                              QSet<QString>& AKeys);
    void UpdateInspectorInfo();
    void UpdateSelectionViews();
    void HandleHierarchyFocusChanged(const QModelIndex& ACurrent);
    void NavigateToBinding(const TQNWindowSourceBinding* ABinding);
    // True when the view may be navigated; else asks whether to rebuild it (and does on Yes).
    bool ConfirmDesignCurrent();
    void GoToClass();
    void GoToCreation();
    void GoToLastAssignment();

    QString mClassName;
    std::unique_ptr<TQNWindowDesignModel> mModel;
    std::vector<std::unique_ptr<TQNWindowResourceItem>> mResourceItems;
    const TQNWindowDesignNode* mSelectedNode = nullptr;
    TQNWindowNavigateEvent mOnNavigate;
    TQNWindowDesignCurrentEvent mOnCheckDesignCurrent;
    TQNWindowAnalyzeClassEvent mOnAnalyzeClass;
    bool bUpdatingSelection = false;
    bool bPlacedOnOwner = false;

    THierarchyModel* mHierarchyModel = nullptr;
    TListModel<TQNWindowBindingNodeData>* mCreationTraceModel = nullptr;
    TListModel<TQNWindowHistoryNodeData>* mPropertyHistoryModel = nullptr;
    TListModel<TQNWindowDrawNodeData>* mDrawTraceModel = nullptr;
    TListModel<TQNWindowResourceNodeData>* mResourcesModel = nullptr;

    QLabel* lblClassName = nullptr;
    QPushButton* btnGoToClass = nullptr;
    QPushButton* btnGoToCreation = nullptr;
    QPushButton* btnGoToLastAssignment = nullptr;
    QSplitter* splHierarchy = nullptr;
    QLabel* lblHierarchy = nullptr;
    QTreeView* tvHierarchy = nullptr;
    QTabWidget* pcInspector = nullptr;
    QTreeView* tvCreationTrace = nullptr;
    QLabel* lblPropertyHistoryFilter = nullptr;
    QTreeView* tvPropertyHistory = nullptr;
    QTreeView* tvDrawTrace = nullptr;
    QTreeView* tvResources = nullptr;
    QLabel* lblInspectorInfo = nullptr;
};
