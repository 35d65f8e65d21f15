// The editor controller's set-up, appearance and tab commands.
#include "QNMainEditorController.h"

#include "QNCodeEditor.h"
#include "QNDesignFont.h"
#include "QNEditorPageControl.h"
#include "QNMainEditorTabs.h"
#include "QNMainSettings.h"
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNParameterHintWindow.h"
#include "QNEditorBraceMatching.h"
#include "QNEditorColorSchemes.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnrealScriptHighlighter.h"

#include <QLayout>

namespace {

// Tab width of the hidden template editor, applied together with tab indentation in
// ConfigureTemplateEditor.
constexpr int TemplateTabWidth = 4;
constexpr int FunctionTipFontPixels = 13;

} // namespace

TQNMainEditorController::TQNMainEditorController(const TQNEditorControllerParts& AParts,
                                                 TQNMainWindowSettings& ASettings, TQNProjectIndex& AIndex,
                                                 TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomPanel,
                                                 const TQNControllerLink<IQNProjectScripts>& AProject,
                                                 const TQNControllerLink<IQNClassTreeView>& AClassTree)
    : mParts(AParts), mWindow(AParts.Window), pcEditors(AParts.Pages), synTemplateEditor(AParts.TemplateEditor),
      mScriptHighlighter(AParts.ScriptHighlighter), cmbMethodNavigator(AParts.MethodNavigatorBox),
      NavigationPanel(AParts.NavigationPanel), mSettings(ASettings), mIndex(AIndex), mDocuments(ADocuments),
      mBottomPanel(ABottomPanel), mProject(AProject), mClassTree(AClassTree)
{
    // The pop-up is built here, so it already exists when ConfigureTemplateEditor gives it to the
    // template editor. It reads the window actions from mParts, which the member initializers have
    // already copied.
    CreatePopupEditor();
    // Every editor the manager creates later gets the bracket colours through this connection,
    // since ConfigureTemplateEditor only colours the template editor.
    connect(&mDocuments, &TQNDocumentManager::EditorCreated, this,
            &TQNMainEditorController::HandleDocumentEditorCreated);
}

TQNMainEditorController::~TQNMainEditorController() = default;

void TQNMainEditorController::CreateEditorTabs()
{
    // The tabs call back into this controller: SaveDocumentWithOptionalSaveAs to save a document,
    // and UpdateAfterEditorDocumentsClosed after documents close. The lambdas capture this; the
    // tabs live in mEditorTabs, so they go when the controller goes.
    mEditorTabs = std::make_unique<TQNMainEditorTabs>(
        mWindow, pcEditors, &mDocuments,
        [this](TQNDocument& Document) { return SaveDocumentWithOptionalSaveAs(&Document); },
        [this] { UpdateAfterEditorDocumentsClosed(); });
}

void TQNMainEditorController::FreeEditorTabs()
{
    // After this, CloseEditorTab does nothing and EditorTabs returns nullptr until
    // CreateEditorTabs runs again.
    mEditorTabs.reset();
}

void TQNMainEditorController::ConfigureTemplateEditor()
{
    TQNCodeEditor* edit = synTemplateEditor;
    // Without a template editor nothing is set up, and the tab control is not shown here either.
    if (!edit)
        return;
    edit->setVisible(false);
    edit->SetHighlighter(mScriptHighlighter);
    edit->SetWordWrap(false);
    edit->setIndentationsUseTabs(true);
    edit->setTabWidth(TemplateTabWidth);
    edit->SetCodeFolding(false);
    edit->SetText(QString());
    edit->SetPopupMenu(PopupEditor);
    ConfigureBraceMatching(edit, mScriptHighlighter);
    ConfigureBraceMatchingColors(edit);
    if (pcEditors)
        pcEditors->setVisible(true);
}

void TQNMainEditorController::ConfigureBraceMatchingColors(TQNCodeEditor* AEdit)
{
    // The same lime-on-blue pair goes into each of the three slots.
    const TQNBracketPairColors pair{QNRGB(0, 255, 0), QNRGB(0, 0, 255)};
    SetBraceMatchingColors(AEdit, {pair, pair, pair});
}

void TQNMainEditorController::ConfigureFunctionTipsFont()
{
    TQNTipFont tip;
    // The design font is asked for by pixel size, not point size.
    tip.Font = QNDesignFont(QStringLiteral("Fira Code"), FunctionTipFontPixels);
    tip.Color = QColor(223, 223, 223);
    SetFunctionTipFont(&tip, QColor(Qt::green));
}

