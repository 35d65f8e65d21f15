/*
 * Builds and drives the browser's Textures tab: package and group combos and display settings
 * above a scroll area whose viewport is the OpenGL preview control, or a message where OpenGL is
 * missing. A package choice rebuilds the group list, and a group choice rebuilds the filtered list
 * of indices into the browser's texture items. That rebuild drops selection, hint and scroll,
 * resizes the bar's range and asks the browser's gallery loader for the tiles near the viewport. A
 * 16 ms timer runs only while the tab is the current page; it notices size and scroll changes,
 * restarts loads and passes elapsed seconds to the procedural tiles. bUpdatingLists mutes the
 * combo handlers during programmatic refills, and bTextureBrowserLoadPending holds a
 * non-cancelling load until the running one reports back.
 */
#include "uFrmResourceBrowserTextures.h"

#include "QNOpenGLPreview.h"
#include "uFrmColorPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Interval of the viewport timer, about 62 ticks a second; the animation uses measured elapsed
// time, not this value.
constexpr int kViewportTimerMs = 16;

// A caption tied to its control with setBuddy; it gets its parent when the layout that adds it is
// installed.
QLabel* MakeLabel(const QString& AText, QWidget* ABuddy)
{
    auto* label = new QLabel(AText);
    label->setBuddy(ABuddy);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The scroll box

TQNTextureGalleryScrollArea::TQNTextureGalleryScrollArea(QWidget* AParent) : QAbstractScrollArea(AParent)
{
    // No sideways scrolling: the layout wraps tiles to the client width, so the horizontal range
    // stays 0..0.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setSingleStep(TQNTextureGalleryTab::kLineStep);
    // With tracking, valueChanged fires during a drag, so the handler in CreateControls can move
    // the viewport while the thumb is held.
    verticalScrollBar()->setTracking(true);
    // Tracking on the area and its viewport delivers move events with no button pressed, which the
    // hover hint needs.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Black behind the viewport, visible wherever the viewport does not cover the area.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

// Returns mPreviewControl, which stays nullptr in the message branch, so callers must check it
// before use.
TQNOpenGLPreviewControl* TQNTextureGalleryScrollArea::CreateViewport()
{
    // A message in the control's place: an OpenGL widget on a display without OpenGL would
    // bring the window down at its first paint.
    QWidget* control = nullptr;
    if (QNOpenGLPreviewAvailable())
        control = mPreviewControl = new TQNOpenGLPreviewControl;
    else
        control = QNCreateOpenGLUnavailableLabel(
            QStringLiteral("OpenGL is not available on this display, so textures cannot be previewed."));
    // The replacement viewport needs tracking set again; the constructor's setting applied to the
    // viewport it replaces.
    control->setMouseTracking(true);
    // setViewport makes the area the new widget's parent and owner.
    setViewport(control);
    return mPreviewControl;
}

// Returning false leaves these events to the viewport's own handlers and skips the area's paint
// and resize handling. Every other event, mouse and wheel included, goes through the base class,
// which calls the handlers below.
bool TQNTextureGalleryScrollArea::viewportEvent(QEvent* AEvent)
{
    // The viewport paints and resizes itself; the scroll box only routes input.
    switch (AEvent->type()) {
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::UpdateRequest:
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(AEvent);
    }
}

void TQNTextureGalleryScrollArea::mouseMoveEvent(QMouseEvent* AEvent)
{
    // An unset handler leaves the event unhandled; the base class is not called for mouse events.
    if (OnMouseMove)
        OnMouseMove(AEvent);
}

void TQNTextureGalleryScrollArea::mousePressEvent(QMouseEvent* AEvent)
{
    if (OnMouseDown)
        OnMouseDown(AEvent);
}

void TQNTextureGalleryScrollArea::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (OnMouseUp)
        OnMouseUp(AEvent);
}

// The handler decides first; if it leaves the event ignored, as the tab does with an empty
// gallery, the base class scrolls the bar by the wheel as usual.
void TQNTextureGalleryScrollArea::wheelEvent(QWheelEvent* AEvent)
{
    if (OnMouseWheel)
        OnMouseWheel(AEvent);
    if (!AEvent->isAccepted())
        QAbstractScrollArea::wheelEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
// The tab

TQNTextureGalleryTab::TQNTextureGalleryTab(TfrmResourceBrowser* ABrowser, QWidget* AParent)
    : QWidget(AParent), mBrowser(ABrowser)
{
    // CreateGalleryViewport uses scrTexturePreview and the handlers set up in CreateControls, so
    // it must run second.
    CreateControls();
    CreateGalleryViewport();
    connect(mBrowser, &TfrmResourceBrowser::GalleryTexturesLoaded, this,
            [this](bool bSizeChanged) { HandleGalleryTexturesLoaded(bSizeChanged); });
    connect(mBrowser, &TfrmResourceBrowser::TextureBrowserSettingsLoaded, this,
            [this] { ApplyTextureBrowserSettings(); });
    // Default tile menu: the browser's resource context menu, skipped when the browser has none.
    // SetOnTileContextMenu can replace it.
    mOnTileContextMenu = [this](QWidget* AControl, const QPoint& AGlobalPos) {
        if (TQNGameResourceContextMenu* menu = mBrowser->ResourceContextMenu())
            menu->PopupFor(AControl, AGlobalPos);
    };
    // The clock starts before the timer so nsecsElapsed is valid on the first tick.
    mTickClock.start();
    tmrTextureViewport->start();
}

TQNTextureGalleryTab::~TQNTextureGalleryTab()
{
    // The timer is a child and is deleted only after this body has run, so it is stopped here
    // first.
    tmrTextureViewport->stop();
}

void TQNTextureGalleryTab::CreateControls()
{
    cmbTexturePackage = new QComboBox;
    cmbTexturePackage->setToolTip(QStringLiteral("Choose the Unreal package whose textures should be displayed."));
    // Stays disabled until RebuildTexturePackageList finds at least one package name.
    cmbTexturePackage->setEnabled(false);
    cmbTexturePackage->setMinimumContentsLength(16);
    cmbTextureGroup = new QComboBox;
    cmbTextureGroup->setToolTip(
        QStringLiteral("Choose <ALL>, <Root>, or a named texture group inside the selected package."));
    cmbTextureGroup->setEnabled(false);
    cmbTextureGroup->setMinimumContentsLength(12);
    cmbTextureScale = new QComboBox;
    cmbTextureScale->addItems(QNTextureDisplayModeTexts());
    // Starting mode, replaced by the browser's saved settings when ApplyTextureBrowserSettings
    // runs.
    cmbTextureScale->setCurrentIndex(tdmTiled128);
    cmbTextureScale->setToolTip(QStringLiteral("Choose either true-scale rendering or a fixed tiled thumbnail size."));
    chkTextureBilinearFiltering = new QCheckBox(QStringLiteral("Bilinear filtering"));
    chkTextureBilinearFiltering->setToolTip(
        QStringLiteral("Smooth scaled texture thumbnails with bilinear filtering."));
    chkTextureMasked = new QCheckBox(QStringLiteral("Force masked"));
    chkTextureMasked->setToolTip(QStringLiteral("Force palette index 0 to be transparent for P8 and MONO textures."));
    cmbTextureBackground = new QComboBox;
    cmbTextureBackground->addItems(QNGameFontBackgroundItems());
    cmbTextureBackground->setCurrentIndex(gfbCheckerDark);
    cmbTextureBackground->setToolTip(QStringLiteral("Choose a checkerboard or solid gallery background."));
    btnTextureCustomBackgroundColor = new QPushButton(QStringLiteral("Custom color..."));
    btnTextureCustomBackgroundColor->setToolTip(QStringLiteral("Open the custom RGB background color dialog."));
    // Enabled only while the background kind is custom; cmbTextureBackgroundChange keeps this in
    // line.
    btnTextureCustomBackgroundColor->setEnabled(false);
    shpTextureCustomBackgroundColor = new QFrame;
    shpTextureCustomBackgroundColor->setFixedSize(22, 22);
    shpTextureCustomBackgroundColor->setFrameShape(QFrame::Box);
    shpTextureCustomBackgroundColor->setAutoFillBackground(true);
    // Paints the swatch with the starting colour. Its repaint request does nothing yet, because
    // the preview control is made later, in CreateGalleryViewport.
    SetTextureCustomBackgroundColor(mTextureCustomBackgroundColor);

    scrTexturePreview = new TQNTextureGalleryScrollArea;
    scrTexturePreview->OnMouseMove = [this](QMouseEvent* AEvent) { HandleTexturePreviewMouseMove(AEvent); };
    scrTexturePreview->OnMouseDown = [this](QMouseEvent* AEvent) { HandleTexturePreviewMouseDown(AEvent); };
    scrTexturePreview->OnMouseUp = [this](QMouseEvent* AEvent) { HandleTexturePreviewMouseUp(AEvent); };
    scrTexturePreview->OnMouseWheel = [this](QWheelEvent* AEvent) { scrTexturePreviewMouseWheel(AEvent); };

    tmrTextureViewport = new QTimer(this);
    tmrTextureViewport->setInterval(kViewportTimerMs);
    // A precise timer keeps ticks close to the 16 ms interval for smoother animation.
    tmrTextureViewport->setTimerType(Qt::PreciseTimer);

    // Captions sit in row 0 and their controls in row 1; the stretch on column 6 keeps the
    // controls packed to the left.
    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(MakeLabel(QStringLiteral("Package"), cmbTexturePackage), 0, 0);
    controls->addWidget(cmbTexturePackage, 1, 0);
    controls->addWidget(MakeLabel(QStringLiteral("Group"), cmbTextureGroup), 0, 1);
    controls->addWidget(cmbTextureGroup, 1, 1);
    controls->addWidget(MakeLabel(QStringLiteral("Display mode"), cmbTextureScale), 0, 2);
    controls->addWidget(cmbTextureScale, 1, 2);
    controls->addWidget(MakeLabel(QStringLiteral("Background"), cmbTextureBackground), 0, 3);
    controls->addWidget(cmbTextureBackground, 1, 3);
    auto* colour = new QHBoxLayout;
    colour->addWidget(btnTextureCustomBackgroundColor);
    colour->addWidget(shpTextureCustomBackgroundColor);
    controls->addLayout(colour, 1, 4);
    controls->addWidget(chkTextureBilinearFiltering, 0, 5);
    controls->addWidget(chkTextureMasked, 1, 5);
    controls->setColumnStretch(6, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    // Stretch 1 gives the gallery all height left over by the control rows.
    layout->addWidget(scrTexturePreview, 1);

    // The user's own choice ends a pending selection's hold on the gallery.
    connect(cmbTexturePackage, &QComboBox::currentIndexChanged, this, [this] {
        // Set while lists are refilled in code, so a refill does not trigger a rebuild chain; the
        // refilling method runs the next step itself, once.
        if (bUpdatingLists)
            return;
        mBrowser->mKeptPendingTextureIndex = -1;
        // Package change leads to a group list rebuild, which in turn rebuilds the filtered items.
        RebuildTextureGroupList();
    });
    connect(cmbTextureGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (bUpdatingLists)
            return;
        mBrowser->mKeptPendingTextureIndex = -1;
        RebuildFilteredTextureItems();
    });
    connect(cmbTextureScale, &QComboBox::currentIndexChanged, this, [this] { cmbTextureScaleChange(); });
    connect(chkTextureBilinearFiltering, &QCheckBox::toggled, this, [this] {
        // Filtering changes only how tiles are drawn, so a repaint is enough and nothing reloads.
        InvalidateTexturePreview();
        SettingsChanged();
    });
    connect(chkTextureMasked, &QCheckBox::toggled, this, [this] { chkTextureMaskedClick(); });
    connect(cmbTextureBackground, &QComboBox::currentIndexChanged, this, [this] { cmbTextureBackgroundChange(); });
    connect(btnTextureCustomBackgroundColor, &QPushButton::clicked, this,
            [this] { btnTextureCustomBackgroundColorClick(); });
    connect(scrTexturePreview->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Dragging the bar: the viewport follows at once rather than at the next tick.
        if (ScrollPosition() != mLastTextureScrollPosition)
            tmrTextureViewportTimer();
    });
    connect(tmrTextureViewport, &QTimer::timeout, this, [this] { tmrTextureViewportTimer(); });
}

void TQNTextureGalleryTab::CreateGalleryViewport()
{
    mTexturePreviewControl = scrTexturePreview->CreateViewport();
    // Applies to whichever viewport was made, the control or the message.
    GalleryControl()->setMinimumSize(kMinimumViewport, kMinimumViewport);
    // Only the OpenGL control renders; the message has no render callback.
    if (mTexturePreviewControl)
        mTexturePreviewControl->SetOnRender([this](TQNOpenGLPreviewControl*, TQNOpenGLPreviewSurface& ASurface) {
            HandleTexturePreviewRender(ASurface);
        });
    // The menu source yields the selected tile's reference, or an empty string when no tile is
    // selected.
    mBrowser->RegisterContextMenuSource(GalleryControl(), grkTexture, [this] {
        const TQNGameFontListItem* item = SelectedTextureItem();
        return item ? item->Reference : QString();
    });
}

QWidget* TQNTextureGalleryTab::GalleryControl() const
{
    return scrTexturePreview->viewport();
}

bool TQNTextureGalleryTab::IsTextureBrowserLoading() const
{
    return mBrowser->IsTextureLoading(gftlGallery);
}

bool TQNTextureGalleryTab::IsActivePage() const
{
    // Each step tolerates null. The result is true when the current page is this tab or a widget
    // that contains it.
    const QTabWidget* pages = mBrowser ? mBrowser->Pages() : nullptr;
    const QWidget* current = pages ? pages->currentWidget() : nullptr;
    return current && (current == this || current->isAncestorOf(this));
}

int TQNTextureGalleryTab::ClientWidth() const
{
    return scrTexturePreview->viewport()->width();
}

int TQNTextureGalleryTab::ClientHeight() const
{
    return scrTexturePreview->viewport()->height();
}

int TQNTextureGalleryTab::ScrollPosition() const
{
    return scrTexturePreview->verticalScrollBar()->value();
}

void TQNTextureGalleryTab::SetScrollPosition(int APosition)
{
    // Signals are blocked so the valueChanged handler does not run a timer tick. Callers refresh
    // the viewport themselves, for example through UpdateTextureViewport.
    QSignalBlocker blocker(scrTexturePreview->verticalScrollBar());
    scrTexturePreview->verticalScrollBar()->setValue(APosition);
}

const TQNGameFontListItem* TQNTextureGalleryTab::FilteredItem(int AFilteredIndex) const
{
    // Two lookups, filtered index to item index to item, each bounds-checked, so an index left
    // over from an older list yields nullptr instead of a wrong item.
    if (AFilteredIndex < 0 || AFilteredIndex >= mFilteredTextureItems.size())
        return nullptr;
    const int index = mFilteredTextureItems[AFilteredIndex];
    const QList<TQNGameFontListItem>& items = mBrowser->mTextureItems;
    return index >= 0 && index < items.size() ? &items[index] : nullptr;
}

const TQNGameFontListItem* TQNTextureGalleryTab::SelectedTextureItem() const
{
    return FilteredItem(mSelectedTextureIndex);
}

// Priority order: a cached bitmap means animated (procedural) or loaded; otherwise a recorded
// failure means unavailable; anything else is still loading. The optional out-parameter receives
// the cache entry or nullptr.
TQNTextureTileStatus TQNTextureGalleryTab::TileStatus(const TQNGameFontListItem& AItem,
                                                      const TQNGameFontTextureCacheItem** CacheItem) const
{
    const TQNGameFontTextureCacheItem* cached = mBrowser->FindCachedTexture(gftlGallery, AItem.Reference);
    if (CacheItem)
        *CacheItem = cached;
    if (cached)
        return cached->ProceduralPreview ? ttsAnimated : ttsLoaded;
    if (mBrowser->IsTextureFailed(gftlGallery, AItem.Reference))
        return ttsUnavailable;
    return ttsLoading;
}

void TQNTextureGalleryTab::ApplyTextureBrowserSettings()
{
    // The browser stores nothing while its settings are being loaded, so the change handlers
    // these run only bring the gallery in line.
    const TQNResourceBrowserTextureSettings& settings = mBrowser->TextureBrowserSettings();
    // Each setter fires its change handler only if the value actually differs. That is why the
    // background handler is called explicitly at the end: the custom-colour button must follow the
    // loaded index even when it did not change.
    cmbTextureScale->setCurrentIndex(settings.DisplayModeIndex);
    chkTextureBilinearFiltering->setChecked(settings.bBilinearFiltering);
    chkTextureMasked->setChecked(settings.bForceMasked);
    SetTextureCustomBackgroundColor(QNColorToQColor(TColor(settings.CustomBackgroundColor)));
    cmbTextureBackground->setCurrentIndex(settings.BackgroundIndex);
    cmbTextureBackgroundChange();
}

void TQNTextureGalleryTab::SettingsChanged()
{
    // Always a full record built from the widgets, whichever single setting changed.
    TQNResourceBrowserTextureSettings settings;
    settings.DisplayModeIndex = cmbTextureScale->currentIndex();
    settings.bBilinearFiltering = IsBilinearFiltering();
    settings.bForceMasked = IsForceMasked();
    settings.BackgroundIndex = cmbTextureBackground->currentIndex();
    settings.CustomBackgroundColor = int(QNColorFromQColor(mTextureCustomBackgroundColor));
    mBrowser->UpdateTextureBrowserSettings(settings);
}

// ---------------------------------------------------------------------------------------------
// Lists and filtering

QString TQNTextureGalleryTab::CurrentTexturePackage() const
{
    // Empty when nothing is selected (index -1), for example after ClearTextures.
    return cmbTexturePackage->currentIndex() >= 0 ? cmbTexturePackage->currentText() : QString();
}

QString TQNTextureGalleryTab::CurrentTextureGroup() const
{
    const QString text = cmbTextureGroup->currentIndex() >= 0 ? cmbTextureGroup->currentText() : QString();
    // The root entry maps to an empty group name, the same name items outside any group carry (see
    // SelectTextureItem).
    return text == kTextureRootGroup ? QString() : text;
}

bool TQNTextureGalleryTab::IsAllTextureGroupSelected() const
{
    // Case-insensitive match against the all-groups entry; false when the combo is empty.
    return cmbTextureGroup->currentIndex() >= 0 &&
           cmbTextureGroup->currentText().compare(kTextureAllGroups, Qt::CaseInsensitive) == 0;
}

void TQNTextureGalleryTab::RebuildTexturePackageList()
{
    // Read before clear(), because clearing loses the selection that QNTextureListSelection uses
    // to restore the same package.
    const QString remembered = CurrentTexturePackage();
    const QStringList names = QNTexturePackageNames(mBrowser->mTextureItems);
    {
        const QScopedValueRollback<bool> guard(bUpdatingLists, true);
        cmbTexturePackage->clear();
        cmbTexturePackage->addItems(names);
        cmbTexturePackage->setCurrentIndex(QNTextureListSelection(names, remembered));
        cmbTexturePackage->setEnabled(!names.isEmpty());
    }
    // Outside the guard so the group rebuild, and then the filter rebuild, each run exactly once.
    RebuildTextureGroupList();
}

void TQNTextureGalleryTab::RebuildTextureGroupList()
{
    // Captured before the refill; QNTextureListSelection falls back to the all-groups entry when
    // this text is not found.
    const QString remembered = cmbTextureGroup->currentIndex() >= 0 ? cmbTextureGroup->currentText() : QString();
    const QStringList items = QNTextureGroupItems(mBrowser->mTextureItems, CurrentTexturePackage());
    {
        const QScopedValueRollback<bool> guard(bUpdatingLists, true);
        cmbTextureGroup->clear();
        cmbTextureGroup->addItems(items);
        cmbTextureGroup->setCurrentIndex(QNTextureListSelection(items, remembered, kTextureAllGroups));
        cmbTextureGroup->setEnabled(!items.isEmpty());
    }
    RebuildFilteredTextureItems();
}

void TQNTextureGalleryTab::RebuildFilteredTextureItems()
{
    const QString package = CurrentTexturePackage();
    // With no package selected the gallery is empty, and the items are not filtered at all.
    mFilteredTextureItems = package.isEmpty()
                                ? QList<int>()
                                : QNFilterTextureItems(mBrowser->mTextureItems, package, CurrentTextureGroup(),
                                                       IsAllTextureGroupSelected());
    // Any rebuild drops the hint, the selection and the scroll, then sizes the bar and replaces
    // the running load with one for the new visible tiles.
    ClearTextureHint();
    mSelectedTextureIndex = -1;
    ResetScroll();
    UpdateTextureInformation();
    UpdateTexturePreviewSize();
    StartTextureBrowserLoad(true);
}

void TQNTextureGalleryTab::ResetScroll()
{
    SetScrollPosition(0);
    // -1 never equals a bar value (0 or more), so until something records the real position, the
    // next tick sees a scroll change.
    mLastTextureScrollPosition = -1;
    mLayout.Invalidate();
}

void TQNTextureGalleryTab::ClearTextures()
{
    ClearTextureHint();
    mSelectedTextureIndex = -1;
    mFilteredTextureItems.clear();
    // The layout is replaced with a fresh one, and its content height is set to 0 so the bar range
    // collapses.
    mLayout = TQNTextureGalleryLayout();
    mLayout.ContentHeight = 0;
    {
        const QScopedValueRollback<bool> guard(bUpdatingLists, true);
        cmbTexturePackage->clear();
        cmbTextureGroup->clear();
        cmbTexturePackage->setEnabled(false);
        cmbTextureGroup->setEnabled(false);
    }
    // A rescan frees the cached bitmaps next, and their addresses may go to new ones: the control
    // forgets its uploads first.
    if (mTexturePreviewControl)
        mTexturePreviewControl->ClearResourceCache();
    // No deferred load outlives the clear.
    bTextureBrowserLoadPending = false;
    // All three at -1 make the next tick see a size change, which re-sizes the bar and starts a
    // load.
    mLastTextureScrollPosition = mLastTextureViewportWidth = mLastTextureViewportHeight = -1;
    SetScrollPosition(0);
    UpdateTexturePreviewSize();
}

bool TQNTextureGalleryTab::SelectTextureItem(const TQNGameFontListItem* AItem)
{
    if (!AItem)
        return false;
    int package = -1;
    // Package names compare case-insensitively; the loop stops at the first match.
    for (int i = 0; i < cmbTexturePackage->count() && package < 0; ++i)
        if (cmbTexturePackage->itemText(i).compare(AItem->PackageName, Qt::CaseInsensitive) == 0)
            package = i;
    if (package < 0)
        return false;
    {
        // Muted so selecting the package does not rebuild the group list and filter on its own;
        // the steps below do it once.
        const QScopedValueRollback<bool> guard(bUpdatingLists, true);
        cmbTexturePackage->setCurrentIndex(package);
    }
    // The group list of the package, then its entry for the item's group (or <ALL>), selected
    // before the filtered list is built once.
    const QStringList groups = QNTextureGroupItems(mBrowser->mTextureItems, CurrentTexturePackage());
    {
        const QScopedValueRollback<bool> guard(bUpdatingLists, true);
        cmbTextureGroup->clear();
        cmbTextureGroup->addItems(groups);
        cmbTextureGroup->setEnabled(!groups.isEmpty());
        // Items with no group are listed under the root entry.
        const QString wanted = AItem->GroupName.isEmpty() ? kTextureRootGroup : AItem->GroupName;
        int group = -1;
        for (int i = 0; i < groups.size() && group < 0; ++i)
            if (groups[i].compare(wanted, Qt::CaseInsensitive) == 0)
                group = i;
        // The item's group is not in the list: fall back to all groups, and failing that to
        // QNTextureListSelection's choice.
        if (group < 0)
            group = groups.indexOf(kTextureAllGroups);
        cmbTextureGroup->setCurrentIndex(group >= 0 ? group
                                                    : QNTextureListSelection(groups, QString(), kTextureAllGroups));
    }
    // The rebuild resets the selection to -1; the loop below finds the item by address, because
    // FilteredItem returns pointers into the browser's item list.
    RebuildFilteredTextureItems();
    for (int i = 0; i < mFilteredTextureItems.size(); ++i) {
        if (FilteredItem(i) != AItem)
            continue;
        mSelectedTextureIndex = i;
        ScrollTextureIntoView(i);
        UpdateTextureInformation();
        InvalidateTexturePreview();
        // Loads again, cancelling, because the scroll moved after the rebuild queued its load.
        StartTextureBrowserLoad(true);
        GalleryControl()->setFocus();
        return true;
    }
    // Item not in the filtered list. The package and group combos keep the values set above.
    return false;
}

void TQNTextureGalleryTab::ScrollTextureIntoView(int AFilteredIndex)
{
    EnsureTextureLayout();
    // The index must have a rect in the current layout; otherwise the scroll is left alone.
    if (AFilteredIndex < 0 || AFilteredIndex >= mLayout.Rects.size())
        return;
    // Sizes the bar's range to the content first, so the value set below is not cut short by an
    // old range.
    UpdateTexturePreviewSize();
    const QRect tile = mLayout.Rects[AFilteredIndex];
    const int position = ScrollPosition();
    const int height = ClientHeight();
    int target = position;
    // Scrolls just far enough to show the tile. With the view at 0, height 400 and the tile's
    // bottom at 628, the target is 628 - 400 = 228, then clamped to 0..contentHeight-400.
    if (tile.y() < position)
        target = tile.y();
    else if (QNRectBottom(tile) > position + height)
        target = QNRectBottom(tile) - height;
    target = std::clamp(target, 0, std::max(0, TextureContentHeight() - height));
    SetScrollPosition(target);
    // SetScrollPosition blocks the bar's signal, so the viewport is refreshed here.
    UpdateTextureViewport();
}

// ---------------------------------------------------------------------------------------------
// Display mode and settings

TQNTextureDisplayMode TQNTextureGalleryTab::CurrentTextureDisplayMode() const
{
    return QNTextureDisplayModeFromIndex(cmbTextureScale->currentIndex());
}

QSize TQNTextureGalleryTab::GetTextureDisplaySize(const TQNGameFontListItem* ATextureItem) const
{
    return QNTextureDisplaySize(CurrentTextureDisplayMode(), ATextureItem);
}

TQNGameFontBackgroundKind TQNTextureGalleryTab::CurrentTextureBackgroundKind() const
{
    return QNGameFontBackgroundKindOf(cmbTextureBackground->currentIndex());
}

void TQNTextureGalleryTab::SetTextureCustomBackgroundColor(const QColor& AColor)
{
    mTextureCustomBackgroundColor = AColor;
    QPalette palette = shpTextureCustomBackgroundColor->palette();
    palette.setColor(QPalette::Window, AColor);
    shpTextureCustomBackgroundColor->setPalette(palette);
    InvalidateTexturePreview();
}

bool TQNTextureGalleryTab::IsBilinearFiltering() const
{
    return chkTextureBilinearFiltering->isChecked();
}

bool TQNTextureGalleryTab::IsForceMasked() const
{
    return chkTextureMasked->isChecked();
}

// ---------------------------------------------------------------------------------------------
// Layout and viewport

void TQNTextureGalleryTab::RebuildTextureLayout()
{
    // One display size per filtered tile, in display order, for the current display mode.
    QList<QSize> sizes;
    sizes.reserve(mFilteredTextureItems.size());
    for (int i = 0; i < mFilteredTextureItems.size(); ++i)
        sizes.append(GetTextureDisplaySize(FilteredItem(i)));
    mLayout.Rebuild(sizes, ClientWidth(), ClientHeight(), cmbTextureScale->currentIndex());
}

void TQNTextureGalleryTab::EnsureTextureLayout()
{
    // Rebuilds only when NeedsRebuild says so for the current tile count, client width and display
    // mode index.
    if (mLayout.NeedsRebuild(int(mFilteredTextureItems.size()), ClientWidth(), cmbTextureScale->currentIndex()))
        RebuildTextureLayout();
}

int TQNTextureGalleryTab::TextureContentHeight()
{
    EnsureTextureLayout();
    return mLayout.ContentHeight;
}

void TQNTextureGalleryTab::UpdateTexturePreviewSize()
{
    QScrollBar* bar = scrTexturePreview->verticalScrollBar();
    const int widthBefore = ClientWidth();
    auto applyRange = [&] {
        // The range is the content height less one page, never below 0. Content 1000 with client
        // 400 gives 0..600 and a page step of 400.
        const int maximum = std::max(0, TextureContentHeight() - ClientHeight());
        QSignalBlocker blocker(bar);
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, ClientHeight()));
    };
    applyRange();
    // The bar appearing or vanishing changes the client width: lay out again for the new one.
    if (ClientWidth() != widthBefore) {
        mLayout.Invalidate();
        applyRange();
    }
    // Records the resulting size and position and repaints.
    UpdateTextureViewport();
}

