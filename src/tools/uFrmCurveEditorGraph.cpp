// The curve editor's graph: mapping between curve and client coordinates, the hit test, mouse
// editing (press adds or picks, drag moves, double-click deletes), the hover hint and the
// painting of grid, curve, points, playhead and hint.
#include "uFrmCurveEditor.h"

#include "QNPaintBox.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The margins of the graph area inside the paint box; the navigation bar shares the left and
// right ones, so a time lies at the same X in both.
constexpr int kLeftMargin = 48;
constexpr int kTopMargin = 16;
constexpr int kRightMargin = 16;
constexpr int kBottomMargin = 30;
// A press or hover hits a point when both the horizontal and the vertical distance are at most 8
// pixels, so the hit area is a 17 by 17 square around the point's centre, not a circle.
constexpr int kHitRadius = 8;

int Round(double AValue)
{
    return int(std::nearbyint(AValue)); // halves to even
}

// The lower bound when below it, else the upper bound when above that: in a box too small
// for the hint the upper bound wins unless the value lies before the lower one.
int ClampLowFirst(int AValue, int ALow, int AHigh)
{
    if (AValue < ALow)
        return ALow;
    if (AValue > AHigh)
        return AHigh;
    return AValue;
}

// One past the last pixel column (QRect::right() would give x + width - 1); the mapping puts the
// curve's full duration on this edge.
int RightOf(const QRect& ARect)
{
    return ARect.x() + ARect.width();
}

// One past the last pixel row; a value of 0 maps onto this edge.
int BottomOf(const QRect& ARect)
{
    return ARect.y() + ARect.height();
}

} // namespace

// The colour's own alpha is dropped and AAlpha clamped to 0..255, so 128 gives an opacity of about
// 0.502; save and restore keep that opacity from reaching later drawing.
void QNAlphaFillRect(QPainter& Canvas, const QRect& ARect, const QColor& AColor, int AAlpha)
{
    if (ARect.isEmpty())
        return;
    Canvas.save();
    Canvas.setOpacity(double(std::clamp(AAlpha, 0, 255)) / 255.0);
    Canvas.fillRect(ARect, QColor(AColor.red(), AColor.green(), AColor.blue()));
    Canvas.restore();
}

QRect TfrmCurveEditor::CurveRect() const
{
    // The graph starts one pixel inside the box plus the margin. In a box 500 wide the left edge
    // is 49, the right edge 500 - 1 - 16 = 483 and the width 434; a box too small still gets a
    // width and height of 1, so the mappings never divide by zero.
    int left = 1 + kLeftMargin;
    int top = 1 + kTopMargin;
    int right = pbPitchCurve->width() - 1 - kRightMargin;
    int bottom = pbPitchCurve->height() - 1 - kBottomMargin;
    if (left >= right)
        right = left + 1;
    if (top >= bottom)
        bottom = top + 1;
    // Width and height are right minus left and bottom minus top, as the mapping counts them.
    return QRect(left, top, right - left, bottom - top);
}

QPoint TfrmCurveEditor::CurvePointToClient(const TQNSoundPitchCurvePoint& APoint) const
{
    const QRect g = CurveRect();
    // The floor of 0.001 s keeps the division finite when the duration is zero. Example with a
    // width of 434 and a duration of 8 s: time 2 gives 49 + Round(108.5) = 49 + 108 = 157, the
    // half going to the even 108.
    const double duration = mCurveDurationSec < 0.001 ? 0.001 : mCurveDurationSec;
    const double time = std::clamp(APoint.TimeSec, 0.0, mCurveDurationSec);
    const int value = std::clamp(APoint.Pitch, 0, 255);
    return QPoint(g.x() + Round(g.width() * time / duration), BottomOf(g) - Round(g.height() * value / 255.0));
}

TQNSoundPitchCurvePoint TfrmCurveEditor::ClientToCurvePoint(int X, int Y) const
{
    const QRect g = CurveRect();
    // A client point outside the graph is first pulled onto its edge, so a press in the margins
    // makes a point at time 0, at the full duration, at 0 or at 255. Example: X 157 gives 8 * 108
    // / 434, about 1.99 s; a round trip through both mappings is not exact.
    const int x = std::clamp(X, g.x(), RightOf(g));
    const int y = std::clamp(Y, g.y(), BottomOf(g));
    const double time = std::clamp(mCurveDurationSec * (x - g.x()) / std::max(g.width(), 1), 0.0, mCurveDurationSec);
    const int value = std::clamp(Round(255.0 * (BottomOf(g) - y) / std::max(g.height(), 1)), 0, 255);
    return QNSoundPitchCurvePoint(time, value);
}

