#pragma once
// The Back and Forward buttons of the navigation bar, each with a drop-down button listing the
// previous or next navigation points, and the matching main-window actions, bound to the
// navigation history the document manager keeps: enabled as the history changes, moving
// through it, and building the drop-down menus (nearest point first, at most 20, "&" shown as
// written). The command that shows the latest find-references results is enabled here too,
// when the main window gives it.
//
// Ownership: owns the two menu painters; the document manager, panel, actions, buttons and
// pop-up menus are borrowed from the main window, which frees this before them. It binds the
// manager's history-changed event and clears it when it goes. UI thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;
class TClassicMenuPainter;
class TQNDocumentManager;

class TQNMainNavigationHistory : public QObject {
    Q_OBJECT
public:
    // At most this many entries in a drop-down menu.
    static constexpr int MaxPopupItems = 20;
    static constexpr int NavigationPanelHeight = 26;

    using TQNBooleanQueryEvent = std::function<bool()>;
    using TQNSimpleEvent = std::function<void()>;

    // Every pointer may be null (the show-results action and button, the query and the callback
    // are optional).
    TQNMainNavigationHistory(QObject* AOwner, TQNDocumentManager* ADocumentManager, QWidget* ANavigationPanel,
                             QAction* ABackAction, QAction* AForwardAction, QAction* AShowFindReferencesAction,
                             QAbstractButton* ABackButton, QAbstractButton* ABackDropDownButton,
                             QAbstractButton* AForwardButton, QAbstractButton* AForwardDropDownButton,
                             QAbstractButton* AShowFindReferencesButton, QMenu* ABackPopup, QMenu* AForwardPopup,
                             TQNBooleanQueryEvent AHasFindReferences, TQNSimpleEvent AFocusActiveEditor);
    ~TQNMainNavigationHistory() override;

    // Shows the navigation panel at the top, 26 pixels high, then UpdateButtons.
    void Configure();
    void UpdateButtons();
    void GoBack();
    void GoForward();
    // Builds the menu and pops it up under the button when it has items.
    void ShowBackPopup(QWidget* AButton);
    void ShowForwardPopup(QWidget* AButton);
    void HandleHistoryChanged();

private:
    void BuildPopup(QMenu* APopup, bool bBack);
    void ShowPopup(QMenu* APopup, QWidget* AButton, bool bBack);
    void HandleMenuItemClick(int AHistoryIndex);
    void AfterMove();

    TQNDocumentManager* mDocumentManager = nullptr;
    QPointer<QWidget> mNavigationPanel;
    QPointer<QAction> mBackAction;
    QPointer<QAction> mForwardAction;
    QPointer<QAction> mShowFindReferencesAction;
    QPointer<QAbstractButton> mBackButton;
    QPointer<QAbstractButton> mBackDropDownButton;
    QPointer<QAbstractButton> mForwardButton;
    QPointer<QAbstractButton> mForwardDropDownButton;
    QPointer<QAbstractButton> mShowFindReferencesButton;
    QPointer<QMenu> mBackPopup;
    QPointer<QMenu> mForwardPopup;
    std::unique_ptr<TClassicMenuPainter> mBackPainter;
    std::unique_ptr<TClassicMenuPainter> mForwardPainter;
    TQNBooleanQueryEvent mHasFindReferences;
    TQNSimpleEvent mFocusActiveEditor;
};
