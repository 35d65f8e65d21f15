#pragma once
// The resource browser's Textures tab: a package and a group picked from the scanned textures,
// their tiles laid out in a vertically scrolling gallery drawn through the OpenGL preview
// control, at 50, 100 or 200 % or as squares of 32 to 512 pixels. Only the tiles near the
// viewport are decoded, by the browser's gallery loader; FireTexture, WaveTexture, WetTexture and
// IceTexture tiles animate while visible. Tiles carry a label band and a six-line hint; a status
// line sums up the selection.
//
// The gallery control is the viewport of a QAbstractScrollArea: the area's vertical bar gives
// the scroll position, the control always covers the visible client area and draws the content
// shifted up by it. A 16 ms timer follows the viewport's size and position and advances the
// animations, only while the tab is the browser's active page.
//
// The tab reads the browser's texture items, its gallery cache and its texture display
// settings; the browser tells it when items are published or cleared, when it becomes active and
// when gallery textures arrive. Where the display has no OpenGL, the gallery shows a message
// in place of the control; lists, selection, hit test and status line work all the same.

#include "QNGameFontBackground.h"
#include "QNTextureGalleryLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TfrmResourceBrowser;
class TQNOpenGLPreviewControl;
class TQNOpenGLPreviewSurface;

// The gallery's scroll box: the preview control as viewport, no horizontal bar, a vertical bar
// with a line step of 48. Mouse and wheel events of the viewport go to the handlers; painting
// and resizing stay with the viewport: the control, or a message where OpenGL is unavailable.
class TQNTextureGalleryScrollArea : public QAbstractScrollArea {
    Q_OBJECT

public:
    using TMouseEvent = std::function<void(class QMouseEvent*)>;
    using TWheelEvent = std::function<void(class QWheelEvent*)>;

    explicit TQNTextureGalleryScrollArea(QWidget* AParent = nullptr);

    // Makes the viewport once: the preview control, or a message where OpenGL is unavailable
    // (nullptr then).
    TQNOpenGLPreviewControl* CreateViewport();
    TQNOpenGLPreviewControl* PreviewControl() const { return mPreviewControl; }
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TWheelEvent OnMouseWheel;

protected:
    bool viewportEvent(QEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void scrollContentsBy(int, int) override {}

private:
    TQNOpenGLPreviewControl* mPreviewControl = nullptr;
};

class TQNTextureGalleryTab : public QWidget {
    Q_OBJECT

public:
    // The gallery's line step and viewport minimum.
    static constexpr int kLineStep = 48;
    static constexpr int kMinimumViewport = 64;

    explicit TQNTextureGalleryTab(TfrmResourceBrowser* ABrowser, QWidget* AParent = nullptr);
    ~TQNTextureGalleryTab() override;

    // The browser's status label of this tab (it sits below the page with the refresh button).
    void SetStatusLabel(QLabel* ALabel) { lblTextureStatus = ALabel; }
    // The right button released over a tile, after the tile was selected: the gallery control
    // and the mouse position in screen coordinates. By default the browser's resource context
    // menu opens there for the selected tile.
    void SetOnTileContextMenu(std::function<void(QWidget* AControl, const QPoint& AGlobalPos)> AHandler)
    {
        mOnTileContextMenu = std::move(AHandler);
    }

    // Lists and the filtered items (the browser runs these when items arrive or go).
    void RebuildTexturePackageList();
    void RebuildTextureGroupList();
    void RebuildFilteredTextureItems();
    // Empties the lists, the selection and the layout; the control forgets its uploads. The
    // gallery cache is the browser's: a rescan empties it.
    void ClearTextures();
    QString CurrentTexturePackage() const;
    QString CurrentTextureGroup() const;
    bool IsAllTextureGroupSelected() const;

    // Selects AItem (one of the browser's texture items, compared by identity): its package,
    // its group (or "<ALL>" when that is missing), the tile, scrolled into view, and focuses the
    // gallery. False when the package or the item is not in the tab's lists.
    bool SelectTextureItem(const TQNGameFontListItem* AItem);
    void ScrollTextureIntoView(int AFilteredIndex);
    // The item of the selected tile; nullptr for none (or an index past the list).
    const TQNGameFontListItem* SelectedTextureItem() const;
    // The control that receives the gallery's mouse input and opens the context menu: the
    // preview control, or the message shown without OpenGL.
    QWidget* GalleryControl() const;
    int SelectedTextureIndex() const { return mSelectedTextureIndex; }
    // The filtered index of the tile at a point of the gallery control; -1 for none.
    int TextureIndexAtClientPoint(int X, int Y);

    // Display mode and settings.
    TQNTextureDisplayMode CurrentTextureDisplayMode() const;
    bool TextureDisplayModeIsTiled() const { return QNTextureDisplayModeIsTiled(CurrentTextureDisplayMode()); }
    int CurrentTextureScalePercent() const { return QNTextureDisplayModeScalePercent(CurrentTextureDisplayMode()); }
    int CurrentTextureTiledSize() const { return QNTextureDisplayModeTiledSize(CurrentTextureDisplayMode()); }
    QSize GetTextureDisplaySize(const TQNGameFontListItem* ATextureItem) const;
    TQNGameFontBackgroundKind CurrentTextureBackgroundKind() const;
    QColor TextureCustomBackgroundColor() const { return mTextureCustomBackgroundColor; }
    void SetTextureCustomBackgroundColor(const QColor& AColor);
    bool IsBilinearFiltering() const;
    bool IsForceMasked() const;

