// The conversation event list: heights, colours and texts of rows, pixels of painted rows and
// the tree set-up. Glyph metrics differ between machines, so wrapped heights are compared by
// their growth and bounds, never by exact pixels.
#include "EventListTestSupport.h"
#include "QNConversationEventListHeader.h"
#include "QNDesignFont.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>

namespace {

using R = TQNConversationEventListRenderer;

const TEventListColors kColors = R::ActiveColors();

QString Repeated(const QString& AWord, int ACount, const QString& ASeparator)
{
    QStringList parts;
    for (int i = 0; i < ACount; ++i)
        parts.append(AWord);
    return parts.join(ASeparator);
}

// ----- Heights -----

TEST(EventListHeights, LineHeightsScaleWithHalvesRoundedAwayFromZero)
{
    struct Case {
        int PixelsPerInch;
        int Header, Line, Choice;
    };
    for (const Case& c : {Case{96, 16, 16, 17}, Case{144, 24, 24, 26}, Case{120, 20, 20, 21}, Case{0, 1, 1, 1}}) {
        SCOPED_TRACE(c.PixelsPerInch);
        EXPECT_EQ(R::HeaderHeight(c.PixelsPerInch), c.Header);
        EXPECT_EQ(R::LineHeight(c.PixelsPerInch), c.Line);
        EXPECT_EQ(R::ChoiceLineHeight(c.PixelsPerInch), c.Choice);
    }
    EXPECT_EQ(R::ScaleValue(3, 48), 2);    // 1.5
    EXPECT_EQ(R::ScaleValue(5, 48), 3);    // 2.5
    EXPECT_EQ(R::ScaleValue(-17, 144), 1); // never below 1
}

TEST(EventListHeights, FixedHeightCaptionsAtTwoResolutions)
{
    TEventListTree list;
    struct Case {
        const char* Caption;
        int At96;
        int At144;
    };
    const Case cases[] = {
        {"End", 20, 30},
        {"end", 20, 30},
        {"Check Object", 20, 30},
        {"Trade", 20, 30},
        {"Transfer Object", 36, 54},
        {"Trigger", 36, 54},
        {"Add Credits", 36, 54},
        {"CHECK PERSONA", 36, 54},
        {"Move Camera", 48, 72},
        {"Jump", 52, 78},
        {"Animation", 72, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        // A long body changes nothing for these.
        const TQNConversationScanItem row =
            EventRow(QString::fromLatin1(c.Caption), Repeated(QStringLiteral("x"), 30, QStringLiteral("\r\n")));
        EXPECT_EQ(R::MeasureItem(&list.Tree(), row, 96), c.At96);
        EXPECT_EQ(R::MeasureItem(&list.Tree(), row, 144), c.At144);
    }
    EXPECT_EQ(R::MeasureItem(nullptr, EventRow(QStringLiteral("Speech")), 96), 20);
    EXPECT_EQ(R::MeasureItem(nullptr, EventRow(QStringLiteral("Speech")), 144), 30);
}

TEST(EventListHeights, ComputedHeightsOfShortRows)
{
    TEventListTree list;
    TQNConversationScanItem goal = EventRow(QStringLiteral("Add Goal"));
    goal.GoalName = QStringLiteral("G");
    goal.GoalText = QStringLiteral("Find the key.");
    TQNConversationScanItem randomLabel = EventRow(QStringLiteral("Random Label"));
    struct Case {
        const char* Name;
        TQNConversationScanItem Row;
        int At96;
        int At144;
    };
    TQNConversationScanItem completed = goal;
    completed.bGoalCompleted = true;
    const Case cases[] = {
        // header + one line + 4
        {"comment", EventRow(QStringLiteral("Comment"), QStringLiteral("Short.")), 36, 54},
        {"empty speech", EventRow(QStringLiteral("Speech")), 36, 54},
        // one choice line + 20
        {"choice", EventRow(QStringLiteral("Choice"), QStringLiteral("- Yes")), 37, 56},
        // the jump line is not measured
        {"check flags", EventRow(QStringLiteral("Check Flags"), QStringLiteral("F=True\r\nJump To Label: L")), 36, 54},
        {"goal completed", completed, 36, 54},
        {"goal open", goal, 52, 78},
        // one line for the missing labels + 28, at least 38
        {"random label without labels", randomLabel, 44, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(R::MeasureItem(&list.Tree(), c.Row, 96), c.At96);
        EXPECT_EQ(R::MeasureItem(&list.Tree(), c.Row, 144), c.At144);
    }
}

TEST(EventListHeights, WrappedTextGrowsTheRowUpToTheBound)
{
    TEventListTree list;
    for (int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        int previous = 0;
        for (int words : {1, 40, 120, 400}) {
            const TQNConversationScanItem row = EventRow(
                QStringLiteral("Add Note"), Repeated(QStringLiteral("conversation"), words, QStringLiteral(" ")));
            const int height = R::MeasureItem(&list.Tree(), row, ppi);
            EXPECT_GE(height, previous) << words;
            EXPECT_LE(height, R::ScaleValue(254, ppi));
            if (words == 40) {
                EXPECT_GT(height, R::ScaleValue(36, ppi)); // wrapped over more than one line
            }
            previous = height;
        }
        EXPECT_EQ(previous, R::ScaleValue(254, ppi));
        // A word longer than the width breaks inside itself instead of running out of the row.
        const TQNConversationScanItem longWord =
            EventRow(QStringLiteral("Add Note"), Repeated(QStringLiteral("x"), 400, QString()));
        EXPECT_GT(R::MeasureItem(&list.Tree(), longWord, ppi), R::ScaleValue(36, ppi));
        // A 300-line comment is cut at the bound.
        const TQNConversationScanItem comment =
            EventRow(QStringLiteral("Comment"), Repeated(QStringLiteral("line"), 300, QStringLiteral("\r\n")));
        EXPECT_EQ(R::MeasureItem(&list.Tree(), comment, ppi), R::ScaleValue(254, ppi));
    }
    // A narrower list wraps into more lines.
    TEventListTree narrow(600);
    const TQNConversationScanItem row =
        EventRow(QStringLiteral("Add Note"), Repeated(QStringLiteral("conversation"), 40, QStringLiteral(" ")));
    EXPECT_GT(R::MeasureItem(&narrow.Tree(), row, 96), R::MeasureItem(&list.Tree(), row, 96));
}

TEST(EventListHeights, MeasuringAndDrawingWrapTheSameWay)
{
    const QFont font = R::EventFont(8, 96);
    const QString text = Repeated(QStringLiteral("wrapped"), 30, QStringLiteral(" "));
    const int width = 200;
    const int height = R::MeasureWrappedLineHeight(text, width, font, 16);
    EXPECT_GT(height, 16);
    EXPECT_EQ(R::MeasureWrappedLineHeight(text, 0, font, 16), 16);
    EXPECT_EQ(R::MeasureWrappedLineHeight(QString(), width, font, 16), 16);

    // The drawn text reaches down to the measured height and no further.
    QImage image(width, height + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        R::DrawTextInRect(painter, text, QRect(0, 0, width, image.height()), font, Qt::black, R::tfWordWrap);
    }
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                lowestInk = y;
    EXPECT_GT(lowestInk, height / 2);
    EXPECT_LT(lowestInk, height);
}

// ----- Colours -----

TEST(EventListColors, ActiveColorsChangeOnlySelectionAndGrid)
{
    EXPECT_EQ(kColors.HighlightEvent, QColor(0, 0, 128));
    EXPECT_EQ(kColors.HighlightEventFrom, QColor(128, 64, 64));
    EXPECT_EQ(kColors.HighlightEventTo, QColor(255, 128, 0));
    EXPECT_EQ(kColors.GridBG, QColor(0, 0, 0));
    EXPECT_EQ(kColors.GridColor, QColor(0, 0, 0));
    EXPECT_EQ(kColors.SpeechBG, DefaultTEventsColors.SpeechBG);
    EXPECT_EQ(DefaultTEventsColors.HighlightEvent, QColor(25, 25, 112));
    EXPECT_EQ(DefaultTEventsColors.EventListBG, QColor(255, 255, 255));
}

TEST(EventListColors, BackgroundAndBodyByCaption)
{
    struct Case {
        const char* Caption;
        QColor Background;
        QColor Body;
    };
    const Case cases[] = {
        {"Choice", QColor(200, 250, 255), QColor(0, 0, 0)},
        {"Set Flags", QColor(240, 240, 240), QColor(0, 0, 0)},
        {"check flags", QColor(245, 245, 245), QColor(0, 0, 0)},
        {"Check Object", QColor(240, 240, 240), QColor(0, 0, 0)},
        {"Transfer Object", QColor(245, 245, 245), QColor(0, 0, 0)},
        {"Move Camera", QColor(240, 240, 240), QColor(0, 0, 0)},
        {"Animation", QColor(240, 240, 240), QColor(0, 0, 0)},
        {"Trade", QColor(255, 255, 255), QColor(0, 0, 0)},
        {"Jump", QColor(240, 255, 250), QColor(0, 0, 0)},
        {"Random Label", QColor(245, 245, 245), QColor(0, 0, 0)},
        {"Trigger", QColor(240, 255, 240), QColor(0, 0, 0)},
        {"Add Goal", QColor(245, 255, 255), QColor(0, 0, 0)},
        {"Add Note", QColor(240, 255, 240), QColor(0, 0, 0)},
        {"Add Skill Points", QColor(245, 240, 245), QColor(0, 0, 255)},
        {"Add Credits", QColor(245, 244, 255), QColor(0, 0, 0)},
        {"Check Persona", QColor(255, 244, 244), QColor(0, 0, 0)},
        {"Comment", QColor(238, 238, 238), QColor(0, 0, 0)},
        {"END", QColor(255, 255, 255), QColor(0, 0, 0)},
        {"Teleport", QColor(255, 255, 255), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        const TQNConversationScanItem row = EventRow(QString::fromLatin1(c.Caption));
        EXPECT_EQ(R::BaseEventColor(row, kColors), c.Background);
        EXPECT_EQ(R::BodyTextColor(row, kColors), c.Body);
    }
}

TEST(EventListColors, SpeechByAudioAndSpeaker)
{
    struct Case {
        const char* Speaker;
        const char* Sound;
        QColor Background;
        QColor Body;
    };
    const Case cases[] = {
        {"JCDenton", "Sound'A.B'", QColor(245, 245, 220), QColor(0, 0, 128)},
        {"jcdenton", "Sound'A.B'", QColor(245, 245, 220), QColor(0, 0, 128)},
        {"JCDenton", "", QColor(0, 255, 255), QColor(0, 0, 128)},
        {"PaulDenton", "Sound'A.B'", QColor(192, 220, 192), QColor(0, 0, 0)},
        {"PaulDenton", "", QColor(0, 255, 255), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Speaker) + " " + c.Sound);
        TQNConversationScanItem row = EventRow(QStringLiteral("speech"));
        row.SpeakerName = QString::fromLatin1(c.Speaker);
        row.SoundReference = QString::fromLatin1(c.Sound);
        EXPECT_EQ(R::BaseEventColor(row, kColors), c.Background);
        EXPECT_EQ(R::BodyTextColor(row, kColors), c.Body);
    }
}

TEST(EventListColors, HeaderAndLabelColours)
{
    struct Case {
        const char* Caption;
        bool bSelected;
        QColor Header;
    };
    const Case cases[] = {
        {"Speech", false, QColor(0, 0, 128)},  {"Choice", false, QColor(0, 0, 0)},
        {"Jump", false, QColor(0, 0, 0)},      {"Speech", true, QColor(255, 255, 255)},
        {"Jump", true, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + (c.bSelected ? " selected" : ""));
        EXPECT_EQ(R::HeaderTextColor(EventRow(QString::fromLatin1(c.Caption)), kColors, c.bSelected), c.Header);
    }
    EXPECT_EQ(R::EventLabelTextColor(kColors, false), QColor(128, 0, 0));
    EXPECT_EQ(R::EventLabelTextColor(kColors, true), QColor(255, 255, 255));
}

TEST(EventListColors, BodyLineColours)
{
    const QColor def(10, 20, 30);
    const QColor white(255, 255, 255);
    const QColor yellow(255, 255, 0);
    struct Case {
        const char* Caption;
        const char* Line;
        QColor Plain;
        QColor Selected;
    };
    const Case cases[] = {
        {"Choice", "  Flags: A=True | B=False", QColor(0, 0, 255), yellow},
        {"Choice", "flags: x", QColor(0, 0, 255), yellow},
        {"Choice", "- Yes [Goto: L]", def, white},
        {"Choice", "Jump To Label: L", def, white},
        {"Random Label", "Target Labels:", def, white},
        {"Random Label", "LabelA", QColor(0, 0, 255), yellow},
        {"Random Label", "Cycle Events: True", def, white},
        {"Random Label", "Only Cycle Once: False", def, white},
        {"Random Label", "Random after Cycle: True", def, white},
        {"Jump", "Jump to Label: L", QColor(0, 0, 0), white},
        {"Jump", "Conversation ID: 3", QColor(0, 0, 0), white},
        {"Check Flags", "Jump To Label: L", QColor(0, 0, 255), white},
        {"Check Object", "On Fail jump to \"X\"", QColor(0, 0, 255), white},
        {"Set Flags", "target labels: A", QColor(0, 0, 255), white},
        {"Set Flags", "F=True", def, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + ": " + c.Line);
        const TQNConversationScanItem row = EventRow(QString::fromLatin1(c.Caption));
        EXPECT_EQ(R::BodyLineTextColor(row, QString::fromLatin1(c.Line), def, kColors, false), c.Plain);
        EXPECT_EQ(R::BodyLineTextColor(row, QString::fromLatin1(c.Line), def, kColors, true), c.Selected);
    }
}

// ----- Texts -----

TEST(EventListTexts, NpcText)
{
    struct Case {
        const char* Speaker;
        const char* To;
        const char* Expected;
    };
    for (const Case& c :
         {Case{"Paul", "JC", "Paul -> JC"}, Case{"Paul", "", "Paul"}, Case{"", "JC", "JC"}, Case{"", "", ""}}) {
        TQNConversationScanItem row = EventRow(QStringLiteral("Speech"));
        row.SpeakerName = QString::fromLatin1(c.Speaker);
        row.SpeakingToName = QString::fromLatin1(c.To);
        EXPECT_EQ(R::NpcText(row), QString::fromLatin1(c.Expected));
    }
}

TEST(EventListTexts, BodyTexts)
{
    const QString speech = QStringLiteral("Hello there.\r\n  audio file: Sound'X.Y'\r\nSecond line");
    EXPECT_EQ(R::BodyText(EventRow(QStringLiteral("Speech"), speech)), QStringLiteral("Hello there.\r\nSecond line"));
    // Only speeches hide their audio line.
    EXPECT_EQ(R::BodyText(EventRow(QStringLiteral("Comment"), speech)), speech);

    const TQNConversationScanItem checkFlags =
        EventRow(QStringLiteral("Check Flags"),
                 QStringLiteral("A=True\r\nJump To Label: L1\r\n jump to label: L2\r\nOn Fail jump to X\r\nB=False"));
    EXPECT_EQ(R::BodyTextWithoutJumpLines(checkFlags), QStringLiteral("A=True\r\nB=False"));

    TQNConversationScanItem random = EventRow(
        QStringLiteral("Random Label"),
        QStringLiteral(
            "Target Labels:\r\nA\r\nB\r\n Cycle Events: True\r\nOnly Cycle Once: False\r\nRandom after Cycle: True"));
    EXPECT_EQ(R::RandomOptionsText(random),
              QStringLiteral("Cycle Events: True\r\nOnly Cycle Once: False\r\nRandom after Cycle: True"));
    random.RandomOptionsText = QStringLiteral("own");
    EXPECT_EQ(R::RandomOptionsText(random), QStringLiteral("own"));

    TQNConversationScanItem goal = EventRow(QStringLiteral("Add Goal"));
    goal.GoalName = QStringLiteral("N");
    goal.GoalText = QStringLiteral("T");
    EXPECT_EQ(R::AddGoalNameLineText(goal), QStringLiteral("Goal Name: N"));
    EXPECT_EQ(R::AddGoalTextLineText(goal), QStringLiteral("Goal Text: T"));
}

TEST(EventListTexts, LinesSplitAsAStringListDoes)
{
    EXPECT_EQ(QNSplitTextLines(QString()), QStringList());
    EXPECT_EQ(QNSplitTextLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(QNSplitTextLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(QNSplitTextLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(QNSplitTextLines(QStringLiteral("\r\nb")), (QStringList{"", "b"}));
}

// ----- Painting -----

class EventListPainting : public ::testing::Test {
protected:
    static constexpr int kRowHeight = 60;

    // Paints the row as row ARowIndex of the list's model (or without node) into a fresh image.
    QImage Paint(const TQNConversationScanItem& ARow, TQNEventRowState AState, int ARowIndex = 0, bool bWithNode = true)
    {
        QImage image(mList.Tree().viewport()->width(), kRowHeight, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        QPainter painter(&image);
        R::PaintItem(&mList.Tree(), &painter, bWithNode ? mList.Node(ARowIndex) : QModelIndex(),
                     QRect(0, 0, image.width(), kRowHeight), ARow, AState, ARowIndex, 96);
        return image;
    }
    // A point inside the row, away from every text: bottom right of the description column.
    QPoint Empty() const
    {
        return {R::ClientWidth(&mList.Tree()) - R::ScrollBarPad(&mList.Tree()) - 10, kRowHeight - 5};
    }

    TEventListTree mList{900, 3};
};

TEST_F(EventListPainting, BackgroundsAndSelection)
{
    struct Case {
        const char* Caption;
        bool bSelected;
        QColor Expected;
    };
    const Case cases[] = {
        {"Set Flags", false, QColor(240, 240, 240)}, {"Choice", false, QColor(200, 250, 255)},
        {"Speech", false, QColor(0, 255, 255)},      {"Add Skill Points", false, QColor(245, 240, 245)},
        {"Choice", true, QColor(0, 0, 128)},         {"End", true, QColor(0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + (c.bSelected ? " selected" : ""));
        const QImage image = Paint(EventRow(QString::fromLatin1(c.Caption), QStringLiteral("x")), {c.bSelected, false});
        EXPECT_EQ(PixelAt(image, Empty().x(), Empty().y()), c.Expected);
    }
}

TEST_F(EventListPainting, FrameClosesOnlyTheLastRow)
{
    const int right = R::ClientWidth(&mList.Tree()) - R::ScrollBarPad(&mList.Tree());
    const QColor black(0, 0, 0);
    const QColor background(240, 240, 240);
    const TQNConversationScanItem row = EventRow(QStringLiteral("Set Flags"));
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const QImage image = Paint(row, {}, index);
        EXPECT_EQ(PixelAt(image, 300, 0), black);              // top
        EXPECT_EQ(PixelAt(image, 0, 30), black);               // left
        EXPECT_EQ(PixelAt(image, right - 1, 30), black);       // right
        EXPECT_EQ(PixelAt(image, right, 30), QColor(1, 2, 3)); // nothing beyond the row
        EXPECT_EQ(PixelAt(image, 300, kRowHeight - 1), index == 2 ? black : background);
    }
    EXPECT_EQ(PixelAt(Paint(row, {}, 0, false), 300, kRowHeight - 1), black); // no node: closed
}

TEST_F(EventListPainting, LabelTintAndLinkGradient)
{
    TQNConversationScanItem row = EventRow(QStringLiteral("Set Flags"));
    row.EventLabel = QStringLiteral("L");
    const int actionLeft = R::ColumnLeft(&mList.Tree(), 0, R::ColAction);
    // The label column runs from 1 (inside the frame) to one pixel before the action column.
    const QPoint labelLeft(1, kRowHeight - 4);
    const QPoint labelRight(actionLeft - 2, kRowHeight - 4);

    // Green at 64 of 255 over the background.
    const QColor background(240, 240, 240);
    const QColor green(0, 255, 0);
    const auto blend = [](int Under, int Over) { return (Under * 191 + Over * 64 + 127) / 255; };
    const QColor tinted(blend(background.red(), green.red()), blend(background.green(), green.green()),
                        blend(background.blue(), green.blue()));
    QImage image = Paint(row, {});
    EXPECT_TRUE(Near(PixelAt(image, labelLeft.x(), labelLeft.y()), tinted));
    EXPECT_TRUE(Near(PixelAt(image, labelRight.x(), labelRight.y()), tinted));
    EXPECT_EQ(PixelAt(image, actionLeft + 5, kRowHeight - 4), background); // only the label column

    // A linked row shows the gradient from yellow to the pale end instead.
    image = Paint(row, {false, true});
    EXPECT_TRUE(Near(PixelAt(image, labelLeft.x(), labelLeft.y()), QColor(255, 255, 0), 3));
    EXPECT_TRUE(Near(PixelAt(image, labelRight.x(), labelRight.y()), QColor(255, 251, 240), 3));
    // The label text is drawn over it.
    bool bInk = false;
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 30; ++x)
            bInk = bInk || qRed(image.pixel(x, y)) < 200;
    EXPECT_TRUE(bInk);

    // Without a label the label column keeps the background.
    row.EventLabel.clear();
    EXPECT_EQ(PixelAt(Paint(row, {}), labelLeft.x(), labelLeft.y()), background);
}

TEST_F(EventListPainting, SelectedChoiceDrawsFlagLinesYellowAndOthersWhite)
{
    TQNConversationScanItem row = EventRow(QStringLiteral("Choice"), QStringLiteral("- Yes\r\nFlags: A=True"));
    const QImage image = Paint(row, {true, false});
    const int actionLeft = R::ColumnLeft(&mList.Tree(), 0, R::ColAction);
    int white = 0;
    int yellow = 0;
    for (int y = 0; y < kRowHeight; ++y) {
        for (int x = actionLeft; x < image.width(); ++x) {
            const QColor c = PixelAt(image, x, y);
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200;
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 60;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(yellow, 10);
}

TEST_F(EventListPainting, CheckFlagsSendsItsJumpLineToTheDescriptionInLinkColour)
{
    const QImage image =
        Paint(EventRow(QStringLiteral("Check Flags"), QStringLiteral("M01_Met=True\r\nJump To Label: Agree")), {});
    const int actionLeft = R::ColumnLeft(&mList.Tree(), 0, R::ColAction);
    const int descriptionLeft = R::ColumnLeft(&mList.Tree(), 0, R::ColDescription);
    const int right = R::ClientWidth(&mList.Tree()) - R::ScrollBarPad(&mList.Tree()) - 1; // inside the frame
    const auto count = [&image](int ALeft, int ARight, bool bBlue) {
        int n = 0;
        for (int y = R::HeaderHeight(96); y < kRowHeight - 1; ++y)
            for (int x = ALeft; x < ARight; ++x) {
                const QColor c = PixelAt(image, x, y);
                n += bBlue ? (c.blue() > 180 && c.red() < 120) : (c.red() < 100 && c.blue() < 100);
            }
        return n;
    };
    EXPECT_GT(count(actionLeft, descriptionLeft, false), 10); // the flag, in black
    EXPECT_EQ(count(actionLeft, descriptionLeft, true), 0);
    EXPECT_GT(count(descriptionLeft, right, true), 10); // the jump, in blue
    EXPECT_EQ(count(descriptionLeft, right, false), 0);
}

TEST_F(EventListPainting, PainterStateIsKept)
{
    QImage image(900, kRowHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPen pen(QColor(1, 2, 3), 3, Qt::DashLine);
    const QBrush brush(QColor(4, 5, 6), Qt::Dense4Pattern);
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(21);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    TQNConversationScanItem row = EventRow(QStringLiteral("Jump"), QStringLiteral("Jump to Label: L"));
    row.EventLabel = QStringLiteral("Here");
    for (const char* caption : {"Jump", "End", "Speech", "Random Label", "Add Goal"}) {
        row.Caption = QString::fromLatin1(caption);
        R::PaintItem(&mList.Tree(), &painter, mList.Node(0), QRect(0, 0, 900, kRowHeight), row, {true, true}, 0, 96);
        R::DrawHeader(&mList.Tree(), &painter, 1, QRect(0, 0, 100, 20), true);
        EXPECT_EQ(painter.pen(), pen) << caption;
        EXPECT_EQ(painter.brush(), brush) << caption;
        EXPECT_EQ(painter.font(), font) << caption;
        EXPECT_FALSE(painter.hasClipping()) << caption;
    }
    // Nothing at all without a tree or painter.
    R::PaintItem(nullptr, &painter, QModelIndex(), QRect(0, 0, 900, 60), row, {}, 0, 96);
    R::PaintItem(&mList.Tree(), nullptr, QModelIndex(), QRect(0, 0, 900, 60), row, {}, 0, 96);
}

// ----- A view wired like the browser's -----

TEST(EventListView, RowsTakeTheMeasuredHeightsAndDrawThemselves)
{
    TQNConversationScanItem speech =
        EventRow(QStringLiteral("Speech"), QStringLiteral("Hello.\r\nAudio File: Sound'A.B'"));
    speech.SpeakerName = QStringLiteral("PaulDenton");
    speech.SoundReference = QStringLiteral("Sound'A.B'");
    TQNConversationScanItem labelled = EventRow(QStringLiteral("Set Flags"), QStringLiteral("F=True"));
    labelled.EventLabel = QStringLiteral("Here");
    TEventListView view({speech, EventRow(QStringLiteral("Choice"), QStringLiteral("- Yes\r\n- No\r\nFlags: F=True")),
                         labelled, EventRow(QStringLiteral("End"))});
    view.resize(900, 400);
    view.LinkedRow = 2;
    view.show();
    QApplication::processEvents();
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    const QImage image = view.viewport()->grab().toImage();
    const int right = R::ClientWidth(&view) - R::ScrollBarPad(&view);
    const QColor backgrounds[] = {QColor(192, 220, 192), QColor(0, 0, 128), QColor(240, 240, 240),
                                  QColor(255, 255, 255)};
    int top = 0;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        const int height = R::MeasureItem(&view, view.Rows()[size_t(row)], 96);
        EXPECT_EQ(rect.top(), top);
        EXPECT_EQ(rect.height(), height);
        EXPECT_EQ(PixelAt(image, right - 10, top + height - 3), backgrounds[row]);
        EXPECT_EQ(PixelAt(image, 300, top), QColor(0, 0, 0)); // each row's top line
        top += height;
    }
    // Only the last row closes itself at the bottom.
    EXPECT_EQ(PixelAt(image, right - 10, top - 1), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(image, 300, top), QColor(255, 255, 255));
    // The linked row's label column shows the gradient.
    const QRect linked = view.visualRect(view.model()->index(2, 0));
    EXPECT_TRUE(Near(PixelAt(image, 1, linked.bottom() - 2), QColor(255, 255, 0), 3));

    // The header draws its own sections: a raised button face with the caption.
    const QImage header = view.header()->grab().toImage();
    EXPECT_EQ(header.height(), 20);
    EXPECT_EQ(PixelAt(header, 101, 1), QColor(255, 255, 255));
}

// ----- Tree set-up -----

TEST(EventListTree, ConfigureTreeSetsColumnsLookAndOptions)
{
    QTreeView tree;
    TQNConversationEventListRenderer::ConfigureTree(&tree);
    auto* header = qobject_cast<TQNConversationEventListHeader*>(tree.header());
    ASSERT_NE(header, nullptr);
    struct Column {
        const char* Caption;
        int Width, Min, Max;
    };
    const Column expected[] = {
        {"Label", 100, 100, 500},
        {"Action", 150, 100, 500},
        {"NPC", 150, 150, 500},
        {"Description/Path to .mp3 file", 500, 150, 10000},
    };
    ASSERT_EQ(header->ColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TQNEventListColumn& column = header->Columns()[size_t(i)];
        EXPECT_EQ(column.Caption, QString::fromLatin1(expected[i].Caption));
        EXPECT_EQ(column.Width, expected[i].Width);
        EXPECT_EQ(column.MinWidth, expected[i].Min);
        EXPECT_EQ(column.MaxWidth, expected[i].Max);
        EXPECT_EQ(R::ColumnWidth(&tree, i, -1), expected[i].Width); // no model yet: the set-up width
    }
    EXPECT_EQ(R::ColumnWidth(&tree, 4, 77), 77);
    EXPECT_EQ(R::ColumnLeft(&tree, 10, 3), 410);
    EXPECT_EQ(header->HeaderHeight(), 20);
    EXPECT_EQ(header->sizeHint().height(), 20);
    EXPECT_TRUE(header->stretchLastSection());
    EXPECT_FALSE(tree.isHeaderHidden());
    EXPECT_EQ(tree.treePosition(), 3);
    EXPECT_EQ(tree.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(tree.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(tree.font().family(), QNDesignFontFamily(QStringLiteral("Verdana")));
    EXPECT_EQ(tree.font().pixelSize(), 13);
    EXPECT_FALSE(tree.font().bold());
    EXPECT_FALSE(tree.rootIsDecorated());
    EXPECT_EQ(tree.indentation(), 0);
    EXPECT_FALSE(tree.uniformRowHeights());

    // Configuring again keeps the one header.
    TQNConversationEventListRenderer::ConfigureTree(&tree);
    EXPECT_EQ(tree.header(), header);
    TQNConversationEventListRenderer::ConfigureTree(nullptr);
}

TEST(EventListTree, SectionsTakeTheColumnWidthsAndStayInTheirLimits)
{
    TEventListTree list(1200);
    QHeaderView* header = list.Tree().header();
    ASSERT_EQ(header->count(), 4);
    EXPECT_EQ(header->sectionSize(0), 100);
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->sectionSize(2), 150);
    EXPECT_EQ(header->sectionSize(3), list.Tree().viewport()->width() - 400); // stretched

    header->resizeSection(0, 40);
    EXPECT_EQ(header->sectionSize(0), 100);
    header->resizeSection(1, 900);
    EXPECT_EQ(header->sectionSize(1), 500);
    header->resizeSection(2, 200);
    EXPECT_EQ(header->sectionSize(2), 200);
    EXPECT_EQ(R::ColumnLeft(&list.Tree(), 0, R::ColDescription), 100 + 500 + 200);

    // The user's widths outlive a model reset and a new model.
    list.Model().clear();
    list.Model().setColumnCount(4);
    EXPECT_EQ(header->sectionSize(1), 500);
    EXPECT_EQ(header->sectionSize(2), 200);
    QStandardItemModel other(2, 4);
    list.Tree().setModel(&other);
    EXPECT_EQ(header->sectionSize(1), 500);
    EXPECT_EQ(R::ColumnWidth(&list.Tree(), 0, -1), 100);
    list.Tree().setModel(&list.Model());
}

TEST(EventListTree, HeaderSectionsAreButtonsWithBoldCaptions)
{
    TEventListTree list;
    QImage image(150, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        R::DrawHeader(&list.Tree(), &painter, 1, image.rect(), false);
    }
    const QColor face = list.Tree().palette().color(QPalette::Button);
    EXPECT_EQ(PixelAt(image, 1, 1), QColor(255, 255, 255)); // raised edge
    EXPECT_EQ(PixelAt(image, 149, 19), QColor(64, 64, 64));
    EXPECT_EQ(PixelAt(image, 140, 10), face);
    int ink = 0;
    for (int x = 6; x < 60; ++x)
        for (int y = 3; y < 17; ++y)
            ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 10); // "Action"
    {
        QPainter painter(&image);
        R::DrawHeader(&list.Tree(), &painter, 1, image.rect(), true);
    }
    EXPECT_EQ(PixelAt(image, 0, 0), QColor(128, 128, 128)); // sunken edge

    // No column, no drawing.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        R::DrawHeader(&list.Tree(), &painter, 4, image.rect(), false);
        R::DrawHeader(&list.Tree(), &painter, -1, image.rect(), false);
        R::DrawHeader(nullptr, &painter, 1, image.rect(), false);
    }
    EXPECT_EQ(PixelAt(image, 10, 10), QColor(0, 0, 0));
}

} // namespace
