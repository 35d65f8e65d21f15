/*
 * Implements the classic list look as free routines for colours and painting, plus a delegate and
 * a header that call them. QNClassicListSetupTree writes the classic Base and Text into the view's
 * palette, installs the delegate once, and swaps a plain header for the classic one while carrying
 * its state over. While painting, the delegate fills the cell and sets the pen through the
 * routines, then lets the style draw the rest inside the narrowed rectangle. The header draws
 * every section, and the strip after the last one, with QNClassicListDrawHeader and
 * QNDrawClassicEdge. The only state is the header's pressed section, set on a left press and
 * cleared on release.
 */
#include "QNClassicListStyle.h"

#include "QNClassicEdge.h"
#include "QNDesignFont.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTreeView>

namespace {

const QString ClassicFontFamily = QStringLiteral("Verdana");
constexpr int ClassicFontPixels = 13;

// Reads the application-wide palette, not a widget's; it serves when there is no view or the
// view's colour is invalid.
QColor SystemColor(QPalette::ColorGroup Group, QPalette::ColorRole Role)
{
    return QGuiApplication::palette().color(Group, Role);
}

// A role counts as the view's own colour when it was set on the view or a parent widget.
bool HasOwnColor(const QAbstractItemView* ATree, QPalette::ColorRole Role)
{
    // Only the Active group is checked; SetPaletteColor writes all three, so colours written by
    // QNClassicListSetupTree count as the view's own.
    return ATree->palette().isBrushSet(QPalette::Active, Role);
}

bool IsRowSelected(const QAbstractItemView* ATree, const QModelIndex& Node)
{
    const QItemSelectionModel* selection = ATree->selectionModel();
    // A cell counts as selected when it is selected itself or when its whole row under the same
    // parent is; without a selection model nothing is selected.
    return selection && (selection->isSelected(Node) || selection->isRowSelected(Node.row(), Node.parent()));
}

void SetPaletteColor(QPalette& Palette, QPalette::ColorRole Role, const QColor& Color)
{
    // All three groups get the colour, so it stays the same when the view loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        Palette.setColor(group, Role, Color);
}

// What a view's header was set up with, carried over to the classic header that replaces it:
// the sections' sizes, resize modes, order and visibility, the sort mark and the header-wide
// options, and the few options its saved state leaves out.
struct TClassicHeaderOptions {
    QByteArray State;
    int MaximumSectionSize = 0;
    bool bFirstSectionMovable = true;
    Qt::TextElideMode ElideMode = Qt::ElideRight;
};

TClassicHeaderOptions TakeHeaderOptions(const QHeaderView& Header)
{
    return {Header.saveState(), Header.maximumSectionSize(), Header.isFirstSectionMovable(), Header.textElideMode()};
}

void GiveHeaderOptions(QHeaderView& Header, const TClassicHeaderOptions& Options)
{
    // This runs after the new header is set on the view, so it already has the view's model when
    // the saved state comes back.
    Header.restoreState(Options.State);
    Header.setMaximumSectionSize(Options.MaximumSectionSize);
    Header.setFirstSectionMovable(Options.bFirstSectionMovable);
    Header.setTextElideMode(Options.ElideMode);
}

} // namespace

TQNClassicListColors QNClassicListDefaultColors()
{
    return {QColor(0xD4, 0xD0, 0xC8), QColor(Qt::black)};
}

QColor QNClassicListEffectiveTreeBackgroundColor(const QAbstractItemView* ATree)
{
    if (!ATree)
        return SystemColor(QPalette::Active, QPalette::Base);
    return HasOwnColor(ATree, QPalette::Base) ? ATree->palette().color(QPalette::Active, QPalette::Base)
                                              : QNClassicListDefaultColors().Background;
}

QColor QNClassicListEffectiveTreeTextColor(const QAbstractItemView* ATree)
{
    if (!ATree)
        return SystemColor(QPalette::Active, QPalette::Text);
    return HasOwnColor(ATree, QPalette::Text) ? ATree->palette().color(QPalette::Active, QPalette::Text)
                                              : QNClassicListDefaultColors().Text;
}

