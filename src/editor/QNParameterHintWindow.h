#pragma once
// The tooltip that shows a function signature with one parameter a line and the active one
// in bold, under the function's doc comment; variables, default values and other symbols show
// their hint as one line under their doc comment. Lines are never wrapped: a line wider than
// the capped width ends in an ellipsis.
//
// The unit also keeps the program-wide function-tip font (font and colour together, since a
// QFont has no colour) that the settings set for every hint window. UI thread only.

#include "QNHintWindow.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

// A font with the colour its text is drawn in.
struct TQNTipFont {
    QFont Font;
    QColor Color;
};

// With a font: keeps a copy of it and the colour of the bold (active) line. With nullptr:
// drops both.
void SetFunctionTipFont(const TQNTipFont* AFont, const QColor& BoldTextColor);
// The kept font; nullptr when none is set.
const TQNTipFont* FunctionTipFont();
// The kept bold colour; invalid when none was assigned.
QColor FunctionTipBoldTextColor();

class TQNParameterHintWindow : public TQNHintWindow {
    Q_OBJECT
public:
    static constexpr int HorizontalPadding = 8;
    static constexpr int VerticalPadding = 6;
    static constexpr int LineSpacing = 2;
    static constexpr int MinContentWidth = 120;
    static const QColor WindowColor;
    static const QColor DefaultFontColor;

    explicit TQNParameterHintWindow(QWidget* Parent = nullptr);

    // Colour of the active line's bold text.
    const QColor& BoldTextColor() const { return mBoldTextColor; }
    void SetBoldTextColor(const QColor& Value) { mBoldTextColor = Value; }
    const QString& HintText() const { return mHintText; }
    const QString& CommentText() const { return mCommentText; }
    int ActiveParameterIndex() const { return mActiveParameterIndex; }

    // Stores the three values and returns the size the window needs, at (0, 0); no wider than
    // MaxWidth, but the text area never narrower than MinContentWidth.
    QRect CalcParameterHintRect(int MaxWidth, const QString& Text, int ActiveParameterIndex,
                                const QString& CommentText);
    // Stores the values and shows the window at Rect (screen coordinates).
    void ActivateParameterHint(const QRect& Rect, const QString& Text, int ActiveParameterIndex,
                               const QString& CommentText);

    // --- Pure routines -----------------------------------------------------------------------
    // The display lines of a hint; ActiveLine is the index of the bold line (-1 for none).
    static QStringList BuildDisplayLines(const QString& Comment, const QString& Text, int ActiveParameterIndex,
                                         int& ActiveLine);
    // The parameters between a call's parentheses: commas in strings, comments and nested
    // brackets do not split; a comment after a comma belongs to the parameter before it.
    static QStringList SplitParameterList(const QString& Text);
    // A callable keyword (function, event, delegate, operator, preoperator, postoperator)
    // outside quotes; SearchStart is the 1-based position after it (1 when there is none).
    static bool FindCallableKeywordParameterStart(const QString& Text, int& SearchStart);
    // The first "(" at or after SearchStart and its matching ")", both 1-based, quotes skipped.
    static bool FindCallParentheses(const QString& Text, int SearchStart, int& OpenParen, int& CloseParen);
    // The widest window a work area allows.
    static int MaxHintWidth(const QRect& WorkArea);
    // Where a window of Size goes for an anchor: below right of it, flipped left of or above
    // it when it would leave the work area, and kept inside the work area's top-left.
    static QPoint PlaceHint(const QRect& WorkArea, const QPoint& Anchor, const QSize& Size);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int LineHeight(bool bBold) const;

    QString mHintText;
    QString mCommentText;
    int mActiveParameterIndex = -1;
    QColor mBoldTextColor;
};
