#pragma once
// The "Curve Editor" window: the user draws a curve of values 0..255 over time (click adds a
// point, drag moves it, double-click deletes it), picks one of 11 presets and one of 32
// easing types, sets the duration, hears the curve as the pitch of a game sound chosen in the
// resource browser's picker (a playhead on a navigation bar shows where), and copies either a
// ready AmbientSound subclass or a reusable curve block of UnrealScript to the clipboard.
//
// The owner creates the window, sets OnSelectSoundForPreview, runs it through QNRunModal and
// frees it. The last curve survives in GCurveEditorState for the rest of the run and
// comes back at the next opening; nothing is written to disk. The preview's clock and its
// player can be replaced, so that tests drive it. UI thread only, timers included.
//
// The class is split by concern: uFrmCurveEditor.cpp (controls, point list, duration,
// presets, state, sound, copy), uFrmCurveEditorGraph.cpp (the graph) and
// uFrmCurveEditorPreview.cpp (the audible preview and the navigation bar).

#include "QNSoundPlayer.h"
#include "QNCurveInterpolation.h"
#include "QNCurveScriptGenerator.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPushButton;
class QTimer;
class TQNPaintBox;

// The editor's state kept between two openings in one run.
struct TQNCurveEditorSavedState {
    bool bHasState = false;
    double CurveDurationSec = 8.0;
    bool bLoopPreview = true;
    TQNCurveTweenType CurveTweenType = cttSmoothStep;
    bool bAutoPositionDuration = true;
    TQNCurveOutputPreset OutputPreset = copAmbientSoundPitchClass;
    TQNCurveFunctionExportMode FunctionExportMode = cfemMinimalRequired;
    int SelectedPointIndex = -1;
    double NavigationTimeSec = 0;
    TQNSoundPitchCurvePoints Points;
};

extern TQNCurveEditorSavedState GCurveEditorState;

// Blends a filled rectangle of the colour onto the canvas with a constant alpha 0..255;
// nothing for an empty rectangle.
void QNAlphaFillRect(QPainter& Canvas, const QRect& ARect, const QColor& AColor, int AAlpha);

class TfrmCurveEditor : public QDialog {
    Q_OBJECT
public:
    // Asks the owner for a preview sound. VolumePosition comes in as the current preview
    // volume; on bSelected the other three are the sound's reference ("Sound'Pkg.Grp.Name'"),
    // its package's full path and the volume 0..255.
    using TQNCurveSoundSelectEvent =
        std::function<void(TfrmCurveEditor* Sender, QString& SoundReference, QString& PackageFileName,
                           int& VolumePosition, bool& bSelected)>;
    // Milliseconds of a monotonic clock.
    using TQNTickSource = std::function<std::uint64_t()>;

    static constexpr int ClientWidth = 900;
    static constexpr int ClientHeight = 600;
    static constexpr int NavigationBarHeight = 42;
    static constexpr int PresetCount = 11;
    // Two curve points closer in time than this are one point.
    static constexpr double kSamePointSeconds = 0.001;

    // Without a player the form plays through the default audio device.
    explicit TfrmCurveEditor(QWidget* AOwner = nullptr, std::unique_ptr<TQNSoundPlayer> APlayer = nullptr);
    ~TfrmCurveEditor() override;

    void SetOnSelectSoundForPreview(TQNCurveSoundSelectEvent AHandler)
    {
        mOnSelectSoundForPreview = std::move(AHandler);
    }
    // The preview's clock; an empty source brings the system's back.
    void SetTickSource(TQNTickSource ASource);

    // Makes the sound the preview sound and loads its bytes from the package.
    void ConfigureSound(const QString& ASoundReference, const QString& APackageFileName, int AVolumePosition);