QColor QNClassicListEffectiveSelectionColor(const QAbstractItemView* ATree)
{
    if (!ATree)
        return SystemColor(QPalette::Active, QPalette::Highlight);
    // A view without focus asks the Inactive group; an invalid colour falls back to the system's
    // Active highlight.
    const QColor color =
        ATree->palette().color(ATree->hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    return color.isValid() ? color : SystemColor(QPalette::Active, QPalette::Highlight);
}

QColor QNClassicListEffectiveSelectionTextColor(const QAbstractItemView* ATree)
{
    if (!ATree)
        return SystemColor(QPalette::Active, QPalette::HighlightedText);
    const QColor color = ATree->palette().color(QPalette::Active, QPalette::HighlightedText);
    return color.isValid() ? color : SystemColor(QPalette::Active, QPalette::HighlightedText);
}

void QNClassicListSetupTree(QAbstractItemView* ATree, bool bShowHeader)
{
    if (!ATree)
        return;
    const TQNClassicListColors classic = QNClassicListDefaultColors();
    QPalette palette = ATree->palette();
    // The classic colours go into the view's palette itself, so from here on the Effective
    // functions find them as its own; a palette set later takes their place.
    SetPaletteColor(palette, QPalette::Base, classic.Background);
    SetPaletteColor(palette, QPalette::Text, classic.Text);
    ATree->setPalette(palette);
    QFont font = QNDesignFont(ClassicFontFamily, ClassicFontPixels);
    font.setBold(false);
    font.setItalic(false);
    ATree->setFont(font);

    ATree->setFocusPolicy(Qt::StrongFocus);
    // qobject_cast accepts subclasses, so a derived delegate installed earlier is kept and a
    // repeated call installs nothing; the new delegate is parented to the view.
    if (!qobject_cast<TQNClassicListDelegate*>(ATree->itemDelegate()))
        ATree->setItemDelegate(new TQNClassicListDelegate(ATree));
    ATree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ATree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QHeaderView* header = nullptr;
    // Only tree and table views get the classic header and layout; any other view keeps only the
    // palette, font and delegate set above.
    if (auto* tree = qobject_cast<QTreeView*>(ATree)) {
        // A header that is already classic, or derived from it, is left alone, so a repeated call
        // keeps its sections as they are.
        if (!qobject_cast<TQNClassicHeaderView*>(tree->header())) {
            const TClassicHeaderOptions options = TakeHeaderOptions(*tree->header());
            auto* classic = new TQNClassicHeaderView(tree);
            tree->setHeader(classic);
            GiveHeaderOptions(*classic, options);
        }
        header = tree->header();
        tree->setIndentation(0);
        // Rows are flat, with no indentation or branch decoration; items stay expandable, though
        // not by double click.
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(true);
        tree->setExpandsOnDoubleClick(false);
        tree->setAllColumnsShowFocus(true);
        tree->setUniformRowHeights(true);
    } else if (auto* table = qobject_cast<QTableView*>(ATree)) {
        if (!qobject_cast<TQNClassicHeaderView*>(table->horizontalHeader())) {
            const TClassicHeaderOptions options = TakeHeaderOptions(*table->horizontalHeader());
            auto* classic = new TQNClassicHeaderView(table);
            table->setHorizontalHeader(classic);
            GiveHeaderOptions(*classic, options);
        }
        header = table->horizontalHeader();
        // A table takes its row heights from its vertical header, not from the delegate's
        // sizeHint, so the hidden header still carries the row height.
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(QNClassicListRowHeight);
        table->setShowGrid(false);
        table->setWordWrap(false);
    }
    if (!header)
        return;
    if (bShowHeader) {
        // The columns' own resize modes stay: a fixed column is not made resizable.
        header->setSectionsClickable(true);
        header->show();
    } else {
        header->hide();
    }
}

void QNClassicListPaintCell(const QAbstractItemView* ATree, QPainter* TargetCanvas, const QModelIndex& Node,
                            const QRect& CellRect, QRect& ContentRect)
{
    if (!ATree || !TargetCanvas || !Node.isValid())
        return;
    TargetCanvas->fillRect(CellRect, IsRowSelected(ATree, Node) ? QNClassicListEffectiveSelectionColor(ATree)
                                                                : QNClassicListEffectiveTreeBackgroundColor(ATree));
    // For a cell 100 pixels wide starting at x 0, ContentRect runs from x 4 to 95, which is 92
    // pixels; CellRect is not changed.
    ContentRect.setLeft(ContentRect.left() + QNClassicListCellMargin);
    ContentRect.setRight(ContentRect.right() - QNClassicListCellMargin);
}

void QNClassicListPaintText(const QAbstractItemView* ATree, QPainter* TargetCanvas, const QModelIndex& Node)
{
    if (!ATree || !TargetCanvas || !Node.isValid())
        return;
    // Only the pen is set; the caller draws the text and can read the colour back from the pen, as
    // the delegate does.
    TargetCanvas->setPen(IsRowSelected(ATree, Node) ? QNClassicListEffectiveSelectionTextColor(ATree)
                                                    : QNClassicListEffectiveTreeTextColor(ATree));
}

void QNClassicListDrawHeader(const QAbstractItemView* ATree, QPainter* HeaderCanvas, int Column,
                             const QRect& HeaderRect, bool bPressed)
{
    if (!ATree || !HeaderCanvas || Column < 0)
        return;
    // Saved and restored so that the font, pen and brush set here do not carry over to the next
    // section or to the header's own painting.
    HeaderCanvas->save();
    HeaderCanvas->fillRect(HeaderRect, QNClassicListEffectiveTreeBackgroundColor(ATree));
    QNDrawClassicEdge(*HeaderCanvas, HeaderRect, bPressed);
    // A section 100 pixels wide leaves 100 - 10 = 90 pixels for the caption, moved one pixel down
    // and right while pressed to match the sunken edge.
    QRect textRect = HeaderRect.adjusted(QNClassicListHeaderTextLeft, 0, -QNClassicListHeaderTextRight, 0);
    if (bPressed)
        textRect.translate(1, 1);
    const QString caption =
        ATree->model() ? ATree->model()->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    HeaderCanvas->setFont(ATree->font());
    HeaderCanvas->setPen(QNClassicListEffectiveTreeTextColor(ATree));
    HeaderCanvas->setBrush(Qt::NoBrush);
    const QString shown = QFontMetrics(ATree->font()).elidedText(caption, Qt::ElideRight, textRect.width());
    // No Qt::TextShowMnemonic: an ampersand is part of the caption.
    HeaderCanvas->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    HeaderCanvas->restore();
}

// ---- delegate -------------------------------------------------------------------------------

TQNClassicListDelegate::TQNClassicListDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}

