// The main window's class-tree panel: the panel left of the editor host with its search box and
// filter boxes, the tree's pop-up menu, Focus Class Tree (F6), and the one-line forwarders to
// the class-tree controller.
#include "uFrmMain.h"

#include "ClassicMenuPainter.h"
#include "QNDesignFont.h"
#include "QNMainClassTreeController.h"
#include "QNMainToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int MinTreeSplitterLeft = 100;
constexpr int EditorReserveWidth = 240;
constexpr int TreeFontPixels = 13;
const QString SearchInTreeHint = QStringLiteral("Type class name to search, press ENTER for next result. ");

} // namespace

void TfrmMain::CreateClassTreePanel()
{
    EsTransparentSplitter1 = new QSplitter(Qt::Horizontal, this);
    EsTransparentSplitter1->setObjectName(QStringLiteral("EsTransparentSplitter1"));
    EsTransparentSplitter1->setChildrenCollapsible(false);
    EsTransparentSplitter1->setHandleWidth(4);
    EsTransparentSplitter1->installEventFilter(this);

    TreePanel = new QWidget(EsTransparentSplitter1);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    TreePanel->setMinimumWidth(60);
    auto* panelLayout = new QVBoxLayout(TreePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    pnlClassTreeHost = new QWidget(TreePanel);
    pnlClassTreeHost->setObjectName(QStringLiteral("pnlClassTreeHost"));
    auto* hostLayout = new QVBoxLayout(pnlClassTreeHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(pnlClassTreeHost, 1);

    pnlTreeSearch = new QWidget(TreePanel);
    pnlTreeSearch->setObjectName(QStringLiteral("pnlTreeSearch"));
    auto* searchLayout = new QVBoxLayout(pnlTreeSearch);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->setSpacing(3);
    edtSearchInTree = new QLineEdit(pnlTreeSearch);
    edtSearchInTree->setObjectName(QStringLiteral("edtSearchInTree"));
    edtSearchInTree->setPlaceholderText(QStringLiteral("Search in tree"));
    edtSearchInTree->setToolTip(SearchInTreeHint);
    edtSearchInTree->installEventFilter(this);
    searchLayout->addWidget(edtSearchInTree);
    chkShowPackageClass = new QCheckBox(QStringLiteral("Show Package.Class?"), pnlTreeSearch);
    chkShowPackageClass->setObjectName(QStringLiteral("chkShowPackageClass"));
    searchLayout->addWidget(chkShowPackageClass);
    chkShowActorClassesOnly = new QCheckBox(QStringLiteral("Show Actors classes only?"), pnlTreeSearch);
    chkShowActorClassesOnly->setObjectName(QStringLiteral("chkShowActorClassesOnly"));
    searchLayout->addWidget(chkShowActorClassesOnly);
    chkShowCheckedPackagesOnly = new QCheckBox(pnlTreeSearch);
    chkShowCheckedPackagesOnly->setObjectName(QStringLiteral("chkShowCheckedPackagesOnly"));
    searchLayout->addWidget(chkShowCheckedPackagesOnly);
    btnTreePackages = new QPushButton(pnlTreeSearch);
    btnTreePackages->setObjectName(QStringLiteral("btnTreePackages"));
    searchLayout->addWidget(btnTreePackages);
    panelLayout->addWidget(pnlTreeSearch);

    // Carries the tree's font and text colour; never shown.
    lblTreeFont = new QLabel(TreePanel);
    lblTreeFont->setObjectName(QStringLiteral("lblTreeFont"));
    QFont treeFont = QNDesignFont(QStringLiteral("Verdana"), TreeFontPixels);
    lblTreeFont->setFont(treeFont);
    QPalette labelPalette = lblTreeFont->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    lblTreeFont->setPalette(labelPalette);
    lblTreeFont->hide();
    TreePanel->hide();

    PopupClassTree = new QMenu(this);
    PopupClassTree->setObjectName(QStringLiteral("PopupClassTree"));
    mnuClassTreeOpen = PopupClassTree->addAction(QStringLiteral("&Open Class"));
    mnuClassTreeOpenWindowDesigner = PopupClassTree->addAction(QStringLiteral("Open &Window Inspector"));
    mnuClassTreeOpenWindowDesigner->setObjectName(QStringLiteral("mnuClassTreeOpenWindowDesigner"));
    PopupClassTree->addSeparator();
    // F11 finds the references of the selected class while the tree has the focus.
    mnuClassTreeFindReferences = PopupClassTree->addAction(
        QNMenuTextWithShortcut(QStringLiteral("Find &References"), QKeySequence(Qt::Key_F11)));
    mnuClassTreeCollectDescendants = PopupClassTree->addAction(QStringLiteral("Collect &Descendants..."));
    mnuClassTreeShowInExplorer = PopupClassTree->addAction(QStringLiteral("Show in File &Manager"));
    PopupClassTree->addSeparator();
    mnuClassTreeFileOperations = PopupClassTree->addMenu(QStringLiteral("File &Operations"));
    mnuClassTreeCopyFile = mnuClassTreeFileOperations->addAction(QStringLiteral("&Copy File..."));
    mnuClassTreeMoveFile = mnuClassTreeFileOperations->addAction(QStringLiteral("&Move File..."));
    mnuClassTreeFileOperations->addSeparator();
    mnuClassTreeDeleteFile = mnuClassTreeFileOperations->addAction(QStringLiteral("&Delete File..."));

    actFocusClassTree = new QAction(QStringLiteral("Focus Class &Tree"), this);
    actFocusClassTree->setObjectName(QStringLiteral("actFocusClassTree"));
    actFocusClassTree->setShortcut(Qt::Key_F6);
    actFocusClassTree->setShortcutContext(Qt::WindowShortcut);
    addAction(actFocusClassTree);

    connect(EsTransparentSplitter1, &QSplitter::splitterMoved, this,
            [this](int APosition) { mSettings.TreeSplitterLeft = APosition; });
    connect(edtSearchInTree, &QLineEdit::textChanged, this, [this] { mClassTreeController->edtSearchInTreeChange(); });
    connect(chkShowPackageClass, &QCheckBox::clicked, this,
            [this] { mClassTreeController->chkShowPackageClassClick(); });
    connect(chkShowActorClassesOnly, &QCheckBox::clicked, this,
            [this] { mClassTreeController->chkShowActorClassesOnlyClick(); });
    connect(chkShowCheckedPackagesOnly, &QCheckBox::clicked, this,
            [this] { mClassTreeController->chkShowCheckedPackagesOnlyClick(); });
    connect(btnTreePackages, &QPushButton::clicked, this, [this] { mClassTreeController->btnTreePackagesClick(); });
    connect(PopupClassTree, &QMenu::aboutToShow, this, [this] { mClassTreeController->PopupClassTreePopup(); });
    connect(mnuClassTreeOpen, &QAction::triggered, this, [this] { mClassTreeController->mnuClassTreeOpenClick(); });
    connect(mnuClassTreeOpenWindowDesigner, &QAction::triggered, this, [this] {
        if (mToolsController)
            mToolsController->mnuClassTreeOpenWindowDesignerClick();
    });
    connect(mnuClassTreeFindReferences, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeFindReferencesClick(); });
    connect(mnuClassTreeCollectDescendants, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeCollectDescendantsClick(); });
    connect(mnuClassTreeShowInExplorer, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeShowInExplorerClick(); });
    connect(mnuClassTreeCopyFile, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeCopyFileClick(); });
    connect(mnuClassTreeMoveFile, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeMoveFileClick(); });
    connect(mnuClassTreeDeleteFile, &QAction::triggered, this,
            [this] { mClassTreeController->mnuClassTreeDeleteFileClick(); });
    connect(actFocusClassTree, &QAction::triggered, this, [this] {
        if (edtSearchInTree->isVisible() && edtSearchInTree->isEnabled())
            edtSearchInTree->setFocus(Qt::ShortcutFocusReason);
    });
}

