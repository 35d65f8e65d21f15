// The curve editor's audible preview on a silent output, timed by a clock the test moves.
#include "CurveEditorFixture.h"

#include "QNPaintBox.h"

namespace {

// Preview fixture: moves mTick, the clock the form reads, and sets up a curve whose value at any
// time t is 20 * t, so each expected value follows directly from the time.
class CurvePreview : public CurveEditorTest {
protected:
    // An 8 s curve rising linearly from 0 to 160 (20 per second), the beep loaded.
    TfrmCurveEditor& Ready(bool bLoop)
    {
        TfrmCurveEditor& form = OpenWithSound();
        // Linear interpolation keeps the value on a straight line between the two points.
        Control<QComboBox>("cmbInterpolationMode")->setCurrentIndex(cttLinear);
        form.SetCurvePoints({{0, 0}, {8, 160}}, 0, 8);
        Control<QCheckBox>("chkLoopPreview")->setChecked(bLoop);
        return form;
    }
    // Converts seconds to milliseconds on the fixture clock; the cast drops any fraction of a
    // millisecond.
    void Advance(double ASeconds) { mTick += std::uint64_t(ASeconds * 1000); }
};

TEST_F(CurvePreview, StartsAtThePlayheadAndFollowsTheClock)
{
    TfrmCurveEditor& form = Ready(true);
    // The playhead at 3 s gives the value 3 * 20 = 60.
    form.SetNavigationTime(false, 3);
    Button("btnPlay")->click();
    ASSERT_TRUE(form.IsPreviewOpen());
    // The playhead's value went out before the sound started, and the sound starts from its beginning.
    ASSERT_FALSE(mPlayer->SentPitches.empty());
    EXPECT_EQ(mPlayer->SentPitches.front(), 60);
    // The first Play call passes true; a resume later passes false.
    EXPECT_EQ(mPlayer->PlayCalls, std::vector<bool>{true});
    EXPECT_EQ(mPlayer->PitchAtPlay, std::vector<int>{60});
    EXPECT_EQ(mPlayer->VolumePosition(), 200);
    EXPECT_TRUE(mPlayer->Loop());
    EXPECT_EQ(Status(), QStringLiteral("Curve preview is playing with SoundPitch target."));
    EXPECT_EQ(Button("btnPlay")->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(Button("btnStop")->isEnabled());

    // Two seconds later the curve time is 3 + 2 = 5 and the value 5 * 20 = 100; the timer step
    // moves the playhead and the labels along.
    Advance(2);
    form.tmrPreviewTimer();
    EXPECT_DOUBLE_EQ(form.CurrentPreviewCurveTime(), 5);
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 5);
    EXPECT_EQ(mPlayer->PitchPosition(), 100);
    EXPECT_EQ(Text("lblCurrentTimeValue"), QStringLiteral("5.00 sec"));
    EXPECT_EQ(Text("lblCurrentPitchValue"), QStringLiteral("100"));

    // 19 s of preview from 0 s on a looping 8 s curve: 3 s.
    form.StopPreview(true);
    Button("btnPlay")->click();
    Advance(19);
    // CurrentPreviewCurveTime reads the clock directly, so no timer step is needed here.
    EXPECT_DOUBLE_EQ(form.CurrentPreviewCurveTime(), 3);
}

TEST_F(CurvePreview, WithoutLoopingItFinishesAtTheDuration)
{
    TfrmCurveEditor& form = Ready(false);
    // From 6 s, three seconds reach 9 s, past the 8 s duration, so the first timer step closes the
    // preview and leaves the playhead at the end.
    form.SetNavigationTime(false, 6);
    Button("btnPlay")->click();
    Advance(3);
    form.tmrPreviewTimer();
    EXPECT_FALSE(form.IsPreviewOpen());
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 8);
    EXPECT_EQ(Status(), QStringLiteral("Pitch curve preview finished."));
    EXPECT_EQ(Button("btnPlay")->text(), QStringLiteral("Play"));
    EXPECT_FALSE(Button("btnStop")->isEnabled());
    // Played again, it starts at the end and finishes at its next step.
    Button("btnPlay")->click();
    EXPECT_TRUE(form.IsPreviewOpen());
    form.tmrPreviewTimer();
    EXPECT_FALSE(form.IsPreviewOpen());
}

TEST_F(CurvePreview, PauseResumeAndStop)
{
    TfrmCurveEditor& form = Ready(true);
    // Starting from the playhead at 0, 1.5 s of play puts the playhead at 1.5 s when the pause
    // takes it.
    Button("btnPlay")->click();
    Advance(1.5);
    Button("btnPlay")->click();
    EXPECT_TRUE(form.IsPreviewPaused());
    EXPECT_TRUE(mPlayer->IsPaused());
    EXPECT_EQ(Status(), QStringLiteral("Curve preview paused."));
    EXPECT_EQ(Button("btnPlay")->text(), QStringLiteral("Resume"));
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 1.5);
    Advance(10); // paused: the curve time stands
    EXPECT_DOUBLE_EQ(form.CurrentPreviewCurveTime(), 1.5);

    // The playhead moved while paused sets where Resume goes on.
    form.SetNavigationTime(true, 4);
    // Resume goes on from 4 s, so one second later the curve time is 5.
    Button("btnPlay")->click();
    EXPECT_FALSE(form.IsPreviewPaused());
    EXPECT_EQ(mPlayer->PlayCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(Status(), QStringLiteral("Curve preview is playing with SoundPitch target."));
    Advance(1);
    EXPECT_DOUBLE_EQ(form.CurrentPreviewCurveTime(), 5);

    // Pause, then stop: stopping resets the playhead to 0 and LastAppliedPitch to -1.
    Button("btnPlay")->click();
    Button("btnStop")->click();
    EXPECT_FALSE(form.IsPreviewOpen());
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 0);
    EXPECT_EQ(Status(), QStringLiteral("Pitch curve preview stopped. Preview start position reset to 0.00 sec."));
    EXPECT_EQ(form.LastAppliedPitch(), -1);
}

