/*
 * Sets up a QTreeView for a list of conversation events, measures each event row's height and
 * paints each row. Each row is a TQNConversationScanItem. Its caption text, compared
 * case-insensitively, picks its colours, its fixed or measured height and its layout across the
 * label, action, NPC and description columns. MeasureItem and PaintItem both take column positions
 * from the current header widths and the viewport width, and both wrap text through LayOutText. So
 * a row's measured height matches what is painted in it, as long as the columns do not change
 * between the two calls. Sizes are given at 96 pixels per inch and fonts in points, and both are
 * scaled to APixelsPerInch through the rounding MulDiv.
 */
#include "QNConversationEventListRenderer.h"

#include "QNClassicEdge.h"
#include "QNConversationEventListHeader.h"
#include "QNDesignFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const QString& FontName()
{
    // The family is resolved once, on the first call, and the same string is reused by the tree
    // font and every event font.
    static const QString name = QNDesignFontFamily(QStringLiteral("Verdana"));
    return name;
}

// Used both to join split lines back together and as the first pattern replaced, so a CR LF pair
// becomes one break rather than two.
const QString kCrLf = QStringLiteral("\r\n");

// A * B / C rounded to the nearest integer, halves away from zero (C > 0).
int MulDiv(int A, int B, int C)
{
    // The product is taken in 64 bits so large values times a pixel density cannot overflow int
    // before the division. Example: MulDiv(8, 96, 72) is (768 + 36) / 72 = 11, and MulDiv(-3, 1,
    // 2) is -((3 + 1) / 2) = -2.
    const std::int64_t product = std::int64_t(A) * B;
    const std::int64_t half = C / 2;
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / C;
    return int(product < 0 ? -magnitude : magnitude);
}

bool IsCaption(const TQNConversationScanItem& Row, QLatin1StringView Caption)
{
    // The whole caption must match, ignoring case only; a caption with extra spaces matches
    // nothing.
    return Row.Caption.compare(Caption, Qt::CaseInsensitive) == 0;
}

bool StartsWithAny(const QString& Text, std::initializer_list<QLatin1StringView> Prefixes)
{
    // Case-insensitive; an empty prefix list gives false.
    return std::any_of(Prefixes.begin(), Prefixes.end(),
                       [&Text](QLatin1StringView Prefix) { return Text.startsWith(Prefix, Qt::CaseInsensitive); });
}

bool IsPlayer(const TQNConversationScanItem& Row)
{
    // Only this exact speaker name, ignoring case, gets the player's speech colours.
    return Row.SpeakerName.compare(QLatin1StringView("JCDenton"), Qt::CaseInsensitive) == 0;
}

// Random Label lines that are options, not labels.
bool IsRandomOptionLine(const QString& TrimmedLine)
{
    // Expects a line already trimmed; the trailing space in "Cycle " keeps a word that merely
    // begins with those letters from matching. Used both to colour Random Label lines and to
    // collect the options in RandomOptionsText.
    return StartsWithAny(TrimmedLine, {QLatin1StringView("Cycle "), QLatin1StringView("Only Cycle "),
                                       QLatin1StringView("Random after Cycle:")});
}

// Rectangles by their edges, right and bottom exclusive.
QRect Edges(int Left, int Top, int Right, int Bottom)
{
    // Example: Edges(10, 5, 30, 25) is QRect(10, 5, 20, 20). Right before left gives a negative
    // width, which the drawing routines treat as empty.
    return QRect(Left, Top, Right - Left, Bottom - Top);
}
int RightOf(const QRect& Rect)
{
    // QRect::right() is x + width - 1, so this exclusive edge is kept separate from it.
    return Rect.x() + Rect.width();
}
int BottomOf(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}

// The background and body text colour of each caption with colours of its own ("Speech" and
// "End" are told apart in the code).
struct TCaptionColors {
    QLatin1StringView Caption;
    // Pointers to members, applied with .* to whichever TEventListColors is active at the time.
    QColor TEventListColors::*Background;
    QColor TEventListColors::*Text;
};
// Searched in order and the first caption match wins; "Speech", "End" and any caption not listed
// fall back in the colour functions.
constexpr TCaptionColors kCaptionColors[] = {
    {QLatin1StringView("Choice"), &TEventListColors::ChoiceBG, &TEventListColors::ChoiceText},
    {QLatin1StringView("Set Flags"), &TEventListColors::SetFlagBG, &TEventListColors::SetFlagText},
    {QLatin1StringView("Check Flags"), &TEventListColors::CheckFlagBG, &TEventListColors::CheckFlagText},
    {QLatin1StringView("Check Object"), &TEventListColors::CheckObjectBG, &TEventListColors::CheckObjectText},
    {QLatin1StringView("Transfer Object"), &TEventListColors::TransferObjectBG, &TEventListColors::TransferObjectText},
    {QLatin1StringView("Move Camera"), &TEventListColors::MoveCameraBG, &TEventListColors::MoveCameraText},
    {QLatin1StringView("Animation"), &TEventListColors::AnimationBG, &TEventListColors::AnimationText},
    {QLatin1StringView("Trade"), &TEventListColors::TradeBG, &TEventListColors::TradeText},
    {QLatin1StringView("Jump"), &TEventListColors::JumpBG, &TEventListColors::JumpText},
    {QLatin1StringView("Random Label"), &TEventListColors::RandomBG, &TEventListColors::RandomText},
    {QLatin1StringView("Trigger"), &TEventListColors::TriggerBG, &TEventListColors::TriggerText},
    {QLatin1StringView("Add Goal"), &TEventListColors::AddGoalBG, &TEventListColors::AddGoalText},
    {QLatin1StringView("Add Note"), &TEventListColors::AddNoteBG, &TEventListColors::AddNoteText},
    {QLatin1StringView("Add Skill Points"), &TEventListColors::AddSkillPointsBG, &TEventListColors::AddSkillPointsText},
    {QLatin1StringView("Add Credits"), &TEventListColors::AddCreditsBG, &TEventListColors::AddCreditsText},
    {QLatin1StringView("Check Persona"), &TEventListColors::CheckPersonaBG, &TEventListColors::CheckPersonaText},
    {QLatin1StringView("Comment"), &TEventListColors::CommentBG, &TEventListColors::CommentText},
};

