// Resource references in the browser: the entry points that ask for one resource, finding the
// list item a reference names, the pending selection that selects it once the scan has
// published it, and the resource context menu's answer for the clicked control.

#include "uFrmResourceBrowser.h"

#include "QNGameResourceContextMenu.h"
#include "QNMessageName.h"
#include "QNResourceReferences.h"
#include "uFrmResourceBrowserTextures.h"

#include <QLabel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTabWidget>

// The pending selection is recorded before the browser is configured and shown, so it is already
// in place for TryApplyPendingResourceSelection. ShowFont and ShowSound follow the same pattern.
void TfrmResourceBrowser::ShowTexture(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                      const QString& AGameIniFileName, const QString& ATextureReference)
{
    SetPendingResourceSelection(gfprkTexture, ATextureReference);
    ConfigureAndShowBrowser(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
}

void TfrmResourceBrowser::ShowFont(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                   const QString& AGameIniFileName, const QString& AFontReference)
{
    SetPendingResourceSelection(gfprkFont, AFontReference);
    ConfigureAndShowBrowser(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
}

void TfrmResourceBrowser::ShowSound(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                    const QString& AGameIniFileName, const QString& ASoundReference)
{
    SetPendingResourceSelection(gfprkSound, ASoundReference);
    ConfigureAndShowBrowser(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
}

// Only the object path taken from the reference is stored. gfprkNone always clears the reference.
void TfrmResourceBrowser::SetPendingResourceSelection(TQNGameFontPendingResourceKind AKind, const QString& AReference)
{
    mPendingResourceKind = AKind;
    mPendingResourceReference = AKind == gfprkNone ? QString() : ExtractResourceObjectPath(AReference);
}

// Compares case-insensitively against the trimmed EditPackages names, then the package names of
// the texture, sound and font items, in a linear scan. An empty name is never known.
bool TfrmResourceBrowser::ResourcePackageIsKnown(const QString& APackageName) const
{
    if (APackageName.isEmpty())
        return false;
    const auto same = [&](const QString& AName) { return AName.compare(APackageName, Qt::CaseInsensitive) == 0; };
    for (const QString& name : mEditPackageNames)
        if (same(name.trimmed()))
            return true;
    for (const TQNGameFontListItem& item : mTextureItems)
        if (same(item.PackageName))
            return true;
    for (const TQNGameSoundListItem& item : mSoundItems)
        if (same(item.PackageName))
            return true;
    for (const TQNGameFontListItem& item : mFontItems)
        if (same(ParseFontReference(item.Reference, item.PackageFileName).PackageName))
            return true;
    return false;
}

// Adapts texture and sound items to the name parts QNResolveResourceItem compares.
template <typename TItem>
static TQNResourceNameParts ItemNames(const TItem& AItem)
{
    return {AItem.PackageName, AItem.GroupName, AItem.ObjectName};
}

// Index is a display row of the sort model, not an index into mFontItems, which is what
// SelectFontRow expects. A negative result means not found.
bool TfrmResourceBrowser::TryResolveFontIndex(const QString& AReference, int& Index) const
{
    const auto known = [this](const QString& AName) { return ResourcePackageIsKnown(AName); };
    // Fonts are searched in display order; their names come from their references.
    Index = int(
        QNResolveResourceItem(AReference, mEditPackageNames, known, mFontSortModel->rowCount(), [this](qsizetype ARow) {
            const TQNGameFontListItem* item = FontItemAtRow(int(ARow));
            return item ? ParseFontReference(item->Reference, item->PackageFileName) : TQNResourceNameParts();
        }));
    return Index >= 0;
}

// Unlike fonts, textures and sounds resolve to an index into the item list itself.
bool TfrmResourceBrowser::TryResolveTextureItem(const QString& AReference, int& ItemIndex) const
{
    const auto known = [this](const QString& AName) { return ResourcePackageIsKnown(AName); };
    ItemIndex = int(QNResolveResourceItem(AReference, mEditPackageNames, known, mTextureItems.size(),
                                          [this](qsizetype AIndex) { return ItemNames(mTextureItems[AIndex]); }));
    return ItemIndex >= 0;
}

bool TfrmResourceBrowser::TryResolveSoundItem(const QString& AReference, int& ItemIndex) const
{
    const auto known = [this](const QString& AName) { return ResourcePackageIsKnown(AName); };
    ItemIndex = int(QNResolveResourceItem(AReference, mEditPackageNames, known, mSoundItems.size(),
                                          [this](qsizetype AIndex) { return ItemNames(mSoundItems[AIndex]); }));
    return ItemIndex >= 0;
}

// Records the error for the tab, shows it in that tab's status label, writes it to the log, and
// switches to the tab so the message is seen.
void TfrmResourceBrowser::ReportPendingResourceNotFound(int ATab, QLabel* AStatus, QString& ALastError,
                                                        const QString& AText)
{
    ALastError = AText;
    AStatus->setText(AText);
    WriteLog(QStringLiteral("Error: Game Font/Texture/Sound Browser: ") + AText);
    pcBrowser->setCurrentIndex(ATab);
}

// Called while the scan is still publishing items. A miss before bFontListLoaded leaves the
// request pending for a later call. At the final attempt the request is cleared first, so a
// not-found report happens only once.
void TfrmResourceBrowser::TryApplyPendingResourceSelection()
{
    if (mPendingResourceKind == gfprkNone)
        return;
    // A request without a reference can never match, so it is dropped.
    if (mPendingResourceReference.isEmpty()) {
        mPendingResourceKind = gfprkNone;
        return;
    }
    const TQNGameFontPendingResourceKind kind = mPendingResourceKind;
    const QString path = mPendingResourceReference;
    // Once the scan is complete this is the last attempt.
    const bool bLastAttempt = bFontListLoaded;
    if (bLastAttempt)
        SetPendingResourceSelection(gfprkNone, QString());

    if (kind == gfprkFont) {
        int row = -1;
        if (TryResolveFontIndex(path, row)) {
            // Tab indexes are fixed here: 0 is fonts, 1 is textures and 2 is sounds.
            pcBrowser->setCurrentIndex(0);
            SelectFontRow(row);
            lstFonts->setFocus();
            SetPendingResourceSelection(gfprkNone, QString());
        } else if (bLastAttempt) {
            ReportPendingResourceNotFound(
                0, lblStatus, mLastResourceError,
                QStringLiteral("Font %1 was not found in the EditPackages search order.").arg(QNMessageName(path)));
        }
        return;
    }
    if (kind == gfprkSound) {
        int index = -1;
        if (TryResolveSoundItem(path, index)) {
            pcBrowser->setCurrentIndex(2);
            SelectSoundItem(&mSoundItems.at(index));
            SetPendingResourceSelection(gfprkNone, QString());
        } else if (bLastAttempt) {
            ReportPendingResourceNotFound(
                2, lblSoundStatus, mLastSoundResourceError,
                QStringLiteral("Sound %1 was not found in the package search paths.").arg(QNMessageName(path)));
        }
        return;
    }
    int index = -1;
    if (TryResolveTextureItem(path, index)) {
        pcBrowser->setCurrentIndex(1);
        // If the gallery cannot select the item yet, the request stays pending for a later call.
        // At the final attempt it was already cleared, so nothing more happens.
        if (SelectTextureItem(index)) {
            SetPendingResourceSelection(gfprkNone, QString());
            // Remembers the index when it was selected before the scan finished. It is -1 when
            // selected at the final attempt.
            mKeptPendingTextureIndex = bLastAttempt ? -1 : index;
        }
    } else if (bLastAttempt) {
        ReportPendingResourceNotFound(
            1, lblTextureStatus, mLastTextureResourceError,
            QStringLiteral("Texture %1 was not found in the EditPackages search order.").arg(QNMessageName(path)));
    }
}

// The index is range-checked before the gallery receives a pointer into mTextureItems.
bool TfrmResourceBrowser::SelectTextureItem(int ATextureItemIndex)
{
    return ATextureItemIndex >= 0 && ATextureItemIndex < mTextureItems.size() &&
           mTextureGallery->SelectTextureItem(&mTextureItems[ATextureItemIndex]);
}

// ---------------------------------------------------------------------------------------------
// Resource context menu

void TfrmResourceBrowser::CreateResourceContextMenu()
{
    // The menu asks the browser, at popup time, which resource belongs to the clicked control.
    mResourceContextMenu = new TQNGameResourceContextMenu(
        this, [this](QObject*, QWidget* ASourceControl, TQNGameResourceKind& ResourceKind, QString& ResourceReference) {
            return ResolveContextMenuResource(ASourceControl, ResourceKind, ResourceReference);
        });
}

// One entry per control; registering the same control again replaces its entry. The reference is
// produced only when the menu is resolved.
void TfrmResourceBrowser::RegisterContextMenuSource(QWidget* AControl, TQNGameResourceKind AKind,
                                                    std::function<QString()> ACurrentReference)
{
    mContextMenuSources[AControl] = {AKind, std::move(ACurrentReference)};
}

// The font list is resolved from its current row; other controls are resolved from their
// registered callback. A known kind with an empty or missing reference still gives grkNone and
// false.
bool TfrmResourceBrowser::ResolveContextMenuResource(QWidget* ASourceControl, TQNGameResourceKind& ResourceKind,
                                                     QString& ResourceReference) const
{
    ResourceKind = grkNone;
    ResourceReference.clear();
    if (ASourceControl && ASourceControl == lstFonts) {
        if (const TQNGameFontListItem* item = SelectedFontItem()) {
            ResourceKind = grkFont;
            ResourceReference = item->Reference.trimmed();
        }
    } else if (const auto source = mContextMenuSources.find(ASourceControl); source != mContextMenuSources.end()) {
        ResourceKind = source->second.Kind;
        if (source->second.CurrentReference)
            ResourceReference = source->second.CurrentReference().trimmed();
    }
    if (ResourceReference.isEmpty()) {
        ResourceKind = grkNone;
        return false;
    }
    return true;
}
