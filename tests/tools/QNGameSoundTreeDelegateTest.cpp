/*
 * Checks the pure helpers behind the sound list's per-row Play/Pause and Stop buttons. They cover
 * where the two 20 by 20 buttons sit in a cell and which button a point hits, whether each button
 * is enabled and which glyph it shows for a paint state, and how wide the playback progress bar is
 * drawn. Items and TQNGameSoundPaintState are filled in by hand, so no widget or painter is
 * needed.
 */
#include "QNGameSoundTreeDelegate.h"
#include "uFrmResourceBrowser.h"

#include <gtest/gtest.h>

namespace {

// The rects follow from two 20-wide buttons with a 4-pixel gap, 44 pixels in all. In the 100 x 30
// cell the left margin is (100 - 44) / 2 = 28 and the top is (30 - 20) / 2 = 5, so Play/Pause
// starts at x 28 and Stop at 28 + 24 = 52. Margins never drop below 2 on the left and 1 on top, so
// in small cells the buttons reach past the cell.
TEST(QNGameSoundTreeDelegateTest, ButtonGeometry)
{
    const struct {
        QRect Cell;
        QRect PlayPause;
        QRect Stop;
    } cases[] = {
        // 58 x 20: margins (58 - 44) / 2 = 7 and max(0, 1) = 1.
        {QRect(100, 40, 58, 20), QRect(107, 41, 20, 20), QRect(131, 41, 20, 20)},
        // Tall and wide: centred.
        {QRect(0, 0, 100, 30), QRect(28, 5, 20, 20), QRect(52, 5, 20, 20)},
        // Narrower than the buttons: margins 2 and 1 at least.
        {QRect(10, 10, 30, 10), QRect(12, 11, 20, 20), QRect(36, 11, 20, 20)},
    };
    for (const auto& c : cases) {
        // The cell's x and width identify the failing case in the trace.
        SCOPED_TRACE(testing::Message() << c.Cell.x() << "," << c.Cell.width());
        EXPECT_EQ(QNSoundActionButtonRect(c.Cell, ugsabPlayPause), c.PlayPause);
        EXPECT_EQ(QNSoundActionButtonRect(c.Cell, ugsabStop), c.Stop);
        EXPECT_TRUE(QNSoundActionButtonRect(c.Cell, ugsabNone).isEmpty());
        // Hit testing must use the same geometry as the rects, so points taken from the expected
        // rects must land on their buttons.
        EXPECT_EQ(QNSoundActionButtonAtPoint(c.Cell, c.PlayPause.center()), ugsabPlayPause);
        EXPECT_EQ(QNSoundActionButtonAtPoint(c.Cell, c.Stop.topLeft()), ugsabStop);
        // topRight() is at x + width - 1, here 126 in the first case, so +2 gives 128, inside the
        // gap from 127 to 130.
        EXPECT_EQ(QNSoundActionButtonAtPoint(c.Cell, c.PlayPause.topRight() + QPoint(2, 0)), ugsabNone); // the gap
        EXPECT_EQ(QNSoundActionButtonAtPoint(c.Cell, c.Stop.bottomRight() + QPoint(1, 0)), ugsabNone);
    }
}

// Enablement and glyph depend only on the item's reference compared with PlayingReference and on
// bPaused.
TEST(QNGameSoundTreeDelegateTest, ButtonStatesAndGlyphs)
{
    TQNGameSoundListItem playing;
    playing.Reference = QStringLiteral("Sound'P.A'");
    TQNGameSoundListItem other;
    other.Reference = QStringLiteral("Sound'P.B'");
    TQNGameSoundPaintState state;
    const QString play(QChar(0x25B6));
    const QString pause(QChar(0x23F8));
    const QString stop(QChar(0x25A0));

    // Idle: Play everywhere, no Stop.
    EXPECT_TRUE(QNSoundActionButtonEnabled(state, &playing, ugsabPlayPause));
    // With nothing playing, Stop is disabled even for a valid item.
    EXPECT_FALSE(QNSoundActionButtonEnabled(state, &playing, ugsabStop));
    // Without an item no button is enabled.
    EXPECT_FALSE(QNSoundActionButtonEnabled(state, nullptr, ugsabPlayPause));
    EXPECT_FALSE(QNSoundActionButtonEnabled(state, &playing, ugsabNone));
    EXPECT_EQ(QNSoundActionButtonGlyph(state, &playing, ugsabPlayPause), play);

    state.PlayingReference = QStringLiteral("sound'p.a'"); // references compare without case
    EXPECT_TRUE(QNSoundActionButtonEnabled(state, &playing, ugsabStop));
    // Stop is enabled only on the row that is playing.
    EXPECT_FALSE(QNSoundActionButtonEnabled(state, &other, ugsabStop));
    // The playing row offers pause while every other row keeps play.
    EXPECT_EQ(QNSoundActionButtonGlyph(state, &playing, ugsabPlayPause), pause);
    EXPECT_EQ(QNSoundActionButtonGlyph(state, &other, ugsabPlayPause), play);
    EXPECT_EQ(QNSoundActionButtonGlyph(state, &playing, ugsabStop), stop);
    state.bPaused = true;
    // A paused playing row shows the play glyph again.
    EXPECT_EQ(QNSoundActionButtonGlyph(state, &playing, ugsabPlayPause), play);
}

// The bar covers the part of the text rect given by ProgressPosition / ProgressMax, one pixel in
// from top and bottom.
TEST(QNGameSoundTreeDelegateTest, ProgressBar)
{
    TQNGameSoundListItem item;
    item.Reference = QStringLiteral("Sound'P.A'");
    TQNGameSoundPaintState state;
    const QRect text(4, 20, 200, 20);
    EXPECT_TRUE(QNSoundPlaybackProgressRect(state, &item, text).isEmpty()); // not playing
    state.PlayingReference = item.Reference;
    state.ProgressMax = 1000;
    state.ProgressPosition = 0;
    // A zero position gives an empty rect, not a zero-width bar.
    EXPECT_TRUE(QNSoundPlaybackProgressRect(state, &item, text).isEmpty()); // at the start
    state.ProgressPosition = 250;
    // 250 / 1000 of the 200-pixel width is 50, and 20 - 2 = 18 high starting at y 21.
    EXPECT_EQ(QNSoundPlaybackProgressRect(state, &item, text), QRect(4, 21, 50, 18));
    state.ProgressPosition = 5000; // clamped to the maximum
    EXPECT_EQ(QNSoundPlaybackProgressRect(state, &item, text), QRect(4, 21, 200, 18));
    state.ProgressMax = 0; // counts as 1
    state.ProgressPosition = 1;
    // With the maximum taken as 1, position 1 fills the whole width.
    EXPECT_EQ(QNSoundPlaybackProgressRect(state, &item, text).width(), 200);
    // An empty text rect or a missing item gives no bar, even while playing.
    EXPECT_TRUE(QNSoundPlaybackProgressRect(state, &item, QRect()).isEmpty());
    EXPECT_TRUE(QNSoundPlaybackProgressRect(state, nullptr, text).isEmpty());
}

} // namespace
