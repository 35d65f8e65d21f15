/*
 * Tests a combo box that draws method signatures coloured by the tokens of a
 * TQNUnrealScriptHighlighter, both in its closed text and in its list rows. The fixture gives the
 * keyword, identifier, background and default text distinct colours. HasColor can then tell from a
 * grabbed image which of them was painted. The second widget takes the focus, so the box shows its
 * own painted closed form rather than the native line edit. The tests cover item and closed
 * heights against the font, the grey hint, restyling through the highlighter, font styles, a freed
 * highlighter, painting while focused, the list delegate, and when the select and key callbacks
 * fire.
 */
#include "QNMethodNavigatorComboBox.h"
#include "QNEditorColorSchemes.h"
#include "QNUnrealScriptHighlighter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

// Scans the rectangle with both edges included, as QRect's right() and bottom() are the last
// pixels inside. It looks for an exact colour match and stops at the first hit.
bool HasColor(const QImage& Image, const QRect& Area, const QColor& Color)
{
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            if (Image.pixelColor(x, y) == Color)
                return true;
        }
    }
    return false;
}

class NavigatorBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Red keywords, green identifiers, a black background and a light grey default, so each
        // exact colour has one source.
        mHighlighter.KeyAttri()->SetForeground(QColor(255, 0, 0));
        mHighlighter.IdentifierAttri()->SetForeground(QColor(0, 255, 0));
        mBox.SetHighlighter(&mHighlighter);
        mBox.SetSyntaxBackgroundColor(QColor(0, 0, 0));
        mBox.SetSyntaxDefaultTextColor(QColor(200, 200, 200));
        mBox.SetTextHint(QStringLiteral("Search methods in current script..."));
        // A pixel size keeps the text size independent of the screen's DPI.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(14);
        mBox.setFont(font);
        mBox.resize(400, 24);
        mOther.resize(50, 20);
    }
    // The closed box as it shows while the focus is elsewhere.
    QImage Closed()
    {
        // Lets the focus change and repaints happen before the grab, which must show the painted
        // closed form, not the native edit.
        QApplication::processEvents();
        EXPECT_FALSE(mBox.NativeEditVisible());
        return mBox.grab().toImage();
    }
    // The edit's geometry is relative to the box, which matches coordinates in the box's grabbed
    // image.
    QRect TextArea() const { return mBox.lineEdit()->geometry(); }

    TQNUnrealScriptHighlighter mHighlighter;
    TQNMethodNavigatorComboBox mBox;
    QLineEdit mOther; // somewhere else for the focus
};

TEST_F(NavigatorBox, HeightsFollowTheFont)
{
    mBox.show();
    // ItemHeight is max(text height + 4, 18): a text height of 10 gives 18, a height of 23 gives
    // 27.
    for (int pixels : {8, 10, 12, 16, 20}) {
        SCOPED_TRACE(pixels);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        mBox.setFont(font);
        const int textHeight = QFontMetrics(font).height();
        EXPECT_EQ(mBox.ItemHeight(), std::max(textHeight + 4, 18));
        QApplication::processEvents();
        EXPECT_GE(mBox.lineEdit()->height(), textHeight) << "room for the text";
    }
    // The closed height has a floor of 18, so 12 becomes 18, while 30 is kept and also resizes the
    // widget.
    mBox.SetClosedHeight(12);
    EXPECT_EQ(mBox.ClosedHeight(), 18);
    mBox.SetClosedHeight(30);
    EXPECT_EQ(mBox.ClosedHeight(), 30);
    EXPECT_EQ(mBox.height(), 30);
}

TEST_F(NavigatorBox, EmptyClosedBoxShowsTheGreyHint)
{
    mOther.show();
    mBox.show();
    mOther.setFocus();
    const QImage image = Closed();
    // The hint is drawn in the palette's disabled text colour.
    const QColor grey = mBox.palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_TRUE(HasColor(image, TextArea(), grey));
    // Two pixels in from the right of the text area the hint has ended, and the fill there is the
    // syntax background, not the palette's.
    EXPECT_EQ(image.pixelColor(TextArea().right() - 2, TextArea().center().y()), QColor(0, 0, 0))
        << "on the syntax background";
    // The adjusted rectangle keeps only the 5 leftmost columns (width - (width - 5)), so the hint
    // must start further in.
    EXPECT_FALSE(HasColor(image, TextArea().adjusted(0, 0, -(TextArea().width() - 5), 0), grey)) << "5 pixels in";

    mBox.addItem(QStringLiteral("function Foo()"));
    mBox.SetItemIndex(0);
    EXPECT_FALSE(HasColor(Closed(), TextArea(), grey)) << "no hint with text";
}