int TfrmCurveEditor::FindPointAtClientPosition(int X, int Y) const
{
    // The first point in list order whose hit square holds the position wins, so of two
    // overlapping points the one earlier in time is found; -1 when none is hit.
    for (qsizetype i = 0; i < mCurvePoints.size(); ++i) {
        const QPoint at = CurvePointToClient(mCurvePoints[i]);
        if (std::abs(at.x() - X) <= kHitRadius && std::abs(at.y() - Y) <= kHitRadius)
            return int(i);
    }
    return -1;
}

void TfrmCurveEditor::UpdateDragHint(int X, int Y, const TQNSoundPitchCurvePoint& APoint)
{
    // The default locale formats the numbers, so the decimal separator follows the system
    // settings.
    const QLocale locale;
    const int value = std::clamp(APoint.Pitch, 0, 255);
    const QString time = locale.toString(APoint.TimeSec, 'f', 3);
    const QString alpha = locale.toString(CurveValueAlpha(value), 'f', 4);
    if (CurrentOutputPreset() == copAmbientSoundPitchClass)
        mDragHintText = QStringLiteral("Time: %1 sec   SoundPitch: %2   Alpha: %3").arg(time).arg(value).arg(alpha);
    else
        mDragHintText = QStringLiteral("Time: %1 sec   Alpha: %2   Byte: %3").arg(time, alpha).arg(value);
    // The hint sits 16 pixels right of and 18 below the cursor; DragHintRect later keeps it inside
    // the box.
    mDragHintClientPoint = QPoint(X + 16, Y + 18);
    bDragHintVisible = true;
    pbPitchCurve->update();
}

void TfrmCurveEditor::HideDragHint()
{
    // Leaving early while hidden saves a repaint on every mouse move over empty space.
    if (!bDragHintVisible)
        return;
    bDragHintVisible = false;
    mDragHintText.clear();
    pbPitchCurve->update();
}

QRect TfrmCurveEditor::DragHintRect(const QRect& APaintRect, const QSize& ATextSize) const
{
    if (!bDragHintVisible || mDragHintText.isEmpty())
        return QRect();
    // Padding of 6 pixels left and right and 4 above and below, matching the inset used when the
    // text is drawn.
    const int width = ATextSize.width() + 12;
    const int height = ATextSize.height() + 8;
    // Example: in a box 500 wide with text 200 wide the box is 212 wide and its upper bound is 500
    // - 212 - 4 = 284, so a cursor at X 400 (hint wanted at 416) puts the hint at 284.
    const int left = ClampLowFirst(mDragHintClientPoint.x(), APaintRect.x() + 2, RightOf(APaintRect) - width - 4);
    const int top = ClampLowFirst(mDragHintClientPoint.y(), APaintRect.y() + 2, BottomOf(APaintRect) - height - 4);
    return QRect(left, top, width, height);
}

QList<QPoint> TfrmCurveEditor::CurveSegmentPolyline(int AIndex) const
{
    QList<QPoint> line;
    if (AIndex < 0 || AIndex + 1 >= mCurvePoints.size())
        return line;
    const TQNSoundPitchCurvePoint& first = mCurvePoints[AIndex];
    const TQNSoundPitchCurvePoint& second = mCurvePoints[AIndex + 1];
    const QPoint from = CurvePointToClient(first);
    const QPoint to = CurvePointToClient(second);
    line.append(from);
    // A linear tween, or two points less than 1 ms apart, draws a single straight line.
    if (CurrentCurveTweenType() == cttLinear || std::abs(second.TimeSec - first.TimeSec) < kSamePointSeconds) {
        line.append(to);
        return line;
    }
    // About one sample every 8 pixels of width, with at least 2. Example: from X 49 to X 157 this
    // gives 108 / 8 = 13 samples, so 14 points with the first.
    const int samples = std::max(std::abs(to.x() - from.x()) / 8, 2);
    for (int s = 1; s <= samples; ++s) {
        const double alpha = double(s) / samples;
        line.append(CurvePointToClient(QNSoundPitchCurvePoint(first.TimeSec + (second.TimeSec - first.TimeSec) * alpha,
                                                              InterpolatedPitch(first, second, alpha))));
    }
    return line;
}

// ----- Mouse -----