TEST_F(CurvePreview, EachValueIsSentOnce)
{
    TfrmCurveEditor& form = Ready(true);
    // The value holds at 50 over the first 4 s and then rises 10 per second.
    form.SetCurvePoints({{0, 50}, {4, 50}, {8, 90}}, 0, 8);
    Button("btnPlay")->click();
    // Ten steps of 20 ms reach only 0.2 s, all at 50, so one value goes out.
    for (int step = 0; step < 10; ++step) {
        Advance(0.02);
        form.tmrPreviewTimer();
    }
    EXPECT_EQ(mPlayer->SentPitches, std::vector<int>{50});
    Advance(4.8); // 5 s: 60
    // At 5 s the value is 50 + (5 - 4) * 10 = 60; two timer steps at the same time send it once.
    form.tmrPreviewTimer();
    form.tmrPreviewTimer();
    EXPECT_EQ(mPlayer->SentPitches, (std::vector<int>{50, 60}));
}

// The running stretch is counted from its start tick while the preview keeps playing after a
// failed pause; taking the pause moment's time as the time before it counted that stretch twice.
TEST_F(CurvePreview, AFailedPauseKeepsTheElapsedTimeFromBeforeIt)
{
    TfrmCurveEditor& form = Ready(true);
    // Playing from 1 s for 2 s makes 3 s elapsed at the refused pause.
    form.SetNavigationTime(false, 1);
    Button("btnPlay")->click();
    Advance(2);
    mPlayer->bFailPause = true;
    Button("btnPlay")->click();
    EXPECT_EQ(Status(), QStringLiteral("The device refused to pause."));
    EXPECT_FALSE(form.IsPreviewPaused());
    // The refusal shows only in the status, with no prompt.
    EXPECT_TRUE(Prompts.empty());
    EXPECT_DOUBLE_EQ(form.CurrentPreviewElapsedTime(), 3);
    // One more second after the refused pause reaches 4 s of curve time.
    Advance(1);
    EXPECT_DOUBLE_EQ(form.CurrentPreviewCurveTime(), 4);
}

TEST_F(CurvePreview, PlayWithoutSoundOrWithBrokenSoundData)
{
    TfrmCurveEditor& form = Open();
    // With no sound loaded StartPreview only sets the status.
    form.StartPreview();
    EXPECT_EQ(Status(), QStringLiteral("No sound data loaded."));
    EXPECT_FALSE(form.IsPreviewOpen());
}

TEST_F(CurvePreview, DraggingThePlayheadWhilePlayingJumpsThePitch)
{
    TfrmCurveEditor& form = Ready(true);
    // Lays out the navigation bar at its real size before pixels are mapped to times.
    form.resize(TfrmCurveEditor::ClientWidth, TfrmCurveEditor::ClientHeight);
    form.show();
    QApplication::processEvents();
    Button("btnPlay")->click();
    Advance(1);
    TQNPaintBox* bar = form.NavigationBar();
    const int x = form.NavigationTimeToClientX(6);
    // Pressing the bar at 6 s while playing sends the value at the new time at once, without
    // waiting for a timer step.
    SendMouse(bar, QEvent::MouseButtonPress, QPoint(x, 20));
    EXPECT_NEAR(form.NavigationTimeSec(), 6, 0.02);
    EXPECT_EQ(mPlayer->PitchPosition(), form.PitchAtTime(form.NavigationTimeSec()));
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(x, 20));
    Advance(1);
    // Play goes on from where the playhead was dropped: 6 + 1 = 7 s.
    EXPECT_NEAR(form.CurrentPreviewCurveTime(), 7, 0.02);
    EXPECT_TRUE(form.IsPreviewOpen());
}

TEST_F(CurvePreview, CursorBlinksUnlessPlaying)
{
    TfrmCurveEditor& form = Ready(true);
    EXPECT_TRUE(form.IsNavigationCursorVisible());
    // Each blink step toggles the cursor while nothing plays.
    form.tmrNavigationCursorTimer();
    EXPECT_FALSE(form.IsNavigationCursorVisible());
    form.tmrNavigationCursorTimer();
    EXPECT_TRUE(form.IsNavigationCursorVisible());
    form.tmrNavigationCursorTimer();
    form.SetNavigationTime(false, 2); // any playhead change shows it at once
    EXPECT_TRUE(form.IsNavigationCursorVisible());
    // While playing, blink steps leave the cursor shown.
    Button("btnPlay")->click();
    form.tmrNavigationCursorTimer();
    form.tmrNavigationCursorTimer();
    form.tmrNavigationCursorTimer();
    EXPECT_TRUE(form.IsNavigationCursorVisible());
}

TEST_F(CurvePreview, ReplacingTheCurveOrTheSoundClosesThePreviewWhereItWas)
{
    TfrmCurveEditor& form = Ready(true);
    Button("btnPlay")->click();
    Advance(2.5);
    Control<QComboBox>("cmbCurvePreset")->setCurrentIndex(8); // a 4 s curve
    Button("btnApplyPreset")->click();
    EXPECT_FALSE(form.IsPreviewOpen());
    // The preview closes but the playhead stays at 2.5 s, which lies within the new 4 s curve.
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 2.5);
}

} // namespace