TEST_F(NavigatorBox, ClosedTextInTokenColoursFollowingTheHighlighter)
{
    mOther.show();
    mBox.show();
    mOther.setFocus();
    mBox.addItem(QStringLiteral("function Foo()"));
    mBox.SetItemIndex(0);
    QImage image = Closed();
    // "function" is a keyword, "Foo" an identifier, and the parentheses take the default colour.
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(255, 0, 0))) << "keyword";
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(0, 255, 0))) << "identifier";
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(200, 200, 200))) << "symbols have no colour: the default";

    // A scheme applied to the source highlighter shows without assigning it again.
    ApplyEditorColorScheme(nullptr, &mHighlighter, 7);
    image = Closed();
    EXPECT_FALSE(HasColor(image, TextArea(), QColor(255, 0, 0)));
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(0, 0, 255))) << "scheme 7 keyword #0000FF";

    // Without a highlighter the whole text takes the default colour.
    mBox.SetHighlighter(nullptr);
    image = Closed();
    EXPECT_FALSE(HasColor(image, TextArea(), QColor(0, 0, 255)));
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(200, 200, 200)));
}

// The box's font style is added to each token's own, as the editor draws it: an italic font
// slants the identifiers and symbols too (they used to be drawn upright, as with a plain font),
// and the bold keyword stays bold.
TEST_F(NavigatorBox, TheFontsStyleIsAddedToTheTokensStyles)
{
    mOther.show();
    mBox.show();
    mOther.setFocus();
    mBox.addItem(QStringLiteral("function Foo()"));
    mBox.SetItemIndex(0);
    // The expected image below relies on the keyword being bold already, so that bold|italic is
    // the italic box's keyword style.
    ASSERT_TRUE(mHighlighter.KeyAttri()->Style() & fsBold);
    const QFont plain = mBox.font();
    const QImage upright = Closed();
    QFont italic = plain;
    italic.setItalic(true);
    mBox.setFont(italic);
    const QImage slanted = Closed();

    // The same text with every token's style carrying the italic: what the box must draw.
    mHighlighter.KeyAttri()->SetStyle(fsBold | fsItalic);
    for (auto* attr : {mHighlighter.IdentifierAttri(), mHighlighter.SymbolAttri(), mHighlighter.SpaceAttri()})
        attr->SetStyle(fsItalic);
    mBox.setFont(plain);
    const QImage expected = Closed();
    // Proves the italic really changes the drawing, so the equality below means something.
    EXPECT_NE(expected, upright);
    EXPECT_EQ(slanted, expected);
}

// Destroying the highlighter must clear the box's pointer, and the later paint must run without
// it.
TEST_F(NavigatorBox, AFreedHighlighterIsForgotten)
{
    auto highlighter = std::make_unique<TQNUnrealScriptHighlighter>();
    mBox.SetHighlighter(highlighter.get());
    highlighter.reset();
    EXPECT_EQ(mBox.Highlighter(), nullptr);
    mBox.addItem(QStringLiteral("function Foo()"));
    mBox.SetItemIndex(0);
    mBox.show();
    QApplication::processEvents(); // paints without it
}