    // The editor's operations. The controls call them; tests drive them directly.
    TQNCurveOutputPreset CurrentOutputPreset() const;
    void SetOutputPreset(TQNCurveOutputPreset APreset);
    TQNCurveFunctionExportMode CurrentFunctionExportMode() const;
    void SetFunctionExportMode(TQNCurveFunctionExportMode AMode);
    TQNCurveTweenType CurrentCurveTweenType() const;
    void SetCurveTweenType(TQNCurveTweenType AType);
    QString CurrentCurveValueCaption() const;
    static double CurveValueAlpha(int AValue);
    QString FormatCurveValueText(int AValue) const;
    QString FormatCurveAxisValue(double AFraction) const;
    void SetCurvePoints(const TQNSoundPitchCurvePoints& APoints, int ASelectedIndex, double ADurationSec);
    void ResetCurve();
    int AddCurvePoint(const TQNSoundPitchCurvePoint& APoint);
    void SelectPoint(int AIndex);
    void DeleteSelectedPoint();
    void UpdateDurationFromEdit();
    void AdjustCurvePointsForDurationChange(bool bAutoPosition, double ANewDurationSec, double AOldDurationSec);
    void ApplySelectedPreset();
    void SaveCurrentWizardState();
    void LoadSoundData();
    QString SuggestedClassName() const;
    void CancelDraggingAndHideHint();
    void CopyUnrealScript();
    void SelectSoundPreview();

    // Curve values (the current tween type, points and duration).
    QString CurveTweenTypeName(TQNCurveTweenType AType) const { return QNCurveTweenTypeName(AType); }
    double InterpolationAlpha(double AAlpha) const;
    int InterpolatedPitch(const TQNSoundPitchCurvePoint& ALeft, const TQNSoundPitchCurvePoint& ARight,
                          double AAlpha) const;
    int PitchAtTime(double ATimeSec) const;

    // The generated UnrealScript of the current curve and output preset.
    TQNCurveScriptSettings CurrentScriptSettings() const;
    QString BuildUnrealScriptSnippet() const;

    // Graph.
    QRect CurveRect() const;
    QPoint CurvePointToClient(const TQNSoundPitchCurvePoint& APoint) const;
    TQNSoundPitchCurvePoint ClientToCurvePoint(int X, int Y) const;
    int FindPointAtClientPosition(int X, int Y) const;
    void UpdateDragHint(int X, int Y, const TQNSoundPitchCurvePoint& APoint);
    void HideDragHint();
    // The client points of the lines drawn for the segment from point AIndex to the next one,
    // the first point included.
    QList<QPoint> CurveSegmentPolyline(int AIndex) const;
    // Where the hint box lies in a paint box of the size, for its text size; empty when hidden.
    QRect DragHintRect(const QRect& APaintRect, const QSize& ATextSize) const;

    // Preview and playhead.
    bool IsPreviewOpen() const;
    double CurrentPreviewElapsedTime() const;
    double CurveTimeFromPreviewElapsedTime(double AElapsedSec) const;
    double CurrentPreviewCurveTime() const;
    void ApplyPreviewPitch(int AValue);
    void StartPreview();
    void PausePreview();
    void ResumePreview();
    void StopPreview(bool bResetPlayhead);
    void SetNavigationTime(bool bUpdatePreview, double ATimeSec);
    QRect NavigationBarRect() const;
    int NavigationTimeToClientX(double ATimeSec) const;
    double ClientXToNavigationTime(int X) const;
    // The steps of the two timers (20 ms preview, 500 ms blink); tests call them directly.
    void tmrPreviewTimer();
    void tmrNavigationCursorTimer();

