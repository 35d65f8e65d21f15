#pragma once
// The main window's controller for everything that acts on editors as a whole: the hidden
// template editor every document editor copies, editor font and appearance, saving (Save, Save
// As, Save All) with the project index and the class tree kept in step with what was saved, the
// question before closing with unsaved documents, closing and switching tabs, and the commands
// of the editor pop-up (undo, clipboard, insert colour, comment and uncomment block, code
// completion).
//
// It owns the editor pop-up and the tab commands (the editor tabs' pop-up); the editor area's
// controls, the template editor and the highlighter are the window's, given to it. Errors of a
// command (a file that cannot be written) end the command and are shown through QNPrompt.
// Sources by concern: QNMainEditorController.cpp (set-up, appearance, tabs), ...Saving.cpp and
// ...Commands.cpp (the pop-up). UI thread only.

#include "QNMainInterfaces.h"
#include "uFrmColorPicker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QFont;
class QMenu;
class QTabWidget;
class QWidget;
class TQNCodeEditor;
class TQNMainEditorTabs;
class TQNMethodNavigatorComboBox;
class TQNProjectIndex;
class TQNDocument;
class TQNDocumentManager;
class TQNUnrealScriptHighlighter;
struct TQNMainWindowSettings;

// What the window gives the editor controller to work on: its editor area and the actions the
// editor pop-up offers beside the controller's own commands.
struct TQNEditorControllerParts {
    QWidget* Window = nullptr; // the parent of the pop-up and the dialogs
    QTabWidget* Pages = nullptr;
    TQNCodeEditor* TemplateEditor = nullptr;
    TQNUnrealScriptHighlighter* ScriptHighlighter = nullptr;
    TQNMethodNavigatorComboBox* MethodNavigatorBox = nullptr;
    QWidget* NavigationPanel = nullptr;
    QAction* Templates = nullptr;
    QAction* ParameterHint = nullptr;
    QAction* CheckScript = nullptr;
    QAction* GoToSymbol = nullptr;
    QAction* GoToDeclaration = nullptr;
    QAction* FindReferences = nullptr;
    QAction* CopySymbolName = nullptr;
    QAction* CopyFullClassName = nullptr;
};

class TQNMainEditorController : public QObject, public IQNEditorCommands {
    Q_OBJECT
public:
    TQNMainEditorController(const TQNEditorControllerParts& AParts, TQNMainWindowSettings& ASettings,
                            TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomPanel,
                            const TQNControllerLink<IQNProjectScripts>& AProject,
                            const TQNControllerLink<IQNClassTreeView>& AClassTree);
    ~TQNMainEditorController() override;

    // The editor pop-up every document editor shows.
    QMenu* EditorPopupMenu() const { return PopupEditor; }
    // The tab pop-up and close commands; nullptr until CreateEditorTabs.
    TQNMainEditorTabs* EditorTabs() const { return mEditorTabs.get(); }
    // Once the tab control has its look: the tab commands, which save through this controller.
    void CreateEditorTabs();
    void FreeEditorTabs();

    // --- Set-up ----------------------------------------------------------------------------
    // The template editor: hidden, the script highlighter, no word wrap, tabs kept, tab width 4,
    // no folding, empty, the editor pop-up, bracket matching with its colours.
    void ConfigureTemplateEditor();
    // The method navigator box in the template editor's font and colours.
    void ConfigureMethodNavigator();
    // Lime on blue for every kind of bracket.
    void ConfigureBraceMatchingColors(TQNCodeEditor* AEdit);
    // The parameter-hint font: Fira Code, 13 pixels, light grey, its bold part lime.
    void ConfigureFunctionTipsFont();
    // The tab control shown with its default look.
    void ConfigureEditorTabsStyle();
    void HandleDocumentEditorCreated(TQNCodeEditor& Editor);