void TQNMainEditorController::HandleDocumentEditorCreated(TQNCodeEditor& Editor)
{
    ConfigureBraceMatchingColors(&Editor);
}

void TQNMainEditorController::ConfigureMethodNavigator()
{
    TQNMethodNavigatorComboBox* box = cmbMethodNavigator;
    const TQNCodeEditor* edit = synTemplateEditor;
    // Both are needed, because the box takes its font and colours from the template editor.
    if (!box || !edit)
        return;
    box->SetHighlighter(mScriptHighlighter);
    box->setFont(edit->EditorFont());
    QColor background = edit->EditorBackgroundColor();
    // An editor without a valid background colour gives the box black. The same colour then serves
    // as both the palette base and the syntax background.
    if (!background.isValid())
        background = Qt::black;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, edit->EditorTextColor());
    box->setPalette(palette);
    QWidget* panel = NavigationPanel;
    // The closed box is 2 pixels shorter than the panel's content area: a content rectangle 24
    // pixels high gives 22.
    box->SetClosedHeight(panel->contentsRect().height() - 2);
    box->SetSyntaxBackgroundColor(background);
    box->SetSyntaxDefaultTextColor(edit->EditorTextColor());
    // A panel without a layout keeps its margins. Otherwise only the top margin changes, to 1
    // pixel.
    if (QLayout* layout = panel->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(1);
        layout->setContentsMargins(margins);
    }
}

void TQNMainEditorController::ConfigureEditorTabsStyle()
{
    // Only a TQNEditorPageControl has the default editor style; any other tab widget is left
    // untouched and is not shown here.
    auto* pages = qobject_cast<TQNEditorPageControl*>(pcEditors);
    if (!pages)
        return;
    pages->setVisible(true);
    const QFont windowFont = mWindow->font();
    // The style gets a pointer to a local copy of the window font, valid only during the call.
    pages->ConfigureDefaultEditorStyle(&windowFont);
}

void TQNMainEditorController::ApplyEditorFont(const QFont& AFont)
{
    if (synTemplateEditor)
        synTemplateEditor->SetEditorFont(AFont);
    mDocuments.ApplyEditorFont(&AFont);
    // The navigator is set up again so it takes the template editor's new font, which is why the
    // template editor is given the font first.
    ConfigureMethodNavigator();
}

void TQNMainEditorController::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    mDocuments.ApplyEditorAppearance(bLigaturesEnabled, ColorSchemeIndex);
    // The box's background and plain text follow the new scheme at once, as its tokens do.
    ConfigureMethodNavigator();
}

TQNCodeEditor* TQNMainEditorController::GetActiveEditor() const
{
    return mDocuments.ActiveEditor();
}

void TQNMainEditorController::CloseActiveEditorTab()
{
    // With no tabs the index passed on is -1.
    if (pcEditors)
        CloseEditorTab(pcEditors->currentIndex());
}

void TQNMainEditorController::CloseEditorTab(int ATabIndex)
{
    if (mEditorTabs)
        mEditorTabs->CloseTab(ATabIndex);
}

void TQNMainEditorController::SelectAdjacentEditorTab(bool bBackward)
{
    QTabWidget* pages = pcEditors;
    // Fewer than two tabs leaves nothing to switch to.
    if (!pages || pages->count() < 2)
        return;
    const int count = pages->count();
    // A current index of -1 counts as the first tab.
    const int current = std::max(0, pages->currentIndex());
    // Adding count before the modulo keeps a backward step non-negative: with 3 tabs and tab 0
    // current, backward gives (0+3-1)%3 = 2, and forward from tab 2 gives (2+1)%3 = 0.
    pages->setCurrentIndex(bBackward ? (current + count - 1) % count : (current + 1) % count);
}

// Run by the tabs after documents close, so the check results and the class tree follow the
// document that is now active.
void TQNMainEditorController::UpdateAfterEditorDocumentsClosed()
{
    mBottomPanel.UpdateCheckResultsForActiveDocument();
    // The class tree follows only when its link is set.
    if (mClassTree)
        mClassTree->LocateActiveDocumentInClassTree();
    if (pcEditors)
        pcEditors->update();
}