QColor TQNClassicListDelegate::TextColor(const QAbstractItemView* Tree, const QModelIndex& Index,
                                         const QColor& Classic) const
{
    // A selected row takes Classic unchanged; paint passes the pen colour, which for such a row is
    // the selection text colour.
    if (IsRowSelected(Tree, Index))
        return Classic;
    const QVariant foreground = Index.data(Qt::ForegroundRole);
    // A ForegroundRole that is not a brush, or that holds an invalid colour, is ignored and
    // Classic is used.
    if (foreground.canConvert<QBrush>()) {
        const QColor own = foreground.value<QBrush>().color();
        if (own.isValid() && foreground.isValid())
            return own;
    }
    return Classic;
}

void TQNClassicListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) const
{
    // Without a view behind the option there is no palette or selection to read, so Qt's plain
    // painting is used.
    const auto* tree = qobject_cast<const QAbstractItemView*>(Option.widget);
    if (!tree) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    Painter->save();
    QRect content = Option.rect;
    QNClassicListPaintCell(tree, Painter, Index, Option.rect, content);
    QNClassicListPaintText(tree, Painter, Index);
    // Read back from the pen QNClassicListPaintText just set: the selection or tree text colour,
    // which the model's foreground may then replace.
    const QColor text = TextColor(tree, Index, Painter->pen().color());

    // The rest (check box, icon, elided text) as the style draws it, on our background.
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    const QStyle* style = tree->style() ? tree->style() : QApplication::style();
    // The style keeps a focus-frame margin of its own around what it draws; the look's cell
    // margin takes its place, or a column would hold less text than it was laid out for.
    const int styleMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, tree) + 1;
    // With PM_FocusFrameHMargin at 2, styleMargin is 3; a content rect from x 4 to 95 widens to 1
    // to 98, and the style's own inset of 3 brings the drawn content back to 4 to 95.
    opt.rect = content.adjusted(-styleMargin, 0, styleMargin, 0);
    // Selection, focus and hover are cleared so that the style paints no highlight or focus frame
    // of its own over the flat fill.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.backgroundBrush = Qt::NoBrush;
    opt.showDecorationSelected = false;
    // Active and Inactive both get the chosen colour, so the text does not change with the view's
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        opt.palette.setColor(group, QPalette::Text, text);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, tree);
    Painter->restore();
}

QSize TQNClassicListDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    // A base hint 50 pixels wide becomes 58 once both cell margins are added; the height is always
    // the row height, whatever the content.
    size.setWidth(size.width() + 2 * QNClassicListCellMargin);
    size.setHeight(QNClassicListRowHeight);
    return size;
}

// ---- header ---------------------------------------------------------------------------------

TQNClassicHeaderView::TQNClassicHeaderView(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

const QAbstractItemView* TQNClassicHeaderView::View() const
{
    // The parent is the view the header was made for in QNClassicListSetupTree; anywhere else this
    // gives null and QNClassicListDrawHeader paints nothing.
    return qobject_cast<const QAbstractItemView*>(parentWidget());
}

QSize TQNClassicHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(QNClassicListHeaderHeight);
    return size;
}

void TQNClassicHeaderView::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    // The pressed section is the one recorded in mousePressEvent; -1 matches no logical index, so
    // no section is drawn sunken then.
    QNClassicListDrawHeader(View(), Painter, LogicalIndex, Rect, LogicalIndex == mPressedSection);
}

void TQNClassicHeaderView::paintEvent(QPaintEvent* Event)
{
    QHeaderView::paintEvent(Event);
    // The strip right of the last section is an empty classic button, not the style's.
    const int end = length() - offset();
    if (end >= viewport()->width() || !View())
        return;
    QPainter painter(viewport());
    const QRect empty(end, 0, viewport()->width() - end, viewport()->height());
    painter.fillRect(empty, QNClassicListEffectiveTreeBackgroundColor(View()));
    QNDrawClassicEdge(painter, empty, false);
}

void TQNClassicHeaderView::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && sectionsClickable()) {
        // logicalIndexAt gives -1 outside every section, so a press past the last section presses
        // nothing; the update repaints the pressed section sunken.
        mPressedSection = logicalIndexAt(Event->position().toPoint());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(Event);
}

void TQNClassicHeaderView::mouseReleaseEvent(QMouseEvent* Event)
{
    // Cleared before the base class handles the release, so any repaint its handling causes
    // already draws the section raised.
    if (mPressedSection >= 0) {
        mPressedSection = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(Event);
}
