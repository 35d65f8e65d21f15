// The Fonts tab: the font list, the preview text, scale, filtering and background, and the
// preview drawn with the font's own glyph pages (decoded by the glyph-page loader, always in
// the masked variant).

#include "uFrmResourceBrowser.h"

#include "QNColor.h"
#include "QNException.h"
#include "QNGameFontPreviewText.h"
#include "QNGameResourceContextMenu.h"
#include "QNMessageName.h"
#include "QNResourceReferences.h"
#include "QNUnrealPackageReader.h"
#include "QNUnrealTextureProvider.h"
#include "QNOpenGLPreview.h"
#include "uFrmColorPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Initial contents of the preview edit. Editing it later reruns the glyph-page request, the status
// line and the preview size, through the textChanged connection in CreateFontsPage.
const QString kDefaultPreviewText = QStringLiteral("The quick brown fox jumps over the lazy dog. 1234567890");
// CreateFontsPage writes this into mCustomBackgroundColor each time it builds the page, before the
// swatch is first filled, so a rebuilt page starts again from this colour.
constexpr TColor kDefaultCustomBackground = 4206624; // RGB(32, 48, 64)

// Builds the key of mDirectFontPreviewCache from the package file and the reference. Each part is
// trimmed, the two are joined with '|' and the result is lower-cased, so case or spacing
// differences in either part still hit the same cached font. For example, package " Maps/A.unr"
// with reference "Fonts.Big" gives "maps/a.unr|fonts.big".
QString DirectFontCacheKey(const TQNGameFontListItem& AItem)
{
    return (AItem.PackageFileName.trimmed() + u'|' + AItem.Reference.trimmed()).toLower();
}

// The preview control's size for a content size: content plus the margins, at least the
// viewport less 4 pixels, at least 64.
QSize PreviewControlSize(const QSize& AText, const QSize& AViewport)
{
    // The viewport term makes the control cover the visible area, so the background fills it. The
    // text term makes the control larger, and scrollable, when the text needs more room. With a
    // 500x300 viewport and text small enough to fit with its margins, the result is 496x296.
    const int width = std::max({AText.width() + 2 * QNFontPreviewMargin, AViewport.width() - 4, 64});
    const int height = std::max({AText.height() + 2 * QNFontPreviewMargin, AViewport.height() - 4, 64});
    return QSize(width, height);
}

// Paints the swatch with the colour's hex name and a grey border. It runs when the page is built
// and again after the colour picker returns a colour.
void FillSwatch(QFrame* ASwatch, TColor AColor)
{
    ASwatch->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(QNColorToQColor(AColor).name()));
}

} // namespace

