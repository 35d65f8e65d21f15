/*
 * Builds and drives the main window's class-tree side panel: a host area for the tree, a search
 * box with filter check boxes and a Packages button, and the tree's pop-up menu. The tree itself
 * is created later by ConfigureClassTree and released by FreeClassTree, so most methods first
 * check mClassTree for null. Document-manager signals, splitter drags and check-box clicks lead to
 * rebuilding the tree from the project index, filtering it by checked packages and selecting the
 * active document's class again. Pop-up commands resolve the focused class and then open it, find
 * its references, collect its descendants, or show, copy, move or delete its file, the last three
 * through a descendants form created on first use.
 */
#include "QNMainClassTreeController.h"

#include "QNClassSourceFiles.h"
#include "QNCompletionItem.h"
#include "QNFindReferencesCollector.h"
#include "ClassicMenuPainter.h"
#include "QNDesignFont.h"
#include "QNMainSettings.h"
#include "QNPathKey.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNShowInFileManager.h"
#include "QNSymbols.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFrmClassDescendants.h"
#include "uQNClassTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Floor for the stored splitter position in pixels, used as the lower clamp in
// ApplyClassTreePanelWidth.
constexpr int MinTreeSplitterLeft = 100;
// Width kept free for the editor when clamping the tree's width: in a 1000 px window the tree is
// at most 760 px wide.
constexpr int EditorReserveWidth = 240;
constexpr int TreeFontPixels = 13;
const QString SearchInTreeHint = QStringLiteral("Type class name to search, press ENTER for next result. ");

// Caption given to the descendants form when the single file of the focused class is copied or
// moved.
const QString SelectedClassFileCaption = QStringLiteral("Selected Class File");

} // namespace

// Takes the window, splitter, panel and focus action from AParts and keeps the settings, index,
// document manager and command interfaces for later calls.
TQNMainClassTreeController::TQNMainClassTreeController(const TQNClassTreeControllerParts& AParts,
                                                       TQNMainWindowSettings& ASettings, TQNProjectIndex& AIndex,
                                                       TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomPanel,
                                                       IQNPackageBuild& APackages, IQNProjectScripts& AProject,
                                                       const TQNControllerLink<IQNReferenceCommands>& AReferences)
    : mWindow(AParts.Window), splClassTree(AParts.Splitter), TreePanel(AParts.Panel),
      actFocusClassTree(AParts.FocusClassTree), mSettings(ASettings), mIndex(AIndex), mDocuments(ADocuments),
      mBottomPanel(ABottomPanel), mPackages(APackages), mProject(AProject), mReferences(AReferences)
{
    // The panel's controls exist from here on, but the tree does not until ConfigureClassTree;
    // before that the two handlers below find no tree and do nothing.
    CreatePanelControls();
    // A long script enters the index after it opened: the tree shows its classes then.
    connect(&mDocuments, &TQNDocumentManager::DocumentIndexed, this, [this] {
        // Rebuild first, so the search for the active class runs in the new tree.
        RefreshClassTree();
        LocateActiveDocumentInClassTree();
    });
    // A discarded text that renamed or added a class gave way to the file's text on disk.
    connect(&mDocuments, &TQNDocumentManager::ClassesChanged, this, [this] {
        RefreshClassTree();
        LocateActiveDocumentInClassTree();
    });
}

TQNMainClassTreeController::~TQNMainClassTreeController() = default;

TfrmClassDescendants* TQNMainClassTreeController::ClassDescendantsForm() const
{
    return mClassDescendantsForm;
}

void TQNMainClassTreeController::FreeClassDescendantsForm()
{
    // Deleting through data() also works when no form was ever made, since deleting a null pointer
    // does nothing.
    delete mClassDescendantsForm.data();
}

void TQNMainClassTreeController::FreeClassTree()
{
    // Resetting to null turns every later call that checks mClassTree into a no-op until
    // ConfigureClassTree makes a new tree.
    delete mClassTree;
    mClassTree = nullptr;
}