void TQNTextureGalleryTab::UpdateTextureViewport()
{
    mLastTextureScrollPosition = ScrollPosition();
    // Recorded with the same 64-pixel floor the timer applies when it compares, so an unchanged
    // small viewport does not look changed on every tick.
    mLastTextureViewportWidth = std::max(ClientWidth(), kMinimumViewport);
    mLastTextureViewportHeight = std::max(ClientHeight(), kMinimumViewport);
    InvalidateTexturePreview();
}

void TQNTextureGalleryTab::InvalidateTexturePreview()
{
    if (mTexturePreviewControl)
        mTexturePreviewControl->update();
}

int TQNTextureGalleryTab::TextureIndexAtClientPoint(int X, int Y)
{
    if (mFilteredTextureItems.isEmpty())
        return -1;
    EnsureTextureLayout();
    // Adds the scroll position to convert client to content coordinates: a click at y 10 with the
    // view scrolled to 300 tests y 310.
    return mLayout.IndexAt(X, Y + ScrollPosition());
}

// ---------------------------------------------------------------------------------------------
// Loading

QStringList TQNTextureGalleryTab::CollectVisibleTextureReferences(QStringList* PackageFileNames)
{
    QStringList references;
    if (mFilteredTextureItems.isEmpty())
        return references;
    EnsureTextureLayout();
    int top = 0;
    int bottom = 0;
    // QNTextureLoadBand turns the scroll position and client height into the content band whose
    // tiles get loaded.
    QNTextureLoadBand(ScrollPosition(), ClientHeight(), top, bottom);
    for (int index : mLayout.Band(top, bottom))
        if (const TQNGameFontListItem* item = FilteredItem(index)) {
            references.append(item->Reference);
            // Appended only with its reference, so the two lists stay parallel, entry for entry.
            if (PackageFileNames)
                PackageFileNames->append(item->PackageFileName);
        }
    return references;
}

