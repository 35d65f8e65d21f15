#pragma once
// The commands that close editor tabs: the tab pop-up menu (close the tabs to the right, to the
// left, all others, all unmodified ones) and the close glyph of the tab control. Before a
// modified document is closed the user is asked (QNPrompt) whether to save it; saving is the
// caller's callback, so that an untitled document can go through Save As.
//
// Ownership: owns the pop-up menu and its painter; the tab control and the document manager are
// borrowed and must outlive it (the main window frees it before the document manager).
// UI thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class TClassicMenuPainter;
class TQNDocument;
class TQNDocumentManager;

class TQNMainEditorTabs : public QObject {
    Q_OBJECT
public:
    // Saves the document; false when it was not saved (cancelled, refused or failed).
    using TQNSaveDocumentEvent = std::function<bool(TQNDocument& ADocument)>;
    using TQNAfterDocumentsClosedEvent = std::function<void()>;

    // Builds the pop-up, paints it in the classic look, makes it the tab control's pop-up menu
    // and, when the tab control is a TQNEditorPageControl, takes over its close requests.
    TQNMainEditorTabs(QObject* AOwner, QTabWidget* APageControl, TQNDocumentManager* ADocumentManager,
                      TQNSaveDocumentEvent ASaveDocument, TQNAfterDocumentsClosedEvent AAfterDocumentsClosed);
    ~TQNMainEditorTabs() override;

    // Closes the tab's document after the save question; calls the after-close callback when it
    // was closed. Nothing for an index without a document.
    void CloseTab(int ATabIndex);

    // The pop-up and its commands, enabled as they would be if it opened now.
    QMenu* Popup() const { return mPopup.get(); }
    QAction* CloseTabsToRightMenuItem() const { return mCloseTabsToRightMenuItem; }
    QAction* CloseTabsToLeftMenuItem() const { return mCloseTabsToLeftMenuItem; }
    QAction* CloseOtherTabsMenuItem() const { return mCloseOtherTabsMenuItem; }
    QAction* CloseUnmodifiedTabsMenuItem() const { return mCloseUnmodifiedTabsMenuItem; }
    void UpdatePopupItems();

private:
    TQNDocument* DocumentOfTab(int ATabIndex) const;
    int ActiveTabIndex() const;
    // Makes the document's tab active, asks about unsaved changes and closes it; false when it
    // stays open.
    bool TryCloseDocument(TQNDocument* ADocument);
    // Closes in order until one stays open; then activates KeepActive when it is still open.
    void CloseDocuments(const std::vector<TQNDocument*>& ADocuments, TQNDocument* AKeepActive);
    void CloseTabsToRight();
    void CloseTabsToLeft();
    void CloseOtherTabs();
    void CloseUnmodifiedTabs();

    QPointer<QTabWidget> mPageControl;
    TQNDocumentManager* mDocumentManager = nullptr;
    TQNSaveDocumentEvent mSaveDocument;
    TQNAfterDocumentsClosedEvent mAfterDocumentsClosed;
    std::unique_ptr<QMenu> mPopup;
    std::unique_ptr<TClassicMenuPainter> mPopupPainter;
    QAction* mCloseTabsToRightMenuItem = nullptr;
    QAction* mCloseTabsToLeftMenuItem = nullptr;
    QAction* mCloseOtherTabsMenuItem = nullptr;
    QAction* mCloseUnmodifiedTabsMenuItem = nullptr;
};