// Builds the Fonts tab: the font list on the left with stretch 1, and the options grid over the
// preview scroll area on the right with stretch 3. lstFonts is not created here. It must already
// exist with its model, because its selection model is connected below.
QWidget* TfrmResourceBrowser::CreateFontsPage()
{
    mCustomBackgroundColor = kDefaultCustomBackground;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* listColumn = new QVBoxLayout;
    auto* lblFonts = new QLabel(QStringLiteral("Game fonts"));
    QFont bold = lblFonts->font();
    bold.setBold(true);
    lblFonts->setFont(bold);
    lstFonts->setToolTip(QStringLiteral("Select a serialized Font export from the game packages."));
    listColumn->addWidget(lblFonts);
    listColumn->addWidget(lstFonts, 1);
    layout->addLayout(listColumn, 1);

    auto* previewColumn = new QVBoxLayout;
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Preview text")), 0, 0, Qt::AlignTop);
    memPreviewText = new QPlainTextEdit;
    memPreviewText->setToolTip(QStringLiteral("Enter any text to render with the selected game font."));
    // No wrapping, so each line typed in the edit is one preview line as split by
    // PreviewTextLines.
    memPreviewText->setLineWrapMode(QPlainTextEdit::NoWrap);
    memPreviewText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memPreviewText->setFixedHeight(56);
    memPreviewText->setPlainText(kDefaultPreviewText);
    options->addWidget(memPreviewText, 0, 1, 1, 6);

    options->addWidget(new QLabel(QStringLiteral("Scale")), 1, 0);
    cmbScale = new QComboBox;
    // Indexes 0, 1 and 2 map to scales 1, 2 and 4 in CurrentScale, so this order must match that
    // switch.
    cmbScale->addItems({QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x")});
    cmbScale->setCurrentIndex(0);
    cmbScale->setToolTip(QStringLiteral("Choose 1x, 2x, or 4x font magnification."));
    options->addWidget(cmbScale, 1, 1);
    chkBilinearFiltering = new QCheckBox(QStringLiteral("Bilinear filtering"));
    chkBilinearFiltering->setToolTip(QStringLiteral("Smooth scaled glyph textures with bilinear filtering."));
    options->addWidget(chkBilinearFiltering, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Background")), 1, 3);
    cmbBackground = new QComboBox;
    // The index chosen here is turned into a background kind by QNGameFontBackgroundKindOf.
    // btnCustomBackgroundColorClick sets the index to gfbCustom directly, so the item order must
    // match those enum values.
    cmbBackground->addItems(QNGameFontBackgroundItems());
    cmbBackground->setCurrentIndex(0);
    cmbBackground->setToolTip(QStringLiteral("Choose a checkerboard or solid preview background."));
    options->addWidget(cmbBackground, 1, 4);
    btnCustomBackgroundColor = new QPushButton(QStringLiteral("Custom color..."));
    btnCustomBackgroundColor->setToolTip(QStringLiteral("Open the custom RGB background color dialog."));
    // Enabled only while the custom background kind is selected; cmbBackgroundChange keeps it in
    // step.
    btnCustomBackgroundColor->setEnabled(false);
    options->addWidget(btnCustomBackgroundColor, 1, 5);
    shpCustomBackgroundColor = new QFrame;
    shpCustomBackgroundColor->setFixedSize(22, 22);
    FillSwatch(shpCustomBackgroundColor, mCustomBackgroundColor);
    options->addWidget(shpCustomBackgroundColor, 1, 6);
    options->setColumnStretch(6, 1);
    previewColumn->addLayout(options);

    scrPreview = new QScrollArea;
    // The control keeps the size UpdatePreviewSize gives it. Scroll bars therefore appear when the
    // scaled text is larger than the viewport.
    scrPreview->setWidgetResizable(false);
    scrPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrPreview->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    scrPreview->viewport()->setStyleSheet(QStringLiteral("background: black;"));
    // Without OpenGL no preview control is created here. The methods that check mPreviewControl
    // then leave the preview alone.
    if (QNOpenGLPreviewAvailable()) {
        mPreviewControl = new TQNOpenGLPreviewControl;
        mPreviewControl->setToolTip(QStringLiteral("Preview of the selected serialized Unreal Engine font."));
        mPreviewControl->resize(64, 64);
        // Every repaint of the control goes through HandlePreviewRender, which draws the whole
        // preview from the current state.
        mPreviewControl->SetOnRender(
            [this](TQNOpenGLPreviewControl*, TQNOpenGLPreviewSurface& ASurface) { HandlePreviewRender(ASurface); });
        scrPreview->setWidget(mPreviewControl);
    } else {
        scrPreview->setWidget(QNCreateOpenGLUnavailableLabel(
            QStringLiteral("OpenGL is not available on this display, so fonts cannot be previewed.")));
        // The fallback label is resized with the viewport, unlike the OpenGL control.
        scrPreview->setWidgetResizable(true);
    }
    // Resizes of the viewport reach HandleFontsTabEvent, which recomputes the control size so it
    // keeps covering the viewport.
    scrPreview->viewport()->installEventFilter(this);
    previewColumn->addWidget(scrPreview, 1);
    layout->addLayout(previewColumn, 3);

    // Keyboard and programmatic changes of the current row both reach SelectCurrentFont here.
    // SelectFontRow relies on this connection.
    connect(lstFonts->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectCurrentFont(); });
    // Right clicks on the list are taken by HandleFontsTabEvent before the list view sees them.
    lstFonts->viewport()->installEventFilter(this);
    // The glyph-page request runs first because it sets mPreviewTexturePendingCount, which
    // UpdateFontInformation then shows.
    connect(memPreviewText, &QPlainTextEdit::textChanged, this, [this] {
        StartPreviewTextureLoad();
        UpdateFontInformation();
        UpdatePreviewSize();
    });
    // UpdatePreviewSize also repaints, so a scale change needs nothing more.
    connect(cmbScale, &QComboBox::currentIndexChanged, this, [this] { UpdatePreviewSize(); });
    // Filtering only affects how pages are sampled while drawing, so a repaint is enough.
    connect(chkBilinearFiltering, &QCheckBox::toggled, this, [this] { InvalidatePreview(); });
    connect(cmbBackground, &QComboBox::currentIndexChanged, this, [this] { cmbBackgroundChange(); });
    connect(btnCustomBackgroundColor, &QPushButton::clicked, this, [this] { btnCustomBackgroundColorClick(); });
    // Emitted when the glyph-page loader has finished; HandleGlyphPagesLoaded refreshes status and
    // preview.
    connect(this, &TfrmResourceBrowser::GlyphPagesLoaded, this, &TfrmResourceBrowser::HandleGlyphPagesLoaded);
    return page;
}

// Returns true only for right-button presses and releases on the font list, which it consumes.
// Viewport resizes are handled but still passed on.
bool TfrmResourceBrowser::HandleFontsTabEvent(QObject* AWatched, QEvent* AEvent)
{
    if (scrPreview && AWatched == scrPreview->viewport() && AEvent->type() == QEvent::Resize) {
        UpdatePreviewSize();
        return false;
    }
    if (!lstFonts || AWatched != lstFonts->viewport())
        return false;
    if (AEvent->type() != QEvent::MouseButtonPress && AEvent->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    if (mouse->button() != Qt::RightButton)
        return false;
    // A right click selects the font under the mouse; its release opens the resource menu.
    const QModelIndex index = lstFonts->indexAt(mouse->position().toPoint());
    // A click below the last row changes nothing. The release still opens the menu, which
    // ResolveContextMenuResource fills from the current selection, if there is one.
    if (index.isValid())
        SelectFontRow(index.row());
    if (AEvent->type() == QEvent::MouseButtonRelease && mResourceContextMenu)
        mResourceContextMenu->PopupFor(lstFonts, mouse->globalPosition().toPoint());
    // Both press and release are consumed, so the list view never acts on the right button itself.
    return true;
}

// ARow is a display row of the sort model. If that row is already current, setCurrentIndex would
// not emit currentChanged. SelectCurrentFont is called directly so the font is loaded again, for
// example to retry after an error.
void TfrmResourceBrowser::SelectFontRow(int ARow)
{
    const QModelIndex index = lstFonts->model()->index(ARow, 0);
    if (index == lstFonts->currentIndex())
        SelectCurrentFont();
    else
        lstFonts->setCurrentIndex(index); // selecting runs SelectCurrentFont
}

// Maps a display row to mFontItems through the index stored under Qt::UserRole. Returns null for a
// row out of range, data that is not an int, or an index outside the list. The returned pointer
// points into mFontItems and is only valid while that list is unchanged.
const TQNGameFontListItem* TfrmResourceBrowser::FontItemAtRow(int ARow) const
{
    if (ARow < 0 || ARow >= mFontSortModel->rowCount())
        return nullptr;
    bool bValid = false;
    const int itemIndex = mFontSortModel->index(ARow, 0).data(Qt::UserRole).toInt(&bValid);
    return bValid && itemIndex >= 0 && itemIndex < mFontItems.size() ? &mFontItems[itemIndex] : nullptr;
}

const TQNGameFontListItem* TfrmResourceBrowser::SelectedFontItem() const
{
    const QModelIndex current = lstFonts->currentIndex();
    return current.isValid() ? FontItemAtRow(current.row()) : nullptr;
}

// Looks in three places in turn: the direct cache, then a fresh read of the item's package file,
// then the texture provider. Font is left pointing at an object owned by the cache or by the
// provider, never by the caller. A font already cached is returned as it is and never read again.
bool TfrmResourceBrowser::TryLoadFontForPreview(const TQNGameFontListItem* AFontItem, const TQNGameFont*& Font,
                                                QString& ErrorText)
{
    Font = nullptr;
    ErrorText.clear();
    if (!AFontItem) {
        ErrorText = QStringLiteral("No font item is selected.");
        return false;
    }
    const QString key = DirectFontCacheKey(*AFontItem);
    if (const auto cached = mDirectFontPreviewCache.find(key); cached != mDirectFontPreviewCache.end()) {
        Font = cached->second.get();
        return true;
    }
    // The package may have changed or gone since the scan: the reader's exception becomes this
    // tab's error text.
    try {
        // If the package file is missing, the direct read is skipped and the provider is tried
        // next.
        if (!AFontItem->PackageFileName.isEmpty() && QFileInfo(AFontItem->PackageFileName).isFile()) {
            TQNUnrealPackageReader reader(AFontItem->PackageFileName);
            std::unique_ptr<TQNGameFont> font;
            // On failure the reader's ErrorText is kept, unless the provider later throws and
            // replaces it.
            if (reader.TryLoadFont(FontReferenceToDisplayName(AFontItem->Reference), font, ErrorText) && font) {
                Font = font.get();
                // The cache takes ownership after Font has taken the raw pointer, so the font
                // outlives the local reader.
                mDirectFontPreviewCache[key] = std::move(font);
                return true;
            }
        }
    } catch (const std::exception& AException) {
        ErrorText = QNExceptionText(AException);
    }
    if (mTextureProvider) {
        try {
            if (mTextureProvider->TryGetFont(AFontItem->Reference, Font) && Font)
                return true;
        } catch (const std::exception& AException) {
            ErrorText = QNExceptionText(AException);
        }
        // Clears any pointer TryGetFont may have written before it returned false.
        Font = nullptr;
    }
    // This generic message is used only when no step reported a reason.
    if (ErrorText.isEmpty())
        ErrorText = QStringLiteral("Font %1 could not be loaded yet.").arg(QNMessageName(AFontItem->Reference));
    return false;
}

void TfrmResourceBrowser::SelectCurrentFont()
{
    // The old font and the old error are dropped first, so nothing from the previous selection
    // appears if loading fails or no row is current.
    mSelectedFont = nullptr;
    mLastResourceError.clear();
    if (const TQNGameFontListItem* item = SelectedFontItem()) {
        QString errorText;
        if (!TryLoadFontForPreview(item, mSelectedFont, errorText)) {
            mSelectedFont = nullptr;
            mLastResourceError = errorText;
        }
        // This runs even when loading failed. mSelectedFont is then null, and the request it sends
        // is empty, which replaces any older request.
        StartPreviewTextureLoad();
    }
    UpdateFontInformation();
    UpdatePreviewSize();
}

QList<QByteArray> TfrmResourceBrowser::PreviewTextLines() const
{
    return QNPreviewTextCodeLines(memPreviewText->toPlainText());
}

// Any other index, including -1 when the combo is empty, gives scale 1.
int TfrmResourceBrowser::CurrentScale() const
{
    switch (cmbScale->currentIndex()) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

TQNGameFontBackgroundKind TfrmResourceBrowser::CurrentBackgroundKind() const
{
    return QNGameFontBackgroundKindOf(cmbBackground->currentIndex());
}

void TfrmResourceBrowser::StartPreviewTextureLoad()
{
    // The pages neither cached nor failed; the request goes out even when there is none, which
    // supersedes an older one.
    const QStringList references = QNCollectFontPageReferences(mSelectedFont, PreviewTextLines());
    // Only pages that are neither cached nor failed count as pending. For example, if the text
    // needs 3 pages, 1 is cached and 1 has failed, then missing is 1.
    int missing = 0;
    for (const QString& reference : references)
        if (!FindCachedTexture(gftlGlyphPages, reference) && FailedTextureMessage(gftlGlyphPages, reference).isEmpty())
            ++missing;
    // The pages are read from the font's own file (a map's, say); a page in another package is
    // searched for, since it names that package.
    QStringList packageFiles;
    // There is one package file per reference, all of them the font's source package. Without a
    // font the list stays empty.
    if (mSelectedFont)
        packageFiles = QStringList(references.size(), mSelectedFont->SourcePackageFileName());
    // If the queue call returns false, nothing counts as pending, so no loading text or message
    // appears.
    mPreviewTexturePendingCount = QueueTextureLoad(gftlGlyphPages, references, true, packageFiles) ? missing : 0;
}

// Bitmap points into the texture cache item, not into a copy. It is only valid until that cache
// changes, which is why HandleGlyphPagesLoaded clears the surface's uploaded textures.
bool TfrmResourceBrowser::TryGetPreviewTexture(const QString& ATextureReference, const TQNBitmap32*& Bitmap,
                                               TQNWindowTextureInfo& TextureInfo) const
{
    Bitmap = nullptr;
    TextureInfo = TQNWindowTextureInfo();
    const TQNGameFontTextureCacheItem* item = FindCachedTexture(gftlGlyphPages, ATextureReference);
    if (!item)
        return false;
    Bitmap = &item->Bitmap;
    TextureInfo = item->TextureInfo;
    return true;
}

void TfrmResourceBrowser::HandleGlyphPagesLoaded()
{
    // The count is set to zero on every load signal rather than counted down page by page.
    mPreviewTexturePendingCount = 0;
    // Cache items may have been replaced: their pixels are uploaded again.
    if (mPreviewControl)
        mPreviewControl->Surface().ClearTextureCache();
    UpdateFontInformation();
    InvalidatePreview();
}

void TfrmResourceBrowser::UpdateFontInformation()
{
    const TQNGameFontListItem* item = SelectedFontItem();
    // Status precedence: details of the loaded font first, then the last load error, then a hint
    // that depends on whether the list has any rows.
    if (mSelectedFont && item) {
        QString text = QStringLiteral("%1  |  Pages: %2  |  Characters/page: %3  |  Kerning: %4")
                           .arg(item->Reference)
                           .arg(mSelectedFont->PageCount())
                           .arg(mSelectedFont->CharactersPerPage())
                           .arg(mSelectedFont->Kerning());
        // The number shown is the missing-page count that StartPreviewTextureLoad computed.
        if (IsPreviewTexturesLoading())
            text += QStringLiteral("  |  Loading %1 texture page(s)...").arg(mPreviewTexturePendingCount);
        lblStatus->setText(text);
    } else if (!mSelectedFont && !mLastResourceError.isEmpty()) {
        lblStatus->setText(mLastResourceError);
    } else {
        lblStatus->setText(mFontSortModel->rowCount() > 0 ? QStringLiteral("Select a font to preview it.")
                                                          : QStringLiteral("No serialized game fonts are available."));
    }
}

void TfrmResourceBrowser::UpdatePreviewSize()
{
    if (!mPreviewControl)
        return;
    const QSize text = QNMeasureFontText(mSelectedFont, PreviewTextLines(), CurrentScale());
    const QSize size = PreviewControlSize(text, scrPreview->viewport()->size());
    // The control is resized only when the size changes. The repaint below still always happens,
    // because the text or scale may have changed without changing the size.
    if (mPreviewControl->size() != size)
        mPreviewControl->resize(size);
    InvalidatePreview();
}

void TfrmResourceBrowser::InvalidatePreview()
{
    if (mPreviewControl)
        mPreviewControl->update();
}

void TfrmResourceBrowser::DrawPreviewText(TQNOpenGLPreviewSurface& ASurface)
{
    if (!mSelectedFont || !mTextureProvider)
        return;
    const int scale = CurrentScale();
    const bool bSmoothing = chkBilinearFiltering->isChecked();
    // Glyphs whose page is not in the cache yet are skipped. The text therefore draws in part, and
    // each glyph appears on a repaint after its page has loaded.
    for (const TQNFontPreviewGlyph& placed : QNLayoutFontPreview(mSelectedFont, PreviewTextLines(), scale)) {
        const TQNBitmap32* page = nullptr;
        TQNWindowTextureInfo info;
        if (!TryGetPreviewTexture(placed.TextureReference, page, info))
            continue; // not decoded yet: the advance still applied
        const QRect source = QNGlyphSourceRect(placed.Glyph, page->Width(), page->Height());
        if (source.isEmpty())
            continue;
        // Layout positions already include the scale, so only the glyph's size is multiplied here.
        // An 8x12 glyph at scale 2 fills 16x24 pixels.
        const QRect dest(placed.X, placed.Y, scale * source.width(), scale * source.height());
        // Drawn in white at full opacity. Alpha blending is used when the page has alpha or is
        // masked. bSmoothing selects bilinear sampling.
        ASurface.DrawTexture(page, dest, source, Qt::white, 255, info.bHasAlpha || info.bMasked, bSmoothing, wgbmAlpha);
    }
}

void TfrmResourceBrowser::DrawPreviewMessage(TQNOpenGLPreviewSurface& ASurface, const QString& AText)
{
    // The message area runs from the margin to the surface size less the margin. On a tiny surface
    // it still reaches x=16 and y=16, so the rect is never empty or inverted.
    const int right = std::max(17, ASurface.Width() - QNFontPreviewMargin);
    const int bottom = std::max(17, ASurface.Height() - QNFontPreviewMargin);
    const QRect area(QPoint(QNFontPreviewMargin, QNFontPreviewMargin), QPoint(right - 1, bottom - 1));
    ASurface.DrawSystemText(AText, area, font(), Qt::white, 255, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

void TfrmResourceBrowser::HandlePreviewRender(TQNOpenGLPreviewSurface& ASurface)
{
    // The background is drawn first on every render, so text and messages always lie on top of it.
    QNDrawGameFontBackground(&ASurface, CurrentBackgroundKind(), QNColorToQColor(mCustomBackgroundColor));
    if (mSelectedFont) {
        DrawPreviewText(ASurface);
        // The loading message is drawn over the partly drawn text while pages are still pending.
        if (IsPreviewTexturesLoading())
            DrawPreviewMessage(ASurface, QStringLiteral("Loading font texture pages..."));
        return;
    }
    // Without a font, an error has priority over the empty-list and select-a-font messages.
    if (!mLastResourceError.isEmpty())
        DrawPreviewMessage(ASurface, mLastResourceError);
    else if (mFontSortModel->rowCount() == 0)
        DrawPreviewMessage(ASurface, QStringLiteral("No serialized game fonts were found."));
    else
        DrawPreviewMessage(ASurface, QStringLiteral("Select a game font."));
}

void TfrmResourceBrowser::cmbBackgroundChange()
{
    // The custom colour button is usable only for the custom kind.
    btnCustomBackgroundColor->setEnabled(CurrentBackgroundKind() == gfbCustom);
    InvalidatePreview();
}

void TfrmResourceBrowser::btnCustomBackgroundColorClick()
{
    TfrmColorPicker dialog(this);
    TColor color = mCustomBackgroundColor;
    // On cancel, both the colour and the background choice stay as they were.
    if (!dialog.Execute(color, QStringLiteral("Background Color")))
        return;
    mCustomBackgroundColor = color;
    FillSwatch(shpCustomBackgroundColor, color);
    // setCurrentIndex emits nothing if the combo is already on custom. cmbBackgroundChange is
    // therefore called directly so the new colour is always repainted.
    cmbBackground->setCurrentIndex(gfbCustom);
    cmbBackgroundChange();
}
