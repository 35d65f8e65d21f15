/*
 * Keeps the Back, Forward and Show Find References controls in step with the document manager's
 * navigation history, and moves through that history. The constructor connects the manager's
 * history-changed signal to UpdateButtons, which enables each action and button from the manager's
 * state and from the find-references query. GoBack, GoForward and a pick from either drop-down
 * list all move through the manager. They then refresh the buttons and call the focus callback.
 * Each drop-down list is refilled from the history just before it pops up and is styled by its own
 * menu painter.
 */
#include "QNMainNavigationHistory.h"

#include "ClassicMenuPainter.h"
#include "QNDocumentManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>

TQNMainNavigationHistory::TQNMainNavigationHistory(
    QObject* AOwner, TQNDocumentManager* ADocumentManager, QWidget* ANavigationPanel, QAction* ABackAction,
    QAction* AForwardAction, QAction* AShowFindReferencesAction, QAbstractButton* ABackButton,
    QAbstractButton* ABackDropDownButton, QAbstractButton* AForwardButton, QAbstractButton* AForwardDropDownButton,
    QAbstractButton* AShowFindReferencesButton, QMenu* ABackPopup, QMenu* AForwardPopup,
    TQNBooleanQueryEvent AHasFindReferences, TQNSimpleEvent AFocusActiveEditor)
    : QObject(AOwner), mDocumentManager(ADocumentManager), mNavigationPanel(ANavigationPanel), mBackAction(ABackAction),
      mForwardAction(AForwardAction), mShowFindReferencesAction(AShowFindReferencesAction), mBackButton(ABackButton),
      mBackDropDownButton(ABackDropDownButton), mForwardButton(AForwardButton),
      mForwardDropDownButton(AForwardDropDownButton), mShowFindReferencesButton(AShowFindReferencesButton),
      mBackPopup(ABackPopup), mForwardPopup(AForwardPopup), mHasFindReferences(std::move(AHasFindReferences)),
      mFocusActiveEditor(std::move(AFocusActiveEditor))
{
    // Each popup has its own painter, and BuildPopup applies it again after refilling that menu.
    mBackPainter = std::make_unique<TClassicMenuPainter>();
    mBackPainter->SetMenu(mBackPopup);
    mForwardPainter = std::make_unique<TClassicMenuPainter>();
    mForwardPainter->SetMenu(mForwardPopup);
    // Without a document manager, history changes are never connected, and every navigation method
    // returns without doing anything.
    if (mDocumentManager)
        connect(mDocumentManager, &TQNDocumentManager::NavigationHistoryChanged, this,
                &TQNMainNavigationHistory::HandleHistoryChanged);
}

TQNMainNavigationHistory::~TQNMainNavigationHistory() = default;

void TQNMainNavigationHistory::Configure()
{
    if (mNavigationPanel) {
        mNavigationPanel->setFixedHeight(NavigationPanelHeight);
        mNavigationPanel->setAttribute(Qt::WA_AlwaysShowToolTips);
        mNavigationPanel->setVisible(true);
    }
    UpdateButtons();
}

void TQNMainNavigationHistory::UpdateButtons()
{
    // A missing manager or query callback leaves the matching controls disabled rather than
    // failing.
    const bool bBack = mDocumentManager && mDocumentManager->CanNavigateBack();
    const bool bForward = mDocumentManager && mDocumentManager->CanNavigateForward();
    const bool bResults = mHasFindReferences && mHasFindReferences();
    // One helper serves both actions and widgets; a null target fails both casts and is skipped.
    auto enable = [](QObject* Target, bool bEnabled) {
        if (auto* action = qobject_cast<QAction*>(Target))
            action->setEnabled(bEnabled);
        else if (auto* widget = qobject_cast<QWidget*>(Target))
            widget->setEnabled(bEnabled);
    };
    for (QObject* target : {static_cast<QObject*>(mBackAction), static_cast<QObject*>(mBackButton),
                            static_cast<QObject*>(mBackDropDownButton)})
        enable(target, bBack);
    for (QObject* target : {static_cast<QObject*>(mForwardAction), static_cast<QObject*>(mForwardButton),
                            static_cast<QObject*>(mForwardDropDownButton)})
        enable(target, bForward);
    for (QObject* target :
         {static_cast<QObject*>(mShowFindReferencesAction), static_cast<QObject*>(mShowFindReferencesButton)})
        enable(target, bResults);
}

void TQNMainNavigationHistory::AfterMove()
{
    // Runs after the manager has moved, so the enabled states reflect the new history index before
    // focus goes to the active editor.
    UpdateButtons();
    if (mFocusActiveEditor)
        mFocusActiveEditor();
}

void TQNMainNavigationHistory::GoBack()
{
    if (!mDocumentManager)
        return;
    mDocumentManager->NavigateBack();
    AfterMove();
}

void TQNMainNavigationHistory::GoForward()
{
    if (!mDocumentManager)
        return;
    mDocumentManager->NavigateForward();
    AfterMove();
}

void TQNMainNavigationHistory::ShowBackPopup(QWidget* AButton)
{
    ShowPopup(mBackPopup, AButton, true);
}

void TQNMainNavigationHistory::ShowForwardPopup(QWidget* AButton)
{
    ShowPopup(mForwardPopup, AButton, false);
}

void TQNMainNavigationHistory::HandleHistoryChanged()
{
    UpdateButtons();
}

void TQNMainNavigationHistory::BuildPopup(QMenu* APopup, bool bBack)
{
    if (!APopup || !mDocumentManager)
        return;
    APopup->clear();
    const int current = mDocumentManager->NavigationHistoryIndex();
    const int count = mDocumentManager->NavigationHistoryCount();
    // Back walks down from the entry before the current one, forward walks up from the one after,
    // nearest first, at most MaxPopupItems. Example: index 5 of 8 lists 4, 3, 2, 1, 0 for back and
    // 6, 7 for forward.
    const int step = bBack ? -1 : 1;
    int added = 0;
    for (int index = current + step; index >= 0 && index < count && added < MaxPopupItems; index += step, ++added) {
        QString caption = mDocumentManager->NavigationHistoryCaption(index);
        // Doubling each ampersand keeps a caption's & from being taken as a mnemonic marker.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = APopup->addAction(caption);
        item->setData(index);
        // The lambda captures the absolute history index, so a pick jumps straight to that entry
        // instead of stepping one at a time.
        connect(item, &QAction::triggered, this, [this, index] { HandleMenuItemClick(index); });
    }
    TClassicMenuPainter* painter = APopup == mBackPopup ? mBackPainter.get() : mForwardPainter.get();
    painter->Apply();
}

void TQNMainNavigationHistory::ShowPopup(QMenu* APopup, QWidget* AButton, bool bBack)
{
    BuildPopup(APopup, bBack);
    // With nothing in that direction the menu stays hidden.
    if (!APopup || APopup->actions().isEmpty())
        return;
    // Places the menu one pixel below the button's lower-left corner, or at the mouse pointer when
    // no button is given.
    const QPoint at = AButton ? AButton->mapToGlobal(AButton->rect().bottomLeft() + QPoint(0, 1)) : QCursor::pos();
    APopup->popup(at);
}

void TQNMainNavigationHistory::HandleMenuItemClick(int AHistoryIndex)
{
    if (!mDocumentManager)
        return;
    mDocumentManager->NavigateToHistoryIndex(AHistoryIndex);
    AfterMove();
}
