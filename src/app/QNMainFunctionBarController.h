#pragma once
// The main window's keyboard: the shortcuts of the actions, the bar of twelve function-key
// buttons at the bottom of the window, what F9 does with and without Ctrl and Shift, the F7
// button that mirrors the in-file find panel, F3 and Shift+F3 sent to the active editor, and
// the keyboard help window. F1 to F12 act the same pressed or clicked.
//
// Key preview: the controller filters the application's key events and acts on those bound
// for the main window before its focused control sees them. The F9 keys are handled there and
// nowhere else, so that a press runs its command once even where an action shares the key.
// The F9 caption follows Ctrl and Shift wherever they go down or up (a pop-up list or a dialog
// may take the release) and is read again each time the focus moves; held keys count only
// while the main window is the active one, since only then do they reach the bar's keys.
// The controller builds the bar's buttons in the panel the window lays out for it and owns the
// actions of its keys; it runs the commands of other controllers through their interfaces and
// the window's actions. UI thread only.

#include "QNMainInterfaces.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QFrame;
class QKeyEvent;
class QKeySequence;
class QMenuBar;
class QToolButton;
class QWidget;
class TQNDocumentManager;

// The command of each bar button, kept in the button's "FunctionKeyCommand" property.
enum TQNFunctionKeyCommand : int {
    fkcNone,
    fkcHelp,
    fkcSave,
    fkcWordNext,
    fkcWordPrevious,
    fkcOpen,
    fkcFocusTree,
    fkcSearch,
    fkcClose,
    fkcCheck,
    fkcMenu,
    fkcFindReferences,
    fkcShowFindReferences,
};

// The window's actions the bar runs or gives its keys.
struct TQNFunctionBarActions {
    QAction* FileOpen = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileCloseTab = nullptr;
    QAction* FocusClassTree = nullptr;
    QAction* RebuildCheckedPackages = nullptr;
};

class TQNMainFunctionBarController : public QObject {
    Q_OBJECT
public:
    static constexpr int FunctionKeyCount = 12;
    static constexpr int SeparatorWidth = 2;
    // Eleven separators and the bar's 4 pixels of border.
    static constexpr int BarReservedWidth = 26;
    static constexpr int MinAvailableWidth = 12;
    static constexpr int HelpShortcutColumn = 20;
    // Room a caption keeps from either edge of its button, and the smallest pixel size a
    // caption is drawn in to fit (narrower buttons clip it).
    static constexpr int CaptionMargin = 3;
    static constexpr int MinCaptionPixels = 8;
    static constexpr char CommandProperty[] = "FunctionKeyCommand";

    // AWindow: the window whose keys the bar previews and to which its actions belong; ABar: the
    // panel the buttons go in; ABottomPanel: the bottom output panel, which the F9 button
    // mirrors.
    TQNMainFunctionBarController(QWidget& AWindow, QMenuBar* AMenuBar, QWidget& ABar, QWidget* ABottomPanel,
                                 TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomOutput,
                                 IQNPackageBuild& APackages, const TQNControllerLink<IQNEditorCommands>& AEditor,
                                 const TQNControllerLink<IQNReferenceCommands>& AReferences,
                                 const TQNFunctionBarActions& AActions);
    ~TQNMainFunctionBarController() override;

    QWidget* Bar() const { return mBar; }
    // The bar's buttons, F1 first.
    QToolButton* Button(int AIndex) const { return mButtons.at(AIndex); }
    QAction* SearchToggleAction() const { return actSearchToggle; }

    // Captions, hints and shortcuts of the actions this controller configures.
    void ConfigureActions();
    // Adds the shortcut to the action's list unless it is empty or listed already.
    static void AddSecondaryActionShortcut(QAction* AAction, const QKeySequence& AShortcut);
    // Shows the bar, sets up its buttons, starts the key preview, lays the bar out and fills
    // the F9 caption.
    void ConfigureFunctionKeyBar();
    // Button widths from the bar's width: (width - 26, at least 12) div 12 each, the remainder
    // to F12, separators 2 pixels. Nothing once the layout is stopped.
    void UpdateFunctionKeyButtonLayout();
    // The window is being taken apart: resizes of the window and the bar no longer reach the
    // layout.
    void StopLayout();
    // Runs the command of the clicked bar button.
    void HandleFunctionKeyButtonClick(QObject* Sender);
    void ExecuteFunctionKeyCommand(int ACommand);
    // F9: Ctrl held checks the script, Shift held rebuilds; otherwise the bottom panel is
    // hidden, or shown on Check Results.
    void ExecuteF9OutputCommand();
    // Check Results shown, then the active script checked.
    void ExecuteF9CheckScriptCommand();
    // The package list filled when empty; with packages checked, Build Output shown and the
    // build started, else the Packages page shown.
    void ExecuteF9RebuildPackagesCommand();
    // F9 button pressed while the bottom panel shows; caption and hint from the keys held now
    // (none while another window is active).
    void UpdateFunctionKeyBarModifiers();
    // A caption wider than its button is drawn in a smaller size of the bar's font, so that it
    // shows whole; one that fits keeps the bar's font.
    void FitFunctionKeyCaption(QToolButton* AButton) const;
    // The main window's key events; true when the key was handled.
    bool FormKeyDown(QKeyEvent* Event);
    void FormKeyUp(QKeyEvent* Event);

    void ToggleCodeSearch();
    void UpdateCodeSearchToggleButton();
    void HandleCodeSearchVisibilityChanged(bool bVisible);
    // Hands the key's press and release to the active editor (queued), Shift in the events only:
    // nothing is injected into the system's keyboard state, so no modifier can stay held.
    // Nothing without an active editor.
    void SendKeyToActiveEditor(int AKey, bool bShift);
    // F4: Shift+F3 for the active editor.
    void SendShiftF3ToActiveEditor() { SendKeyToActiveEditor(Qt::Key_F3, true); }
    void ShowFunctionKeyHelp();
    void ActivateMainMenu();

    // The keyboard help text, section by section.
    static QStringList FunctionKeyHelpLines();
    // A section: an empty line unless the list is empty, the title, a line of dashes as long.
    static void AddHelpSection(QStringList& ALines, const QString& ATitle);
    // The shortcut padded to 20 columns (never cut), then the description.
    static void AddHelpShortcut(QStringList& ALines, const QString& AShortcut, const QString& ADescription);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // True for an event on its way to the main window's focused control (or the window itself),
    // seen once per key although it travels up the parents.
    bool IsMainWindowKeyTarget(QObject* Watched) const;
    void CreateButtons();
    void CreateActions();

    QWidget* mWindow;
    QMenuBar* mMenuBar;
    QWidget* mBar;
    QWidget* mBottomPanel;
    TQNDocumentManager& mDocuments;
    IQNBottomPanel& mBottomOutput;
    IQNPackageBuild& mPackages;
    const TQNControllerLink<IQNEditorCommands>& mEditor;
    const TQNControllerLink<IQNReferenceCommands>& mReferences;
    TQNFunctionBarActions mActions;
    std::array<QToolButton*, FunctionKeyCount> mButtons{};
    std::array<QFrame*, FunctionKeyCount - 1> mSeparators{};
    QAction* actSearchToggle = nullptr;
    QAction* actFunctionHelp = nullptr;
    QAction* actFindPreviousSelectedWord = nullptr;
    QAction* actActivateMainMenu = nullptr;
    QAction* mF9RebuildPackagesAction = nullptr; // Shift+F9, made by ConfigureActions
    bool bKeyPreview = false;
    bool bLayoutStopped = false;
};