// The panel's search box, filter boxes and Packages button under the tree's place, the tree's
// pop-up, and what each of them does.
void TQNMainClassTreeController::CreatePanelControls()
{
    // Lets eventFilter see the splitter's Resize events, so the stored width is applied once the
    // splitter has a real size.
    splClassTree->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(TreePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // The host becomes the tree's parent in ConfigureClassTree; stretch 1 gives it all the height
    // the search panel leaves.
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
    // Lets eventFilter take Enter key presses before the line edit sees them, for the next-result
    // search.
    edtSearchInTree->installEventFilter(this);
    searchLayout->addWidget(edtSearchInTree);
    chkShowPackageClass = new QCheckBox(QStringLiteral("Show Package.Class?"), pnlTreeSearch);
    chkShowPackageClass->setObjectName(QStringLiteral("chkShowPackageClass"));
    searchLayout->addWidget(chkShowPackageClass);
    chkShowActorClassesOnly = new QCheckBox(QStringLiteral("Show Actors classes only?"), pnlTreeSearch);
    chkShowActorClassesOnly->setObjectName(QStringLiteral("chkShowActorClassesOnly"));
    searchLayout->addWidget(chkShowActorClassesOnly);
    // The caption is set in ConfigureClassTree.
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

    // Parented to the main window and handed to the tree through SetPopupMenu in
    // ConfigureClassTree.
    PopupClassTree = new QMenu(mWindow);
    PopupClassTree->setObjectName(QStringLiteral("PopupClassTree"));
    mnuClassTreeOpen = PopupClassTree->addAction(QStringLiteral("&Open Class"));
    mnuClassTreeOpenWindowInspector = PopupClassTree->addAction(QStringLiteral("Open &Window Inspector"));
    mnuClassTreeOpenWindowInspector->setObjectName(QStringLiteral("mnuClassTreeOpenWindowInspector"));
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

    // Each drag stores the new left width, which ApplyClassTreePanelWidth and the first placement
    // in eventFilter then read back.
    connect(splClassTree, &QSplitter::splitterMoved, this,
            [this](int APosition) { mSettings.TreeSplitterLeft = APosition; });
    connect(edtSearchInTree, &QLineEdit::textChanged, this, [this] { edtSearchInTreeChange(); });
    connect(chkShowPackageClass, &QCheckBox::clicked, this, [this] { chkShowPackageClassClick(); });
    connect(chkShowActorClassesOnly, &QCheckBox::clicked, this, [this] { chkShowActorClassesOnlyClick(); });
    connect(chkShowCheckedPackagesOnly, &QCheckBox::clicked, this, [this] { chkShowCheckedPackagesOnlyClick(); });
    connect(btnTreePackages, &QPushButton::clicked, this, [this] { btnTreePackagesClick(); });
    // Item states are computed just before the menu opens, from whichever class is focused at that
    // moment.
    connect(PopupClassTree, &QMenu::aboutToShow, this, [this] { PopupClassTreePopup(); });
    connect(mnuClassTreeOpen, &QAction::triggered, this, [this] { mnuClassTreeOpenClick(); });
    connect(mnuClassTreeOpenWindowInspector, &QAction::triggered, this, [this] { emit WindowInspectorRequested(); });
    connect(mnuClassTreeFindReferences, &QAction::triggered, this, [this] { mnuClassTreeFindReferencesClick(); });
    connect(mnuClassTreeCollectDescendants, &QAction::triggered, this,
            [this] { mnuClassTreeCollectDescendantsClick(); });
    connect(mnuClassTreeShowInExplorer, &QAction::triggered, this, [this] { mnuClassTreeShowInExplorerClick(); });
    connect(mnuClassTreeCopyFile, &QAction::triggered, this, [this] { mnuClassTreeCopyFileClick(); });
    connect(mnuClassTreeMoveFile, &QAction::triggered, this, [this] { mnuClassTreeMoveFileClick(); });
    connect(mnuClassTreeDeleteFile, &QAction::triggered, this, [this] { mnuClassTreeDeleteFileClick(); });
    // The shortcut puts focus in the search box only when that box is visible and enabled;
    // otherwise it does nothing.
    connect(actFocusClassTree, &QAction::triggered, this, [this] {
        if (edtSearchInTree->isVisible() && edtSearchInTree->isEnabled())
            edtSearchInTree->setFocus(Qt::ShortcutFocusReason);
    });
}

void TQNMainClassTreeController::ApplyClassTreePanelWidth()
{
    // Only a splitter with exactly two panes is sized; otherwise the stored setting is left as it
    // is.
    if (!splClassTree || splClassTree->count() != 2)
        return;
    // The stored splitter position, kept between a minimum and the client width less room for
    // the editor; the panel starts at the window's left edge.
    const int maximum = std::max(MinTreeSplitterLeft, mWindow->width() - EditorReserveWidth);
    mSettings.TreeSplitterLeft = std::min(std::max(mSettings.TreeSplitterLeft, MinTreeSplitterLeft), maximum);
    // The second pane gets the rest of the window width, at least 1 px; with a 300 px window and a
    // 100 px tree it gets 200.
    splClassTree->setSizes({mSettings.TreeSplitterLeft, std::max(1, mWindow->width() - mSettings.TreeSplitterLeft)});
}

bool TQNMainClassTreeController::eventFilter(QObject* Watched, QEvent* Event)
{
    // A splitter shares out sizes set before it is laid out by proportion; the panel takes its
    // width once the splitter has its own.
    if (Watched == splClassTree && Event->type() == QEvent::Resize && !bTreeSplitterPlaced &&
        splClassTree->isVisible() && TreePanel->isVisibleTo(mWindow)) {
        // Set before placing, and never cleared here, so this happens once; later resizes leave
        // the sizes to the splitter and the user.
        bTreeSplitterPlaced = true;
        splClassTree->setSizes(
            {mSettings.TreeSplitterLeft, std::max(1, splClassTree->width() - mSettings.TreeSplitterLeft)});
    }
    // A key the handler consumes is swallowed; every other key goes on to the line edit.
    if (Watched == edtSearchInTree && Event->type() == QEvent::KeyPress &&
        edtSearchInTreeKeyDown(static_cast<const QKeyEvent&>(*Event)))
        return true;
    return QObject::eventFilter(Watched, Event);
}


void TQNMainClassTreeController::ConfigureClassTree()
{
    TreePanel->show();
    ApplyClassTreePanelWidth();
    // The tree must exist before the style, callback and menu steps below;
    // ConfigureClassTreeColorsStyles returns at once without it.
    mClassTree = new TQNClassTree(mWindow, pnlClassTreeHost);
    ConfigureClassTreeColorsStyles();
    // A class opened from the tree opens its script with bUpdateClassTree false, since the request
    // came from the tree itself.
    mClassTree->SetOnOpenClass([this](TQNClassTree&, const QString& AFileName, int ALine, int AColumn) {
        HandleClassTreeOpenClass(AFileName, ALine, AColumn);
    });
    mClassTree->SetPopupMenu(PopupClassTree);
    // The tree has no index yet, so neither switch rebuilds anything here.
    mClassTree->SetShowPackageClass(chkShowPackageClass->isChecked());
    mClassTree->SetShowActorClassesOnly(chkShowActorClassesOnly->isChecked());
    chkShowCheckedPackagesOnly->setText(QStringLiteral("Only checked packages"));
    btnTreePackages->setText(QStringLiteral("Packages..."));
    // Sets the enabled state of the checked-packages box and applies the package filter, without
    // locating the active document yet.
    CheckedPackagesChanged(false);
}

void TQNMainClassTreeController::ConfigureClassTreeColorsStyles()
{
    // The hidden label supplies font and text colour; without it the window's lblFuncTipsFont
    // label is tried, and with neither, or with no tree, nothing is styled.
    const QLabel* fontLabel = lblTreeFont;
    if (!fontLabel)
        fontLabel = mWindow->findChild<QLabel*>(QStringLiteral("lblFuncTipsFont"));
    if (!fontLabel || !mClassTree)
        return;
    TQNClassTreeVisualStyle style = TQNClassTreeVisualStyle::Default();
    style.BackgroundColor = QColor(212, 208, 200);
    style.TextColor = fontLabel->palette().color(QPalette::WindowText);
    style.SelectionColor = QColor(45, 45, 45);
    // Selected text takes its colour from the application's default palette, not from the label.
    style.SelectionTextColor = QPalette().color(QPalette::HighlightedText);
    style.TreeLineColor = Qt::black;
    style.MissingParentTextColor = QColor(200, 20, 0);
    style.AbstractTextColor = QColor(0, 0, 139);
    style.LineStyle = ctlsSolid;
    style.LineMode = ctlmNormal;
    style.bShowButtons = true;
    style.bShowTreeLines = true;
    style.bShowHints = true;
    mClassTree->ApplyVisualStyle(fontLabel->font(), style);
    // The panel behind the tree gets the tree's background colour; auto-fill is needed for the
    // Window colour to be painted at all.
    QPalette palette = TreePanel->palette();
    palette.setColor(QPalette::Window, style.BackgroundColor);
    TreePanel->setPalette(palette);
    TreePanel->setAutoFillBackground(true);
}

void TQNMainClassTreeController::RefreshClassTree()
{
    // Callers select the active class again with LocateActiveDocumentInClassTree after a rebuild.
    if (mClassTree)
        mClassTree->RebuildFromIndex(&mIndex);
}

void TQNMainClassTreeController::LocateActiveDocumentInClassTree()
{
    if (!mClassTree)
        return;
    // With no active document the tree's selection is left unchanged.
    const TQNDocument* document = mDocuments.ActiveDocument();
    if (!document)
        return;
    // By the key the document made when its name was set.
    const TQNParsedFile* parsed = mIndex.GetParsedFileByKey(document->IndexFile().Key);
    // A document missing from the index, or parsed with no class name, leaves the selection
    // unchanged.
    if (parsed && !parsed->ClassName.isEmpty())
        mClassTree->LocateClass(parsed->ClassName);
}

void TQNMainClassTreeController::CheckedPackagesChanged(bool bLocateActiveDocument)
{
    // "Only checked packages" means something only while a package is checked.
    QCheckBox* box = chkShowCheckedPackagesOnly;
    // Example: when the last package is unchecked, the box is cleared and disabled, and the filter
    // is then applied with its switch off, so no package filtering applies.
    const bool bChecked = mPackages.HasCheckedUccPackages();
    if (box) {
        if (!bChecked)
            box->setChecked(false);
        box->setEnabled(bChecked);
    }
    // Applied on every call, since the list of checked packages may have changed even when the box
    // state did not.
    ApplyClassTreePackageFilter();
    if (bLocateActiveDocument)
        LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::ApplyClassTreePackageFilter()
{
    if (!mClassTree)
        return;
    const QStringList packages = mPackages.CollectCheckedUccPackages();
    QCheckBox* box = chkShowCheckedPackagesOnly;
    // The checked list is always passed, but the filter is switched on only while the box is
    // checked.
    mClassTree->SetPackageFilter(&packages, box && box->isChecked());
}

bool TQNMainClassTreeController::TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine,
                                                        int& AColumn) const
{
    // With no tree, false is returned and the outputs are left untouched.
    return mClassTree && mClassTree->TryGetFocusedClassInfo(AClassName, AFileName, ALine, AColumn);
}

bool TQNMainClassTreeController::IsClassTreeFocused() const
{
    const QWidget* panel = TreePanel;
    const QWidget* focus = QApplication::focusWidget();
    // True when focus is on the panel or on any widget inside it, the search box included.
    return panel && panel->window() && focus && (focus == panel || panel->isAncestorOf(focus));
}

void TQNMainClassTreeController::edtSearchInTreeChange()
{
    // Each edit starts the search again from the first match; Enter then steps on through
    // edtSearchInTreeKeyDown.
    if (mClassTree)
        mClassTree->FindFirstClassContaining(edtSearchInTree->text());
}

bool TQNMainClassTreeController::edtSearchInTreeKeyDown(const QKeyEvent& Event)
{
    // Only Return and the keypad Enter key are taken; other keys return false and reach the line
    // edit.
    if (Event.key() != Qt::Key_Return && Event.key() != Qt::Key_Enter)
        return false;
    if (mClassTree)
        mClassTree->FindNextClassContaining(edtSearchInTree->text());
    // True even without a tree, so Enter never reaches the line edit.
    return true;
}

void TQNMainClassTreeController::chkShowPackageClassClick()
{
    if (mClassTree)
        mClassTree->SetShowPackageClass(chkShowPackageClass->isChecked());
}

void TQNMainClassTreeController::chkShowActorClassesOnlyClick()
{
    if (mClassTree)
        mClassTree->SetShowActorClassesOnly(chkShowActorClassesOnly->isChecked());
    // After the actor filter the active class is located again; the Package.Class switch above
    // does not do this.
    LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::chkShowCheckedPackagesOnlyClick()
{
    ApplyClassTreePackageFilter();
    LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::btnTreePackagesClick()
{
    // The packages output is shown first, the list filled only when it is empty, and then given
    // focus.
    mBottomPanel.ShowPackagesOutput();
    mPackages.RefreshUccPackageListWhenEmpty();
    mPackages.FocusPackageList();
}

void TQNMainClassTreeController::HandleClassTreeOpenClass(const QString& AFileName, int ALine, int AColumn)
{
    mProject.OpenScriptFile(QNKeyPath(AFileName), {.Line = ALine, .Column = AColumn, .bUpdateClassTree = false});
}

bool TQNMainClassTreeController::TryGetFocusedClassTreeSymbol(const TQNSymbol*& Symbol)
{
    // Cleared first, so the caller sees null on every false return.
    Symbol = nullptr;
    TFocusedClass focused;
    if (!TryGetFocusedClass(focused))
        return false;
    const QString& className = focused.ClassName;
    const QString& fileName = focused.FileName;
    // The declaration positions must be those of the texts the user sees.
    mDocuments.UpdateAllDocumentsInIndex();
    const TQNSymbol* found = nullptr;
    // First the exact declaration position; the symbol found there counts only if it is a class
    // with the focused name, ignoring case.
    if (mIndex.FindSymbolAtDeclaration(fileName, focused.Line, focused.Column, found) && found &&
        found->Kind == uskClass && found->Name.compare(className, Qt::CaseInsensitive) == 0) {
        Symbol = found;
        return true;
    }
    const TQNParsedFile* parsed = nullptr;
    // Otherwise the first class symbol with that name in the same file is taken, for example when
    // the line the tree holds no longer matches.
    if (!mIndex.FindParsedFileByFileName(fileName, parsed) || !parsed)
        return false;
    for (const auto& symbol : parsed->Symbols) {
        if (symbol->Kind == uskClass && symbol->Name.compare(className, Qt::CaseInsensitive) == 0) {
            Symbol = symbol.get();
            return true;
        }
    }
    return false;
}

TfrmClassDescendants* TQNMainClassTreeController::EnsureClassDescendantsForm()
{
    // Created on first use with both callbacks bound; later calls return the same form.
    if (!mClassDescendantsForm) {
        mClassDescendantsForm = new TfrmClassDescendants(mWindow);
        mClassDescendantsForm->SetOnSourceFilesRemoved([this](TfrmClassDescendants&, const QStringList& SourceFiles) {
            HandleClassDescendantSourceFilesRemoved(SourceFiles);
        });
        mClassDescendantsForm->SetSourceFileOpenQuery(
            [this](const QString& AFileName) { return IsSourceFileOpenInEditor(AFileName); });
    }
    return mClassDescendantsForm;
}

void TQNMainClassTreeController::HandleClassDescendantSourceFilesRemoved(const QStringList& SourceFiles)
{
    // Every removed file leaves the index before a single rebuild.
    for (const QString& fileName : SourceFiles)
        mIndex.RemoveFile(fileName);
    RefreshClassTree();
    // The rebuilt tree keeps its place: the active script's class, as after every rebuild.
    LocateActiveDocumentInClassTree();
}

bool TQNMainClassTreeController::IsSourceFileOpenInEditor(const QString& AFileName) const
{
    const TQNDocumentManager* manager = &mDocuments;
    // An empty name never matches, not even documents that have no file name.
    if (AFileName.isEmpty())
        return false;
    // Both sides are expanded and compared ignoring case, so two spellings that expand to the same
    // path and differ only in letter case count as one file.
    const QString target = QNExpandSourceFileName(AFileName);
    for (int i = 0; i < manager->DocumentCount(); ++i) {
        const TQNDocument* document = manager->DocumentAt(i);
        if (document && !document->FileName().isEmpty() &&
            QNExpandSourceFileName(document->FileName()).compare(target, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TQNMainClassTreeController::PopupClassTreePopup()
{
    // No focused class disables every item; a focused class whose file is missing disables the
    // file items only; a protected file keeps Show and Copy but disables Move and Delete.
    TFocusedClass focused;
    const bool bClassFocused = TryGetFocusedClass(focused);
    const bool bFileExists = bClassFocused && QFileInfo(focused.FileName).isFile();
    const bool bProtected = bFileExists && QNIsProtectedSourceFile(focused.FileName);
    mnuClassTreeOpen->setEnabled(bClassFocused);
    mnuClassTreeOpenWindowInspector->setEnabled(
        bClassFocused && QNClassIsSameOrDescendantOf(&mIndex, focused.ClassName, QStringLiteral("Window")));
    mnuClassTreeFindReferences->setEnabled(bClassFocused);
    mnuClassTreeCollectDescendants->setEnabled(bClassFocused);
    mnuClassTreeShowInExplorer->setEnabled(bFileExists);
    mnuClassTreeFileOperations->menuAction()->setEnabled(bFileExists);
    mnuClassTreeCopyFile->setEnabled(bFileExists);
    mnuClassTreeMoveFile->setEnabled(bFileExists && !bProtected);
    mnuClassTreeDeleteFile->setEnabled(bFileExists && !bProtected);
}

bool TQNMainClassTreeController::TryGetFocusedClass(TFocusedClass& Focused) const
{
    return mClassTree &&
           mClassTree->TryGetFocusedClassInfo(Focused.ClassName, Focused.FileName, Focused.Line, Focused.Column);
}

bool TQNMainClassTreeController::FocusedClassFileExists(QString& AClassName, QString& AFileName)
{
    TFocusedClass focused;
    // No focused class returns false silently; a class whose file is missing shows an error and
    // returns false.
    if (!TryGetFocusedClass(focused))
        return false;
    AClassName = focused.ClassName;
    AFileName = focused.FileName;
    if (QFileInfo(AFileName).isFile())
        return true;
    QNPrompt(TQNPromptKind::Error, QStringLiteral("The source file for class ") + AClassName +
                                       QStringLiteral(" was not found:\n") + AFileName);
    return false;
}

void TQNMainClassTreeController::ExecuteFocusedClassShowInExplorer()
{
    QString className;
    QString fileName;
    if (!FocusedClassFileExists(className, fileName))
        return;
    // The file manager is asked over D-Bus with the file's URI: no shell, no command line.
    if (!QNShowInFileManager(QNExpandSourceFileName(fileName)))
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The file manager could not open the source file:\n") + fileName);
}

void TQNMainClassTreeController::ExecuteFocusedClassFileTransfer(bool bMoveFiles)
{
    QString className;
    QString fileName;
    if (!FocusedClassFileExists(className, fileName))
        return;
    // Copy is allowed for protected files; Move is refused here as well as being disabled in the
    // pop-up.
    if (bMoveFiles && QNIsProtectedSourceFile(fileName)) {
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Move is disabled for classes from the Core and Engine packages.\n\n") + fileName);
        return;
    }
    // Hands the form a one-file list with count 1 and the single-file caption.
    EnsureClassDescendantsForm()->ExecuteSourceFileTransfer({QNExpandSourceFileName(fileName)}, 1,
                                                            SelectedClassFileCaption, bMoveFiles);
}

void TQNMainClassTreeController::ExecuteFocusedClassFileDelete()
{
    QString className;
    QString fileName;
    if (!FocusedClassFileExists(className, fileName))
        return;
    // Protected files are refused here as well as in the pop-up's enabled states.
    if (QNIsProtectedSourceFile(fileName)) {
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Delete is disabled for classes from the Core and Engine packages.\n\n") + fileName);
        return;
    }
    EnsureClassDescendantsForm()->ExecuteSourceFileDelete({QNExpandSourceFileName(fileName)}, 1);
}

void TQNMainClassTreeController::mnuClassTreeOpenClick()
{
    TFocusedClass focused;
    // With no focused class nothing happens and no message is shown.
    if (TryGetFocusedClass(focused))
        mProject.OpenScriptFile(QNKeyPath(focused.FileName),
                                {.Line = focused.Line, .Column = focused.Column, .bUpdateClassTree = false});
}

void TQNMainClassTreeController::mnuClassTreeFindReferencesClick()
{
    const TQNSymbol* symbol = nullptr;
    // A resolved symbol with no references link bound does nothing; an unresolved one shows an
    // information prompt.
    if (TryGetFocusedClassTreeSymbol(symbol)) {
        if (mReferences)
            mReferences->ExecuteFindReferencesForSymbol(symbol);
    } else
        QNPrompt(TQNPromptKind::Information, QStringLiteral("The selected class declaration could not be resolved."));
}

void TQNMainClassTreeController::mnuClassTreeCollectDescendantsClick()
{
    TFocusedClass focused;
    if (!TryGetFocusedClass(focused))
        return;
    TQNClassTreeInfoList items;
    // Descendants come from the index, and the form is given the list whatever its length.
    mIndex.CollectDescendantClasses(focused.ClassName, &items);
    EnsureClassDescendantsForm()->ShowDescendants(focused.ClassName, items);
}

void TQNMainClassTreeController::mnuClassTreeShowInExplorerClick()
{
    // Each file command runs inside RunGuardedCommand, with a caption naming the operation.
    TfrmClassDescendants::RunGuardedCommand(QStringLiteral("Show in File Manager failed:"),
                                            [this] { ExecuteFocusedClassShowInExplorer(); });
}

void TQNMainClassTreeController::mnuClassTreeCopyFileClick()
{
    TfrmClassDescendants::RunGuardedCommand(QStringLiteral("Copy operation failed:"),
                                            [this] { ExecuteFocusedClassFileTransfer(false); });
}

void TQNMainClassTreeController::mnuClassTreeMoveFileClick()
{
    TfrmClassDescendants::RunGuardedCommand(QStringLiteral("Move operation failed:"),
                                            [this] { ExecuteFocusedClassFileTransfer(true); });
}

void TQNMainClassTreeController::mnuClassTreeDeleteFileClick()
{
    TfrmClassDescendants::RunGuardedCommand(QStringLiteral("Delete operation failed:"),
                                            [this] { ExecuteFocusedClassFileDelete(); });
}
