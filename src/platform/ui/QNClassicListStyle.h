#pragma once
// The one classic look of every list and tree view of the program: a grey list in Verdana with
// flat full-row selection and raised header buttons.
//
// A window calls QNClassicListSetupTree once per view (QTreeView or QTableView). That installs
// TQNClassicListDelegate, which paints every cell with QNClassicListPaintCell and
// QNClassicListPaintText, and TQNClassicHeaderView, which paints every header section with
// QNClassicListDrawHeader. A view that paints more (a sort mark, bold rows) subclasses the
// delegate or the header and calls the same routines. UI thread only; no state of its own.
//
// Colours of a view: its palette's Base (background) and Text (text) when they were set on it
// or a parent, else the classic colours; selection from its palette's Highlight (the Active
// group while it has the focus, the Inactive group otherwise) and HighlightedText.

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPainter;

struct TQNClassicListColors {
    QColor Background; // #D4D0C8, the classic button-face grey
    QColor Text;       // black
};
TQNClassicListColors QNClassicListDefaultColors();

// Row height, header height and text margin of the look, in pixels.
constexpr int QNClassicListRowHeight = 20;
constexpr int QNClassicListHeaderHeight = 22;
constexpr int QNClassicListCellMargin = 4;
// Inset of a header caption from the section's left and right edges, and both together.
constexpr int QNClassicListHeaderTextLeft = 6;
constexpr int QNClassicListHeaderTextRight = 4;
constexpr int QNClassicListHeaderTextInsets = QNClassicListHeaderTextLeft + QNClassicListHeaderTextRight;

// Applies the look: classic colours and font (Verdana, 13 pixels), the classic delegate and
// header (shown with clickable sections, or hidden), no indentation, root decoration, expand on
// double click or in-place editing, full-row selection, tab stop. A header that is replaced by
// the classic one hands on its options (section sizes and resize modes, order, sort mark, ...);
// only its visibility is set here. Nothing for null.
void QNClassicListSetupTree(QAbstractItemView* ATree, bool bShowHeader);

// Fills the cell with the selection colour (selected row) or the background and narrows
// ContentRect by the cell margin on both sides. Nothing when the tree or canvas is null or the
// node is invalid.
void QNClassicListPaintCell(const QAbstractItemView* ATree, QPainter* TargetCanvas, const QModelIndex& Node,
                            const QRect& CellRect, QRect& ContentRect);
// Sets the canvas pen to the node's text colour (selection text for a selected row).
void QNClassicListPaintText(const QAbstractItemView* ATree, QPainter* TargetCanvas, const QModelIndex& Node);
// Paints one header section: background, raised (or, pressed, sunken) edge and the caption of
// the model's column, "&" shown as written, cut with an ellipsis. Nothing for a null tree or
// canvas or a negative column.
void QNClassicListDrawHeader(const QAbstractItemView* ATree, QPainter* HeaderCanvas, int Column,
                             const QRect& HeaderRect, bool bPressed);

// The colours the routines paint with; each takes a null tree (system colours then).
QColor QNClassicListEffectiveTreeBackgroundColor(const QAbstractItemView* ATree);
QColor QNClassicListEffectiveTreeTextColor(const QAbstractItemView* ATree);
QColor QNClassicListEffectiveSelectionColor(const QAbstractItemView* ATree);
QColor QNClassicListEffectiveSelectionTextColor(const QAbstractItemView* ATree);

// Paints cells in the classic look; check box, icon, font and elided text are drawn as Qt draws
// them inside the content rectangle. A ForegroundRole the model gives is the row's own text
// colour while the row is not selected. Rows are QNClassicListRowHeight high.
class TQNClassicListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQNClassicListDelegate(QObject* Parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    // The text colour after the classic text routine and the model's foreground; views that
    // colour rows by content override it.
    virtual QColor TextColor(const QAbstractItemView* Tree, const QModelIndex& Index, const QColor& Classic) const;
};

// A horizontal header painted with QNClassicListDrawHeader, QNClassicListHeaderHeight high; the
// section under a pressed mouse button is drawn sunken.
class TQNClassicHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TQNClassicHeaderView(QWidget* Parent = nullptr);

    QSize sizeHint() const override;
    // The section drawn pressed; -1 for none.
    int PressedSection() const { return mPressedSection; }

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

    // The view the header belongs to; null when it is not part of one.
    const QAbstractItemView* View() const;

private:
    int mPressedSection = -1;
};
