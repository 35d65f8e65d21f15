/*
 * Checks the classic list look: the setup routine on tree and table views, the colour fallbacks,
 * and the cell, text and header painting routines. The fixture builds a three-row, two-column
 * standard item model shown in a tree. Most tests call QNClassicListSetupTree first, because the
 * palette, font, header class and delegate they check only exist after that call. Painting is
 * checked either by calling a routine directly on a white image or by grabbing a shown view's
 * viewport. The checks then compare exact pixel colours or find the span of dark ink columns, with
 * a few pixels of tolerance where glyph bearings vary.
 */
#include "QNClassicListStyle.h"

#include "QNDesignFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QtMath>

namespace {

// The background the classic look gives list views and header sections; painted pixels are
// compared against it exactly.
const QColor Classic(0xD4, 0xD0, 0xC8);

// A three-row, two-column list.
class ClassicList : public ::testing::Test {
protected:
    void SetUp() override
    {
        mModel.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Save & Load")});
        for (int row = 0; row < 3; ++row)
            mModel.appendRow(
                {new QStandardItem(QStringLiteral("Row %1").arg(row)), new QStandardItem(QStringLiteral("x"))});
        mTree.setModel(&mModel);
        // The fixed size leaves room below the 22-pixel header for all three 20-pixel rows, so
        // each row has a visual rect and shows in a grab.
        mTree.resize(300, 200);
    }
    // Paints one cell of Row into an image and returns the colour in its middle, and the content
    // rectangle the routine left.
    QColor PaintedCell(int Row, QRect& Content)
    {
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRect cell(0, 0, 100, 20);
        // Content starts as the whole cell so that the routine's narrowing can be read back: the
        // cell test expects (4, 0, 92, 20) from this 100-pixel cell.
        Content = cell;
        QNClassicListPaintCell(&mTree, &painter, mModel.index(Row, 0), cell, Content);
        painter.end();
        // The centre pixel gives the fill the routine chose for the row's selection and focus
        // state.
        return image.pixelColor(50, 10);
    }

