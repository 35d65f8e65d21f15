// The curve editor's audible preview: the chosen sound plays through the form's player while,
// every 20 ms, the curve's value at the preview's curve time goes to the player as its pitch.
// The curve time comes from the millisecond clock, not from the sound: the sound starts from
// its beginning and runs at whatever speed the pitch gives it. Also the playhead on the
// navigation bar, where a click or a drag sets where the preview starts.
#include "uFrmCurveEditor.h"

#include "QNSoundPlayer.h"
#include "QNPaintBox.h"
#include "QNPrompt.h"

#include <QCheckBox>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTrackLeftMargin = 48; // as the graph's, so a time lies at the same X in both
constexpr int kTrackRightMargin = 16;
constexpr int kTrackTop = 12;
constexpr int kTrackHeight = 6;

// The same text is used by starting and by resuming.
const QString kPlayingStatus = QStringLiteral("Curve preview is playing with SoundPitch target.");

} // namespace

bool TfrmCurveEditor::IsPreviewOpen() const
{
    // The preview counts as open only while a player exists and holds an open sound; every preview
    // step checks this first.
    return mSoundPlayer && mSoundPlayer->IsOpen();
}

double TfrmCurveEditor::CurrentPreviewElapsedTime() const
{
    // Elapsed time is the stored time before the running stretch plus the clock time since its
    // start tick. Example: 3.0 s stored, start tick 10000, now 12500 gives 5.5 s; a clock that has
    // not moved past the start tick adds nothing.
    double elapsed = mPreviewElapsedBeforePauseSec;
    if (IsPreviewOpen() && !bPreviewPaused) {
        const std::uint64_t now = CurrentTick();
        if (now > mPreviewStartTick)
            elapsed += double(now - mPreviewStartTick) / 1000.0;
    }
    return elapsed;
}

double TfrmCurveEditor::CurveTimeFromPreviewElapsedTime(double AElapsedSec) const
{
    // Written as a negation, this also returns 0 for a NaN duration.
    if (!(mCurveDurationSec > 0))
        return 0;
    // Read at every call: switching "Loop curve" during a preview changes the timing at once.
    if (chkLoopPreview->isChecked())
        return AElapsedSec - std::floor(AElapsedSec / mCurveDurationSec) * mCurveDurationSec;
    return std::clamp(AElapsedSec, 0.0, mCurveDurationSec);
}

double TfrmCurveEditor::CurrentPreviewCurveTime() const
{
    // A closed preview has curve time 0.
    return IsPreviewOpen() ? CurveTimeFromPreviewElapsedTime(CurrentPreviewElapsedTime()) : 0.0;
}

void TfrmCurveEditor::ApplyPreviewPitch(int AValue)
{
    const int value = std::clamp(AValue, 0, 255);
    // Only a changed value is sent to the player; setting mLastAppliedPitch to -1 forces the next
    // one through. A failing send shows its error in the status line and the preview goes on.
    if (value != mLastAppliedPitch) {
        mLastAppliedPitch = value;
        QString errorText;
        if (IsPreviewOpen() && !mSoundPlayer->SetPitchPosition(value, errorText))
            SetStatus(errorText);
    }
    // The controls are refreshed on every call, even for an unchanged value.
    UpdateControls();
}

void TfrmCurveEditor::btnPlayClick()
{
    // The one button starts the preview, resumes it when paused and pauses it when playing.
    if (!IsPreviewOpen())
        StartPreview();
    else if (bPreviewPaused)
        ResumePreview();
    else
        PausePreview();
}

void TfrmCurveEditor::btnStopClick()
{
    StopPreview(true);
    SetStatus(QStringLiteral("Pitch curve preview stopped. Preview start position reset to 0.00 sec."));
}