    // --- Appearance --------------------------------------------------------------------------
    // The template editor, every open editor, then the method navigator take the font.
    void ApplyEditorFont(const QFont& AFont) override;
    void ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex) override;

    // --- Saving ------------------------------------------------------------------------------
    // Saves one document (an untitled one through the Save As dialog) and updates the index;
    // bClassTreeNeedsRefresh tells whether the saved class header differs from the one on disk
    // before (or is new). With bRefreshClassTreeNow the class tree follows at once. False when
    // nothing was saved: no document, read-only (told), cancelled or failed (told).
    bool SaveDocumentWithOptionalSaveAsCore(TQNDocument* ADocument, bool bRefreshClassTreeNow,
                                            bool& bClassTreeNeedsRefresh);
    bool SaveDocumentWithOptionalSaveAs(TQNDocument* ADocument);
    void SaveActiveDocument() override;
    void SaveActiveDocumentAs();
    // Saves the modified documents in tab order; stops at the first that is not saved, unless
    // ANotSavedCaptions is given: then every one is tried and those left unsaved are named there.
    bool SaveAllDocuments(QStringList* ANotSavedCaptions = nullptr) override;
    // True when the program may close: nothing modified, "Don't save", or every checked document
    // saved.
    bool ConfirmSaveModifiedDocumentsBeforeClose();

    // --- Tabs --------------------------------------------------------------------------------
    void CloseActiveEditorTab() override;
    void CloseEditorTab(int ATabIndex);
    // With at least two tabs: the next or previous one, wrapping around.
    void SelectAdjacentEditorTab(bool bBackward);
    void UpdateAfterEditorDocumentsClosed();

    TQNCodeEditor* GetActiveEditor() const;

    // --- Editor pop-up -----------------------------------------------------------------------
    void PopupEditorPopup();
    // Enables the items for the active editor as the pop-up would open now.
    void UpdateEditorPopupActions();
    void mnuEditorUndoClick();
    void mnuEditorRedoClick();
    void mnuEditorCutClick();
    void mnuEditorCopyClick();
    void mnuEditorPasteClick();
    void mnuEditorDeleteClick();
    void mnuEditorSelectAllClick();
    void mnuEditorInsertColorClick(TGameFontColorInsertFormat AFormat);
    void mnuEditorCommentBlockClick();
    void mnuEditorUncommentBlockClick();
    void mnuEditorCodeCompletionClick();
    // The 1-based lines a block command works on: the selection's lines (one ending in column 1
    // of a later line leaves that line out), else the caret's line. False without lines.
    static bool TryGetEditorLineRange(const TQNCodeEditor* AEditor, int& AStartLine, int& AEndLine,
                                      bool& bSelectionWasAvailable);
    // 1-based column of the first character that is neither a space nor a tab; length + 1 for a
    // blank line.
    static int FirstNonWhitespaceColumn(const QString& AText);
    // Puts "//" before (or takes it from) the first non-blank column of each line of the range,
    // as one undo step.
    void CommentEditorBlock(bool bComment);

    // A saved document's text goes into the project index when its index name is a script's:
    // not empty, not an internal name (starting with "<"), ending in ".uc" in any case.
    static bool IsIndexableSavedScriptName(const QString& AIndexFileName);

private:
    void CreatePopupEditor();
    static bool DocumentIsIndexableSavedScript(const TQNDocument* ADocument);
    // The class and parent class names of the file as it is on disk; false when it does not exist.
    static bool TryReadSavedClassHeaderFromDisk(const QString& AFileName, QString& AClassName,
                                                QString& AParentClassName);
    static void TryParseClassHeaderFromText(const QString& AFileName, const QString& AText, QString& AClassName,
                                            QString& AParentClassName);
    bool UpdateProjectIndexAfterSavedDocument(TQNDocument* ADocument, bool bHadOldClassHeader,
                                              const QString& AOldClassName, const QString& AOldParentClassName,
                                              bool& bClassTreeNeedsRefresh);
    void RefreshClassTreeAfterSavedDocument(bool bClassTreeNeedsRefresh);
    // The save dialog; false when cancelled.
    bool AskSaveFileName(const QString& AFileName, const QString& AInitialFolder, QString& AChosen) const;
    // Saves under the chosen name and brings index, check results and class tree along.
    bool SaveDocumentAsChosenFile(TQNDocument* ADocument, const QString& AFileName, bool bRefreshClassTreeNow,
                                  bool& bClassTreeNeedsRefresh);
    // An editor that is active and writable; nullptr otherwise.
    TQNCodeEditor* WritableActiveEditor() const;

    const TQNEditorControllerParts mParts;
    QWidget* mWindow;
    QTabWidget* pcEditors;
    TQNCodeEditor* synTemplateEditor;
    TQNUnrealScriptHighlighter* mScriptHighlighter;
    TQNMethodNavigatorComboBox* cmbMethodNavigator;
    QWidget* NavigationPanel;
    TQNMainWindowSettings& mSettings;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    IQNBottomPanel& mBottomPanel;
    const TQNControllerLink<IQNProjectScripts>& mProject;
    const TQNControllerLink<IQNClassTreeView>& mClassTree;
    std::unique_ptr<TQNMainEditorTabs> mEditorTabs;

    // The editor pop-up (a menu of the window) and its items.
    QMenu* PopupEditor = nullptr;
    QAction* mnuEditorUndo = nullptr;
    QAction* mnuEditorRedo = nullptr;
    QAction* mnuEditorCut = nullptr;
    QAction* mnuEditorCopy = nullptr;
    QAction* mnuEditorPaste = nullptr;
    QAction* mnuEditorDelete = nullptr;
    QAction* mnuEditorSelectAll = nullptr;
    QMenu* mnuEditorInsertColor = nullptr;
    QAction* mnuEditorInsertColorDeusEx = nullptr;
    QAction* mnuEditorInsertColorUnreal = nullptr;
    QAction* mnuEditorCommentBlock = nullptr;
    QAction* mnuEditorUncommentBlock = nullptr;
    QAction* mnuEditorCodeCompletion = nullptr;
    QAction* mnuEditorTemplates = nullptr;
    QAction* mnuEditorParameterHint = nullptr;
    QAction* mnuEditorCheckScript = nullptr;
    QAction* mnuEditorGoToSymbol = nullptr;
    QAction* mnuEditorGoToDeclaration = nullptr;
    QAction* mnuEditorFindReferences = nullptr;
    QAction* mnuEditorCopySymbolName = nullptr;
    QAction* mnuEditorCopyFullClassName = nullptr;
};