void TQNTextureGalleryTab::StartTextureBrowserLoad(bool bCancelCurrent)
{
    // A non-cancelling request during a running load is only remembered;
    // HandleGalleryTexturesLoaded starts it later.
    if (!bCancelCurrent && IsTextureBrowserLoading()) {
        bTextureBrowserLoadPending = true;
        return;
    }
    bTextureBrowserLoadPending = false;
    // Taken before queueing, so the status line is refreshed only when the loading state flips.
    const bool bWasLoading = IsTextureBrowserLoading();
    // The new request supersedes the running one; with no tile left to decode it only cancels it.
    // Each tile is read from the file the scan listed it from: a map's textures live in no
    // package the search for a name would find.
    QStringList packageFiles;
    const QStringList references = CollectVisibleTextureReferences(&packageFiles);
    mBrowser->QueueTextureLoad(gftlGallery, references, IsForceMasked(), packageFiles);
    // Of the status line only the loading part can change here. Left alone otherwise, a notice
    // the browser wrote there (a texture not found) outlasts the resize that follows a scan.
    if (IsTextureBrowserLoading() != bWasLoading)
        UpdateTextureInformation();
    InvalidateTexturePreview();
}

void TQNTextureGalleryTab::HandleGalleryTexturesLoaded(bool bSizeChanged)
{
    // Read and cleared before the refresh, so a load started during it is not mistaken for the
    // deferred one.
    const bool bPending = bTextureBrowserLoadPending;
    bTextureBrowserLoadPending = false;
    // New bitmap sizes can move tiles, so the layout and the bar range are redone.
    if (bSizeChanged) {
        mLayout.Invalidate();
        UpdateTexturePreviewSize();
    }
    UpdateTextureInformation();
    InvalidateTexturePreview();
    // Non-cancelling: if something started a load meanwhile, this one is deferred again.
    if (bPending)
        StartTextureBrowserLoad(false);
}