void TfrmCurveEditor::StartPreview()
{
    if (mAudioData.isEmpty()) {
        SetStatus(QStringLiteral("No sound data loaded."));
        return;
    }
    // Any running preview is closed first; false keeps the playhead where it is.
    StopPreview(false);
    QString errorText;
    if (!mSoundPlayer->OpenMemory(mAudioData, errorText)) {
        SetStatus(errorText);
        QNPrompt(TQNPromptKind::Error, errorText);
        return;
    }
    mNavigationTimeSec = std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
    // The clock starts counting at the playhead: a playhead at 2.5 s gives a curve time of 2.5 s
    // plus the clock's time since the start tick.
    mPreviewElapsedBeforePauseSec = mNavigationTimeSec;
    bPreviewPaused = false;
    mPreviewStartTick = CurrentTick();
    // Forces the first pitch to be sent even when it equals the last one of an earlier preview.
    mLastAppliedPitch = -1;
    // Loop, volume and the first pitch are set before Play, so the sound starts at the curve's
    // value; the first failure skips the remaining calls and leaves its error text.
    bool bStarted = mSoundPlayer->SetLoop(chkLoopPreview->isChecked(), errorText) &&
                    mSoundPlayer->SetVolumePosition(mPreviewVolumePosition, errorText);
    if (bStarted) {
        ApplyPreviewPitch(PitchAtTime(mNavigationTimeSec));
        bStarted = mSoundPlayer->Play(true, errorText);
    }
    if (!bStarted) {
        SetStatus(errorText);
        QNPrompt(TQNPromptKind::Error, errorText);
        // The player opened above is closed again on failure.
        StopPreview(false);
        return;
    }
    tmrPreview->start();
    SetStatus(kPlayingStatus);
    UpdateControls();
    RepaintBoxes();
}

void TfrmCurveEditor::PausePreview()
{
    if (!IsPreviewOpen() || bPreviewPaused)
        return;
    // Kept so that a failed pause can undo the change below.
    const double elapsedBefore = mPreviewElapsedBeforePauseSec;
    const double elapsed = CurrentPreviewElapsedTime();
    // The playhead is set to the paused curve time, so resuming starts from where the preview
    // stopped.
    mNavigationTimeSec = CurveTimeFromPreviewElapsedTime(elapsed);
    mPreviewElapsedBeforePauseSec = elapsed;
    QString errorText;
    if (!mSoundPlayer->Pause(errorText)) {
        // Still playing: the running stretch goes on from its start tick, so the time before
        // it must stay as it was, or that stretch would count twice.
        mPreviewElapsedBeforePauseSec = elapsedBefore;
        SetStatus(errorText);
        return;
    }
    bPreviewPaused = true;
    // With the preview timer stopped, the blink timer takes over the playhead.
    tmrPreview->stop();
    SetStatus(QStringLiteral("Curve preview paused."));
    UpdateControls();
    RepaintBoxes();
}

void TfrmCurveEditor::ResumePreview()
{
    if (!IsPreviewOpen() || !bPreviewPaused)
        return;
    // The user may have moved the playhead while paused.
    mPreviewElapsedBeforePauseSec = std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
    // A new running stretch starts now, on top of the time restored above.
    mPreviewStartTick = CurrentTick();
    // The pitch is set before the sound resumes.
    ApplyPreviewPitch(PitchAtTime(CurrentPreviewCurveTime()));
    QString errorText;
    if (!mSoundPlayer->Play(false, errorText)) {
        SetStatus(errorText);
        return;
    }
    bPreviewPaused = false;
    tmrPreview->start();
    SetStatus(kPlayingStatus);
    UpdateControls();
    RepaintBoxes();
}

