/*
 * Closes editor tabs from a pop-up menu and from the tab control's close requests, asking whether
 * to save each modified document first. The constructor builds four menu actions and wires them to
 * the close commands, and it refreshes their enabled state each time the menu is about to show.
 * Each command maps tab indices to documents by matching each document's tab sheet against the tab
 * widget's page. It gathers those documents before closing any of them and hands them to
 * CloseDocuments, which stops at the first document that stays open. The after-close callback runs
 * at most once per command, and only when something was closed.
 */
#include "QNMainEditorTabs.h"

#include "ClassicMenuPainter.h"
#include "QNEditorPageControl.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"

#include <QMenu>
#include <QTabWidget>

namespace {

const QString SaveBeforeClosingQuestion = QStringLiteral("Document has been modified. Save it before closing?");

} // namespace

TQNMainEditorTabs::TQNMainEditorTabs(QObject* AOwner, QTabWidget* APageControl, TQNDocumentManager* ADocumentManager,
                                     TQNSaveDocumentEvent ASaveDocument,
                                     TQNAfterDocumentsClosedEvent AAfterDocumentsClosed)
    : QObject(AOwner), mPageControl(APageControl), mDocumentManager(ADocumentManager),
      mSaveDocument(std::move(ASaveDocument)), mAfterDocumentsClosed(std::move(AAfterDocumentsClosed)),
      mPopup(std::make_unique<QMenu>())
{
    mCloseTabsToRightMenuItem = mPopup->addAction(QStringLiteral("Close Tabs to the &Right"));
    mCloseTabsToLeftMenuItem = mPopup->addAction(QStringLiteral("Close Tabs to the &Left"));
    mPopup->addSeparator();
    mCloseOtherTabsMenuItem = mPopup->addAction(QStringLiteral("Close &Other Tabs"));
    mCloseUnmodifiedTabsMenuItem = mPopup->addAction(QStringLiteral("Close &Unmodified Tabs"));
    connect(mCloseTabsToRightMenuItem, &QAction::triggered, this, [this] { CloseTabsToRight(); });
    connect(mCloseTabsToLeftMenuItem, &QAction::triggered, this, [this] { CloseTabsToLeft(); });
    connect(mCloseOtherTabsMenuItem, &QAction::triggered, this, [this] { CloseOtherTabs(); });
    connect(mCloseUnmodifiedTabsMenuItem, &QAction::triggered, this, [this] { CloseUnmodifiedTabs(); });
    // Enabled states are worked out just before the menu shows, so they follow the active tab and
    // the modified flags at that moment.
    connect(mPopup.get(), &QMenu::aboutToShow, this, [this] { UpdatePopupItems(); });

    mPopupPainter = std::make_unique<TClassicMenuPainter>();
    mPopupPainter->SetMenu(mPopup.get());

    // The pop-up and the close glyph are hooked up only when the tab widget is a
    // TQNEditorPageControl; a plain QTabWidget gets neither.
    if (auto* pages = qobject_cast<TQNEditorPageControl*>(mPageControl.data())) {
        pages->SetPopupMenu(mPopup.get());
        pages->SetOnCloseTab([this](TQNEditorPageControl&, int ATabIndex) { CloseTab(ATabIndex); });
    }
}

TQNMainEditorTabs::~TQNMainEditorTabs()
{
    // The close callback captures this, so it is cleared here; the pop-up is cleared only while
    // the control still holds this object's menu, so a menu set later by someone else stays.
    if (auto* pages = qobject_cast<TQNEditorPageControl*>(mPageControl.data())) {
        if (pages->PopupMenu() == mPopup.get())
            pages->SetPopupMenu(nullptr);
        pages->SetOnCloseTab(nullptr);
    }
}

int TQNMainEditorTabs::ActiveTabIndex() const
{
    // Returns -1 when no tab is current, and also once the tab widget has been destroyed, because
    // the QPointer then reads null.
    return mPageControl ? mPageControl->currentIndex() : -1;
}

TQNDocument* TQNMainEditorTabs::DocumentOfTab(int ATabIndex) const
{
    // Returns null for a negative or too-large index, a missing manager or widget, or a page that
    // no document owns; for example, index -1 when no tab is active. The search is linear over all
    // documents.
    if (!mPageControl || !mDocumentManager || ATabIndex < 0 || ATabIndex >= mPageControl->count())
        return nullptr;
    const QWidget* sheet = mPageControl->widget(ATabIndex);
    for (int i = 0; i < mDocumentManager->DocumentCount(); ++i) {
        TQNDocument* document = mDocumentManager->DocumentAt(i);
        if (document->TabSheet() == sheet)
            return document;
    }
    return nullptr;
}