void TfrmCurveEditor::pbPitchCurveMouseDown(QMouseEvent& Event)
{
    if (Event.button() != Qt::LeftButton)
        return;
    const QPoint at = Event.position().toPoint();
    int index = FindPointAtClientPosition(at.x(), at.y());
    // A press on empty space adds a point there and selects the index AddCurvePoint returns, so
    // the same press can drag it at once.
    if (index < 0)
        index = AddCurvePoint(ClientToCurvePoint(at.x(), at.y()));
    SelectPoint(index);
    bDraggingPoint = true;
    // The hint is shown only when the selection is a valid index.
    if (mSelectedPointIndex >= 0)
        UpdateDragHint(at.x(), at.y(), mCurvePoints[mSelectedPointIndex]);
    // The press grabs the mouse for the drag; the release lets it go.
}

void TfrmCurveEditor::pbPitchCurveMouseMove(QMouseEvent& Event)
{
    const QPoint at = Event.position().toPoint();
    // Without a drag the hint only follows hovering over a point.
    if (!bDraggingPoint) {
        const int index = FindPointAtClientPosition(at.x(), at.y());
        if (index >= 0)
            UpdateDragHint(at.x(), at.y(), mCurvePoints[index]);
        else
            HideDragHint();
        return;
    }
    // A selection that no longer indexes the list ends the move without changing any point.
    if (mSelectedPointIndex < 0 || mSelectedPointIndex >= mCurvePoints.size()) {
        HideDragHint();
        return;
    }
    // Copied before it is overwritten, for the change test below.
    const TQNSoundPitchCurvePoint old = mCurvePoints[mSelectedPointIndex];
    const TQNSoundPitchCurvePoint moved = ClientToCurvePoint(at.x(), at.y());
    mCurvePoints[mSelectedPointIndex] = moved;
    SortCurvePoints();
    // Dragged past a neighbour, the point changed its place in the list: the selection follows.
    mSelectedPointIndex = 0;
    // Searches for the moved point by time within 1 ms and an equal value; when another point lies
    // at the same spot, the earlier one in the list is taken.
    for (qsizetype i = 0; i < mCurvePoints.size(); ++i)
        if (std::abs(mCurvePoints[i].TimeSec - moved.TimeSec) < kSamePointSeconds &&
            mCurvePoints[i].Pitch == moved.Pitch) {
            mSelectedPointIndex = int(i);
            break;
        }
    UpdateDragHint(at.x(), at.y(), moved);
    // A change under 1 ms at an equal value skips the repaint and the control update; the hint
    // still follows the cursor.
    if (std::abs(moved.TimeSec - old.TimeSec) > kSamePointSeconds || moved.Pitch != old.Pitch) {
        pbPitchCurve->update();
        UpdateControls();
    }
}

void TfrmCurveEditor::pbPitchCurveMouseUp(QMouseEvent& Event)
{
    if (Event.button() != Qt::LeftButton)
        return;
    // The finished drag is saved before the drag and the hint are cleared.
    SaveCurrentWizardState();
    CancelDraggingAndHideHint();
}

void TfrmCurveEditor::pbPitchCurveMouseLeave()
{
    // While a point is dragged the hint stays after the cursor leaves the box, because the drag
    // still receives the moves.
    if (!bDraggingPoint)
        HideDragHint();
}

void TfrmCurveEditor::pbPitchCurveDblClick()
{
    // A double-click deletes whichever point is selected, and does nothing when no point is
    // selected.
    if (mSelectedPointIndex >= 0)
        DeleteSelectedPoint();
}

// ----- Painting -----