// The result points into the static table, so it stays valid for the life of the program; nullptr
// when no entry matches.
const TCaptionColors* CaptionColors(const TQNConversationScanItem& Row)
{
    for (const TCaptionColors& entry : kCaptionColors)
        if (IsCaption(Row, entry.Caption))
            return &entry;
    return nullptr;
}

// Fixed row heights by caption, unscaled.
struct TFixedHeight {
    QLatin1StringView Caption;
    int Height;
};
// These captions are checked first in MeasureItem, so their rows never grow with their text. Each
// value is scaled by ScaleValue and then still clamped to the minimum and maximum row height.
constexpr TFixedHeight kFixedHeights[] = {
    {QLatin1StringView("End"), 20},           {QLatin1StringView("Check Object"), 20},
    {QLatin1StringView("Trade"), 20},         {QLatin1StringView("Transfer Object"), 36},
    {QLatin1StringView("Trigger"), 36},       {QLatin1StringView("Add Credits"), 36},
    {QLatin1StringView("Check Persona"), 36}, {QLatin1StringView("Move Camera"), 48},
    {QLatin1StringView("Jump"), 52},          {QLatin1StringView("Animation"), 72},
};

// The font of one body line: a little larger for speech and for the flag lines of a choice.
QFont BodyLineFont(const TQNConversationScanItem& Row, const QString& Line, int PixelsPerInch)
{
    // Speech lines and choice lines that, once trimmed, begin with "Flags:" get 9 points; every
    // other line gets 8.
    const bool bLarge = IsCaption(Row, QLatin1StringView("Speech")) ||
                        (IsCaption(Row, QLatin1StringView("Choice")) &&
                         Line.trimmed().startsWith(QLatin1StringView("Flags:"), Qt::CaseInsensitive));
    return TQNConversationEventListRenderer::EventFont(bLarge ? 9 : 8, PixelsPerInch);
}

int BodyLineHeight(const TQNConversationScanItem& Row, int PixelsPerInch)
{
    // Each body line is at least this tall, even if it is blank or its text is shorter.
    return IsCaption(Row, QLatin1StringView("Choice"))
               ? TQNConversationEventListRenderer::ChoiceLineHeight(PixelsPerInch)
               : TQNConversationEventListRenderer::LineHeight(PixelsPerInch);
}

