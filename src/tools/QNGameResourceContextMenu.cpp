/*
 * Builds a two-command popup menu that copies a resource's reference or a DynamicLoadObject
 * expression to the clipboard. Which resource to copy comes from the owner's callback, asked each
 * time the menu opens and again when a command fires. PopupFor must set the source control first;
 * without one, or without a callback, both commands are disabled and do nothing. The classic menu
 * painter is applied again on every opening, after the enabled states are updated.
 */
#include "QNGameResourceContextMenu.h"

#include "ClassicMenuPainter.h"
#include "QNResourceReferences.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

TQNGameResourceContextMenu::TQNGameResourceContextMenu(QObject* AOwner, TQNResolveGameResourceEvent AOnResolveResource)
    : QObject(AOwner), mOnResolveResource(std::move(AOnResolveResource))
{
    // The menu is created without a Qt parent, so the destructor deletes it.
    mPopupMenu = new QMenu;
    mCopyReferenceMenuItem = mPopupMenu->addAction(QStringLiteral("Copy Reference"));
    mCopyDynamicLoadObjectMenuItem = mPopupMenu->addAction(QStringLiteral("Copy DynamicLoadObject Code"));
    // Resolving runs before the menu appears, so the commands' enabled states match the control's
    // current resource.
    connect(mPopupMenu, &QMenu::aboutToShow, this, [this] {
        UpdateCommands();
        mMenuPainter->Apply();
    });
    connect(mCopyReferenceMenuItem, &QAction::triggered, this, &TQNGameResourceContextMenu::HandleCopyReference);
    connect(mCopyDynamicLoadObjectMenuItem, &QAction::triggered, this,
            &TQNGameResourceContextMenu::HandleCopyDynamicLoadObject);
    // The aboutToShow lambda only runs once the menu is shown, and by then mMenuPainter is set.
    mMenuPainter = new TClassicMenuPainter(this);
    mMenuPainter->SetMenu(mPopupMenu);
    mMenuPainter->Apply();
}

TQNGameResourceContextMenu::~TQNGameResourceContextMenu()
{
    delete mMenuPainter;
    mMenuPainter = nullptr;
    delete mPopupMenu;
}

void TQNGameResourceContextMenu::PopupFor(QWidget* ASourceControl, const QPoint& AScreenPoint)
{
    mSourceControl = ASourceControl;
    mPopupMenu->popup(AScreenPoint);
}

bool TQNGameResourceContextMenu::ResolvePopupResource()
{
    // Clearing first means any failure leaves grkNone and an empty reference, which
    // BuildDynamicLoadObjectCode turns into an empty string.
    mResolvedResourceKind = grkNone;
    mResolvedResourceReference.clear();
    // mSourceControl is a QPointer, so a control destroyed while the menu is open reads as null
    // here.
    if (!mSourceControl || !mOnResolveResource)
        return false;
    TQNGameResourceKind kind = grkNone;
    QString reference;
    const bool bResolved = mOnResolveResource(this, mSourceControl, kind, reference);
    // A reference made only of whitespace counts as nothing resolved.
    reference = reference.trimmed();
    if (!bResolved || kind == grkNone || reference.isEmpty())
        return false;
    mResolvedResourceKind = kind;
    mResolvedResourceReference = reference;
    return true;
}

void TQNGameResourceContextMenu::UpdateCommands()
{
    const bool bResolved = ResolvePopupResource();
    mCopyReferenceMenuItem->setEnabled(bResolved);
    mCopyDynamicLoadObjectMenuItem->setEnabled(bResolved);
}

QString TQNGameResourceContextMenu::BuildDynamicLoadObjectCode() const
{
    switch (mResolvedResourceKind) {
    case grkFont:
        return QNBuildDynamicLoadObjectCode(QStringLiteral("Font"), mResolvedResourceReference);
    case grkTexture:
        return QNBuildDynamicLoadObjectCode(QStringLiteral("Texture"), mResolvedResourceReference);
    case grkSound:
        return QNBuildDynamicLoadObjectCode(QStringLiteral("Sound"), mResolvedResourceReference);
    default:
        return QString();
    }
}

void TQNGameResourceContextMenu::HandleCopyReference()
{
    // Resolving again at click time copies what the control shows now, not what it showed when the
    // menu opened.
    if (ResolvePopupResource())
        QGuiApplication::clipboard()->setText(mResolvedResourceReference);
}

void TQNGameResourceContextMenu::HandleCopyDynamicLoadObject()
{
    if (!ResolvePopupResource())
        return;
    const QString code = BuildDynamicLoadObjectCode();
    // An empty code (for example grkNone) leaves the clipboard untouched.
    if (!code.isEmpty())
        QGuiApplication::clipboard()->setText(code);
}
