// The editor controller's set-up, appearance and tab commands.
#include "QNMainEditorController.h"

#include "QNCodeEditor.h"
#include "QNDesignFont.h"
#include "QNEditorPageControl.h"
#include "QNMainEditorTabs.h"
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNParameterHintWindow.h"
#include "QNSynEditBraceMatching.h"
#include "QNSynEditColorSchemes.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "SynHighlighterUnreal.h"
#include "QNMainBuildController.h"
#include "uFrmMain.h"

#include <QLayout>

namespace {

constexpr int TemplateTabWidth = 4;
constexpr int FunctionTipFontPixels = 13;

} // namespace

TQNMainEditorController::TQNMainEditorController(TfrmMain* AMainForm) : mMainForm(AMainForm) {}

void TQNMainEditorController::ConfigureTemplateEditor()
{
    TQNCodeEditor* edit = mMainForm->SynEditTemplate;
    if (!edit)
        return;
    edit->setVisible(false);
    edit->SetHighlighter(mMainForm->SynUnrealSyn1.get());
    edit->SetWordWrap(false);
    edit->setIndentationsUseTabs(true);
    edit->setTabWidth(TemplateTabWidth);
    edit->SetCodeFolding(false);
    edit->SetText(QString());
    edit->SetPopupMenu(mMainForm->PopupEditor);
    ConfigureOrvaneBraceMatching(edit, mMainForm->SynUnrealSyn1.get());
    ConfigureBraceMatchingColors(edit);
    if (mMainForm->PageControl1)
        mMainForm->PageControl1->setVisible(true);
}

void TQNMainEditorController::ConfigureBraceMatchingColors(TQNCodeEditor* AEdit)
{
    const TQNBracketPairColors pair{QNRGB(0, 255, 0), QNRGB(0, 0, 255)};
    SetOrvaneBraceMatchingColors(AEdit, {pair, pair, pair});
}

void TQNMainEditorController::ConfigureFunctionTipsFont()
{
    TQNTipFont tip;
    tip.Font = QNDesignFont(QStringLiteral("Fira Code"), FunctionTipFontPixels);
    tip.Color = QColor(223, 223, 223);
    SetOrvaneFunctionTipFont(&tip, QColor(Qt::green));
}

void TQNMainEditorController::HandleDocumentEditorCreated(TQNCodeEditor& Editor)
{
    ConfigureBraceMatchingColors(&Editor);
}

void TQNMainEditorController::ConfigureMethodNavigator()
{
    TQNMethodNavigatorComboBox* box = mMainForm->cmbMethodNavigator;
    const TQNCodeEditor* edit = mMainForm->SynEditTemplate;
    if (!box || !edit)
        return;
    box->SetHighlighter(mMainForm->SynUnrealSyn1.get());
    box->setFont(edit->EditorFont());
    QColor background = edit->EditorBackgroundColor();
    if (!background.isValid())
        background = Qt::black;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, edit->EditorTextColor());
    box->setPalette(palette);
    QWidget* panel = mMainForm->NavigationPanel;
    box->SetClosedHeight(panel->contentsRect().height() - 2);
    box->SetSyntaxBackgroundColor(background);
    box->SetSyntaxDefaultTextColor(edit->EditorTextColor());
    if (QLayout* layout = panel->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(1);
        layout->setContentsMargins(margins);
    }
}

void TQNMainEditorController::ConfigureEditorTabsStyle()
{
    auto* pages = qobject_cast<TQNEditorPageControl*>(mMainForm->PageControl1);
    if (!pages)
        return;
    pages->setVisible(true);
    QObject::connect(pages, &QTabWidget::currentChanged, mMainForm, [this] { mMainForm->HandleActivePageChanged(); });
    const QFont windowFont = mMainForm->font();
    pages->ConfigureDefaultEditorStyle(&windowFont);
}

void TQNMainEditorController::ApplyEditorFont(const QFont& AFont)
{
    if (mMainForm->SynEditTemplate)
        mMainForm->SynEditTemplate->SetEditorFont(AFont);
    if (mMainForm->mDocumentManager)
        mMainForm->mDocumentManager->ApplyEditorFont(&AFont);
    ConfigureMethodNavigator();
}

void TQNMainEditorController::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    if (mMainForm->mDocumentManager) {
        mMainForm->mDocumentManager->ApplyEditorAppearance(bLigaturesEnabled, ColorSchemeIndex);
    } else {
        SetSynEditLigatures(mMainForm->SynEditTemplate, bLigaturesEnabled);
        ApplySynEditColorScheme(mMainForm->SynEditTemplate, mMainForm->SynUnrealSyn1.get(), ColorSchemeIndex);
    }
    // The box's background and plain text follow the new scheme at once, as its tokens do.
    ConfigureMethodNavigator();
}

TQNCodeEditor* TQNMainEditorController::GetActiveEditor() const
{
    return mMainForm->mDocumentManager ? mMainForm->mDocumentManager->ActiveEditor() : nullptr;
}

void TQNMainEditorController::CloseActiveEditorTab()
{
    if (mMainForm->PageControl1)
        CloseEditorTab(mMainForm->PageControl1->currentIndex());
}

void TQNMainEditorController::CloseEditorTab(int ATabIndex)
{
    if (mMainForm->mEditorTabs)
        mMainForm->mEditorTabs->CloseTab(ATabIndex);
}

void TQNMainEditorController::SelectAdjacentEditorTab(bool bBackward)
{
    QTabWidget* pages = mMainForm->PageControl1;
    if (!pages || pages->count() < 2)
        return;
    const int count = pages->count();
    const int current = std::max(0, pages->currentIndex());
    pages->setCurrentIndex(bBackward ? (current + count - 1) % count : (current + 1) % count);
}

void TQNMainEditorController::UpdateAfterEditorDocumentsClosed()
{
    mMainForm->mBuildController->UpdateCheckResultsForActiveDocument();
    mMainForm->LocateActiveDocumentInClassTree();
    if (mMainForm->PageControl1)
        mMainForm->PageControl1->update();
}
