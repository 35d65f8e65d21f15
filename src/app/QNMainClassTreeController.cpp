#include "QNMainClassTreeController.h"

#include "QNClassSourceFiles.h"
#include "QNCompletionItem.h"
#include "QNFindReferencesCollector.h"
#include "QNMainBuildController.h"
#include "QNMainFindReferences.h"
#include "QNMainProjectController.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNShowInFileManager.h"
#include "QNSymbols.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "QNUccPackageList.h"
#include "uFrmClassDescendants.h"
#include "uFrmMain.h"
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
#include <QTreeView>

namespace {

const QString SelectedClassFileCaption = QStringLiteral("Selected Class File");

} // namespace

TQNMainClassTreeController::TQNMainClassTreeController(TfrmMain* AMainForm) : mMainForm(AMainForm) {}

void TQNMainClassTreeController::ConfigureClassTree()
{
    TfrmMain& form = *mMainForm;
    if (!form.TreePanel)
        return;
    form.TreePanel->show();
    form.ApplyClassTreePanelWidth();
    form.mClassTree = new TQNClassTree(&form, form.pnlClassTreeHost);
    ConfigureClassTreeColorsStyles();
    form.mClassTree->SetOnOpenClass([this](TQNClassTree&, const QString& AFileName, int ALine, int AColumn) {
        HandleClassTreeOpenClass(AFileName, ALine, AColumn);
    });
    form.mClassTree->SetPopupMenu(form.PopupClassTree);
    // The tree has no index yet, so neither switch rebuilds anything here.
    form.mClassTree->SetShowPackageClass(form.chkShowPackageClass->isChecked());
    form.mClassTree->SetShowActorClassesOnly(form.chkShowActorClassesOnly->isChecked());
    form.chkShowCheckedPackagesOnly->setText(QStringLiteral("Only checked packages"));
    form.btnTreePackages->setText(QStringLiteral("Packages..."));
    CheckedPackagesChanged(false);
}

void TQNMainClassTreeController::ConfigureClassTreeColorsStyles()
{
    TfrmMain& form = *mMainForm;
    const QLabel* fontLabel = form.findChild<QLabel*>(QStringLiteral("lblTreeFont"));
    if (!fontLabel)
        fontLabel = form.findChild<QLabel*>(QStringLiteral("lblFuncTipsFont"));
    if (!form.TreePanel || !fontLabel || !form.mClassTree)
        return;
    TQNClassTreeVisualStyle style = TQNClassTreeVisualStyle::Default();
    style.BackgroundColor = QColor(212, 208, 200);
    style.TextColor = fontLabel->palette().color(QPalette::WindowText);
    style.SelectionColor = QColor(45, 45, 45);
    style.SelectionTextColor = QPalette().color(QPalette::HighlightedText);
    style.TreeLineColor = Qt::black;
    style.MissingParentTextColor = QColor(200, 20, 0);
    style.AbstractTextColor = QColor(0, 0, 139);
    style.LineStyle = ctlsSolid;
    style.LineMode = ctlmNormal;
    style.bShowButtons = true;
    style.bShowTreeLines = true;
    style.bShowHints = true;
    form.mClassTree->ApplyVisualStyle(fontLabel->font(), style);
    QPalette palette = form.TreePanel->palette();
    palette.setColor(QPalette::Window, style.BackgroundColor);
    form.TreePanel->setPalette(palette);
    form.TreePanel->setAutoFillBackground(true);
}

void TQNMainClassTreeController::RefreshClassTree()
{
    if (mMainForm->mClassTree)
        mMainForm->mClassTree->RebuildFromIndex(mMainForm->mProjectIndex.get());
}

void TQNMainClassTreeController::LocateActiveDocumentInClassTree()
{
    const TfrmMain& form = *mMainForm;
    if (!form.mClassTree || !form.mDocumentManager || !form.mProjectIndex)
        return;
    const TQNSynEditDocument* document = form.mDocumentManager->ActiveDocument();
    if (!document)
        return;
    const TQNParsedFile* parsed = nullptr;
    if (form.mProjectIndex->FindParsedFileByFileName(document->IndexFileName(), parsed) && parsed &&
        !parsed->ClassName.isEmpty())
        form.mClassTree->LocateClass(parsed->ClassName);
}