// ---------------------------------------------------------------------------------------------
// Status line and hint

void TQNTextureGalleryTab::UpdateTextureInformation()
{
    // Nothing to update until the browser has supplied the label through SetStatusLabel.
    if (!lblTextureStatus)
        return;
    TQNTextureStatusFacts facts;
    facts.bHasItems = !mBrowser->mTextureItems.isEmpty();
    facts.bScanActive = mBrowser->IsFontScanActive();
    facts.PackageName = CurrentTexturePackage();
    facts.GroupName = CurrentTextureGroup();
    facts.FilteredCount = int(mFilteredTextureItems.size());
    // Counts only loaded, animated and unavailable tiles; tiles still loading add to neither
    // count.
    for (int i = 0; i < mFilteredTextureItems.size(); ++i) {
        const TQNTextureTileStatus status = TileStatus(*FilteredItem(i));
        if (status == ttsLoaded || status == ttsAnimated)
            ++facts.LoadedCount;
        else if (status == ttsUnavailable)
            ++facts.UnavailableCount;
    }
    facts.bLoading = IsTextureBrowserLoading();
    if (const TQNGameFontListItem* selected = SelectedTextureItem()) {
        const TQNGameFontTextureCacheItem* cached = nullptr;
        facts.SelectedItem = selected;
        facts.SelectedStatus = TileStatus(*selected, &cached);
        if (cached)
            facts.SelectedBitmapSize = QSize(cached->Bitmap.Width(), cached->Bitmap.Height());
    }
    lblTextureStatus->setText(QNTextureStatusText(facts));
    // The tooltip shows the browser's last texture error, and is changed only when a package is
    // shown.
    if (facts.bHasItems && !facts.PackageName.isEmpty())
        lblTextureStatus->setToolTip(mBrowser->mLastTextureResourceError);
}