    // State, for the other parts and for tests.
    const TQNSoundPitchCurvePoints& CurvePoints() const { return mCurvePoints; }
    int SelectedPointIndex() const { return mSelectedPointIndex; }
    double CurveDurationSec() const { return mCurveDurationSec; }
    double NavigationTimeSec() const { return mNavigationTimeSec; }
    int LastAppliedPitch() const { return mLastAppliedPitch; }
    bool IsPreviewPaused() const { return bPreviewPaused; }
    bool IsDraggingPoint() const { return bDraggingPoint; }
    bool IsDraggingNavigation() const { return bDraggingNavigation; }
    bool IsNavigationCursorVisible() const { return bNavigationCursorVisible; }
    bool IsDragHintVisible() const { return bDragHintVisible; }
    const QString& DragHintText() const { return mDragHintText; }
    QPoint DragHintClientPoint() const { return mDragHintClientPoint; }
    const QString& SoundReference() const { return mSoundReference; }
    const QString& PackageFileName() const { return mPackageFileName; }
    const QByteArray& AudioData() const { return mAudioData; }
    int PreviewVolumePosition() const { return mPreviewVolumePosition; }
    TQNSoundPlayer* Player() const { return mSoundPlayer.get(); }
    TQNPaintBox* CurveBox() const { return pbPitchCurve; }
    TQNPaintBox* NavigationBar() const { return pbNavigationBar; }

protected:
    void hideEvent(QHideEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The window top to bottom: the settings band, the curve with its navigation bar, the band
    // of values, commands and status; then the timers.
    void CreateControls();
    QWidget* CreateTopBand();
    QWidget* CreateCurveBand();
    QWidget* CreateBottomBand();
    QLayout* CreateValueRow(QWidget* Band);
    QLayout* CreateCommandRow(QWidget* Band);
    void CreateTimers();
    void BindEvents();
    void PopulateOutputPresets();
    void PopulateFunctionExportModes();
    void PopulateInterpolationModes();
    void PopulatePresets();
    void UpdateOutputPresetControls();
    void UpdateControls();
    void SetStatus(const QString& AText);
    void SortCurvePoints();
    void RestoreSavedWizardState();
    int DefaultCurveValue() const;
    std::uint64_t CurrentTick() const;
    void RepaintBoxes();

    // Event handlers.
    void cmbInterpolationModeChange();
    void cmbFunctionExportModeChange();
    void btnResetCurveClick();
    void btnPlayClick();
    void btnStopClick();
    void pbPitchCurvePaint(QPainter& Canvas);
    void pbPitchCurveMouseDown(QMouseEvent& Event);
    void pbPitchCurveMouseMove(QMouseEvent& Event);
    void pbPitchCurveMouseUp(QMouseEvent& Event);
    void pbPitchCurveMouseLeave();
    void pbPitchCurveDblClick();
    void pbNavigationBarPaint(QPainter& Canvas);
    void pbNavigationBarMouseDown(QMouseEvent& Event);
    void pbNavigationBarMouseMove(QMouseEvent& Event);
    void pbNavigationBarMouseUp(QMouseEvent& Event);

    QString mSoundReference;
    QString mPackageFileName;
    QByteArray mAudioData;
    std::unique_ptr<TQNSoundPlayer> mSoundPlayer;
    TQNSoundPitchCurvePoints mCurvePoints;
    int mSelectedPointIndex = -1;
    bool bDraggingPoint = false;
    bool bDraggingNavigation = false;
    bool bNavigationCursorVisible = true;
    double mNavigationTimeSec = 0;
    std::uint64_t mPreviewStartTick = 0;
    double mCurveDurationSec = 8.0;
    int mLastAppliedPitch = -1;
    double mPreviewElapsedBeforePauseSec = 0;
    int mPreviewVolumePosition = 255;
    QString mDragHintText;
    QPoint mDragHintClientPoint;
    bool bDragHintVisible = false;
    bool bPreviewPaused = false;
    bool bCreated = false; // the point list exists: saving starts after the controls are made
    TQNCurveSoundSelectEvent mOnSelectSoundForPreview;
    TQNTickSource mTickSource;

    QLabel* lblSoundCaption = nullptr;
    QLabel* lblSoundName = nullptr;
    QPushButton* btnSelectSoundPreview = nullptr;
    QLabel* lblOutputPresetCaption = nullptr;
    QComboBox* cmbOutputPreset = nullptr;
    QLabel* lblClassNameCaption = nullptr;
    QLineEdit* edtClassName = nullptr;
    QLabel* lblDurationCaption = nullptr;
    QLineEdit* edtCurveDuration = nullptr;
    QLabel* lblDurationSuffix = nullptr;
    QLabel* lblPresetCaption = nullptr;
    QComboBox* cmbCurvePreset = nullptr;
    QPushButton* btnApplyPreset = nullptr;
    QCheckBox* chkLoopPreview = nullptr;
    QLabel* lblInterpolationCaption = nullptr;
    QComboBox* cmbInterpolationMode = nullptr;
    QCheckBox* chkAutoPositionDuration = nullptr;
    TQNPaintBox* pbPitchCurve = nullptr;
    TQNPaintBox* pbNavigationBar = nullptr;
    QLabel* lblCurrentTimeCaption = nullptr;
    QLabel* lblCurrentTimeValue = nullptr;
    QLabel* lblCurrentPitchCaption = nullptr;
    QLabel* lblCurrentPitchValue = nullptr;
    QLabel* lblFunctionExportModeCaption = nullptr;
    QComboBox* cmbFunctionExportMode = nullptr;
    QPushButton* btnPlay = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnResetCurve = nullptr;
    QPushButton* btnDeletePoint = nullptr;
    QPushButton* btnCopyUnrealScript = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* tmrPreview = nullptr;
    QTimer* tmrNavigationCursor = nullptr;
};