void TQNMainClassTreeController::CheckedPackagesChanged(bool bLocateActiveDocument)
{
    // "Only checked packages" means something only while a package is checked.
    QCheckBox* box = mMainForm->chkShowCheckedPackagesOnly;
    const bool bChecked = mMainForm->mBuildController->HasCheckedUccPackages();
    if (box) {
        if (!bChecked)
            box->setChecked(false);
        box->setEnabled(bChecked);
    }
    ApplyClassTreePackageFilter();
    if (bLocateActiveDocument)
        LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::ApplyClassTreePackageFilter()
{
    if (!mMainForm->mClassTree)
        return;
    const QStringList packages = mMainForm->mBuildController->CollectCheckedUccPackages();
    QCheckBox* box = mMainForm->chkShowCheckedPackagesOnly;
    mMainForm->mClassTree->SetPackageFilter(&packages, box && box->isChecked());
}

bool TQNMainClassTreeController::TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine,
                                                        int& AColumn) const
{
    return mMainForm->mClassTree &&
           mMainForm->mClassTree->TryGetFocusedClassInfo(AClassName, AFileName, ALine, AColumn);
}

bool TQNMainClassTreeController::IsClassTreeFocused() const
{
    const QWidget* panel = mMainForm->TreePanel;
    const QWidget* focus = QApplication::focusWidget();
    return panel && panel->window() && focus && (focus == panel || panel->isAncestorOf(focus));
}

void TQNMainClassTreeController::edtSearchInTreeChange()
{
    if (mMainForm->mClassTree)
        mMainForm->mClassTree->FindFirstClassContaining(mMainForm->edtSearchInTree->text());
}

bool TQNMainClassTreeController::edtSearchInTreeKeyDown(const QKeyEvent& Event)
{
    if (Event.key() != Qt::Key_Return && Event.key() != Qt::Key_Enter)
        return false;
    if (mMainForm->mClassTree)
        mMainForm->mClassTree->FindNextClassContaining(mMainForm->edtSearchInTree->text());
    return true;
}

void TQNMainClassTreeController::chkShowPackageClassClick()
{
    if (mMainForm->mClassTree)
        mMainForm->mClassTree->SetShowPackageClass(mMainForm->chkShowPackageClass->isChecked());
}