void TQNMainEditorTabs::UpdatePopupItems()
{
    const int count = mPageControl ? mPageControl->count() : 0;
    const int active = ActiveTabIndex();
    bool bAnyUnmodified = false;
    for (int i = 0; mDocumentManager && i < mDocumentManager->DocumentCount(); ++i)
        bAnyUnmodified = bAnyUnmodified || !mDocumentManager->DocumentAt(i)->Modified();
    // With 3 tabs and the active one at index 1, both Right and Left are enabled; with the active
    // one at index 2, Right is disabled because 2 < 2 fails.
    mCloseTabsToRightMenuItem->setEnabled(active >= 0 && active < count - 1);
    mCloseTabsToLeftMenuItem->setEnabled(active > 0);
    // Needs the active tab plus at least one other tab.
    mCloseOtherTabsMenuItem->setEnabled(count >= 2 && active >= 0);
    // This looks at every document of the manager, not only at those that have a tab.
    mCloseUnmodifiedTabsMenuItem->setEnabled(bAnyUnmodified);
}

bool TQNMainEditorTabs::TryCloseDocument(TQNDocument* ADocument)
{
    if (!ADocument || !mDocumentManager)
        return false;
    // The user sees which document the question is about.
    if (mPageControl && ADocument->TabSheet() && mPageControl->currentWidget() != ADocument->TabSheet())
        mPageControl->setCurrentWidget(ADocument->TabSheet());
    // Unmodified documents skip the question and go straight to the manager.
    if (ADocument->Modified()) {
        switch (QNPrompt(TQNPromptKind::Confirmation, SaveBeforeClosingQuestion, pbYes | pbNo | pbCancel)) {
        case pbYes:
            // A missing save callback counts as a failed save, so answering Yes never closes a
            // modified document unsaved.
            if (!mSaveDocument || !mSaveDocument(*ADocument))
                return false;
            break;
        case pbNo:
            break;
        // Cancel, or any other answer, keeps the document open.
        default:
            return false;
        }
    }
    // The result is whatever the manager reports, so the document can still stay open here.
    return mDocumentManager->CloseDocument(ADocument);
}

void TQNMainEditorTabs::CloseTab(int ATabIndex)
{
    TQNDocument* document = DocumentOfTab(ATabIndex);
    if (document && TryCloseDocument(document) && mAfterDocumentsClosed)
        mAfterDocumentsClosed();
}

void TQNMainEditorTabs::CloseDocuments(const std::vector<TQNDocument*>& ADocuments, TQNDocument* AKeepActive)
{
    bool bAnyClosed = false;
    for (TQNDocument* document : ADocuments) {
        // The batch stops at the first document that stays open; for example, Cancel on the second
        // of three leaves the second and third open while the first stays closed.
        if (!TryCloseDocument(document))
            break;
        bAnyClosed = true;
    }
    // Activated only while it is still open (it may have been one of those closed).
    if (AKeepActive && mPageControl && mDocumentManager) {
        for (int i = 0; i < mDocumentManager->DocumentCount(); ++i) {
            if (mDocumentManager->DocumentAt(i) == AKeepActive && AKeepActive->TabSheet()) {
                mPageControl->setCurrentWidget(AKeepActive->TabSheet());
                break;
            }
        }
    }
    // Runs once for the whole batch, and only when at least one document closed.
    if (bAnyClosed && mAfterDocumentsClosed)
        mAfterDocumentsClosed();
}

void TQNMainEditorTabs::CloseTabsToRight()
{
    const int active = ActiveTabIndex();
    if (active < 0)
        return;
    std::vector<TQNDocument*> documents;
    // All documents are collected before any close, because closing removes tabs and shifts the
    // indices that follow.
    for (int i = active + 1; mPageControl && i < mPageControl->count(); ++i) {
        if (TQNDocument* document = DocumentOfTab(i))
            documents.push_back(document);
    }
    // TryCloseDocument activates each tab it asks about, so the original active document is passed
    // along to be made current again afterwards.
    CloseDocuments(documents, DocumentOfTab(active));
}

void TQNMainEditorTabs::CloseTabsToLeft()
{
    const int active = ActiveTabIndex();
    // There is nothing to the left of the first tab.
    if (active <= 0)
        return;
    std::vector<TQNDocument*> documents;
    for (int i = 0; i < active; ++i) {
        if (TQNDocument* document = DocumentOfTab(i))
            documents.push_back(document);
    }
    CloseDocuments(documents, DocumentOfTab(active));
}

void TQNMainEditorTabs::CloseOtherTabs()
{
    const int active = ActiveTabIndex();
    if (active < 0 || !mPageControl)
        return;
    std::vector<TQNDocument*> documents;
    for (int i = 0; i < mPageControl->count(); ++i) {
        if (i == active)
            continue;
        if (TQNDocument* document = DocumentOfTab(i))
            documents.push_back(document);
    }
    CloseDocuments(documents, DocumentOfTab(active));
}

void TQNMainEditorTabs::CloseUnmodifiedTabs()
{
    if (!mPageControl)
        return;
    // The active document is read before closing starts, because closing switches the current tab.
    TQNDocument* active = DocumentOfTab(ActiveTabIndex());
    std::vector<TQNDocument*> documents;
    for (int i = 0; i < mPageControl->count(); ++i) {
        TQNDocument* document = DocumentOfTab(i);
        if (document && !document->Modified())
            documents.push_back(document);
    }
    // An unmodified active document goes with the others.
    CloseDocuments(documents, active && active->Modified() ? active : nullptr);
}