// The one text layout of the list: the text's line breaks kept, lines broken at words and
// inside words longer than the width. Measuring and drawing both go through it, so a row is
// exactly as high as what is drawn in it.
void LayOutText(QTextLayout& Layout, const QString& AText, const QFont& AFont, int AWidth)
{
    // CR LF is replaced before a lone CR or LF, so a Windows break becomes one separator.
    // QChar::LineSeparator forces a new line inside a single paragraph.
    QString text = AText;
    text.replace(kCrLf, QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    Layout.setText(text);
    Layout.setFont(AFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Layout.setTextOption(option);
    // The layout's shaping is cached so that drawing the same layout again does not shape it
    // again.
    Layout.setCacheEnabled(true);
    Layout.beginLayout();
    qreal top = 0;
    // createLine returns an invalid line once all the text is placed, which ends the loop.
    for (QTextLine line = Layout.createLine(); line.isValid(); line = Layout.createLine()) {
        // Widths of zero or less are raised to 1, so a collapsed column still lays out instead of
        // failing.
        line.setLineWidth(std::max(AWidth, 1));
        // Lines are stacked directly at their accumulated heights, with no extra leading, so the
        // block's height is the sum of the line heights.
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    Layout.endLayout();
}

int LaidOutHeight(const QTextLayout& Layout)
{
    // Rounded up so a fractional height such as 27.3 gives 28 pixels and the last line is not
    // clipped.
    return Layout.lineCount() == 0 ? 0 : int(std::ceil(Layout.boundingRect().height()));
}

QString OneLine(const QString& AText)
{
    // Each break, CR LF counted once, becomes a single space.
    QString text = AText;
    text.replace(kCrLf, QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The painter's state is put back on every way out of a drawing routine.
class TSavedPainter {
public:
    // Saves on construction and restores in the destructor, so early returns from a drawing
    // routine cannot leave a changed clip, font, pen or opacity behind.
    explicit TSavedPainter(QPainter& Painter) : mPainter(Painter) { mPainter.save(); }
    ~TSavedPainter() { mPainter.restore(); }
    // Copying is forbidden because a copy would restore the painter a second time.
    TSavedPainter(const TSavedPainter&) = delete;
    TSavedPainter& operator=(const TSavedPainter&) = delete;

private:
    QPainter& mPainter;
};

} // namespace

// Splits at CR, LF or CR LF, each counting as one break. Example: "a\r\n\nb" gives "a", "" and
// "b". A trailing break adds no empty last line, and empty text gives an empty list.
QStringList QNSplitTextLines(const QString& AText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = AText.size();
    while (start < length) {
        qsizetype end = start;
        while (end < length && AText[end] != QLatin1Char('\r') && AText[end] != QLatin1Char('\n'))
            ++end;
        lines.append(AText.mid(start, end - start));
        // Only CR followed by LF is merged; LF followed by CR counts as two breaks.
        if (end < length && AText[end] == QLatin1Char('\r') && end + 1 < length && AText[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

// ----- Tree setup and header -----

void TQNConversationEventListRenderer::ConfigureTree(QTreeView* ATree)
{
    // A null tree is ignored.
    if (!ATree)
        return;
    // A header of the list's own type is reused, so calling this again keeps the header instead of
    // installing another one.
    auto* header = qobject_cast<TQNConversationEventListHeader*>(ATree->header());
    if (!header) {
        header = new TQNConversationEventListHeader(ATree);
        ATree->setHeader(header); // the tree owns it from here
    }
    // Four columns, whose order the ColAction, ColNpc and ColDescription indexes used by the
    // measuring and painting code rely on.
    header->SetColumns({
        {QStringLiteral("Label"), 100, 100, 500},
        {QStringLiteral("Action"), 150, 100, 500},
        {QStringLiteral("NPC"), 150, 150, 500},
        {QStringLiteral("Description/Path to .mp3 file"), 500, 150, 10000},
    });
    header->SetHeaderHeight(kTreeHeaderHeight);
    header->setStretchLastSection(true); // the description column takes the rest
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    ATree->setHeaderHidden(false);
    // Together with the zero indentation and undecorated root set below, this keeps branch
    // decoration from shifting the label and action columns.
    ATree->setTreePosition(ColDescription);

    ATree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows are painted from x = 0 to the viewport width, so horizontal scrolling is switched off
    // and the offset is reset to 0.
    ATree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ATree->horizontalScrollBar()->setValue(0);

    ATree->setFrameShape(QFrame::NoFrame);
    QPalette palette = ATree->palette();
    const QColor background = ActiveColors().EventListBG;
    const QColor text = palette.color(QPalette::ButtonText);
    // Base and Text are set in all three colour groups so the list keeps its background and text
    // colour when the tree loses focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    ATree->setPalette(palette);
    QFont font(FontName());
    font.setPixelSize(kTreeFontPixels);
    ATree->setFont(font);

    ATree->setRootIsDecorated(false);
    ATree->setIndentation(0);
    // Rows differ in height, because MeasureItem sizes each row from its caption and text.
    ATree->setUniformRowHeights(false);
}

void TQNConversationEventListRenderer::DrawHeader(const QTreeView* ATree, QPainter* ACanvas, int AColumn,
                                                  const QRect& ARect, bool bPressed)
{
    // Nothing is drawn for a null tree, null painter or negative column.
    if (!ATree || !ACanvas || AColumn < 0)
        return;
    QString caption;
    // The caption comes from the list's own header when it has one. Otherwise it comes from the
    // model's header data, and when the column lies outside both nothing is drawn.
    if (const auto* header = qobject_cast<const TQNConversationEventListHeader*>(ATree->header())) {
        if (AColumn >= header->ColumnCount())
            return;
        caption = header->Columns()[size_t(AColumn)].Caption;
    } else if (ATree->model() && AColumn < ATree->model()->columnCount()) {
        caption = ATree->model()->headerData(AColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    } else {
        return;
    }
    TSavedPainter saved(*ACanvas);
    const QPalette& palette = ATree->palette();
    ACanvas->fillRect(ARect, palette.color(QPalette::Button));
    QNDrawClassicEdge(*ACanvas, ARect, bPressed);
    QFont font = ATree->font();
    font.setBold(true);
    // The caption is inset 6 pixels on each side, bold, kept to one line and elided at the right.
    DrawTextInRect(*ACanvas, caption, ARect.adjusted(6, 0, -6, 0), font, palette.color(QPalette::ButtonText),
                   tfSingleLine | tfEndEllipsis | tfVerticalCenter);
}

// ----- Sizes, columns and colours -----

int TQNConversationEventListRenderer::ScaleValue(int AValue, int APixelsPerInch)
{
    // AValue is in pixels at 96 per inch. Example: 20 at 144 ppi is (2880 + 48) / 96 = 30. The
    // result is never below 1, so even 0 scales to 1.
    return std::max(1, MulDiv(AValue, APixelsPerInch, 96));
}

int TQNConversationEventListRenderer::ScrollBarPad(const QTreeView* ATree)
{
    // Without a tree the application's style is asked. A missing style or a non-positive extent
    // gives kDefaultScrollBarPad.
    const QStyle* style = ATree ? ATree->style() : QApplication::style();
    const int extent = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ATree) : 0;
    return extent > 0 ? extent : kDefaultScrollBarPad;
}

int TQNConversationEventListRenderer::ColumnWidth(const QTreeView* ATree, int AColumn, int ADefault)
{
    // Without a tree, or for a negative column, the caller's default is returned.
    if (!ATree || AColumn < 0)
        return ADefault;
    if (const auto* header = qobject_cast<const TQNConversationEventListHeader*>(ATree->header())) {
        const int width = header->ColumnWidth(AColumn);
        // The list header reports a negative width for a column it does not have.
        return width >= 0 ? width : ADefault;
    }
    const QHeaderView* header = ATree->header();
    return header && AColumn < header->count() ? header->sectionSize(AColumn) : ADefault;
}

int TQNConversationEventListRenderer::ColumnLeft(const QTreeView* ATree, int ALeft, int AColumn)
{
    int left = ALeft;
    // Adds the widths of all columns before AColumn to ALeft. Example: with the first two columns
    // 100 and 150 wide, column 2 starts at ALeft + 250. A column the header lacks counts as
    // kMissingColumnWidth.
    for (int column = 0; column < AColumn; ++column)
        left += ColumnWidth(ATree, column, kMissingColumnWidth);
    return left;
}

int TQNConversationEventListRenderer::ClientWidth(const QTreeView* ATree)
{
    // The viewport width, excluding the frame; 0 without a tree.
    return ATree ? ATree->viewport()->width() : 0;
}

TEventListColors TQNConversationEventListRenderer::ActiveColors()
{
    // A fresh copy of the defaults is made on each call, with fixed highlight and grid colours
    // laid over it.
    TEventListColors colors = DefaultTEventsColors;
    colors.HighlightEvent = QColor(0, 0, 128);
    colors.HighlightEventFrom = QColor(128, 64, 64);
    colors.HighlightEventTo = QColor(255, 128, 0);
    colors.GridBG = QColor(0, 0, 0);
    colors.GridColor = QColor(0, 0, 0);
    return colors;
}

QColor TQNConversationEventListRenderer::EventLabelTextColor(const TEventListColors& AColors, bool bSelected)
{
    return bSelected ? SelectedTextColor() : AColors.EventLabelText;
}

QColor TQNConversationEventListRenderer::BaseEventColor(const TQNConversationScanItem& ARow,
                                                        const TEventListColors& AColors)
{
    if (IsCaption(ARow, QLatin1StringView("Speech"))) {
        // A speech without a sound reference gets the no-audio background, whoever speaks it.
        if (ARow.SoundReference.isEmpty())
            return AColors.SpeechBGNoAudio;
        return IsPlayer(ARow) ? AColors.PlayerSpeechBG : AColors.SpeechBG;
    }
    // "End" is not in the caption table, so it is checked here; other unlisted captions get the
    // list's own background.
    if (IsCaption(ARow, QLatin1StringView("End")))
        return AColors.EndBG;
    const TCaptionColors* entry = CaptionColors(ARow);
    return entry ? AColors.*(entry->Background) : AColors.EventListBG;
}

QColor TQNConversationEventListRenderer::HeaderTextColor(const TQNConversationScanItem& ARow,
                                                         const TEventListColors& AColors, bool bSelected)
{
    if (bSelected)
        return SelectedTextColor();
    // Speech headers use the same colour whichever speaker is named.
    if (IsCaption(ARow, QLatin1StringView("Speech")))
        return AColors.PlayerSpeechBindName;
    if (IsCaption(ARow, QLatin1StringView("Choice")))
        return AColors.ChoiceText;
    return AColors.EventHeaderText;
}

QColor TQNConversationEventListRenderer::BodyTextColor(const TQNConversationScanItem& ARow,
                                                       const TEventListColors& AColors)
{
    if (IsCaption(ARow, QLatin1StringView("Speech")))
        return IsPlayer(ARow) ? AColors.PlayerSpeechText : AColors.SpeechText;
    const TCaptionColors* entry = CaptionColors(ARow);
    // Captions without table colours, "End" among them, get black body text.
    return entry ? AColors.*(entry->Text) : QColor(0, 0, 0);
}

QColor TQNConversationEventListRenderer::BodyLineTextColor(const TQNConversationScanItem& ARow, const QString& ALine,
                                                           const QColor& ADefault, const TEventListColors& AColors,
                                                           bool bSelected)
{
    // The colour is chosen from the trimmed line. The caption checks come first, so the prefix
    // rule at the end only applies to rows that are not Choice, Random Label or Jump.
    const QString line = ALine.trimmed();
    QColor color = ADefault;
    bool bSpecial = false; // flag lines of a choice and labels of a random label turn yellow when selected
    if (IsCaption(ARow, QLatin1StringView("Choice"))) {
        if (line.startsWith(QLatin1StringView("Flags:"), Qt::CaseInsensitive)) {
            color = AColors.ChoiceFlagsText;
            bSpecial = true;
        }
    } else if (IsCaption(ARow, QLatin1StringView("Random Label"))) {
        // In a Random Label row, every line other than the "Target Labels:" heading and the option
        // lines is a label.
        if (line.compare(QLatin1StringView("Target Labels:"), Qt::CaseInsensitive) != 0 && !IsRandomOptionLine(line)) {
            color = AColors.RandomLabels;
            bSpecial = true;
        }
    } else if (IsCaption(ARow, QLatin1StringView("Jump"))) {
        color = AColors.JumpText;
    } else if (StartsWithAny(line, {QLatin1StringView("Jump"), QLatin1StringView("On Fail"),
                                    QLatin1StringView("Target Labels:")})) {
        color = AColors.JumpLink;
    }
    // When selected, every line takes a selection colour in place of the one worked out above.
    if (bSelected)
        return bSpecial ? SelectedSpecialTextColor() : SelectedTextColor();
    return color;
}

// ----- Texts -----

QString TQNConversationEventListRenderer::NpcText(const TQNConversationScanItem& ARow)
{
    // Both names give "speaker -> listener"; one name alone is returned as is, and none gives an
    // empty string.
    if (!ARow.SpeakerName.isEmpty() && !ARow.SpeakingToName.isEmpty())
        return ARow.SpeakerName + QStringLiteral(" -> ") + ARow.SpeakingToName;
    return ARow.SpeakerName.isEmpty() ? ARow.SpeakingToName : ARow.SpeakerName;
}

QString TQNConversationEventListRenderer::BodyText(const TQNConversationScanItem& ARow)
{
    // Non-speech detail text is returned untouched, keeping its own line breaks.
    if (!IsCaption(ARow, QLatin1StringView("Speech")))
        return ARow.DetailText;
    // The audio file is drawn in the description column instead.
    QStringList lines = QNSplitTextLines(ARow.DetailText);
    lines.removeIf([](const QString& Line) {
        return Line.trimmed().startsWith(QLatin1StringView("Audio File:"), Qt::CaseInsensitive);
    });
    // Rejoining with CR LF also makes every break CR LF and drops a trailing break.
    return lines.join(kCrLf);
}

QString TQNConversationEventListRenderer::BodyTextWithoutJumpLines(const TQNConversationScanItem& ARow)
{
    // Used to measure Set Flags and Check Flags rows and to draw the flags of Check Flags rows,
    // without their jump and fail lines.
    QStringList lines = QNSplitTextLines(BodyText(ARow));
    lines.removeIf([](const QString& Line) {
        return StartsWithAny(Line.trimmed(), {QLatin1StringView("Jump To Label:"), QLatin1StringView("On Fail")});
    });
    return lines.join(kCrLf);
}

QString TQNConversationEventListRenderer::RandomOptionsText(const TQNConversationScanItem& ARow)
{
    // Text stored on the row takes precedence; otherwise the option lines are gathered, trimmed,
    // from the body.
    if (!ARow.RandomOptionsText.isEmpty())
        return ARow.RandomOptionsText;
    QStringList options;
    for (const QString& line : QNSplitTextLines(BodyText(ARow))) {
        const QString trimmed = line.trimmed();
        if (IsRandomOptionLine(trimmed))
            options.append(trimmed);
    }
    return options.join(kCrLf);
}

QString TQNConversationEventListRenderer::AddGoalNameLineText(const TQNConversationScanItem& ARow)
{
    // These two lines are measured and drawn as separate texts, so the Goal Text line can be left
    // out for a completed goal.
    return QStringLiteral("Goal Name: ") + ARow.GoalName;
}

QString TQNConversationEventListRenderer::AddGoalTextLineText(const TQNConversationScanItem& ARow)
{
    return QStringLiteral("Goal Text: ") + ARow.GoalText;
}

// ----- Measuring -----

QFont TQNConversationEventListRenderer::EventFont(int APointSize, int APixelsPerInch, bool bBold, bool bItalic,
                                                  bool bUnderline)
{
    QFont font(FontName());
    // The pixel size comes from points at 72 per inch. Example: 8 points at 96 ppi is (768 + 36) /
    // 72 = 11 pixels. Setting pixels makes the size follow APixelsPerInch rather than the paint
    // device.
    font.setPixelSize(std::max(1, MulDiv(APointSize, APixelsPerInch, 72)));
    font.setBold(bBold);
    font.setItalic(bItalic);
    font.setUnderline(bUnderline);
    return font;
}

int TQNConversationEventListRenderer::MeasureWrappedLineHeight(const QString& AText, int AWidth, const QFont& AFont,
                                                               int AMinHeight)
{
    // A non-positive width returns the minimum without laying anything out.
    if (AWidth <= 0)
        return AMinHeight;
    QTextLayout layout;
    LayOutText(layout, AText, AFont, AWidth);
    // Uses the same layout as DrawTextInRect, so the measured height is the drawn height. A short
    // line still takes the full minimum.
    return std::max(AMinHeight, LaidOutHeight(layout));
}

int TQNConversationEventListRenderer::MeasureBodyLinesHeight(const TQNConversationScanItem& ARow, const QString& AText,
                                                             int AWidth, int APixelsPerInch)
{
    const int lineHeight = BodyLineHeight(ARow, APixelsPerInch);
    // Empty text still takes one line height, so the row keeps room for its body.
    if (AText.isEmpty())
        return lineHeight;
    int height = 0;
    // Each source line is measured on its own, with its own font and a one-line minimum, so a
    // blank line adds a full line height. DrawWrappedBodyLines steps through the lines the same
    // way.
    for (const QString& line : QNSplitTextLines(AText))
        height += MeasureWrappedLineHeight(line, AWidth, BodyLineFont(ARow, line, APixelsPerInch), lineHeight);
    return std::max(height, lineHeight);
}

int TQNConversationEventListRenderer::MeasureAddGoalHeight(const TQNConversationScanItem& ARow, int ABodyWidth,
                                                           int APixelsPerInch)
{
    // The header, one line for the goal name and a 4-pixel gap, all scaled. The goal name counts
    // as one line even if it would wrap.
    int height = HeaderHeight(APixelsPerInch) + LineHeight(APixelsPerInch) + ScaleValue(4, APixelsPerInch);
    // A completed goal draws no goal text, so only the floor of 36 applies.
    if (ARow.bGoalCompleted)
        return std::max(height, ScaleValue(36, APixelsPerInch));
    height += MeasureWrappedLineHeight(AddGoalTextLineText(ARow), ABodyWidth, EventFont(8, APixelsPerInch),
                                       LineHeight(APixelsPerInch));
    // An open goal adds its wrapped goal text and has a floor of 52.
    return std::max(height, ScaleValue(52, APixelsPerInch));
}

int TQNConversationEventListRenderer::MeasureItem(const QTreeView* ATree, const TQNConversationScanItem& ARow,
                                                  int APixelsPerInch)
{
    const auto scaled = [APixelsPerInch](int Value) { return ScaleValue(Value, APixelsPerInch); };
    // Without a tree there are no columns to measure against, so the minimum row height is used.
    if (!ATree)
        return scaled(kMinRowHeight);
    // The scroll bar's width is always reserved, whether or not the bar is showing, matching the
    // right edge PaintItem uses.
    const int clientRight = ClientWidth(ATree) - ScrollBarPad(ATree);
    const int actionLeft = ColumnLeft(ATree, 0, ColAction);
    // The body runs from the action column to the right edge, but is never measured narrower than
    // 64 pixels.
    const int bodyWidth = std::max(64, clientRight - actionLeft);
    const QString body = BodyText(ARow);
    const auto measure = [&](const QString& Text, int Width) {
        return MeasureBodyLinesHeight(ARow, Text, Width, APixelsPerInch);
    };

    int height = 0;
    // Fixed-height captions are checked first and take precedence over every branch below.
    const auto fixed = std::find_if(std::begin(kFixedHeights), std::end(kFixedHeights),
                                    [&ARow](const TFixedHeight& Entry) { return IsCaption(ARow, Entry.Caption); });
    if (fixed != std::end(kFixedHeights)) {
        height = scaled(fixed->Height);
    } else if (IsCaption(ARow, QLatin1StringView("Add Goal"))) {
        height = MeasureAddGoalHeight(ARow, bodyWidth, APixelsPerInch);
    } else if (IsCaption(ARow, QLatin1StringView("Random Label"))) {
        // Same choice of labels text as PaintItem. The labels are drawn 28 (scaled) below the top,
        // while the options run from the NPC column at the top, so the row takes the taller of the
        // two.
        const QString labels = ARow.RandomLabelsText.isEmpty() ? ARow.TargetLabelsText : ARow.RandomLabelsText;
        const int npcLeft = ColumnLeft(ATree, 0, ColNpc);
        height =
            std::max(measure(labels, bodyWidth) + scaled(28), measure(RandomOptionsText(ARow), clientRight - npcLeft));
        // With no labels the row is kept at least 38 (scaled) tall.
        if (labels.trimmed().isEmpty())
            height = std::max(height, scaled(38));
    } else if (IsCaption(ARow, QLatin1StringView("Choice"))) {
        // The extra 20 (scaled) pixels cover the choice line above the body that PaintItem leaves.
        height = measure(body, bodyWidth) + scaled(20);
    } else if (IsCaption(ARow, QLatin1StringView("Set Flags")) || IsCaption(ARow, QLatin1StringView("Check Flags"))) {
        // Jump and fail lines are left out of the measure.
        height = measure(BodyTextWithoutJumpLines(ARow), bodyWidth) + scaled(20);
    } else if (IsCaption(ARow, QLatin1StringView("Speech"))) {
        // A speech reads across the NPC and description columns.
        height = measure(body, clientRight - actionLeft) + HeaderHeight(APixelsPerInch) + scaled(4);
    } else {
        height = measure(body, bodyWidth) + HeaderHeight(APixelsPerInch) + scaled(4);
    }
    // The result is clamped to the scaled minimum and maximum; text past the maximum is cut off by
    // clipping or an ellipsis when drawn.
    return std::clamp(height, scaled(kMinRowHeight), scaled(kMaxRowHeight));
}

// ----- Drawing -----

void TQNConversationEventListRenderer::DrawTextInRect(QPainter& ACanvas, const QString& AText, const QRect& ARect,
                                                      const QFont& AFont, const QColor& AColor, unsigned AFlags)
{
    // Empty text or an empty rectangle draws nothing.
    if (AText.isEmpty() || ARect.width() <= 0 || ARect.height() <= 0)
        return;
    TSavedPainter saved(ACanvas);
    // The clip is intersected with any clip already set, so wrapped text taller than ARect never
    // spills outside it.
    ACanvas.setClipRect(ARect, Qt::IntersectClip);
    ACanvas.setFont(AFont);
    ACanvas.setPen(AColor);
    ACanvas.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(AFont);
    // Without tfWordWrap, breaks become spaces and the text is drawn on one line, elided if asked.
    // tfSingleLine itself is not tested; it is this branch that keeps the text to one line.
    if (!(AFlags & tfWordWrap)) {
        QString text = OneLine(AText);
        if (AFlags & tfEndEllipsis)
            text = metrics.elidedText(text, Qt::ElideRight, ARect.width());
        const Qt::Alignment vertical = (AFlags & tfVerticalCenter) ? Qt::AlignVCenter : Qt::AlignTop;
        ACanvas.drawText(ARect, int(Qt::AlignLeft | vertical | Qt::TextSingleLine), text);
        return;
    }
    QTextLayout layout;
    LayOutText(layout, AText, AFont, ARect.width());
    const QPointF origin = ARect.topLeft();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Layout coordinates start at 0, so a line starting at or below the rectangle's height is
        // not drawn at all.
        if (line.y() >= ARect.height())
            break;
        const bool bLast = i + 1 == layout.lineCount();
        const bool bNextFits = !bLast && layout.lineAt(i + 1).rect().bottom() <= ARect.height();
        if ((AFlags & tfEndEllipsis) && !bLast && !bNextFits) {
            // The text goes on below the rectangle: this line ends it, with an ellipsis.
            const QString rest =
                OneLine(layout.text().mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')));
            // drawText with a point places the baseline, hence the ascent is added to the line's
            // top.
            ACanvas.drawText(QPointF(origin.x(), origin.y() + line.y() + line.ascent()),
                             metrics.elidedText(rest, Qt::ElideRight, ARect.width()));
            break;
        }
        // Without tfEndEllipsis a line that only partly fits is drawn and cut by the clip.
        line.draw(&ACanvas, origin);
    }
}

void TQNConversationEventListRenderer::DrawWrappedBodyLines(QPainter& ACanvas, const TQNConversationScanItem& ARow,
                                                            const QString& AText, const QRect& ARect,
                                                            const QColor& ADefault, const TEventListColors& AColors,
                                                            bool bSelected, int APixelsPerInch)
{
    if (AText.isEmpty())
        return;
    // Each line's height comes from the same measure as MeasureBodyLinesHeight, so lines land
    // where the row's height allowed for them.
    const int lineHeight = BodyLineHeight(ARow, APixelsPerInch);
    const int bottom = BottomOf(ARect);
    int top = ARect.top();
    for (const QString& line : QNSplitTextLines(AText)) {
        // Once the next line would start at or past the bottom, the remaining lines are dropped.
        if (top >= bottom)
            break;
        const QFont font = BodyLineFont(ARow, line, APixelsPerInch);
        const int height = MeasureWrappedLineHeight(line, ARect.width(), font, lineHeight);
        // The last visible line's rectangle is cut at the bottom. Each line gets its own font and
        // its own colour from BodyLineTextColor.
        DrawTextInRect(ACanvas, line, Edges(ARect.left(), top, RightOf(ARect), std::min(top + height, bottom)), font,
                       BodyLineTextColor(ARow, line, ADefault, AColors, bSelected), tfWordWrap);
        top += height;
    }
}

void TQNConversationEventListRenderer::DrawEventSelection(QPainter& ACanvas, const QRect& ARect,
                                                          const TEventListColors& AColors)
{
    // The selection replaces the event's background rather than blending with it.
    ACanvas.fillRect(ARect, AColors.HighlightEvent);
}

void TQNConversationEventListRenderer::DrawEventFrame(QPainter& ACanvas, const QRect& ARect,
                                                      const TEventListColors& AColors, bool bBottom)
{
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    // One-pixel lines are filled as rectangles, so their width does not depend on the painter's
    // pen. The bottom line is added only when asked.
    const QColor& grid = AColors.GridColor;
    ACanvas.fillRect(QRect(ARect.left(), ARect.top(), ARect.width(), 1), grid);
    ACanvas.fillRect(QRect(ARect.left(), ARect.top(), 1, ARect.height()), grid);
    ACanvas.fillRect(QRect(RightOf(ARect) - 1, ARect.top(), 1, ARect.height()), grid);
    if (bBottom)
        ACanvas.fillRect(QRect(ARect.left(), BottomOf(ARect) - 1, ARect.width(), 1), grid);
}

void TQNConversationEventListRenderer::FillRectAlpha(QPainter& ACanvas, const QRect& ARect, const QColor& AColor)
{
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    TSavedPainter saved(ACanvas);
    // About a quarter opacity. The saved state restores full opacity for whatever is drawn next.
    ACanvas.setOpacity(64.0 / 255.0);
    ACanvas.fillRect(ARect, AColor);
}

void TQNConversationEventListRenderer::DrawLabelBlock(QPainter& ACanvas, const QRect& ARect,
                                                      const TQNConversationScanItem& ARow,
                                                      const TEventListColors& AColors, TQNEventRowState AState,
                                                      int APixelsPerInch)
{
    // Layered in order: a tint when the row has a label, a left-to-right gradient for linked rows,
    // then the label text on top.
    if (!ARow.EventLabel.isEmpty())
        FillRectAlpha(ACanvas, ARect, AColors.EventWithLabel);
    if (AState.bLinked && ARect.width() > 0 && ARect.height() > 0) {
        QLinearGradient gradient(ARect.left(), 0, RightOf(ARect), 0);
        gradient.setColorAt(0, AColors.RelatedEventFrom);
        gradient.setColorAt(1, AColors.RelatedEventTo);
        ACanvas.fillRect(ARect, gradient);
    }
    // The label is inset 2 pixels from the top-left, drawn bold at 8 points, on one line and
    // elided.
    if (!ARow.EventLabel.isEmpty())
        DrawTextInRect(ACanvas, ARow.EventLabel,
                       Edges(ARect.left() + 2, ARect.top() + 2, RightOf(ARect), BottomOf(ARect)),
                       EventFont(8, APixelsPerInch, true), EventLabelTextColor(AColors, AState.bSelected),
                       tfSingleLine | tfEndEllipsis);
}

void TQNConversationEventListRenderer::PaintItem(const QTreeView* ATree, QPainter* ACanvas, const QModelIndex& ANode,
                                                 const QRect& ARect, const TQNConversationScanItem& ARow,
                                                 TQNEventRowState AState, [[maybe_unused]] int ADisplayIndex,
                                                 int APixelsPerInch)
{
    if (!ATree || !ACanvas)
        return;
    QPainter& canvas = *ACanvas;
    const TEventListColors colors = ActiveColors();
    // Column edges are offset by ARect.left().
    const int actionLeft = ColumnLeft(ATree, ARect.left(), ColAction);
    const int npcLeft = ColumnLeft(ATree, ARect.left(), ColNpc);
    const int descriptionLeft = ColumnLeft(ATree, ARect.left(), ColDescription);
    const int headerHeight = HeaderHeight(APixelsPerInch);
    const auto scaled = [APixelsPerInch](int Value) { return ScaleValue(Value, APixelsPerInch); };

    // The row spans the view, unless the view is too narrow to reach the description column.
    int right = ClientWidth(ATree) - ScrollBarPad(ATree);
    if (right <= descriptionLeft)
        right = RightOf(ARect);
    // The row's frame starts at the viewport's left edge, x = 0.
    QRect row = Edges(0, ARect.top(), right, BottomOf(ARect));
    if (row.height() <= 0)
        return;
    // Only the last row closes the frame; every other row is closed by the top line of the next.
    const bool bBottomLine = !ANode.isValid() || !ATree->indexBelow(ANode).isValid();

    TSavedPainter saved(canvas);
    canvas.setPen(Qt::SolidLine);
    DrawEventFrame(canvas, row, colors, bBottomLine);
    // The fill area sits inside the frame. Example: a row at top 100 that is 40 high and not the
    // last fills from 101 down to 140, 39 pixels. The next row's top line closes it.
    row = Edges(row.left() + 1, row.top() + 1, RightOf(row) - 1, BottomOf(row) - (bBottomLine ? 1 : 0));
    if (row.width() <= 0 || row.height() <= 0)
        return;
    if (AState.bSelected)
        DrawEventSelection(canvas, row, colors);
    else
        canvas.fillRect(row, BaseEventColor(ARow, colors));

    const int top = row.top();
    const int bottom = BottomOf(row);
    // The label rectangle stops one pixel short of the action column.
    const QRect actionRect = Edges(actionLeft, top, npcLeft, bottom);
    const QRect npcRect = Edges(npcLeft, top, descriptionLeft, bottom);
    const QRect descriptionRect = Edges(descriptionLeft, top, RightOf(row), bottom);
    const QRect labelRect = Edges(row.left(), top, actionLeft - 1, bottom);
    const QColor headerColor = HeaderTextColor(ARow, colors, AState.bSelected);
    const QColor bodyColor = AState.bSelected ? SelectedTextColor() : BodyTextColor(ARow, colors);
    const unsigned oneLine = tfSingleLine | tfEndEllipsis;

    // End rows show only their caption, bold italic and not elided, plus the label block.
    if (IsCaption(ARow, QLatin1StringView("End"))) {
        DrawTextInRect(canvas, ARow.Caption, actionRect, EventFont(9, APixelsPerInch, true, true), headerColor,
                       tfSingleLine);
        DrawLabelBlock(canvas, labelRect, ARow, colors, AState, APixelsPerInch);
        return;
    }

    const QFont bold = EventFont(9, APixelsPerInch, true);
    const bool bSpeech = IsCaption(ARow, QLatin1StringView("Speech"));
    DrawTextInRect(canvas, ARow.Caption, actionRect, bold, headerColor, oneLine);
    const QString npc = NpcText(ARow);
    // Add Goal rows use the NPC column for "(Primary Goal)" instead.
    if (!npc.isEmpty() && !IsCaption(ARow, QLatin1StringView("Add Goal")))
        DrawTextInRect(canvas, npc, npcRect, bold, bSpeech ? headerColor : bodyColor, oneLine);
    // A speech shows its sound reference on the header line, in the description column.
    if (bSpeech)
        DrawTextInRect(canvas, ARow.SoundReference, descriptionRect, bold, headerColor, oneLine);

    // Body text starts below the header and stops 2 pixels above the fill's bottom.
    const QRect bodyRect = Edges(actionLeft, top + headerHeight, RightOf(row), bottom - 2);
    const QString body = BodyText(ARow);
    const auto bodyLines = [&](const QString& Text, const QRect& Rect, const QColor& Default) {
        DrawWrappedBodyLines(canvas, ARow, Text, Rect, Default, colors, AState.bSelected, APixelsPerInch);
    };
    const QFont small = EventFont(8, APixelsPerInch);
    if (bSpeech) {
        // A speech body wraps as one text in 9 points and ends with an ellipsis when cut, unlike
        // the per-line drawing of other rows.
        DrawTextInRect(canvas, body, bodyRect, EventFont(9, APixelsPerInch), bodyColor, tfWordWrap | tfEndEllipsis);
    } else if (IsCaption(ARow, QLatin1StringView("Choice"))) {
        // A choice body starts one choice line below the top, not below a full header, which is
        // what the extra 20 pixels in MeasureItem leave room for.
        bodyLines(body, Edges(actionLeft, top + ChoiceLineHeight(APixelsPerInch), RightOf(row), bottom - 2), bodyColor);
    } else if (IsCaption(ARow, QLatin1StringView("Check Flags"))) {
        // The flags in the body; the jump and fail lines left over go to the description.
        const QString flags = BodyTextWithoutJumpLines(ARow);
        bodyLines(flags, bodyRect, bodyColor);
        QString rest = body;
        // Only the first verbatim occurrence of the flags text is cut out. When flags is empty or
        // is not found, rest is the whole body.
        const qsizetype at = flags.isEmpty() ? -1 : rest.indexOf(flags);
        if (at >= 0)
            rest.remove(at, flags.size());
        bodyLines(rest, descriptionRect, bodyColor);
    } else if (IsCaption(ARow, QLatin1StringView("Check Object")) ||
               IsCaption(ARow, QLatin1StringView("Transfer Object")) ||
               IsCaption(ARow, QLatin1StringView("Move Camera")) || IsCaption(ARow, QLatin1StringView("Animation"))) {
        // These captions draw their body only in the description column, within their fixed row
        // heights.
        bodyLines(body, descriptionRect, bodyColor);
    } else if (IsCaption(ARow, QLatin1StringView("Add Goal"))) {
        // The goal name sits at the top of the body and the goal text one line height below it,
        // both in 8 points.
        DrawTextInRect(canvas, AddGoalNameLineText(ARow), bodyRect, small, bodyColor, tfWordWrap | tfEndEllipsis);
        if (!ARow.bGoalCompleted)
            DrawTextInRect(canvas, AddGoalTextLineText(ARow),
                           Edges(bodyRect.left(), bodyRect.top() + LineHeight(APixelsPerInch), RightOf(bodyRect),
                                 BottomOf(bodyRect)),
                           small, bodyColor, tfWordWrap | tfEndEllipsis);
        if (ARow.bPrimaryGoal)
            DrawTextInRect(canvas, QStringLiteral("(Primary Goal)"), npcRect, small, bodyColor, oneLine);
        if (ARow.bGoalCompleted)
            DrawTextInRect(canvas, QStringLiteral("Goal Completed"), descriptionRect, small, bodyColor, oneLine);
    } else if (IsCaption(ARow, QLatin1StringView("Jump"))) {
        bodyLines(body, bodyRect, bodyColor);
        // The match is case-sensitive. The link is drawn underlined in the label column, inset by
        // fixed unscaled margins.
        const QString link = body.contains(QLatin1StringView("Jump to Conversation:"))
                                 ? QStringLiteral("Jump to Conversation")
                                 : QStringLiteral("Jump to Event");
        DrawTextInRect(
            canvas, link, labelRect.adjusted(5, 20, -5, -5), EventFont(8, APixelsPerInch, false, false, true),
            BodyLineTextColor(ARow, QStringLiteral("Jump"), colors.JumpLink, colors, AState.bSelected), oneLine);
    } else if (IsCaption(ARow, QLatin1StringView("Random Label"))) {
        // The heading, the options beside it from the NPC column, and the labels 28 (scaled) below
        // the top use the same offsets MeasureItem measured.
        DrawTextInRect(canvas, QStringLiteral("Target Labels"), Edges(actionLeft, top + scaled(12), npcLeft, bottom),
                       small, bodyColor, oneLine);
        bodyLines(RandomOptionsText(ARow), Edges(npcLeft, top, RightOf(row), bottom), bodyColor);
        const QString labels = ARow.RandomLabelsText.isEmpty() ? ARow.TargetLabelsText : ARow.RandomLabelsText;
        // RandomLabels is only the default here; each line's colour still comes from
        // BodyLineTextColor.
        bodyLines(labels, Edges(actionLeft, top + scaled(28), RightOf(row), bottom - 2), colors.RandomLabels);
    } else {
        bodyLines(body, bodyRect, bodyColor);
    }
    // Last, over whatever lies in the label column.
    DrawLabelBlock(canvas, labelRect, ARow, colors, AState, APixelsPerInch);
}
