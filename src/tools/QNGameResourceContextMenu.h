#pragma once
// The resource browser's right-click menu for a font, a gallery tile or a sound: "Copy
// Reference" and "Copy DynamicLoadObject Code". It knows nothing of the browser: each time it
// opens and each time a command runs it asks its owner, through a callback, which resource the
// clicked control shows now, so a command always copies the current selection.
// UI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TClassicMenuPainter;

enum TQNGameResourceKind { grkNone, grkFont, grkTexture, grkSound };

// The resource a control shows: true with its kind and reference, else false.
using TQNResolveGameResourceEvent = std::function<bool(QObject* Sender, QWidget* ASourceControl,
                                                       TQNGameResourceKind& ResourceKind, QString& ResourceReference)>;

class TQNGameResourceContextMenu : public QObject {
    Q_OBJECT
public:
    TQNGameResourceContextMenu(QObject* AOwner, TQNResolveGameResourceEvent AOnResolveResource);
    ~TQNGameResourceContextMenu() override;

    // Remembers the control and opens the menu at the point (screen coordinates). The menu
    // runs without blocking; it stays open until the user picks a command or dismisses it.
    void PopupFor(QWidget* ASourceControl, const QPoint& AScreenPoint);

    QMenu* Menu() const { return mPopupMenu; }
    QAction* CopyReferenceAction() const { return mCopyReferenceMenuItem; }
    QAction* CopyDynamicLoadObjectAction() const { return mCopyDynamicLoadObjectMenuItem; }
    TQNGameResourceKind ResolvedResourceKind() const { return mResolvedResourceKind; }
    const QString& ResolvedResourceReference() const { return mResolvedResourceReference; }

    // Resolves again and enables both commands exactly when something is resolved (what opening
    // the menu does); for tests that do not open it.
    void UpdateCommands();
    // The code "Class(DynamicLoadObject("Package.Name", class'Class'))" for the resolved
    // resource; empty when nothing is resolved.
    QString BuildDynamicLoadObjectCode() const;

private:
    bool ResolvePopupResource();
    void HandleCopyReference();
    void HandleCopyDynamicLoadObject();

    QMenu* mPopupMenu = nullptr;
    QAction* mCopyReferenceMenuItem = nullptr;
    QAction* mCopyDynamicLoadObjectMenuItem = nullptr;
    TClassicMenuPainter* mMenuPainter = nullptr;
    QPointer<QWidget> mSourceControl;
    TQNResolveGameResourceEvent mOnResolveResource;
    TQNGameResourceKind mResolvedResourceKind = grkNone;
    QString mResolvedResourceReference;
};