void TfrmMain::ApplyClassTreePanelWidth()
{
    if (!EsTransparentSplitter1 || EsTransparentSplitter1->count() != 2)
        return;
    // The stored splitter position, kept between a minimum and the client width less room for
    // the editor; the panel starts at the window's left edge.
    const int maximum = std::max(MinTreeSplitterLeft, width() - EditorReserveWidth);
    mSettings.TreeSplitterLeft = std::min(std::max(mSettings.TreeSplitterLeft, MinTreeSplitterLeft), maximum);
    EsTransparentSplitter1->setSizes({mSettings.TreeSplitterLeft, std::max(1, width() - mSettings.TreeSplitterLeft)});
}

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event)
{
    // A splitter shares out sizes set before it is laid out by proportion; the panel takes its
    // width once the splitter has its own.
    if (Watched == EsTransparentSplitter1 && Event->type() == QEvent::Resize && !bTreeSplitterPlaced &&
        EsTransparentSplitter1->isVisible() && TreePanel->isVisibleTo(this)) {
        bTreeSplitterPlaced = true;
        EsTransparentSplitter1->setSizes(
            {mSettings.TreeSplitterLeft, std::max(1, EsTransparentSplitter1->width() - mSettings.TreeSplitterLeft)});
    }
    if (Watched == edtSearchInTree && Event->type() == QEvent::KeyPress && mClassTreeController &&
        mClassTreeController->edtSearchInTreeKeyDown(static_cast<const QKeyEvent&>(*Event)))
        return true;
    return QMainWindow::eventFilter(Watched, Event);
}

void TfrmMain::RefreshClassTree()
{
    if (mClassTreeController)
        mClassTreeController->RefreshClassTree();
}

void TfrmMain::LocateActiveDocumentInClassTree()
{
    if (mClassTreeController)
        mClassTreeController->LocateActiveDocumentInClassTree();
}

bool TfrmMain::TryGetFocusedClassTreeSymbol(const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    return mClassTreeController && mClassTreeController->TryGetFocusedClassTreeSymbol(Symbol);
}

TfrmClassDescendants* TfrmMain::EnsureClassDescendantsForm()
{
    return mClassTreeController ? mClassTreeController->EnsureClassDescendantsForm() : nullptr;
}

void TfrmMain::HandleClassDescendantSourceFilesRemoved(const QStringList& SourceFiles)
{
    if (mClassTreeController)
        mClassTreeController->HandleClassDescendantSourceFilesRemoved(SourceFiles);
}
