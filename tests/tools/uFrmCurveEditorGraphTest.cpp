// The curve editor's graph offscreen, worked with synthesized mouse events.
#include "CurveEditorFixture.h"

#include "QNPaintBox.h"

#include <QImage>

namespace {

// Fixture for the graph tests: Shown opens the form visibly and caches its curve paint box, and At
// maps curve coordinates through the form's own mapping, so expected pixels follow any change to
// the layout. At dereferences mForm and the mouse helpers need mBox, so each test calls Shown
// first.
class CurveGraph : public CurveEditorTest {
protected:
    TfrmCurveEditor& Shown()
    {
        TfrmCurveEditor& form = OpenShown();
        mBox = form.CurveBox();
        return form;
    }
    // Converts a time in seconds and a 0 to 255 value into a client pixel of the curve box, by way
    // of the form's CurvePointToClient.
    QPoint At(double ATime, int AValue) const
    {
        return mForm->CurvePointToClient(QNSoundPitchCurvePoint(ATime, AValue));
    }

    // Null until Shown runs; every mouse event and grab in these tests goes to this box.
    TQNPaintBox* mBox = nullptr;
};

TEST_F(CurveGraph, MappingBetweenCurveAndClient)
{
    TfrmCurveEditor& form = Shown();
    const QRect g = form.CurveRect();
    // The graph sits 49 pixels in from the left, 17 from the top and right, and 31 from the bottom
    // of the paint box.
    EXPECT_EQ(g.x(), 49);
    EXPECT_EQ(g.y(), 17);
    EXPECT_EQ(g.x() + g.width(), mBox->width() - 17);
    EXPECT_EQ(g.y() + g.height(), mBox->height() - 31);
    // Time runs left to right over the default 8 s duration and values rise upward, so (0 s, 0) is
    // the bottom-left corner and (8 s, 255) the top-right.
    EXPECT_EQ(At(0, 0), QPoint(g.x(), g.y() + g.height()));
    EXPECT_EQ(At(8, 255), QPoint(g.x() + g.width(), g.y()));
    EXPECT_EQ(At(20, 999), At(8, 255)); // clamped
    // A round trip may lose up to one pixel's worth of time, 8.0 / width seconds, and one step of
    // value.
    for (const auto& [time, value] : {std::pair{2.0, 100}, std::pair{5.5, 17}, std::pair{7.9, 250}}) {
        const QPoint at = At(time, value);
        const TQNSoundPitchCurvePoint back = form.ClientToCurvePoint(at.x(), at.y());
        EXPECT_NEAR(back.TimeSec, time, 8.0 / g.width());
        EXPECT_NEAR(back.Pitch, value, 1);
    }
    // Client positions outside the graph clamp: left of it gives 0 s, above it gives 255, far
    // below it gives 0.
    EXPECT_DOUBLE_EQ(form.ClientToCurvePoint(-50, 5000).TimeSec, 0);
    EXPECT_EQ(form.ClientToCurvePoint(-50, -50).Pitch, 255);
    EXPECT_EQ(form.ClientToCurvePoint(5000, 5000).Pitch, 0);
}

TEST_F(CurveGraph, PressAddsOrPicksAPointWithinEightPixels)
{
    TfrmCurveEditor& form = Shown();
    // The arguments are the points, the index to select and the duration in seconds.
    form.SetCurvePoints({{0, 64}, {4, 128}, {8, 64}}, 0, 8);
    const QPoint middle = At(4, 128);
    // Reach is counted per axis: (+8, -8) lies about 11.3 pixels away and still hits, while 9
    // pixels along either axis misses and yields -1.
    EXPECT_EQ(form.FindPointAtClientPosition(middle.x() + 8, middle.y() - 8), 1);
    EXPECT_EQ(form.FindPointAtClientPosition(middle.x() + 9, middle.y()), -1);
    EXPECT_EQ(form.FindPointAtClientPosition(middle.x(), middle.y() + 9), -1);

    Click(mBox, QPoint(middle.x() - 8, middle.y() + 8));
    EXPECT_EQ(form.CurvePoints().size(), 3);
    EXPECT_EQ(form.SelectedPointIndex(), 1);

    // Left of the graph area, away from any point: a point at 0 s; above the top: value 255.
    Click(mBox, QPoint(2, At(0, 200).y()));
    // x = 2 lies left of the graph's edge at 49, so the new point clamps to 0 s; At(0, 200) is far
    // enough above the (0 s, 64) point to be out of its reach, so a fourth point is added and
    // selected.
    EXPECT_EQ(form.CurvePoints().size(), 4);
    EXPECT_DOUBLE_EQ(form.CurvePoints()[form.SelectedPointIndex()].TimeSec, 0);
    // y = 0 lies above the graph's top at 17, so the added point clamps to 255.
    Click(mBox, QPoint(At(6, 0).x(), 0));
    EXPECT_EQ(form.CurvePoints()[form.SelectedPointIndex()].Pitch, 255);
    EXPECT_EQ(form.CurvePoints().size(), 5);
    // A click is a press and a release, so it ends with no drag and the hint hidden.
    EXPECT_FALSE(form.IsDraggingPoint());
    EXPECT_FALSE(form.IsDragHintVisible());
}

TEST_F(CurveGraph, OfTwoPointsInReachTheEarlierInTheListWins)
{
    TfrmCurveEditor& form = Shown();
    // The points at 4.00 s and 4.02 s, values 100 and 104, are both within 8 pixels of the pixel
    // between them.
    form.SetCurvePoints({{0, 64}, {4, 100}, {4.02, 104}, {8, 64}}, 0, 8);
    const QPoint between = At(4.01, 102);
    EXPECT_EQ(form.FindPointAtClientPosition(between.x(), between.y()), 1);
}

TEST_F(CurveGraph, DraggingAPointPastItsNeighbourKeepsItSelected)
{
    TfrmCurveEditor& form = Shown();
    form.SetCurvePoints({{0, 64}, {2, 100}, {4, 120}, {8, 64}}, 0, 8);
    // Cleared so the test can see exactly when the drag saves the editor state.
    GCurveEditorState.bHasState = false;
    SendMouse(mBox, QEvent::MouseButtonPress, At(2, 100));
    EXPECT_TRUE(form.IsDraggingPoint());
    EXPECT_TRUE(form.IsDragHintVisible());
    // Moving to 5 s carries the point past its neighbour at 4 s; the list stays ordered by time,
    // so the dragged point moves to index 2 and the selection moves with it.
    SendMouse(mBox, QEvent::MouseMove, At(5, 150));
    const TQNSoundPitchCurvePoint dragged = form.CurvePoints()[form.SelectedPointIndex()];
    EXPECT_EQ(form.SelectedPointIndex(), 2);
    EXPECT_NEAR(dragged.TimeSec, 5, 0.02);
    EXPECT_NEAR(dragged.Pitch, 150, 1);
    // The former neighbour shifted down into index 1.
    EXPECT_DOUBLE_EQ(form.CurvePoints()[1].TimeSec, 4);
    EXPECT_FALSE(GCurveEditorState.bHasState); // the press and the move save nothing
    SendMouse(mBox, QEvent::MouseButtonRelease, At(5, 150));
    // Only the release saves, and the saved selection is the dragged point's new index.
    EXPECT_TRUE(GCurveEditorState.bHasState);
    EXPECT_EQ(GCurveEditorState.SelectedPointIndex, 2);
    EXPECT_FALSE(form.IsDraggingPoint());
    EXPECT_FALSE(form.IsDragHintVisible());
}

TEST_F(CurveGraph, DroppedOntoAnEqualPointTheFirstOfTheTwoIsSelected)
{
    TfrmCurveEditor& form = Shown();
    form.SetCurvePoints({{0, 64}, {4, 100}, {6, 120}, {8, 64}}, 0, 8);
    const QPoint target = At(4, 100);
    // Maps the target pixel back to curve coordinates so the stationary point equals exactly what
    // a drop there produces, with no pixel rounding between them.
    const TQNSoundPitchCurvePoint landed = form.ClientToCurvePoint(target.x(), target.y());
    form.SetCurvePoints({{0, 64}, {landed.TimeSec, landed.Pitch}, {6, 120}, {8, 64}}, 0, 8);
    // Dropping the 6 s point there leaves two equal points, neither merged nor removed.
    Drag(mBox, At(6, 120), target);
    ASSERT_EQ(form.CurvePoints().size(), 4);
    EXPECT_EQ(form.SelectedPointIndex(), 1);
}

TEST_F(CurveGraph, DoubleClickDeletesTheSelectedPoint)
{
    TfrmCurveEditor& form = Shown();
    form.SetCurvePoints({{0, 64}, {4, 128}, {8, 64}}, 0, 8);
    const QPoint middle = At(4, 128);
    // Press, release, double click, release is the event order a real double click delivers.
    SendMouse(mBox, QEvent::MouseButtonPress, middle);
    SendMouse(mBox, QEvent::MouseButtonRelease, middle);
    SendMouse(mBox, QEvent::MouseButtonDblClick, middle);
    SendMouse(mBox, QEvent::MouseButtonRelease, middle);
    // The double click removes the selected middle point.
    EXPECT_EQ(form.CurvePoints().size(), 2);
    // Two points stay.
    SendMouse(mBox, QEvent::MouseButtonDblClick, At(8, 64));
    // With two points left, a double click removes nothing.
    EXPECT_EQ(form.CurvePoints().size(), 2);
}

TEST_F(CurveGraph, HoverShowsTheHintOfThePointUnderTheMouse)
{
    TfrmCurveEditor& form = Shown();
    form.SetCurvePoints({{0, 64}, {2, 100}, {8, 64}}, 0, 8);
    const QPoint point = At(2, 100);
    Hover(mBox, point);
    EXPECT_TRUE(form.IsDragHintVisible());
    // Time is shown with three decimals and Alpha is the value over 255 with four: 100 / 255 =
    // 0.3922.
    EXPECT_EQ(form.DragHintText(), QStringLiteral("Time: 2.000 sec   SoundPitch: 100   Alpha: 0.3922"));
    // The hint is anchored 16 pixels right of and 18 below the point.
    EXPECT_EQ(form.DragHintClientPoint(), point + QPoint(16, 18));
    // 30 pixels off along both axes is out of the point's 8-pixel reach.
    Hover(mBox, point + QPoint(30, 30));
    EXPECT_FALSE(form.IsDragHintVisible());
    form.SetOutputPreset(copGenericCurveFunctions);
    Hover(mBox, point);
    // Under the generic output the value moves behind Alpha and is labelled Byte.
    EXPECT_EQ(form.DragHintText(), QStringLiteral("Time: 2.000 sec   Alpha: 0.3922   Byte: 100"));
    // Leaving the paint box hides the hint.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(mBox, &leave);
    EXPECT_FALSE(form.IsDragHintVisible());
}

TEST_F(CurveGraph, HintBoxStaysInsideThePaintBox)
{
    TfrmCurveEditor& form = Shown();
    const TQNSoundPitchCurvePoint point = QNSoundPitchCurvePoint(1, 64);
    const QSize text(100, 20); // a box of 112 x 28
    struct Case {
        QPoint Mouse;
        QRect Paint;
        QPoint TopLeft;
    };
    // Traced: the mouse at (10, 10) wants the corner at (26, 28), the mouse plus (16, 18). At x =
    // 380 the box would end at 396 + 112 = 508, so it moves to 400 - 4 - 112 = 284; at y = 290 it
    // moves to 300 - 4 - 28 = 268. In a 50 x 20 area the far limits are 50 - 4 - 112 = -66 and 20
    // - 4 - 28 = -12. With the mouse at (-30, -30) the wanted corner (-14, -12) lies before 2 on
    // both axes, and the result is (2, 2).
    const Case cases[] = {
        {{10, 10}, {0, 0, 400, 300}, {26, 28}},   // where it wants to be
        {{380, 10}, {0, 0, 400, 300}, {284, 28}}, // right side 4 pixels inside
        {{10, 290}, {0, 0, 400, 300}, {26, 268}}, // bottom side 4 pixels inside
        {{10, 10}, {0, 0, 50, 20}, {-66, -12}},   // too small: the far limits win
        {{-30, -30}, {0, 0, 50, 20}, {2, 2}},     // unless the anchor lies before the near ones
    };
    for (const Case& c : cases) {
        // Each case first places the hint for its mouse position, then asks for its rect within
        // that case's paint area.
        form.UpdateDragHint(c.Mouse.x(), c.Mouse.y(), point);
        EXPECT_EQ(form.DragHintRect(c.Paint, text), QRect(c.TopLeft, QSize(112, 28)));
    }
    form.HideDragHint();
    // A hidden hint has no rect at all.
    EXPECT_TRUE(form.DragHintRect(QRect(0, 0, 400, 300), text).isNull());
}

TEST_F(CurveGraph, SegmentsAreSampledEveryEightPixels)
{
    TfrmCurveEditor& form = Shown();
    // A duration of a tenth of the graph's width puts one second on 10 pixels.
    const double duration = form.CurveRect().width() / 10.0;
    // At 10 pixels per second the first segment spans 50 pixels, the second 10, and the third,
    // 0.0005 s, less than one pixel.
    form.SetCurvePoints({{0, 0}, {5, 200}, {6, 50}, {6.0005, 90}, {duration, 90}}, 0, duration);
    EXPECT_EQ(form.CurveSegmentPolyline(0).size(), 7); // 50 pixels: 6 lines
    EXPECT_EQ(form.CurveSegmentPolyline(1).size(), 3); // 10 pixels: 2 lines
    EXPECT_EQ(form.CurveSegmentPolyline(2).size(), 2); // 0.0005 s apart: one straight line
    // The sampled line ends exactly on the pixel of the segment's end point.
    EXPECT_EQ(form.CurveSegmentPolyline(0).last(), At(5, 200));
    Control<QComboBox>("cmbInterpolationMode")->setCurrentIndex(cttLinear);
    // Linear interpolation draws each segment as one straight line of two points.
    EXPECT_EQ(form.CurveSegmentPolyline(0).size(), 2);
    // Index 4 is the last point, which starts no segment.
    EXPECT_TRUE(form.CurveSegmentPolyline(4).isEmpty());
}

TEST_F(CurveGraph, NavigationBar)
{
    TfrmCurveEditor& form = Shown();
    TQNPaintBox* bar = form.NavigationBar();
    const QRect track = form.NavigationBarRect();
    // The track is 6 pixels high at y = 13 and keeps the graph's left and right margins of 49 and
    // 17.
    EXPECT_EQ(track, QRect(49, 13, bar->width() - 17 - 49, 6));
    EXPECT_EQ(track.x(), form.CurveRect().x()); // a time lies at the same X as in the graph
    EXPECT_EQ(form.NavigationTimeToClientX(8), form.CurveRect().x() + form.CurveRect().width());
    EXPECT_EQ(form.NavigationTimeToClientX(4), At(4, 0).x());

    // Selecting the point at 4 s puts its time in the current-time label.
    form.SetCurvePoints({{0, 64}, {4, 128}, {8, 64}}, 1, 8);
    EXPECT_EQ(Text("lblCurrentTimeValue"), QStringLiteral("4.00 sec"));
    // Pressing the bar drops the point selection and starts dragging the playhead.
    SendMouse(bar, QEvent::MouseButtonPress, QPoint(form.NavigationTimeToClientX(1), 20));
    EXPECT_EQ(form.SelectedPointIndex(), -1);
    EXPECT_TRUE(form.IsDraggingNavigation());
    SendMouse(bar, QEvent::MouseMove, QPoint(form.NavigationTimeToClientX(2), 20));
    EXPECT_NEAR(form.NavigationTimeSec(), 2, 0.02);
    // A release far left of the track clamps the playhead to 0 s; the labels then show that time
    // and the curve's value there, 64, and the editor state keeps it.
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(-100, 20));
    EXPECT_FALSE(form.IsDraggingNavigation());
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 0);
    EXPECT_EQ(Status(), QStringLiteral("Preview start position set to 0.00 sec."));
    EXPECT_EQ(Text("lblCurrentTimeValue"), QStringLiteral("0.00 sec"));
    EXPECT_EQ(Text("lblCurrentPitchValue"), QStringLiteral("64"));
    EXPECT_DOUBLE_EQ(GCurveEditorState.NavigationTimeSec, 0);
}

TEST_F(CurveGraph, PaintsThePlayheadInRed)
{
    TfrmCurveEditor& form = Shown();
    form.SetNavigationTime(false, 6);
    // Renders the box offscreen so its pixel colours can be read.
    const QImage graph = mBox->grab().toImage();
    const QPoint at = At(6, 64);
    // 10 pixels below the graph's top, a row the playhead line crosses.
    const int middleY = form.CurveRect().y() + 10;
    EXPECT_EQ(graph.pixelColor(at.x(), middleY), QColor(255, 0, 0));
    const QImage bar = form.NavigationBar()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(form.NavigationTimeToClientX(6), 20), QColor(255, 0, 0));
    // Calling the blink handler directly hides the cursor, so its column is no longer red.
    form.tmrNavigationCursorTimer(); // blinked off
    EXPECT_NE(mBox->grab().toImage().pixelColor(at.x(), middleY), QColor(255, 0, 0));
}

} // namespace