void TfrmCurveEditor::pbPitchCurvePaint(QPainter& Canvas)
{
    const QPalette& colors = pbPitchCurve->palette();
    const QRect r = pbPitchCurve->rect();
    const QRect g = CurveRect();
    const int w = g.width();
    const int h = g.height();
    const int gRight = RightOf(g);
    const int gBottom = BottomOf(g);
    const QColor grayText = colors.color(QPalette::Disabled, QPalette::WindowText);
    const QColor buttonFace = colors.color(QPalette::Button);

    Canvas.fillRect(r, colors.color(QPalette::Base));
    Canvas.setPen(QPen(QColor(192, 192, 192), 1));
    Canvas.setBrush(Qt::NoBrush);
    // The frame is one pixel smaller than the graph, so it lies inside it.
    Canvas.drawRect(QRect(g.x(), g.y(), w - 1, h - 1));

    // Five horizontal lines at 0, 1/4, 1/2, 3/4 and the full value, each labelled in a 16-pixel
    // band centred on its line, right-aligned against the graph's left edge.
    for (int i = 0; i <= 4; ++i) {
        const int y = gBottom - Round(h * i / 4.0);
        Canvas.setPen(QPen(buttonFace, 1));
        Canvas.drawLine(g.x(), y, gRight, y);
        Canvas.setPen(grayText);
        Canvas.drawText(QRect(QPoint(4, y - 8), QPoint(g.x() - 4 - 1, y + 8 - 1)),
                        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, FormatCurveAxisValue(i / 4.0));
    }
    const QLocale locale;
    // Nine vertical lines at eighths of the duration, with times to one decimal: for 8 s these
    // read 0.0, 1.0 up to 8.0.
    for (int i = 0; i <= 8; ++i) {
        const int x = g.x() + Round(w * i / 8.0);
        Canvas.setPen(QPen(buttonFace, 1));
        Canvas.drawLine(x, g.y(), x, gBottom);
        Canvas.setPen(grayText);
        Canvas.drawText(QRect(QPoint(x - 28, gBottom + 4), QPoint(x + 28 - 1, BottomOf(r) - 1)),
                        Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                        locale.toString(i / 8.0 * mCurveDurationSec, 'f', 1));
    }

    Canvas.setRenderHint(QPainter::Antialiasing, true);
    Canvas.setPen(QPen(QColor(0, 0, 255), 2));
    // One polyline for each pair of neighbouring points; fewer than two points draw no curve.
    for (int i = 0; i + 1 < mCurvePoints.size(); ++i) {
        const QList<QPoint> line = CurveSegmentPolyline(i);
        Canvas.drawPolyline(line.constData(), int(line.size()));
    }

    for (qsizetype i = 0; i < mCurvePoints.size(); ++i) {
        const QPoint at = CurvePointToClient(mCurvePoints[i]);
        if (i == mSelectedPointIndex) {
            Canvas.setPen(QPen(colors.color(QPalette::HighlightedText), 1));
            Canvas.setBrush(colors.color(QPalette::Highlight));
        } else {
            Canvas.setPen(QPen(QColor(0, 0, 255), 1));
            Canvas.setBrush(colors.color(QPalette::Base));
        }
        Canvas.drawEllipse(QRect(at.x() - 5, at.y() - 5, 10, 10));
    }

    const bool bOpen = IsPreviewOpen();
    // The playhead shows all the time while the preview plays; otherwise it follows the blink
    // phase that tmrNavigationCursorTimer toggles.
    if ((bOpen && !bPreviewPaused) || bNavigationCursorVisible) {
        // An open preview takes the clock's curve time, which may differ from the stored
        // navigation time between two timer steps.
        const double time = bOpen ? CurrentPreviewCurveTime() : std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
        // The dot sits on the curve at the playhead's time.
        const QPoint at = CurvePointToClient(QNSoundPitchCurvePoint(time, PitchAtTime(time)));
        Canvas.setPen(QPen(QColor(255, 0, 0), 1));
        Canvas.setRenderHint(QPainter::Antialiasing, false); // a crisp one-pixel line
        Canvas.drawLine(at.x(), g.y(), at.x(), gBottom);
        Canvas.setRenderHint(QPainter::Antialiasing, true);
        Canvas.setBrush(QColor(255, 0, 0));
        Canvas.drawEllipse(QRect(at.x() - 4, at.y() - 4, 8, 8));
    }
    Canvas.setRenderHint(QPainter::Antialiasing, false);

    // The hint is drawn last, above the curve and the playhead, with a shadow shifted by 2 pixels,
    // grown by 1 and blended in black at alpha 128.
    if (bDragHintVisible && !mDragHintText.isEmpty()) {
        const QSize text = QFontMetrics(Canvas.font()).size(Qt::TextSingleLine, mDragHintText);
        const QRect box = DragHintRect(r, text);
        QNAlphaFillRect(Canvas, box.translated(2, 2).adjusted(-1, -1, 1, 1), Qt::black, 128);
        Canvas.setPen(QPen(QColor(128, 128, 128), 1));
        Canvas.setBrush(colors.color(QPalette::ToolTipBase));
        Canvas.drawRect(box.adjusted(0, 0, -1, -1));
        Canvas.setPen(colors.color(QPalette::ToolTipText));
        Canvas.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        mDragHintText);
    }
}