void TQNMainClassTreeController::chkShowActorClassesOnlyClick()
{
    if (mMainForm->mClassTree)
        mMainForm->mClassTree->SetShowActorClassesOnly(mMainForm->chkShowActorClassesOnly->isChecked());
    LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::chkShowCheckedPackagesOnlyClick()
{
    ApplyClassTreePackageFilter();
    LocateActiveDocumentInClassTree();
}

void TQNMainClassTreeController::btnTreePackagesClick()
{
    TfrmMain& form = *mMainForm;
    form.mBuildController->ShowPackagesOutput();
    form.mBuildController->RefreshUccPackageListWhenEmpty();
    form.mBuildController->FocusPackageList();
}

void TQNMainClassTreeController::HandleClassTreeOpenClass(const QString& AFileName, int ALine, int AColumn)
{
    mMainForm->mProjectController->OpenScriptFile(AFileName, ALine, AColumn, false);
}

bool TQNMainClassTreeController::TryGetFocusedClassTreeSymbol(const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    TfrmMain& form = *mMainForm;
    TFocusedClass focused;
    if (!TryGetFocusedClass(focused))
        return false;
    const QString& className = focused.ClassName;
    const QString& fileName = focused.FileName;
    // The declaration positions must be those of the texts the user sees.
    if (form.mDocumentManager)
        form.mDocumentManager->UpdateAllDocumentsInIndex();
    const TQNSymbol* found = nullptr;
    if (form.mProjectIndex->FindSymbolAtDeclaration(fileName, focused.Line, focused.Column, found) && found &&
        found->Kind == uskClass && found->Name.compare(className, Qt::CaseInsensitive) == 0) {
        Symbol = found;
        return true;
    }
    const TQNParsedFile* parsed = nullptr;
    if (!form.mProjectIndex->FindParsedFileByFileName(fileName, parsed) || !parsed)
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
    TfrmMain& form = *mMainForm;
    if (!form.mClassDescendantsForm) {
        form.mClassDescendantsForm = new TfrmClassDescendants(&form);
        form.mClassDescendantsForm->SetOnSourceFilesRemoved(
            [this](TfrmClassDescendants&, const QStringList& SourceFiles) {
                HandleClassDescendantSourceFilesRemoved(SourceFiles);
            });
        form.mClassDescendantsForm->SetSourceFileOpenQuery(
            [this](const QString& AFileName) { return IsSourceFileOpenInEditor(AFileName); });
    }
    return form.mClassDescendantsForm;
}

void TQNMainClassTreeController::HandleClassDescendantSourceFilesRemoved(const QStringList& SourceFiles)
{
    if (!mMainForm->mProjectIndex)
        return;
    for (const QString& fileName : SourceFiles)
        mMainForm->mProjectIndex->RemoveFile(fileName);
    RefreshClassTree();
}

bool TQNMainClassTreeController::IsSourceFileOpenInEditor(const QString& AFileName) const
{
    const TQNSynEditDocumentManager* manager = mMainForm->mDocumentManager.get();
    if (!manager || AFileName.isEmpty())
        return false;
    const QString target = QNExpandSourceFileName(AFileName);
    for (int i = 0; i < manager->DocumentCount(); ++i) {
        const TQNSynEditDocument* document = manager->DocumentAt(i);
        if (document && !document->FileName().isEmpty() &&
            QNExpandSourceFileName(document->FileName()).compare(target, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TQNMainClassTreeController::PopupClassTreePopup()
{
    TfrmMain& form = *mMainForm;
    TFocusedClass focused;
    const bool bClassFocused = TryGetFocusedClass(focused);
    const bool bFileExists = bClassFocused && QFileInfo(focused.FileName).isFile();
    const bool bProtected = bFileExists && QNIsProtectedSourceFile(focused.FileName);
    form.mnuClassTreeOpen->setEnabled(bClassFocused);
    form.mnuClassTreeOpenWindowDesigner->setEnabled(
        bClassFocused &&
        QNClassIsSameOrDescendantOf(form.mProjectIndex.get(), focused.ClassName, QStringLiteral("Window")));
    form.mnuClassTreeFindReferences->setEnabled(bClassFocused);
    form.mnuClassTreeCollectDescendants->setEnabled(bClassFocused);
    form.mnuClassTreeShowInExplorer->setEnabled(bFileExists);
    form.mnuClassTreeFileOperations->menuAction()->setEnabled(bFileExists);
    form.mnuClassTreeCopyFile->setEnabled(bFileExists);
    form.mnuClassTreeMoveFile->setEnabled(bFileExists && !bProtected);
    form.mnuClassTreeDeleteFile->setEnabled(bFileExists && !bProtected);
}

bool TQNMainClassTreeController::TryGetFocusedClass(TFocusedClass& Focused) const
{
    return mMainForm->mClassTree && mMainForm->mProjectIndex &&
           mMainForm->mClassTree->TryGetFocusedClassInfo(Focused.ClassName, Focused.FileName, Focused.Line,
                                                         Focused.Column);
}

bool TQNMainClassTreeController::FocusedClassFileExists(QString& AClassName, QString& AFileName)
{
    TFocusedClass focused;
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
    if (bMoveFiles && QNIsProtectedSourceFile(fileName)) {
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Move is disabled for classes from the Core and Engine packages.\n\n") + fileName);
        return;
    }
    EnsureClassDescendantsForm()->ExecuteSourceFileTransfer({QNExpandSourceFileName(fileName)}, 1,
                                                            SelectedClassFileCaption, bMoveFiles);
}

void TQNMainClassTreeController::ExecuteFocusedClassFileDelete()
{
    QString className;
    QString fileName;
    if (!FocusedClassFileExists(className, fileName))
        return;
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
    if (TryGetFocusedClass(focused))
        mMainForm->mProjectController->OpenScriptFile(focused.FileName, focused.Line, focused.Column, false);
}

void TQNMainClassTreeController::mnuClassTreeFindReferencesClick()
{
    const TQNSymbol* symbol = nullptr;
    if (TryGetFocusedClassTreeSymbol(symbol))
        mMainForm->FindReferences()->ExecuteFindReferencesForSymbol(symbol);
    else
        QNPrompt(TQNPromptKind::Information, QStringLiteral("The selected class declaration could not be resolved."));
}

void TQNMainClassTreeController::mnuClassTreeCollectDescendantsClick()
{
    TFocusedClass focused;
    if (!TryGetFocusedClass(focused))
        return;
    TQNClassTreeInfoList items;
    mMainForm->mProjectIndex->CollectDescendantClasses(focused.ClassName, &items);
    EnsureClassDescendantsForm()->ShowDescendants(focused.ClassName, items);
}

void TQNMainClassTreeController::mnuClassTreeShowInExplorerClick()
{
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
