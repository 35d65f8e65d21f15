#pragma once
// The conversation event list of the resource browser: a tree view with one owner-drawn row
// per event of a conversation (TQNConversationScanItem), in four columns (label, action, NPC,
// description), coloured by the event's action, with wrapped detail lines, label and link
// highlighting, and row heights that follow the text and the screen's pixels per inch.
//
// The browser calls ConfigureTree once on its tree, MeasureItem from its delegate's size hint,
// PaintItem from its view's row drawing (the whole row is drawn here) and leaves the header's
// sections to DrawHeader. It decides which rows are selected and which are linked to the
// selected one. Everything is keyed on the row's Caption, the event's action name ("Speech",
// "Check Flags", ...), compared without regard to case.
//
// Text is laid out by one routine for measuring and drawing (QTextLayout, breaking at words and
// inside words too long for the width), so a row is as high as the text drawn in it. Fonts are
// sized in pixels from the pixels per inch the caller gives, never from a device.
//
// No state: every call computes its colours, edges and fonts anew and leaves the painter as it
// found it. UI thread only.

#include "QNConversationEventListColors.h"
#include "QNConversationsReader.h"

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QTreeView;

// How the browser shows a row: selected, and linked to the selected row (a label one of them
// jumps to). One value, so that no caller can swap the two.
struct TQNEventRowState {
    bool bSelected = false;
    bool bLinked = false;
};

class TQNConversationEventListRenderer {
public:
    // Columns, in order.
    enum TColumn { ColLabel, ColAction, ColNpc, ColDescription };
    // Unscaled sizes.
    static constexpr int kHeaderLineHeight = 16;
    static constexpr int kBodyLineHeight = 16;
    static constexpr int kChoiceLineHeight = 17;
    static constexpr int kMinRowHeight = 20;
    static constexpr int kMaxRowHeight = 254;
    static constexpr int kTreeHeaderHeight = 20;
    static constexpr int kTreeFontPixels = 13;
    // The width a missing column counts as.
    static constexpr int kMissingColumnWidth = 150;
    static constexpr int kDefaultScrollBarPad = 18;

    // Makes the tree the event list: the columns in a TQNConversationEventListHeader, colours,
    // font, scroll bars and row options. Nothing for nullptr.
    static void ConfigureTree(QTreeView* ATree);
    // One header section: a push button (sunken when pressed) and the column's caption.
    // Nothing without a tree, painter or a column of the tree.
    static void DrawHeader(const QTreeView* ATree, QPainter* ACanvas, int AColumn, const QRect& ARect, bool bPressed);
    // The row's height in pixels at the pixels per inch; 20 scaled without a tree. Between 20
    // and 254, scaled.
    static int MeasureItem(const QTreeView* ATree, const TQNConversationScanItem& ARow, int APixelsPerInch);
    // Draws the whole row into ARect (its left is taken as 0 and its right as the view's client
    // width minus the scroll bar pad). ANode is the row's index in the tree, or invalid: the
    // bottom frame line is drawn for the tree's last visible row and for a row without index.
    // ADisplayIndex is accepted for the browser's sake and not used. Nothing without a tree or
    // painter.
    static void PaintItem(const QTreeView* ATree, QPainter* ACanvas, const QModelIndex& ANode, const QRect& ARect,
                          const TQNConversationScanItem& ARow, TQNEventRowState AState, int ADisplayIndex,
                          int APixelsPerInch);

    // Sizes. AValue x APixelsPerInch / 96, rounded to the nearest with halves away from zero;
    // at least 1.
    static int ScaleValue(int AValue, int APixelsPerInch);
    static int HeaderHeight(int APixelsPerInch) { return ScaleValue(kHeaderLineHeight, APixelsPerInch); }
    static int LineHeight(int APixelsPerInch) { return ScaleValue(kBodyLineHeight, APixelsPerInch); }
    static int ChoiceLineHeight(int APixelsPerInch) { return ScaleValue(kChoiceLineHeight, APixelsPerInch); }
    // The style's vertical scroll bar width, or 18 when it gives none.
    static int ScrollBarPad(const QTreeView* ATree);
    // The width of a column, or ADefault when the tree has no such column.
    static int ColumnWidth(const QTreeView* ATree, int AColumn, int ADefault);
    // ALeft plus the widths of all columns before AColumn (150 for a missing one).
    static int ColumnLeft(const QTreeView* ATree, int ALeft, int AColumn);
    // The view's client width (its viewport's); 0 without a tree.
    static int ClientWidth(const QTreeView* ATree);