QString TQNTextureGalleryTab::BuildTextureHintText(int ATextureIndex) const
{
    const TQNGameFontListItem* item = FilteredItem(ATextureIndex);
    return item ? QNTextureHintText(*item, TileStatus(*item)) : QString();
}

void TQNTextureGalleryTab::ClearTextureHint()
{
    mTextureHintIndex = -1;
    mTextureHintText.clear();
    // The tip is hidden only while it is visible.
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

// ---------------------------------------------------------------------------------------------
// Events

void TQNTextureGalleryTab::HandleTexturePreviewMouseMove(QMouseEvent* AEvent)
{
    const QPoint point = AEvent->position().toPoint();
    const int index = TextureIndexAtClientPoint(point.x(), point.y());
    const QString text = BuildTextureHintText(index);
    // Same tile and same text (ignoring case): nothing changes, so the tip is not shown again on
    // every move.
    if (index == mTextureHintIndex && text.compare(mTextureHintText, Qt::CaseInsensitive) == 0)
        return;
    mTextureHintIndex = index;
    mTextureHintText = text;
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Qt breaks tool tip lines at LF only.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QToolTip::showText(AEvent->globalPosition().toPoint(), shown, scrTexturePreview->viewport());
}

void TQNTextureGalleryTab::SelectTile(int AFilteredIndex)
{
    // A negative index, for empty space, keeps the current selection, but the status and the view
    // still refresh.
    if (AFilteredIndex >= 0) {
        mSelectedTextureIndex = AFilteredIndex;
        mBrowser->mKeptPendingTextureIndex = -1;
    }
    UpdateTextureInformation();
    InvalidateTexturePreview();
}

void TQNTextureGalleryTab::HandleTexturePreviewMouseDown(QMouseEvent* AEvent)
{
    // Left and right presses both select; the right release then opens the menu (see
    // HandleTexturePreviewMouseUp).
    if (AEvent->button() != Qt::LeftButton && AEvent->button() != Qt::RightButton)
        return;
    scrTexturePreview->viewport()->setFocus();
    const QPoint point = AEvent->position().toPoint();
    SelectTile(TextureIndexAtClientPoint(point.x(), point.y()));
}

void TQNTextureGalleryTab::HandleTexturePreviewMouseUp(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::RightButton || !mOnTileContextMenu)
        return;
    const QPoint point = AEvent->position().toPoint();
    const int index = TextureIndexAtClientPoint(point.x(), point.y());
    // No menu over empty space.
    if (index < 0)
        return;
    SelectTile(index);
    mOnTileContextMenu(GalleryControl(), AEvent->globalPosition().toPoint());
}