    // Declared before mTree, so the view is destroyed before the model it points at.
    QStandardItemModel mModel;
    QTreeView mTree;
};

TEST_F(ClassicList, SetupGivesTheClassicLook)
{
    // Fixed is set before setup so the check below shows that setup keeps a column's own resize
    // mode.
    mTree.header()->setSectionResizeMode(QHeaderView::Fixed);
    QNClassicListSetupTree(&mTree, true);
    EXPECT_EQ(mTree.palette().color(QPalette::Base), Classic);
    EXPECT_EQ(mTree.palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(mTree.font().family(), QNDesignFontFamily(QStringLiteral("Verdana")));
    EXPECT_EQ(mTree.font().pixelSize(), 13);
    EXPECT_FALSE(mTree.font().bold());
    EXPECT_EQ(mTree.indentation(), 0);
    EXPECT_FALSE(mTree.rootIsDecorated());
    EXPECT_FALSE(mTree.expandsOnDoubleClick());
    EXPECT_EQ(mTree.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(mTree.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(mTree.focusPolicy(), Qt::StrongFocus);
    ASSERT_NE(qobject_cast<TQNClassicHeaderView*>(mTree.header()), nullptr);
    EXPECT_FALSE(mTree.header()->isHidden());
    EXPECT_EQ(mTree.header()->sectionResizeMode(0), QHeaderView::Fixed) << "the column keeps its own resize mode";
    EXPECT_EQ(mTree.header()->sizeHint().height(), 22);
    ASSERT_NE(qobject_cast<TQNClassicListDelegate*>(mTree.itemDelegate()), nullptr);
    QStyleOptionViewItem option;
    option.initFrom(&mTree);
    EXPECT_EQ(mTree.itemDelegate()->sizeHint(option, mModel.index(0, 0)).height(), 20);
    // Row geometry is only laid out once the view is shown and its events are processed, so
    // visualRect is read after that.
    mTree.show();
    QApplication::processEvents();
    EXPECT_EQ(mTree.visualRect(mModel.index(1, 0)).height(), 20);

    // Set up again without a header: hidden, its sizing left as it was.
    mTree.header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A second setup on the same tree hides the header but must leave the Stretch mode set just
    // above.
    QNClassicListSetupTree(&mTree, false);
    EXPECT_TRUE(mTree.header()->isHidden());
    EXPECT_EQ(mTree.header()->sectionResizeMode(1), QHeaderView::Stretch);
    // A null view is ignored; the call must simply return.
    QNClassicListSetupTree(nullptr, true);
}

// Mended: replacing the header lost its column sizing, and showing it made every column
// resizable again.
TEST_F(ClassicList, TheReplacedHeaderKeepsItsOptions)
{
    // Runs over both header states and both view kinds, four combinations in all. In each, options
    // are set on the view's stock header and read back from the header it holds after setup, which
    // must be the classic class.
    for (const bool bShowHeader : {false, true}) {
        SCOPED_TRACE(bShowHeader ? "shown" : "hidden");
        QTreeView tree;
        tree.setModel(&mModel);
        QTableView table;
        table.setModel(&mModel);
        for (QAbstractItemView* view :
             {static_cast<QAbstractItemView*>(&tree), static_cast<QAbstractItemView*>(&table)}) {
            SCOPED_TRACE(view == &tree ? "tree" : "table");
            // Only used before setup: setup puts a new header in place, so the header is fetched
            // again afterwards.
            QHeaderView* before = view == &tree ? tree.header() : table.horizontalHeader();
            before->setMinimumSectionSize(30);
            before->setSectionResizeMode(0, QHeaderView::Fixed);
            before->resizeSection(0, 77);
            before->setSectionResizeMode(1, QHeaderView::ResizeToContents);
            before->setStretchLastSection(false);
            before->setSortIndicator(1, Qt::DescendingOrder);
            before->setMaximumSectionSize(500);
            QNClassicListSetupTree(view, bShowHeader);
            QHeaderView* header = view == &tree ? tree.header() : table.horizontalHeader();
            ASSERT_NE(qobject_cast<TQNClassicHeaderView*>(header), nullptr);
            EXPECT_EQ(header->isHidden(), !bShowHeader);
            EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
            EXPECT_EQ(header->sectionSize(0), 77);
            EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
            EXPECT_EQ(header->minimumSectionSize(), 30);
            EXPECT_EQ(header->maximumSectionSize(), 500);
            EXPECT_FALSE(header->stretchLastSection());
            EXPECT_EQ(header->sortIndicatorSection(), 1);
            EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        }
    }
}

TEST_F(ClassicList, TablesGetTheLookToo)
{
    QTableView table;
    table.setModel(&mModel);
    QNClassicListSetupTree(&table, true);
    EXPECT_NE(qobject_cast<TQNClassicHeaderView*>(table.horizontalHeader()), nullptr);
    // A table loses its vertical header and grid, so it reads like the tree.
    EXPECT_TRUE(table.verticalHeader()->isHidden());
    EXPECT_FALSE(table.showGrid());
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(ClassicList, OwnColoursWinOverTheClassicOnes)
{
    QTreeView bare;
    // A bare tree without its own colours gets the classic ones, an explicit Base colour wins, and
    // a null view falls back to the application palette.
    EXPECT_EQ(QNClassicListEffectiveTreeBackgroundColor(&bare), Classic) << "no colour of its own";
    EXPECT_EQ(QNClassicListEffectiveTreeTextColor(&bare), QColor(Qt::black));
    QPalette palette = bare.palette();
    palette.setColor(QPalette::Base, QColor(10, 20, 30));
    bare.setPalette(palette);
    EXPECT_EQ(QNClassicListEffectiveTreeBackgroundColor(&bare), QColor(10, 20, 30));
    EXPECT_EQ(QNClassicListEffectiveTreeBackgroundColor(nullptr), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(QNClassicListEffectiveSelectionTextColor(nullptr),
              QApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(ClassicList, CellsSelectedWithAndWithoutFocusAndTheirMargins)
{
    QNClassicListSetupTree(&mTree, true);
    QPalette palette = mTree.palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(150, 150, 150));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 0));
    mTree.setPalette(palette);
    // A second shown window lets the tree start without focus, so the first selected-cell check
    // sees the inactive highlight.
    QLineEdit other;
    other.show();
    mTree.show();
    // Rows selects all of row 1, so column 1 of that row also counts as selected when PaintText
    // runs below.
    mTree.selectionModel()->select(mModel.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QRect content;
    EXPECT_EQ(PaintedCell(0, content), Classic);
    EXPECT_EQ(content, QRect(4, 0, 92, 20)) << "4 pixels of margin on both sides";

    EXPECT_FALSE(mTree.hasFocus());
    EXPECT_EQ(PaintedCell(1, content), QColor(150, 150, 150)) << "selected, no focus: still shown";

    mTree.activateWindow();
    mTree.setFocus();
    // Focus arrives asynchronously after activation, so the test waits for it before it expects
    // the active highlight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mTree.hasFocus(); }));
    EXPECT_EQ(PaintedCell(1, content), QColor(0, 0, 200));

    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    // PaintText leaves its colour in the painter's pen: the active HighlightedText for the
    // selected row 1, and plain black for row 2.
    QNClassicListPaintText(&mTree, &painter, mModel.index(1, 1));
    EXPECT_EQ(painter.pen().color(), QColor(255, 255, 0));
    QNClassicListPaintText(&mTree, &painter, mModel.index(2, 1));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));

    // Nothing happens without a tree, canvas or node.
    QRect untouched(1, 2, 3, 4);
    // A null tree or an invalid index returns early and leaves Content as it was.
    QNClassicListPaintCell(nullptr, &painter, mModel.index(0, 0), untouched, untouched);
    QNClassicListPaintCell(&mTree, &painter, QModelIndex(), untouched, untouched);
    EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
}

// Columns holding ink darker than the background in the image's middle row band.
std::pair<int, int> InkSpan(const QImage& Image)
{
    // Both stay -1 when no column holds ink.
    int first = -1;
    int last = -1;
    for (int x = 0; x < Image.width(); ++x) {
        // Skipping three rows at the top and at the bottom keeps the header's horizontal edge
        // lines out of the search.
        for (int y = 3; y < Image.height() - 3; ++y) {
            if (qGray(Image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel is enough to mark the column, so the scan moves on to the next x.
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(ClassicList, HeaderShowsAmpersandsAndCutsWithAnEllipsis)
{
    QNClassicListSetupTree(&mTree, true);
    const QFontMetrics metrics(mTree.font());
    // Replaces column 1's caption through the model and paints only that section into a fresh
    // white image of the header's height.
    auto draw = [&](const QString& Caption, int Width, bool bPressed) {
        mModel.setHorizontalHeaderItem(1, new QStandardItem(Caption));
        QImage image(Width, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QNClassicListDrawHeader(&mTree, &painter, 1, QRect(0, 0, Width, 22), bPressed);
        return image;
    };
    // The caption's ink spans what "W&W" takes, not what "WW" would (no accelerator).
    const QImage amp = draw(QStringLiteral("W&W"), 200, false);
    // The copy starts at x = 3 and is 194 wide, which drops three pixels on each side of the
    // 200-pixel image and with them the raised edges.
    const auto [ampFirst, ampLast] = InkSpan(amp.copy(3, 0, 194, 22));
    // The ink must match the width of "W&W" within 3 pixels and clearly exceed that of "WW". An
    // ampersand taken as an accelerator marker would vanish and leave only the "WW" width.
    EXPECT_NEAR(ampLast - ampFirst + 1, metrics.horizontalAdvance(QStringLiteral("W&W")), 3);
    EXPECT_GT(ampLast - ampFirst + 1, metrics.horizontalAdvance(QStringLiteral("WW")) + 3);
    EXPECT_EQ(amp.pixelColor(100, 11), Classic) << "background";
    // The raised section's light left edge uses the same value as the classic background.
    EXPECT_EQ(amp.pixelColor(0, 11), QColor(212, 208, 200)) << "raised: light outer left edge";
    EXPECT_EQ(amp.pixelColor(199, 11), QColor(64, 64, 64)) << "raised: dark outer right edge";

    // A caption wider than the column is cut: its ink stays 4 pixels inside the right edge.
    const int width = 70;
    const QImage cut = draw(QStringLiteral("A very long column caption"), width, false);
    // The copy covers x = 2 to 67, so 2 is added back to get image columns. The ink must start at
    // 6 or later and end by 66, which is 70 minus 4. It must also reach within an ellipsis width
    // plus 3 of that end, so the text is filled right up to the ellipsis.
    const auto [cutFirst, cutLast] = InkSpan(cut.copy(2, 0, width - 4, 22));
    EXPECT_GE(cutFirst + 2, 6);
    EXPECT_LE(cutLast + 2, width - 4);
    EXPECT_GE(cutLast + 2, width - 4 - metrics.horizontalAdvance(QChar(0x2026)) - 3) << "filled up to the ellipsis";

    // A pressed section swaps its edges: shadow on the left, white on the right.
    const QImage pressed = draw(QStringLiteral("X"), 100, true);
    EXPECT_EQ(pressed.pixelColor(0, 11), QColor(128, 128, 128)) << "sunken: shadow outer left edge";
    EXPECT_EQ(pressed.pixelColor(99, 11), QColor(255, 255, 255));
}

TEST_F(ClassicList, DelegatePaintsSelectionAndTheModelsOwnTextColour)
{
    QNClassicListSetupTree(&mTree, false);
    QPalette palette = mTree.palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 128, 0));
    // The same green in both states keeps the check valid whether or not the tree got focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 128, 0));
    mTree.setPalette(palette);
    mModel.item(2, 0)->setForeground(QColor(200, 0, 0));
    mModel.item(2, 0)->setText(QStringLiteral("WWWWWWWW"));
    mTree.show();
    QApplication::processEvents();
    mTree.selectionModel()->select(mModel.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const QImage image = mTree.viewport()->grab().toImage();
    const QRect selected = mTree.visualRect(mModel.index(0, 1));
    // The view's own focus frame may tint the current row faintly.
    const QColor fill = image.pixelColor(selected.center());
    // The green channel may differ by 3 and red plus blue by under 6, to allow for the faint focus
    // tint.
    EXPECT_NEAR(fill.green(), 128, 3);
    EXPECT_LT(fill.red() + fill.blue(), 6);
    const QRect red = mTree.visualRect(mModel.index(2, 0));
    bool bRedInk = false;
    // Looks for any strongly red pixel in row 2's first cell, which is the text drawn in the
    // model's foreground colour.
    for (int x = red.left(); x < red.right(); ++x) {
        for (int y = red.top(); y < red.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            bRedInk = bRedInk || (c.red() > 150 && c.green() < 80 && c.blue() < 80);
        }
    }
    EXPECT_TRUE(bRedInk) << "an unselected row keeps the colour its model gives";
}

TEST_F(ClassicList, ACellAsWideAsItsTextAndMarginsShowsTheTextWhole)
{
    QNClassicListSetupTree(&mTree, false);
    const QString text = QStringLiteral("Row 0");
    // The ceiling keeps the whole text inside the column: an advance of 35.2 pixels becomes 36,
    // plus a margin on each side.
    const int advance = qCeil(QFontMetricsF(mTree.font()).horizontalAdvance(text));
    mTree.setColumnWidth(0, advance + 2 * QNClassicListCellMargin);
    mTree.show();
    QApplication::processEvents();
    const QImage image = mTree.viewport()->grab().toImage();
    const QRect cell = mTree.visualRect(mModel.index(0, 0));
    int first = -1;
    int last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                // Records the leftmost and the rightmost column that hold any dark pixel.
                first = first < 0 ? x : first;
                last = x;
            }
    // Ink from the margin on (a glyph's side bearing is a pixel or two) to the last digit: not
    // pushed in by the style's own margin and cut to "Ro...".
    EXPECT_GE(first - cell.left(), QNClassicListCellMargin);
    // Allows up to 2 pixels of side bearing after the margin.
    EXPECT_LE(first - cell.left(), QNClassicListCellMargin + 2);
    // Ink must reach to within 3 pixels of the text's end; elided text such as "Ro..." would stop
    // well short of that.
    EXPECT_GE(last - cell.left(), QNClassicListCellMargin + advance - 3);
}

} // namespace