void TfrmCurveEditor::StopPreview(bool bResetPlayhead)
{
    // Without a reset, the playhead keeps the current curve time, which is read before the player
    // is closed because a closed preview reads 0.
    if (bResetPlayhead)
        mNavigationTimeSec = 0;
    else if (IsPreviewOpen())
        mNavigationTimeSec = CurrentPreviewCurveTime();
    bNavigationCursorVisible = true;
    tmrPreview->stop();
    if (mSoundPlayer) {
        QString ignored;
        // Errors from stopping are ignored, since the player is closed right after.
        mSoundPlayer->Stop(ignored);
        mSoundPlayer->Close();
    }
    mPreviewStartTick = 0;
    mPreviewElapsedBeforePauseSec = 0;
    bPreviewPaused = false;
    mLastAppliedPitch = -1;
    UpdateControls();
    RepaintBoxes();
}

void TfrmCurveEditor::tmrPreviewTimer()
{
    // Each step also moves the stored playhead, so a stop or a pause keeps the last position
    // shown.
    const double time = CurrentPreviewCurveTime();
    mNavigationTimeSec = time;
    // Without looping the preview ends once its curve time reaches the duration, and the playhead
    // stays at the end instead of going back to 0.
    if (!chkLoopPreview->isChecked() && time >= mCurveDurationSec) {
        mNavigationTimeSec = mCurveDurationSec;
        StopPreview(false);
        SetStatus(QStringLiteral("Pitch curve preview finished."));
        return;
    }
    ApplyPreviewPitch(PitchAtTime(time));
    RepaintBoxes();
}

void TfrmCurveEditor::tmrNavigationCursorTimer()
{
    // The cursor blinks only while no preview is running; during playback it is kept visible, so
    // it shows at once after a pause or a stop.
    if (!IsPreviewOpen() || bPreviewPaused) {
        bNavigationCursorVisible = !bNavigationCursorVisible;
        RepaintBoxes();
    } else {
        bNavigationCursorVisible = true;
    }
}

void TfrmCurveEditor::SetNavigationTime(bool bUpdatePreview, double ATimeSec)
{
    // A NaN time becomes 0 rather than passing through the clamp.
    mNavigationTimeSec = std::isnan(ATimeSec) ? 0.0 : std::clamp(ATimeSec, 0.0, mCurveDurationSec);
    bNavigationCursorVisible = true;
    if (bUpdatePreview && IsPreviewOpen()) {
        // The preview goes on from the new curve time; the sound's own position stays.
        mPreviewElapsedBeforePauseSec = mNavigationTimeSec;
        mPreviewStartTick = CurrentTick();
        ApplyPreviewPitch(PitchAtTime(mNavigationTimeSec));
    }
    SaveCurrentWizardState();
    UpdateControls();
    RepaintBoxes();
}

// ----- Navigation bar -----

QRect TfrmCurveEditor::NavigationBarRect() const
{
    int left = 1 + kTrackLeftMargin;
    int right = pbNavigationBar->width() - 1 - kTrackRightMargin;
    if (left >= right)
        right = left + 1;
    // The track is a band 6 pixels high, 13 pixels below the bar's top, spanning the same X range
    // as the graph.
    return QRect(left, 1 + kTrackTop, right - left, kTrackHeight);
}

int TfrmCurveEditor::NavigationTimeToClientX(double ATimeSec) const
{
    const QRect track = NavigationBarRect();
    const double duration = mCurveDurationSec < 0.001 ? 0.001 : mCurveDurationSec;
    const double time = std::isnan(ATimeSec) ? 0.0 : std::clamp(ATimeSec, 0.0, mCurveDurationSec);
    // Example: in a bar 500 wide the track runs from 49 with a width of 434, so 4 s of 8 s maps to
    // 49 + 217 = 266.
    return track.x() + int(std::nearbyint(track.width() * time / duration));
}

double TfrmCurveEditor::ClientXToNavigationTime(int X) const
{
    const QRect track = NavigationBarRect();
    // X is pulled onto the track first: 266 gives 8 * 217 / 434 = 4.0 s, and anything left of 49
    // gives 0.
    const int x = std::clamp(X, track.x(), track.x() + track.width());
    return std::clamp(mCurveDurationSec * (x - track.x()) / std::max(track.width(), 1), 0.0, mCurveDurationSec);
}