void TQNTextureGalleryTab::scrTexturePreviewMouseWheel(QWheelEvent* AEvent)
{
    // Ignored, so the scroll area's base handler scrolls the bar instead.
    if (mFilteredTextureItems.isEmpty()) {
        AEvent->ignore();
        return;
    }
    const int range = TextureContentHeight();
    const int position = ScrollPosition();
    // QNTextureWheelScrollPosition derives the new position from the wheel delta, the content
    // height and the client height.
    const int next = QNTextureWheelScrollPosition(position, AEvent->angleDelta().y(), range, ClientHeight());
    if (next != position) {
        ClearTextureHint();
        SetScrollPosition(next);
    }
    // Accepted, so the base class does not scroll a second time.
    AEvent->accept();
    UpdateTextureViewport();
    StartTextureBrowserLoad(true);
}

void TQNTextureGalleryTab::tmrTextureViewportTimer()
{
    // Never 0, because 0 in mLastProceduralTextureTick means "no previous tick".
    const qint64 stamp = std::max<qint64>(1, mTickClock.nsecsElapsed());
    if (!IsActivePage()) {
        // While the tab is hidden the tick is forgotten, so the first tick back gets 0 seconds
        // instead of the whole hidden time.
        mLastProceduralTextureTick = 0;
        return;
    }
    // Seconds since the last tick: stamps 1.000e9 and 1.016e9 ns give 0.016.
    const double elapsed = mLastProceduralTextureTick == 0 ? 0 : double(stamp - mLastProceduralTextureTick) / 1e9;
    mLastProceduralTextureTick = stamp;
    // A size change is checked first; its handling also records the scroll position, so the scroll
    // branch is skipped.
    if (std::max(ClientWidth(), kMinimumViewport) != mLastTextureViewportWidth ||
        std::max(ClientHeight(), kMinimumViewport) != mLastTextureViewportHeight) {
        UpdateTexturePreviewSize();
        StartTextureBrowserLoad(true);
    } else if (ScrollPosition() != mLastTextureScrollPosition) {
        ClearTextureHint();
        UpdateTextureViewport();
        StartTextureBrowserLoad(true);
    }
    // Animated tiles step every active tick; a repaint happens only when
    // UpdateVisibleProceduralTextures reports a change.
    if (UpdateVisibleProceduralTextures(elapsed))
        InvalidateTexturePreview();
}