    // Colours: the stock colours with a navy selection and a black frame.
    static TEventListColors ActiveColors();
    static QColor SelectedTextColor() { return QColor(255, 255, 255); }
    static QColor SelectedSpecialTextColor() { return QColor(255, 255, 0); }
    static QColor EventLabelTextColor(const TEventListColors& AColors, bool bSelected);
    static QColor BaseEventColor(const TQNConversationScanItem& ARow, const TEventListColors& AColors);
    static QColor HeaderTextColor(const TQNConversationScanItem& ARow, const TEventListColors& AColors, bool bSelected);
    static QColor BodyTextColor(const TQNConversationScanItem& ARow, const TEventListColors& AColors);
    // The colour of one body line of the row, ADefault when no rule picks another.
    static QColor BodyLineTextColor(const TQNConversationScanItem& ARow, const QString& ALine, const QColor& ADefault,
                                    const TEventListColors& AColors, bool bSelected);

    // Texts shown for a row. Lines are CR LF separated.
    static QString NpcText(const TQNConversationScanItem& ARow);
    static QString BodyText(const TQNConversationScanItem& ARow);
    static QString BodyTextWithoutJumpLines(const TQNConversationScanItem& ARow);
    static QString RandomOptionsText(const TQNConversationScanItem& ARow);
    static QString AddGoalNameLineText(const TQNConversationScanItem& ARow);
    static QString AddGoalTextLineText(const TQNConversationScanItem& ARow);

    // Text layout. The font of the event list: Verdana of the point size at the pixels per inch.
    static QFont EventFont(int APointSize, int APixelsPerInch, bool bBold = false, bool bItalic = false,
                           bool bUnderline = false);
    // The height of the text wrapped into AWidth, never less than AMinHeight; AMinHeight
    // when AWidth is 0 or less.
    static int MeasureWrappedLineHeight(const QString& AText, int AWidth, const QFont& AFont, int AMinHeight);
    // The height of the row's body lines in AWidth: each line wrapped on its own, at least one
    // line high (choice lines for a Choice row).
    static int MeasureBodyLinesHeight(const TQNConversationScanItem& ARow, const QString& AText, int AWidth,
                                      int APixelsPerInch);
    static int MeasureAddGoalHeight(const TQNConversationScanItem& ARow, int ABodyWidth, int APixelsPerInch);

    // Drawing steps of a row; each leaves the painter's state as it found it.
    enum TTextFlag : unsigned {
        tfSingleLine = 1,     // one line, cut at the rectangle
        tfEndEllipsis = 2,    // "..." where the text is cut
        tfWordWrap = 4,       // wrapped at words, and inside words longer than the width
        tfVerticalCenter = 8, // a single line centred in the rectangle's height (else at its top)
    };
    // The text in the font and colour, top left in ARect and clipped to it. Wrapped text that
    // does not fit ends in an ellipsis on its last visible line when tfEndEllipsis is given.
    static void DrawTextInRect(QPainter& ACanvas, const QString& AText, const QRect& ARect, const QFont& AFont,
                               const QColor& AColor, unsigned AFlags);
    // The row's body lines, each in its own colour and font, one below the other, while they
    // start above ARect's bottom; the last one cut there.
    static void DrawWrappedBodyLines(QPainter& ACanvas, const TQNConversationScanItem& ARow, const QString& AText,
                                     const QRect& ARect, const QColor& ADefault, const TEventListColors& AColors,
                                     bool bSelected, int APixelsPerInch);
    static void DrawEventSelection(QPainter& ACanvas, const QRect& ARect, const TEventListColors& AColors);
    // One-pixel lines in GridColor along the top, left and right edges, and the bottom edge
    // when asked.
    static void DrawEventFrame(QPainter& ACanvas, const QRect& ARect, const TEventListColors& AColors, bool bBottom);
    // The label tint, the link gradient and the label text.
    static void DrawLabelBlock(QPainter& ACanvas, const QRect& ARect, const TQNConversationScanItem& ARow,
                               const TEventListColors& AColors, TQNEventRowState AState, int APixelsPerInch);
    // AColor over the rectangle at 64 of 255; nothing for an empty rectangle.
    static void FillRectAlpha(QPainter& ACanvas, const QRect& ARect, const QColor& AColor);
};

// The lines of a text as a string list splits them: at CR LF, CR or LF; a break at the very end
// starts no further line; an empty text has none.
QStringList QNSplitTextLines(const QString& AText);