void TfrmCurveEditor::pbNavigationBarMouseDown(QMouseEvent& Event)
{
    if (Event.button() != Qt::LeftButton)
        return;
    // The labels show the playhead, not a point.
    mSelectedPointIndex = -1;
    bDraggingNavigation = true;
    // The press moves the playhead at once, with a playing preview jumping there too.
    SetNavigationTime(true, ClientXToNavigationTime(Event.position().toPoint().x()));
    pbPitchCurve->update();
}

void TfrmCurveEditor::pbNavigationBarMouseMove(QMouseEvent& Event)
{
    // Moves count only while a drag begun on this bar is running.
    if (bDraggingNavigation)
        SetNavigationTime(true, ClientXToNavigationTime(Event.position().toPoint().x()));
}

void TfrmCurveEditor::pbNavigationBarMouseUp(QMouseEvent& Event)
{
    if (Event.button() != Qt::LeftButton)
        return;
    SetNavigationTime(true, ClientXToNavigationTime(Event.position().toPoint().x()));
    bDraggingNavigation = false;
    // The grab is released only when this bar holds it.
    if (QWidget::mouseGrabber() == pbNavigationBar)
        pbNavigationBar->releaseMouse();
    SetStatus(
        QStringLiteral("Preview start position set to %1 sec.").arg(QLocale().toString(mNavigationTimeSec, 'f', 2)));
    SaveCurrentWizardState();
}

void TfrmCurveEditor::pbNavigationBarPaint(QPainter& Canvas)
{
    const QPalette& colors = pbNavigationBar->palette();
    const QRect r = pbNavigationBar->rect();
    const QRect track = NavigationBarRect();
    const int trackBottom = track.y() + track.height();
    Canvas.fillRect(r, colors.color(QPalette::Base));
    Canvas.setPen(QPen(colors.color(QPalette::Mid), 1));
    Canvas.setBrush(colors.color(QPalette::Button));
    Canvas.drawRect(track.adjusted(0, 0, -1, -1));

    Canvas.setBrush(Qt::NoBrush);
    const QLocale locale;
    // Nine tick lines at eighths of the duration, with labels only at the start, the middle and
    // the end (i 0, 4 and 8).
    for (int i = 0; i <= 8; ++i) {
        const int x = track.x() + int(std::nearbyint(track.width() * i / 8.0));
        Canvas.setPen(QPen(QColor(192, 192, 192), 1));
        Canvas.drawLine(x, track.y() - 5, x, trackBottom + 5);
        if (i % 4 == 0) {
            Canvas.setPen(colors.color(QPalette::Disabled, QPalette::WindowText));
            Canvas.drawText(QRect(x - 28, trackBottom + 4, 56, r.height() - trackBottom - 5),
                            Qt::AlignCenter | Qt::TextSingleLine, locale.toString(i / 8.0 * mCurveDurationSec, 'f', 1));
        }
    }

    const bool bOpen = IsPreviewOpen();
    // The same visibility rule as the graph's playhead, so both show and blink together.
    if ((bOpen && !bPreviewPaused) || bNavigationCursorVisible) {
        const double time = bOpen ? CurrentPreviewCurveTime() : std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
        const int x = NavigationTimeToClientX(time);
        const QColor red(255, 0, 0);
        Canvas.setPen(QPen(red, 2));
        Canvas.drawLine(x, r.y() + 3, x, trackBottom + 9);
        Canvas.setPen(QPen(red, 1));
        Canvas.setBrush(red);
        // A red triangle 14 pixels wide, its tip at the top of the bar, marks the playhead.
        Canvas.drawPolygon(QPolygon({QPoint(x, r.y() + 2), QPoint(x - 7, r.y() + 9), QPoint(x + 7, r.y() + 9)}));
    }
}