void TQNTextureGalleryTab::cmbTextureScaleChange()
{
    ClearTextureHint();
    // New tile sizes make the old position meaningless, so the view returns to the top.
    ResetScroll();
    UpdateTexturePreviewSize();
    // Does not cancel a running load; if one runs, this one is deferred until it completes.
    StartTextureBrowserLoad(false);
    SettingsChanged();
}

void TQNTextureGalleryTab::chkTextureMaskedClick()
{
    // Masking changes the decoded pixels, so any deferred load and the last error are dropped. The
    // control forgets its uploads before the browser frees the cached bitmaps, as in
    // ClearTextures, and then everything visible is reloaded.
    bTextureBrowserLoadPending = false;
    mBrowser->mLastTextureResourceError.clear();
    if (mTexturePreviewControl)
        mTexturePreviewControl->ClearResourceCache();
    mBrowser->ClearTextureCache(gftlGallery);
    StartTextureBrowserLoad(true);
    UpdateTextureInformation();
    InvalidateTexturePreview();
    SettingsChanged();
}

void TQNTextureGalleryTab::cmbTextureBackgroundChange()
{
    // The custom colour button is usable only with the custom background.
    btnTextureCustomBackgroundColor->setEnabled(CurrentTextureBackgroundKind() == gfbCustom);
    InvalidateTexturePreview();
    SettingsChanged();
}

void TQNTextureGalleryTab::btnTextureCustomBackgroundColorClick()
{
    TfrmColorPicker dialog(this);
    TColor colour = QNColorFromQColor(mTextureCustomBackgroundColor);
    // A cancelled dialog leaves the colour and the background kind unchanged.
    if (!dialog.Execute(colour, QStringLiteral("Background Color")))
        return;
    SetTextureCustomBackgroundColor(QNColorToQColor(colour));
    {
        // One change handler run below, not one for the selection as well.
        const QSignalBlocker blocker(cmbTextureBackground);
        cmbTextureBackground->setCurrentIndex(gfbCustom);
    }
    // Enables the button, repaints and saves the new colour along with the custom background kind.
    cmbTextureBackgroundChange();
}