    // Layout, scrolling, loading.
    void RebuildTextureLayout();
    void EnsureTextureLayout();
    int TextureContentHeight();
    void UpdateTexturePreviewSize();
    void UpdateTextureViewport();
    void InvalidateTexturePreview();
    // The references of the tiles near the viewport, in layout order, and (when asked for) the
    // package file of each, where the scan found it.
    QStringList CollectVisibleTextureReferences(QStringList* PackageFileNames = nullptr);
    void StartTextureBrowserLoad(bool bCancelCurrent);
    bool UpdateVisibleProceduralTextures(double ADeltaSeconds);
    void UpdateTextureInformation();
    QString BuildTextureHintText(int ATextureIndex) const;
    void ClearTextureHint();
    // Runs one 16 ms timer tick now (tests step the animation with it).
    void TextureViewportTick() { tmrTextureViewportTimer(); }

    // State, for the browser and tests.
    const QList<int>& FilteredTextureItems() const { return mFilteredTextureItems; }
    const TQNTextureGalleryLayout& TextureLayout() const { return mLayout; }
    bool IsTextureBrowserLoading() const;
    int ScrollPosition() const;
    void SetScrollPosition(int APosition);
    const QString& TextureHintText() const { return mTextureHintText; }
    QComboBox* PackageCombo() const { return cmbTexturePackage; }
    QComboBox* GroupCombo() const { return cmbTextureGroup; }
    QComboBox* ScaleCombo() const { return cmbTextureScale; }
    QComboBox* BackgroundCombo() const { return cmbTextureBackground; }
    QCheckBox* FilteringCheck() const { return chkTextureBilinearFiltering; }
    QCheckBox* MaskedCheck() const { return chkTextureMasked; }
    QPushButton* CustomColorButton() const { return btnTextureCustomBackgroundColor; }
    TQNTextureGalleryScrollArea* ScrollArea() const { return scrTexturePreview; }
    // nullptr where OpenGL is unavailable.
    TQNOpenGLPreviewControl* PreviewControl() const { return mTexturePreviewControl; }

private:
    void CreateControls();
    void CreateGalleryViewport();
    bool IsActivePage() const;
    int ClientWidth() const;
    int ClientHeight() const;
    const TQNGameFontListItem* FilteredItem(int AFilteredIndex) const;
    TQNTextureTileStatus TileStatus(const TQNGameFontListItem& AItem,
                                    const TQNGameFontTextureCacheItem** CacheItem = nullptr) const;
    void ResetScroll();
    // The display settings: taken from the browser when it loads them, reported on every change.
    void ApplyTextureBrowserSettings();
    void SettingsChanged();
    void SelectTile(int AFilteredIndex);

    // A current request of the gallery loader delivered.
    void HandleGalleryTexturesLoaded(bool bSizeChanged);

    // Drawing (uFrmResourceBrowserTexturesDraw.cpp)
    void HandleTexturePreviewRender(TQNOpenGLPreviewSurface& ASurface);
    void DrawTexturePreviewBackground(TQNOpenGLPreviewSurface& ASurface);
    void DrawTexturePreview(TQNOpenGLPreviewSurface& ASurface);

    // Events
    void HandleTexturePreviewMouseMove(QMouseEvent* AEvent);
    void HandleTexturePreviewMouseDown(QMouseEvent* AEvent);
    void HandleTexturePreviewMouseUp(QMouseEvent* AEvent);
    void scrTexturePreviewMouseWheel(QWheelEvent* AEvent);
    void tmrTextureViewportTimer();
    void cmbTextureScaleChange();
    void chkTextureMaskedClick();
    void cmbTextureBackgroundChange();
    void btnTextureCustomBackgroundColorClick();

    TfrmResourceBrowser* mBrowser;

    QComboBox* cmbTexturePackage = nullptr;
    QComboBox* cmbTextureGroup = nullptr;
    QComboBox* cmbTextureScale = nullptr;
    QCheckBox* chkTextureBilinearFiltering = nullptr;
    QCheckBox* chkTextureMasked = nullptr;
    QComboBox* cmbTextureBackground = nullptr;
    QPushButton* btnTextureCustomBackgroundColor = nullptr;
    QFrame* shpTextureCustomBackgroundColor = nullptr;
    TQNTextureGalleryScrollArea* scrTexturePreview = nullptr;
    TQNOpenGLPreviewControl* mTexturePreviewControl = nullptr;
    QLabel* lblTextureStatus = nullptr;
    QTimer* tmrTextureViewport = nullptr;

    QList<int> mFilteredTextureItems; // indices into the browser's texture items, display order
    TQNTextureGalleryLayout mLayout;
    int mSelectedTextureIndex = -1;
    int mTextureHintIndex = -1;
    QString mTextureHintText;
    int mLastTextureScrollPosition = -1;
    int mLastTextureViewportWidth = -1;
    int mLastTextureViewportHeight = -1;
    qint64 mLastProceduralTextureTick = 0; // nanoseconds of mTickClock; 0 for none
    QElapsedTimer mTickClock;
    QColor mTextureCustomBackgroundColor = QColor(32, 48, 64); // the Fonts tab starts with it too
    bool bUpdatingLists = false;
    bool bTextureBrowserLoadPending = false; // a load asked for while one ran: started at its completion

    std::function<void(QWidget*, const QPoint&)> mOnTileContextMenu;
};