TEST_F(NavigatorBox, FocusedEditIsColouredWithoutMovingCaretOrSelection)
{
    mBox.show();
    mBox.lineEdit()->setFocus();
    // The native edit appears through events after the focus change, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mBox.NativeEditVisible(); }));
    QTest::keyClicks(mBox.lineEdit(), QStringLiteral("function Foo"));
    mBox.lineEdit()->setSelection(2, 4);
    mBox.lineEdit()->setCursorPosition(5);
    // In "function Foo", characters 9 to 11 are "Foo"; setting this selection also moves the
    // cursor to 12, and the colouring repaint must keep it.
    mBox.lineEdit()->setSelection(9, 3);
    const int caret = mBox.lineEdit()->cursorPosition();
    QApplication::processEvents();
    EXPECT_EQ(mBox.lineEdit()->cursorPosition(), caret);
    EXPECT_EQ(mBox.lineEdit()->selectionStart(), 9);
    EXPECT_EQ(mBox.lineEdit()->selectedText(), QStringLiteral("Foo"));
    mBox.lineEdit()->deselect();
    const QImage image = mBox.grab().toImage();
    EXPECT_TRUE(HasColor(image, TextArea(), QColor(255, 0, 0))) << "the typed keyword coloured";
    EXPECT_EQ(mBox.lineEdit()->text(), QStringLiteral("function Foo"));
}

// Paints one row straight through the delegate into an image one item high. Column 290 lies past
// the text, so it shows the row background.
TEST_F(NavigatorBox, ListRowsSelectedAndNot)
{
    mBox.addItem(QStringLiteral("function Foo()"));
    QImage image(300, mBox.ItemHeight(), QImage::Format_RGB32);
    QStyleOptionViewItem option;
    option.initFrom(mBox.view());
    option.rect = image.rect();
    const QModelIndex index = mBox.model()->index(0, 0);
    {
        QPainter painter(&image);
        mBox.itemDelegate()->paint(&painter, option, index);
    }
    // An unselected row is filled with the syntax background.
    EXPECT_EQ(image.pixelColor(290, mBox.ItemHeight() / 2), QColor(0, 0, 0));
    EXPECT_TRUE(HasColor(image, image.rect(), QColor(255, 0, 0)));
    EXPECT_EQ(mBox.itemDelegate()->sizeHint(option, index).height(), mBox.ItemHeight());

    option.state |= QStyle::State_Selected;
    {
        QPainter painter(&image);
        mBox.itemDelegate()->paint(&painter, option, index);
    }
    // A selected row takes the palette's Highlight fill.
    EXPECT_EQ(image.pixelColor(290, mBox.ItemHeight() / 2),
              option.palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_TRUE(HasColor(image, image.rect(), QColor(255, 0, 0))) << "tokens keep their colours";
    // Tokens with a colour of their own keep it when selected, while uncoloured ones switch to
    // HighlightedText.
    EXPECT_TRUE(HasColor(image, image.rect(), mBox.palette().color(QPalette::Active, QPalette::HighlightedText)))
        << "tokens without a colour take the highlight text";
}

// SetItemIndex changes the choice without the callback; only the Down key in the closed box fires
// it, once, moving to index 1.
TEST_F(NavigatorBox, SelectionFiresOnlyForTheUsersChoice)
{
    int selects = 0;
    mBox.SetOnSelect([&](TQNMethodNavigatorComboBox&) { ++selects; });
    for (const char* text : {"function A()", "function B()", "function C()"})
        mBox.addItem(QString::fromLatin1(text));
    mBox.SetItemIndex(0);
    EXPECT_EQ(selects, 0) << "not through the API";
    mBox.show();
    mBox.lineEdit()->setFocus();
    QTest::keyClick(mBox.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(mBox.currentIndex(), 1);
    EXPECT_EQ(selects, 1) << "arrow key in the closed box";
    EXPECT_EQ(mBox.ItemIndex(), 1);
}

TEST_F(NavigatorBox, KeysReachTheOwnerFirst)
{
    std::vector<int> keys;
    // The handler sees each key first and may change it through the reference; Return is zeroed,
    // while A reaches the edit and types "a".
    mBox.SetOnKeyDown([&](TQNMethodNavigatorComboBox&, int& Key) {
        keys.push_back(Key);
        if (Key == Qt::Key_Return)
            Key = 0;
    });
    mBox.show();
    mBox.lineEdit()->setFocus();
    QTest::keyClick(mBox.lineEdit(), Qt::Key_A);
    QTest::keyClick(mBox.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_Return}));
    EXPECT_EQ(mBox.lineEdit()->text(), QStringLiteral("a"));
}

} // namespace
