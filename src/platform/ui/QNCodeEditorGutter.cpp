// The gutter side of TQNCodeEditor: the width of the gutter text column and its texts (line
// numbers and what the listeners of GutterTextWanted make of them).
//
// The texts are drawn over the control's margin when it is painted, for the rows painted, and
// kept nowhere: a margin text of the control's own costs a pointer for every line up to the
// last line that ever had one, 8 MB once the end of a text of a million lines was shown.
#include "QNCodeEditor.h"
#include "QNCodeEditorPrivate.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <utility>

using QNCodeEditorPrivate::ForEachLineOnScreen;
using QNCodeEditorPrivate::GutterTextMargin;
using QNCodeEditorPrivate::U;

namespace {

// Room the control leaves right of a margin's right-aligned text.
constexpr int MarginTextRightRoom = 3;

// A colour as the control passes it (0xBBGGRR).
QColor ColorOfControl(long Value)
{
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

} // namespace

void TQNCodeEditor::SetGutterTextWidth(int Pixels)
{
    mGutterTextWidth = std::max(0, Pixels);
    mGutterDigits = 0;
    UpdateGutterWidth();
}

void TQNCodeEditor::SetGutterShowLineNumbers(bool Value)
{
    if (bGutterLineNumbers == Value)
        return;
    bGutterLineNumbers = Value;
    mGutterDigits = 0;
    UpdateGutterWidth();
    InvalidateGutter();
}

void TQNCodeEditor::UpdateGutterWidth()
{
    if (!bGutterLineNumbers) {
        SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(GutterTextMargin), long(mGutterTextWidth));
        return;
    }
    int digits = 2;
    for (int count = LineCount(); count >= 100; count /= 10)
        ++digits;
    if (digits == mGutterDigits)
        return;
    mGutterDigits = digits;
    const QByteArray sample(digits, '9');
    const int textWidth = static_cast<int>(
        SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_LINENUMBER), sample.constData()));
    // A little room on both sides of the numbers, as a classic gutter leaves.
    const int width = std::max(mGutterTextWidth, textWidth + 12);
    SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(GutterTextMargin), long(width));
}

QString TQNCodeEditor::GutterText(int Line)
{
    QString text = bGutterLineNumbers ? QString::number(Line) : QString();
    emit GutterTextWanted(Line, text);
    return text;
}

bool TQNCodeEditor::GutterTextsWanted() const
{
    static const QMetaMethod gutterTextWanted = QMetaMethod::fromSignal(&TQNCodeEditor::GutterTextWanted);
    return bGutterLineNumbers || isSignalConnected(gutterTextWanted);
}

void TQNCodeEditor::InvalidateGutter()
{
    const int width = static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, U(GutterTextMargin)));
    if (width > 0)
        viewport()->update(0, 0, width, viewport()->height());
}

void TQNCodeEditor::InvalidateGutterLine(int Line)
{
    if (Line < 1 || Line > LineCount() || !GutterTextsWanted() || !SendScintilla(SCI_GETLINEVISIBLE, U(Line - 1)))
        return;
    const int width = static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, U(GutterTextMargin)));
    const int top =
        static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, U(Line - 1))));
    if (width > 0)
        viewport()->update(0, top, width, LineHeight());
}

QFont TQNCodeEditor::ControlStyleFont(int Style) const
{
    // Made as the control makes the fonts it draws with.
    QFont font;
    switch (SendScintilla(SCI_GETFONTQUALITY) & SC_EFF_QUALITY_MASK) {
    case SC_EFF_QUALITY_NON_ANTIALIASED:
        font.setStyleStrategy(QFont::NoAntialias);
        break;
    case SC_EFF_QUALITY_ANTIALIASED:
        font.setStyleStrategy(QFont::PreferAntialias);
        break;
    default:
        font.setStyleStrategy(QFont::PreferDefault);
        break;
    }
    QByteArray family(static_cast<qsizetype>(SendScintilla(SCI_STYLEGETFONT, U(Style), static_cast<void*>(nullptr))),
                      Qt::Uninitialized);
    if (!family.isEmpty())
        SendScintilla(SCI_STYLEGETFONT, U(Style), static_cast<void*>(family.data()));
    font.setFamily(QString::fromUtf8(family));
    constexpr long multiplier = SC_FONT_SIZE_MULTIPLIER;
    const long hundredths =
        SendScintilla(SCI_STYLEGETSIZEFRACTIONAL, U(Style)) + SendScintilla(SCI_GETZOOM) * multiplier;
    font.setPointSizeF(double(std::max(hundredths, 2 * multiplier)) / double(multiplier));
    font.setItalic(SendScintilla(SCI_STYLEGETITALIC, U(Style)) != 0);
    font.setWeight(QFont::Weight(std::clamp(int(SendScintilla(SCI_STYLEGETWEIGHT, U(Style))), 1, 1000)));
    return font;
}

const TQNCodeEditor::TGutterTextLook& TQNCodeEditor::GutterTextLook()
{
    const long zoom = SendScintilla(SCI_GETZOOM);
    const long extraAscent = SendScintilla(SCI_GETEXTRAASCENT);
    const int dpi = viewport()->logicalDpiY();
    if (mGutterTextLook && mGutterTextLook->StylesVersion == mStylesVersion && mGutterTextLook->Zoom == zoom &&
        mGutterTextLook->ExtraAscent == extraAscent && mGutterTextLook->Dpi == dpi)
        return *mGutterTextLook;
    TGutterTextLook look;
    look.Font = ControlStyleFont(STYLE_LINENUMBER);
    // The control puts every row's baseline at the largest whole ascent of the fonts of its
    // styles, below the extra ascent.
    int ascent = 1;
    for (int style = 0; style <= STYLE_LASTPREDEFINED; ++style) {
        const QFont styleFont = style == STYLE_LINENUMBER ? look.Font : ControlStyleFont(style);
        ascent = std::max(ascent, static_cast<int>(QFontMetricsF(styleFont, viewport()).ascent()));
    }
    look.Baseline = ascent + static_cast<int>(extraAscent);
    look.StylesVersion = mStylesVersion;
    look.Zoom = zoom;
    look.ExtraAscent = extraAscent;
    look.Dpi = dpi;
    mGutterTextLook = std::move(look);
    return *mGutterTextLook;
}

void TQNCodeEditor::PaintGutterTexts(const QRect& Clip)
{
    const int width = static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, U(GutterTextMargin)));
    if (width <= 0 || Clip.left() >= width || !GutterTextsWanted())
        return;
    const TGutterTextLook& look = GutterTextLook();
    const QFontMetricsF metrics(look.Font, viewport());
    const int height = LineHeight();

    QPainter painter(viewport());
    painter.setClipRect(QRect(0, 0, width, viewport()->height()) & Clip);
    painter.setFont(look.Font);
    painter.setPen(ColorOfControl(SendScintilla(SCI_STYLEGETFORE, U(STYLE_LINENUMBER))));
    // A line's text stands on its first row.
    ForEachLineOnScreen(*this, Clip.top(), Clip.bottom(), [&](long line) {
        const int top =
            static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, U(line))));
        if (top > Clip.bottom() || top + height <= Clip.top())
            return;
        const QString text = GutterText(static_cast<int>(line) + 1);
        if (text.isEmpty())
            return;
        const int textWidth = static_cast<int>(metrics.horizontalAdvance(text));
        painter.drawText(QPointF(width - textWidth - MarginTextRightRoom, top + look.Baseline), text);
    });
}
