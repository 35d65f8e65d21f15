/*
 * A dialog for drawing a value curve over time, previewing it against a chosen sound's pitch, and
 * copying generated UnrealScript. The curve is a list of points, each a time in seconds and a
 * value from 0 to 255. Output is either an AmbientSound.SoundPitch class or a reusable generic
 * curve block. Widgets are built in CreateControls, wired in BindEvents and filled by the Populate
 * methods, then restored from the process-wide GCurveEditorState, which later changes write back
 * so the next editor starts where the last one ended. The point list is kept sorted by time,
 * clamped to the current duration, and holds at least two points; pitch lookup, interpolation and
 * script text come from free functions fed the current settings.
 */
#include "uFrmCurveEditor.h"

#include "QNSoundPlayer.h"
#include "QNDesignFont.h"
#include "QNElidedLabel.h"
#include "QNException.h"
#include "QNMessageName.h"
#include "QNPaintBox.h"
#include "QNPrompt.h"
#include "QNUnrealPackageReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

// Outlives each editor instance: SaveCurrentWizardState writes it, and the next editor's
// constructor reads it back.
TQNCurveEditorSavedState GCurveEditorState;

namespace {

// The accepted curve duration range in seconds. Typed durations, presets and restored states are
// all clamped to it.
constexpr double kMinDurationSec = 0.1;
constexpr double kMaxDurationSec = 600.0;


// One preset: output kind, loop flag, interpolation, duration, points as pairs of seconds and 0 to
// 255 value, and the status line shown once it is applied.
struct TCurvePreset {
    const char16_t* Name;
    TQNCurveOutputPreset Output;
    bool bLoop;
    TQNCurveTweenType Tween;
    double DurationSec;
    std::initializer_list<std::pair<double, int>> Points;
    const char16_t* Status;
};

// The array order is the preset list order, so a list index picks its entry directly.
const std::array<TCurvePreset, TfrmCurveEditor::PresetCount> kPresets{{
    {u"Generic: flat 50%",
     copGenericCurveFunctions,
     true,
     cttSmoothStep,
     8,
     {{0, 128}, {8, 128}},
     u"Preset applied: generic flat 50%."},
    {u"Generic: fade in",
     copGenericCurveFunctions,
     false,
     cttQuadraticIn,
     4,
     {{0, 0}, {4, 255}},
     u"Preset applied: generic fade in."},
    {u"Generic: fade out",
     copGenericCurveFunctions,
     false,
     cttQuadraticOut,
     4,
     {{0, 255}, {4, 0}},
     u"Preset applied: generic fade out."},
    {u"Generic: pulse",
     copGenericCurveFunctions,
     true,
     cttSinusoidalInOut,
     2,
     {{0, 0}, {0.5, 255}, {1, 0}, {1.5, 255}, {2, 0}},
     u"Preset applied: generic pulse."},
    {u"Generic: ping-pong loop",
     copGenericCurveFunctions,
     true,
     cttSinusoidalInOut,
     4,
     {{0, 0}, {2, 255}, {4, 0}},
     u"Preset applied: generic ping-pong loop."},
    {u"SoundPitch: flat default pitch",
     copAmbientSoundPitchClass,
     true,
     cttLinear,
     8,
     {{0, 64}, {8, 64}},
     u"Preset applied: SoundPitch flat default pitch."},
    {u"SoundPitch: gentle engine spool-up",
     copAmbientSoundPitchClass,
     false,
     cttQuadraticIn,
     6,
     {{0, 48}, {0.75, 58}, {2.5, 92}, {4.75, 126}, {6, 150}},
     u"Preset applied: SoundPitch gentle engine spool-up."},
    {u"SoundPitch: elevator motor start/stop",
     copAmbientSoundPitchClass,
     true,
     cttCubicInOut,
     8,
     {{0, 64}, {0.85, 88}, {6.75, 88}, {8, 64}},
     u"Preset applied: SoundPitch elevator motor start/stop."},
    {u"SoundPitch: alarm siren sweep",
     copAmbientSoundPitchClass,
     true,
     cttSinusoidalInOut,
     4,
     {{0, 64}, {0.7, 145}, {1.4, 64}, {2.1, 145}, {2.8, 64}, {3.5, 145}, {4, 64}},
     u"Preset applied: SoundPitch alarm siren sweep."},
    {u"SoundPitch: uneven machinery wobble",
     copAmbientSoundPitchClass,
     true,
     cttSmoothStep,
     5,
     {{0, 70}, {0.55, 82}, {1.15, 61}, {1.9, 92}, {2.65, 76}, {3.4, 104}, {4.2, 68}, {5, 86}},
     u"Preset applied: SoundPitch uneven machinery wobble."},
    {u"SoundPitch: 5-speed automatic acceleration",
     copAmbientSoundPitchClass,
     false,
     cttQuadraticOut,
     12,
     {{0, 48},
      {1.65, 108},
      {1.95, 72},
      {3.7, 122},
      {4.05, 82},
      {5.95, 136},
      {6.3, 92},
      {8.35, 150},
      {8.75, 104},
      {11.25, 168},
      {12, 176}},
     u"Preset applied: SoundPitch 5-speed automatic acceleration."},
}};

// Numbers the window shows use the user's decimal separator.
QString LocalFixed(double AValue, int ADecimals)
{
    return QLocale().toString(AValue, 'f', ADecimals);
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text, bool bBold = false)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(QLatin1StringView(Name));
    if (bBold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = QString())
{
    auto* button = new QPushButton(Text, Parent);
    button->setObjectName(QLatin1StringView(Name));
    button->setToolTip(Hint);
    // Enter in the duration edit is the edit's own; no button takes it over.
    button->setAutoDefault(false);
    return button;
}

QComboBox* NewList(QWidget* Parent, const char* Name, const QString& Hint)
{
    auto* list = new QComboBox(Parent);
    list->setObjectName(QLatin1StringView(Name));
    // Choices come only from the Populate methods; nothing can be typed in.
    list->setEditable(false);
    list->setToolTip(Hint);
    return list;
}

} // namespace

TfrmCurveEditor::TfrmCurveEditor(QWidget* AOwner, std::unique_ptr<TQNSoundPlayer> APlayer)
    : QDialog(AOwner), mSoundPlayer(APlayer ? std::move(APlayer) : std::make_unique<TQNSoundPlayer>())
{
    setObjectName(QStringLiteral("frmCurveEditor"));
    setWindowTitle(QStringLiteral("Curve Editor"));
    QFont formFont(QNDesignFontFamily(QStringLiteral("Segoe UI")));
    formFont.setPointSize(9);
    setFont(formFont);
    // Controls must exist before events are bound and before the lists are filled.
    CreateControls();
    BindEvents();
    // The starting size comes from ClientWidth and ClientHeight; the minimum is fixed at 720 x
    // 500.
    resize(ClientWidth, ClientHeight);
    setMinimumSize(720, 500);

    // This setText runs before bCreated is set, so the textChanged it fires reaches UpdateControls
    // only to return at once.
    edtClassName->setText(QNDefaultCurveClassName());
    PopulateOutputPresets();
    PopulateFunctionExportModes();
    PopulateInterpolationModes();
    PopulatePresets();
    // Set before restoring, so the restore's own saves and control updates take effect from here
    // on.
    bCreated = true;
    RestoreSavedWizardState();
    UpdateControls();
}

TfrmCurveEditor::~TfrmCurveEditor()
{
    // Saved first, while every widget it reads is still there.
    SaveCurrentWizardState();
    // The preview, any drag and both timers are stopped before the members go away.
    StopPreview(false);
    CancelDraggingAndHideHint();
    tmrPreview->stop();
    tmrNavigationCursor->stop();
    bCreated = false;
}

void TfrmCurveEditor::SetTickSource(TQNTickSource ASource)
{
    mTickSource = std::move(ASource);
}

std::uint64_t TfrmCurveEditor::CurrentTick() const
{
    // An injected tick source takes precedence over the built-in clock.
    if (mTickSource)
        return mTickSource();
    // One clock is shared by all editors and started on first use. Adding 1 keeps every reading at
    // 1 or more.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return std::uint64_t(clock.elapsed()) + 1;
}

// ----- Controls -----

void TfrmCurveEditor::CreateControls()
{
    // Only the graph band gets stretch 1, so it alone grows with the window; the other two bands
    // have fixed heights.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(CreateTopBand());
    root->addWidget(CreateCurveBand(), 1);
    root->addWidget(CreateBottomBand());
    CreateTimers();
}

QWidget* TfrmCurveEditor::CreateTopBand()
{
    // Sound, output, class name, duration, preset, loop, interpolation.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(126);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    lblSoundCaption = NewLabel(top, "lblSoundCaption", QStringLiteral("Preview sound:"), true);
    // The horizontal size hint is ignored and the text elided, so a long sound name is cut short
    // instead of widening the dialog.
    lblSoundName = new TQNElidedLabel(Qt::ElideRight, QStringLiteral("<none>"), top);
    lblSoundName->setObjectName(QStringLiteral("lblSoundName"));
    lblSoundName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnSelectSoundPreview =
        NewButton(top, "btnSelectSoundPreview", QStringLiteral("Select sound..."),
                  QStringLiteral("Open the Sound browser and choose a sound for audible curve preview."));
    lblOutputPresetCaption = NewLabel(top, "lblOutputPresetCaption", QStringLiteral("Output preset:"), true);
    cmbOutputPreset =
        NewList(top, "cmbOutputPreset",
                QStringLiteral("Choose what kind of UnrealScript code should be generated from this curve."));
    lblClassNameCaption = NewLabel(top, "lblClassNameCaption", QStringLiteral("Class name:"));
    edtClassName = new QLineEdit(top);
    edtClassName->setObjectName(QStringLiteral("edtClassName"));
    edtClassName->setToolTip(
        QStringLiteral("Name of the generated AmbientSound wrapper class, or readable name for generic curve output."));
    lblDurationCaption = NewLabel(top, "lblDurationCaption", QStringLiteral("Curve duration:"));
    // Starts as "8.00"; the duration text is rewritten later by the restore or reset.
    edtCurveDuration = new QLineEdit(QStringLiteral("8.00"), top);
    edtCurveDuration->setObjectName(QStringLiteral("edtCurveDuration"));
    edtCurveDuration->setToolTip(QStringLiteral("Duration of the curve in seconds."));
    edtCurveDuration->setMaximumWidth(80);
    lblDurationSuffix = NewLabel(top, "lblDurationSuffix", QStringLiteral("sec"));
    lblPresetCaption = NewLabel(top, "lblPresetCaption", QStringLiteral("Preset:"));
    cmbCurvePreset =
        NewList(top, "cmbCurvePreset",
                QStringLiteral("Select a predefined curve shape. Some presets also switch the output preset."));
    btnApplyPreset = NewButton(top, "btnApplyPreset", QStringLiteral("Apply preset"),
                               QStringLiteral("Replace the current graph with the selected preset curve."));
    chkLoopPreview = new QCheckBox(QStringLiteral("Loop curve"), top);
    chkLoopPreview->setObjectName(QStringLiteral("chkLoopPreview"));
    chkLoopPreview->setChecked(true);
    chkLoopPreview->setToolTip(QStringLiteral("Loop the curve in preview and in generated runtime helpers."));
    lblInterpolationCaption = NewLabel(top, "lblInterpolationCaption", QStringLiteral("Interpolation:"));
    cmbInterpolationMode =
        NewList(top, "cmbInterpolationMode",
                QStringLiteral("Select how alpha changes between two neighbouring points. Smoothstep "
                               "is the old UE1 Smerp-like mode."));
    chkAutoPositionDuration = new QCheckBox(QStringLiteral("Auto-position points when duration changes"), top);
    chkAutoPositionDuration->setObjectName(QStringLiteral("chkAutoPositionDuration"));
    chkAutoPositionDuration->setChecked(true);
    chkAutoPositionDuration->setToolTip(QStringLiteral("When curve duration changes, move existing points "
                                                       "proportionally instead of only clipping them to the new "
                                                       "duration."));

    // Row 0 holds the sound, row 1 output and name, row 2 duration and preset, row 3 loop,
    // interpolation and auto-position. Columns 1, 3 and 4 share the extra width.
    grid->addWidget(lblSoundCaption, 0, 0);
    grid->addWidget(lblSoundName, 0, 1, 1, 4);
    grid->addWidget(btnSelectSoundPreview, 0, 5);
    grid->addWidget(lblOutputPresetCaption, 1, 0);
    grid->addWidget(cmbOutputPreset, 1, 1, 1, 2);
    grid->addWidget(lblClassNameCaption, 1, 3);
    grid->addWidget(edtClassName, 1, 4, 1, 2);
    auto* duration = new QHBoxLayout;
    duration->setSpacing(4);
    duration->addWidget(edtCurveDuration);
    duration->addWidget(lblDurationSuffix);
    duration->addStretch(1);
    grid->addWidget(lblDurationCaption, 2, 0);
    grid->addLayout(duration, 2, 1);
    grid->addWidget(lblPresetCaption, 2, 2, Qt::AlignRight);
    grid->addWidget(cmbCurvePreset, 2, 3, 1, 2);
    grid->addWidget(btnApplyPreset, 2, 5);
    grid->addWidget(chkLoopPreview, 3, 0);
    grid->addWidget(lblInterpolationCaption, 3, 2, Qt::AlignRight);
    grid->addWidget(cmbInterpolationMode, 3, 3);
    grid->addWidget(chkAutoPositionDuration, 3, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    return top;
}

QWidget* TfrmCurveEditor::CreateCurveBand()
{
    // The graph over the navigation bar.
    auto* curve = new QWidget(this);
    curve->setObjectName(QStringLiteral("pnlCurve"));
    auto* curveLayout = new QVBoxLayout(curve);
    curveLayout->setContentsMargins(8, 8, 8, 8);
    curveLayout->setSpacing(0);
    pbPitchCurve = new TQNPaintBox(curve);
    pbPitchCurve->setObjectName(QStringLiteral("pbPitchCurve"));
    // Strong focus lets the graph take focus when Enter in the duration edit hands it over.
    pbPitchCurve->setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held.
    pbPitchCurve->setMouseTracking(true);
    pbPitchCurve->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pbNavigationBar = new TQNPaintBox(curve);
    pbNavigationBar->setObjectName(QStringLiteral("pbNavigationBar"));
    pbNavigationBar->setFocusPolicy(Qt::StrongFocus);
    pbNavigationBar->setFixedHeight(NavigationBarHeight);
    pbNavigationBar->setToolTip(
        QStringLiteral("Click or drag to place the curve playhead. Preview starts from this position."));
    curveLayout->addWidget(pbPitchCurve, 1);
    curveLayout->addWidget(pbNavigationBar);
    return curve;
}

QWidget* TfrmCurveEditor::CreateBottomBand()
{
    // Time and value with the export mode, the commands, the status line.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(104);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 8, 8, 8);
    bottomLayout->setSpacing(6);
    bottomLayout->addLayout(CreateValueRow(bottom));
    bottomLayout->addLayout(CreateCommandRow(bottom));
    lblStatus = new TQNElidedLabel(Qt::ElideRight, QStringLiteral("Ready."), bottom);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setToolTip(QStringLiteral("Ready."));
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottomLayout->addWidget(lblStatus);
    return bottom;
}

QLayout* TfrmCurveEditor::CreateValueRow(QWidget* Band)
{
    auto* values = new QHBoxLayout;
    values->setSpacing(8);
    lblCurrentTimeCaption = NewLabel(Band, "lblCurrentTimeCaption", QStringLiteral("Time:"));
    lblCurrentTimeValue = NewLabel(Band, "lblCurrentTimeValue", QStringLiteral("0.00 sec"));
    lblCurrentTimeValue->setFixedWidth(90);
    lblCurrentPitchCaption = NewLabel(Band, "lblCurrentPitchCaption", QStringLiteral("Value:"));
    lblCurrentPitchValue = NewLabel(Band, "lblCurrentPitchValue", QStringLiteral("64"));
    lblCurrentPitchValue->setFixedWidth(120);
    lblFunctionExportModeCaption = NewLabel(Band, "lblFunctionExportModeCaption", QStringLiteral("Functions:"));
    cmbFunctionExportMode = NewList(Band, "cmbFunctionExportMode",
                                    QStringLiteral("For generic curve output: copy only helpers used by the current "
                                                   "curve, or copy the full tween helper library."));
    values->addWidget(lblCurrentTimeCaption);
    values->addWidget(lblCurrentTimeValue);
    values->addWidget(lblCurrentPitchCaption);
    values->addWidget(lblCurrentPitchValue);
    values->addStretch(1);
    values->addWidget(lblFunctionExportModeCaption);
    values->addWidget(cmbFunctionExportMode);
    return values;
}

QLayout* TfrmCurveEditor::CreateCommandRow(QWidget* Band)
{
    auto* commands = new QHBoxLayout;
    commands->setSpacing(8);
    btnPlay = NewButton(Band, "btnPlay", QStringLiteral("Play"),
                        QStringLiteral("Play or pause the selected sound while applying the curve to SoundPitch as an "
                                       "audible preview target."));
    btnStop = NewButton(Band, "btnStop", QStringLiteral("Stop"),
                        QStringLiteral("Stop curve preview and reset the playhead to the beginning."));
    // Stop and Delete start disabled until UpdateControls enables them.
    btnStop->setEnabled(false);
    btnResetCurve = NewButton(Band, "btnResetCurve", QStringLiteral("Reset curve"),
                              QStringLiteral("Reset the curve to a flat default value."));
    btnDeletePoint = NewButton(Band, "btnDeletePoint", QStringLiteral("Delete point"),
                               QStringLiteral("Delete the selected curve point. At least two points are kept."));
    btnDeletePoint->setEnabled(false);
    btnCopyUnrealScript = NewButton(Band, "btnCopyUnrealScript", QStringLiteral("Copy AmbientSound class"),
                                    QStringLiteral("Copy generated UnrealScript for the selected output preset."));
    btnClose = NewButton(Band, "btnClose", QStringLiteral("Close"));
    commands->addWidget(btnPlay);
    commands->addWidget(btnStop);
    commands->addSpacing(8);
    commands->addWidget(btnResetCurve);
    commands->addWidget(btnDeletePoint);
    commands->addStretch(1);
    commands->addWidget(btnCopyUnrealScript);
    commands->addWidget(btnClose);
    return commands;
}

void TfrmCurveEditor::CreateTimers()
{
    tmrPreview = new QTimer(this);
    tmrPreview->setObjectName(QStringLiteral("tmrPreview"));
    // The preview timer fires every 20 ms, 50 times a second.
    tmrPreview->setInterval(20);
    tmrNavigationCursor = new QTimer(this);
    tmrNavigationCursor->setObjectName(QStringLiteral("tmrNavigationCursor"));
    tmrNavigationCursor->setInterval(500);
    // The navigation cursor timer is started here and runs at two ticks a second until the
    // destructor stops it.
    tmrNavigationCursor->start();
}

void TfrmCurveEditor::BindEvents()
{
    connect(btnSelectSoundPreview, &QPushButton::clicked, this, [this] { SelectSoundPreview(); });
    // An output change refreshes the dependent controls and is saved; the other lists save from
    // their own handlers.
    connect(cmbOutputPreset, &QComboBox::currentIndexChanged, this, [this] {
        UpdateOutputPresetControls();
        SaveCurrentWizardState();
    });
    connect(edtClassName, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // The duration edit is read through eventFilter on focus loss and on Enter, not on each
    // keystroke.
    edtCurveDuration->installEventFilter(this);
    connect(btnApplyPreset, &QPushButton::clicked, this, [this] { ApplySelectedPreset(); });
    connect(cmbInterpolationMode, &QComboBox::currentIndexChanged, this, [this] { cmbInterpolationModeChange(); });
    connect(cmbFunctionExportMode, &QComboBox::currentIndexChanged, this, [this] { cmbFunctionExportModeChange(); });
    connect(btnResetCurve, &QPushButton::clicked, this, [this] { btnResetCurveClick(); });
    connect(btnDeletePoint, &QPushButton::clicked, this, [this] { DeleteSelectedPoint(); });
    connect(btnCopyUnrealScript, &QPushButton::clicked, this, [this] { CopyUnrealScript(); });
    connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlayClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    // Close rejects the dialog, as Escape does.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmrPreview, &QTimer::timeout, this, [this] { tmrPreviewTimer(); });
    connect(tmrNavigationCursor, &QTimer::timeout, this, [this] { tmrNavigationCursorTimer(); });
    // Leaving the application mid-drag would leave a point stuck to the mouse.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        if (State != Qt::ApplicationActive)
            CancelDraggingAndHideHint();
    });

    // The paint boxes report through callbacks; each one forwards to a member handler.
    pbPitchCurve->OnPaint = [this](TQNPaintBox&, QPainter& Canvas) { pbPitchCurvePaint(Canvas); };
    pbPitchCurve->OnMouseDown = [this](TQNPaintBox&, QMouseEvent& Event) { pbPitchCurveMouseDown(Event); };
    pbPitchCurve->OnMouseMove = [this](TQNPaintBox&, QMouseEvent& Event) { pbPitchCurveMouseMove(Event); };
    pbPitchCurve->OnMouseUp = [this](TQNPaintBox&, QMouseEvent& Event) { pbPitchCurveMouseUp(Event); };
    pbPitchCurve->OnMouseLeave = [this](TQNPaintBox&) { pbPitchCurveMouseLeave(); };
    pbPitchCurve->OnDblClick = [this](TQNPaintBox&, QMouseEvent&) { pbPitchCurveDblClick(); };
    pbNavigationBar->OnPaint = [this](TQNPaintBox&, QPainter& Canvas) { pbNavigationBarPaint(Canvas); };
    pbNavigationBar->OnMouseDown = [this](TQNPaintBox&, QMouseEvent& Event) { pbNavigationBarMouseDown(Event); };
    pbNavigationBar->OnMouseMove = [this](TQNPaintBox&, QMouseEvent& Event) { pbNavigationBarMouseMove(Event); };
    pbNavigationBar->OnMouseUp = [this](TQNPaintBox&, QMouseEvent& Event) { pbNavigationBarMouseUp(Event); };
}

bool TfrmCurveEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtCurveDuration) {
        if (Event->type() == QEvent::FocusOut) {
            UpdateDurationFromEdit();
        } else if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            // Enter commits the duration and moves focus to the graph, and returning true keeps
            // the key from reaching the dialog. The focus move then sends the edit a FocusOut,
            // which runs the update again on the rewritten text.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                UpdateDurationFromEdit();
                pbPitchCurve->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmCurveEditor::hideEvent(QHideEvent* Event)
{
    // State is saved whenever the dialog is hidden, and any drag ends.
    SaveCurrentWizardState();
    CancelDraggingAndHideHint();
    QDialog::hideEvent(Event);
}

void TfrmCurveEditor::resizeEvent(QResizeEvent* Event)
{
    // A resize moves the graph under the mouse, so any drag is cancelled.
    CancelDraggingAndHideHint();
    QDialog::resizeEvent(Event);
}

void TfrmCurveEditor::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelDraggingAndHideHint();
    QDialog::changeEvent(Event);
}

void TfrmCurveEditor::PopulateOutputPresets()
{
    // Signals are blocked while filling, so no change handler runs or saves during construction.
    const QSignalBlocker blocker(cmbOutputPreset);
    cmbOutputPreset->clear();
    cmbOutputPreset->addItems(
        {QStringLiteral("Generic curve functions / reusable block"), QStringLiteral("AmbientSound.SoundPitch class")});
    // Index 1 is the AmbientSound.SoundPitch class, the default output.
    cmbOutputPreset->setCurrentIndex(1);
}

void TfrmCurveEditor::PopulateFunctionExportModes()
{
    const QSignalBlocker blocker(cmbFunctionExportMode);
    cmbFunctionExportMode->clear();
    cmbFunctionExportMode->addItems(
        {QStringLiteral("Minimal required functions"), QStringLiteral("Full tween library")});
    cmbFunctionExportMode->setCurrentIndex(0);
}

void TfrmCurveEditor::PopulateInterpolationModes()
{
    const QSignalBlocker blocker(cmbInterpolationMode);
    cmbInterpolationMode->clear();
    for (int i = 0; i < QNCurveTweenTypeCount; ++i)
        cmbInterpolationMode->addItem(QNCurveTweenTypeName(TQNCurveTweenType(i)));
    // Items are added in tween enum order, so an enum value is its index; smoothstep is the
    // default.
    cmbInterpolationMode->setCurrentIndex(cttSmoothStep);
}

void TfrmCurveEditor::PopulatePresets()
{
    const QSignalBlocker blocker(cmbCurvePreset);
    cmbCurvePreset->clear();
    for (const TCurvePreset& preset : kPresets)
        cmbCurvePreset->addItem(QString::fromUtf16(preset.Name));
    // Index 5 is "SoundPitch: flat default pitch" in kPresets.
    cmbCurvePreset->setCurrentIndex(5);
}

// ----- List choices -----

TQNCurveOutputPreset TfrmCurveEditor::CurrentOutputPreset() const
{
    // Index 0 is the generic output; any other index, including -1 for an empty list, means the
    // class output.
    return cmbOutputPreset->currentIndex() == 0 ? copGenericCurveFunctions : copAmbientSoundPitchClass;
}

void TfrmCurveEditor::SetOutputPreset(TQNCurveOutputPreset APreset)
{
    // Before the list is filled there is nothing to select.
    if (cmbOutputPreset->count() == 0)
        return;
    {
        const QSignalBlocker blocker(cmbOutputPreset);
        // Changed with signals blocked, and the dependent controls are then updated by hand, so
        // nothing is saved here.
        cmbOutputPreset->setCurrentIndex(std::clamp(int(APreset), 0, cmbOutputPreset->count() - 1));
    }
    UpdateOutputPresetControls();
}

TQNCurveFunctionExportMode TfrmCurveEditor::CurrentFunctionExportMode() const
{
    // Only index 1 means the full library; anything else, including -1, is the minimal set.
    return cmbFunctionExportMode->currentIndex() == 1 ? cfemFullTweenLibrary : cfemMinimalRequired;
}

void TfrmCurveEditor::SetFunctionExportMode(TQNCurveFunctionExportMode AMode)
{
    if (cmbFunctionExportMode->count() == 0)
        return;
    const QSignalBlocker blocker(cmbFunctionExportMode);
    cmbFunctionExportMode->setCurrentIndex(std::clamp(int(AMode), 0, cmbFunctionExportMode->count() - 1));
}

TQNCurveTweenType TfrmCurveEditor::CurrentCurveTweenType() const
{
    const int index = cmbInterpolationMode->currentIndex();
    // -1 (an empty list) gives smoothstep, the list's default.
    if (index < 0)
        return cttSmoothStep;
    return TQNCurveTweenType(std::clamp(index, 0, QNCurveTweenTypeCount - 1));
}

void TfrmCurveEditor::SetCurveTweenType(TQNCurveTweenType AType)
{
    if (cmbInterpolationMode->count() == 0)
        return;
    const QSignalBlocker blocker(cmbInterpolationMode);
    cmbInterpolationMode->setCurrentIndex(std::clamp(int(AType), 0, cmbInterpolationMode->count() - 1));
}

void TfrmCurveEditor::UpdateOutputPresetControls()
{
    // Switching output rewrites captions, tooltips and the copy button, sets a status line and
    // repaints the graph, because values are shown differently for each output.
    const bool bClass = CurrentOutputPreset() == copAmbientSoundPitchClass;
    if (bClass) {
        lblClassNameCaption->setText(QStringLiteral("Class name:"));
        edtClassName->setToolTip(QStringLiteral("Name of the generated AmbientSound wrapper class."));
        btnCopyUnrealScript->setText(QStringLiteral("Copy AmbientSound class"));
        btnCopyUnrealScript->setToolTip(
            QStringLiteral("Copy a ready-to-use AmbientSound subclass that applies this generic curve to SoundPitch."));
        SetStatus(QStringLiteral("AmbientSound.SoundPitch output selected."));
    } else {
        lblClassNameCaption->setText(QStringLiteral("Block name:"));
        edtClassName->setToolTip(
            QStringLiteral("Optional readable name written into comments of the reusable curve block."));
        btnCopyUnrealScript->setText(QStringLiteral("Copy curve block"));
        btnCopyUnrealScript->setToolTip(
            QStringLiteral("Copy generic UE1 curve variables and helper functions that can be pasted into any class."));
        SetStatus(QStringLiteral(
            "Generic curve output selected. Sound preview still uses SoundPitch only as an audible monitor."));
    }
    // The function export choice applies only to the generic block, so it is disabled for class
    // output.
    cmbFunctionExportMode->setEnabled(!bClass);
    lblFunctionExportModeCaption->setEnabled(!bClass);
    UpdateControls();
    pbPitchCurve->update();
}

void TfrmCurveEditor::UpdateControls()
{
    // Does nothing until the constructor has filled the lists and set bCreated.
    if (!bCreated)
        return;
    const bool bOpen = IsPreviewOpen();
    // Play needs loaded audio, whether or not a preview is open.
    btnPlay->setEnabled(!mAudioData.isEmpty());
    btnStop->setEnabled(bOpen);
    // Delete is allowed only with a valid selection and more than two points, which keeps the
    // two-point minimum.
    btnDeletePoint->setEnabled(mSelectedPointIndex >= 0 && mSelectedPointIndex < mCurvePoints.size() &&
                               mCurvePoints.size() > 2);
    // Copy needs two points, and for class output also a non-blank class name.
    btnCopyUnrealScript->setEnabled(mCurvePoints.size() >= 2 && (CurrentOutputPreset() != copAmbientSoundPitchClass ||
                                                                 !edtClassName->text().trimmed().isEmpty()));
    lblCurrentPitchCaption->setText(CurrentCurveValueCaption());

    double time = 0;
    int value = 0;
    // The shown time is the preview position while a preview is open, else the selected point,
    // else the navigation time clamped to the duration.
    if (bOpen) {
        time = CurrentPreviewCurveTime();
        value = PitchAtTime(time);
    } else if (mSelectedPointIndex >= 0 && mSelectedPointIndex < mCurvePoints.size()) {
        time = mCurvePoints[mSelectedPointIndex].TimeSec;
        value = mCurvePoints[mSelectedPointIndex].Pitch;
    } else {
        time = std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
        value = PitchAtTime(time);
    }
    lblCurrentTimeValue->setText(LocalFixed(time, 2) + QStringLiteral(" sec"));
    lblCurrentPitchValue->setText(FormatCurveValueText(value));
    if (!bOpen)
        btnPlay->setText(QStringLiteral("Play"));
    else
        btnPlay->setText(bPreviewPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void TfrmCurveEditor::SetStatus(const QString& AText)
{
    lblStatus->setText(AText);
    // The tooltip repeats the text because the label elides long messages.
    lblStatus->setToolTip(AText);
}

void TfrmCurveEditor::RepaintBoxes()
{
    pbPitchCurve->update();
    pbNavigationBar->update();
}

// ----- Value texts -----

QString TfrmCurveEditor::CurrentCurveValueCaption() const
{
    return CurrentOutputPreset() == copAmbientSoundPitchClass ? QStringLiteral("SoundPitch:")
                                                              : QStringLiteral("Alpha:");
}

double TfrmCurveEditor::CurveValueAlpha(int AValue)
{
    // Example: 128 gives 128 / 255 = 0.50196; values outside 0 to 255 are clamped first.
    return double(std::clamp(AValue, 0, 255)) / 255.0;
}

QString TfrmCurveEditor::FormatCurveValueText(int AValue) const
{
    const int value = std::clamp(AValue, 0, 255);
    if (CurrentOutputPreset() == copAmbientSoundPitchClass)
        return QString::number(value);
    // Generic output shows the alpha to four decimals and then the raw value, so 128 shows as
    // 0.5020 (128) in a locale that uses a decimal point.
    return LocalFixed(CurveValueAlpha(value), 4) + QStringLiteral(" (%1)").arg(value);
}

QString TfrmCurveEditor::FormatCurveAxisValue(double AFraction) const
{
    // NaN becomes 0. Class output maps the fraction to 0 to 255, so 0.5 gives nearbyint(127.5) =
    // 128 under round-half-to-even; generic output shows 0.50.
    const double fraction = std::isnan(AFraction) ? 0.0 : std::clamp(AFraction, 0.0, 1.0);
    if (CurrentOutputPreset() == copAmbientSoundPitchClass)
        return QString::number(int(std::nearbyint(fraction * 255.0)));
    return LocalFixed(fraction, 2);
}

// ----- Curve values -----

double TfrmCurveEditor::InterpolationAlpha(double AAlpha) const
{
    return QNCurveInterpolationAlpha(CurrentCurveTweenType(), AAlpha);
}

int TfrmCurveEditor::InterpolatedPitch(const TQNSoundPitchCurvePoint& ALeft, const TQNSoundPitchCurvePoint& ARight,
                                       double AAlpha) const
{
    return QNCurveInterpolatedPitch(CurrentCurveTweenType(), ALeft, ARight, AAlpha);
}

int TfrmCurveEditor::PitchAtTime(double ATimeSec) const
{
    // These helpers read the tween type from the list on each call, so a list change applies at
    // once.
    return QNCurvePitchAtTime(CurrentCurveTweenType(), mCurvePoints, mCurveDurationSec, ATimeSec);
}

// ----- Point list -----

int TfrmCurveEditor::DefaultCurveValue() const
{
    // 64 for SoundPitch output and 128, the middle of 0 to 255, for the generic alpha.
    return CurrentOutputPreset() == copAmbientSoundPitchClass ? 64 : 128;
}

void TfrmCurveEditor::SortCurvePoints()
{
    // An exchange sort: points with equal times keep the order it leaves, which the selection
    // rules after a drag rely on.
    for (qsizetype i = 0; i + 1 < mCurvePoints.size(); ++i)
        for (qsizetype j = i + 1; j < mCurvePoints.size(); ++j)
            if (mCurvePoints[j].TimeSec < mCurvePoints[i].TimeSec)
                std::swap(mCurvePoints[i], mCurvePoints[j]);
}

void TfrmCurveEditor::SetCurvePoints(const TQNSoundPitchCurvePoints& APoints, int ASelectedIndex, double ADurationSec)
{
    // The preview and any drag stop before the points change underneath them.
    StopPreview(false);
    CancelDraggingAndHideHint();
    // NaN becomes the minimum; for example 0.02 becomes 0.1 and 900 becomes 600.
    mCurveDurationSec =
        std::isnan(ADurationSec) ? kMinDurationSec : std::clamp(ADurationSec, kMinDurationSec, kMaxDurationSec);
    edtCurveDuration->setText(LocalFixed(mCurveDurationSec, 2));
    mCurvePoints.clear();
    // Each point is clamped into the new duration and into 0 to 255; a NaN time becomes 0.
    for (const TQNSoundPitchCurvePoint& point : APoints)
        mCurvePoints.append(
            QNSoundPitchCurvePoint(std::isnan(point.TimeSec) ? 0.0 : std::clamp(point.TimeSec, 0.0, mCurveDurationSec),
                                   std::clamp(point.Pitch, 0, 255)));
    // With fewer than two points, flat end points at 0 and at the duration are added, so the list
    // holds at least two.
    if (mCurvePoints.size() < 2) {
        const int value = DefaultCurveValue();
        mCurvePoints.append(QNSoundPitchCurvePoint(0, value));
        mCurvePoints.append(QNSoundPitchCurvePoint(mCurveDurationSec, value));
    }
    SortCurvePoints();
    // -1 or too large an index is pulled into the list, so a point is always selected afterwards.
    mSelectedPointIndex = std::clamp(ASelectedIndex, 0, int(mCurvePoints.size()) - 1);
    mNavigationTimeSec = std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
    // The last applied pitch follows the navigation time on the new curve.
    mLastAppliedPitch = PitchAtTime(mNavigationTimeSec);
    SaveCurrentWizardState();
    pbPitchCurve->update();
    UpdateControls();
}

void TfrmCurveEditor::ResetCurve()
{
    // Two flat points spanning the current duration. Saving and stopping the preview are left to
    // the callers.
    const int value = DefaultCurveValue();
    mCurvePoints.clear();
    mCurvePoints.append(QNSoundPitchCurvePoint(0, value));
    mCurvePoints.append(QNSoundPitchCurvePoint(mCurveDurationSec, value));
    mSelectedPointIndex = 0;
    mNavigationTimeSec = 0;
    mLastAppliedPitch = value;
    pbPitchCurve->update();
    UpdateControls();
}

int TfrmCurveEditor::AddCurvePoint(const TQNSoundPitchCurvePoint& APoint)
{
    // Clamped as in SetCurvePoints; the point's index is looked up again after sorting.
    const TQNSoundPitchCurvePoint point =
        QNSoundPitchCurvePoint(std::isnan(APoint.TimeSec) ? 0.0 : std::clamp(APoint.TimeSec, 0.0, mCurveDurationSec),
                               std::clamp(APoint.Pitch, 0, 255));
    mCurvePoints.append(point);
    SortCurvePoints();
    // Returns the first point within kSamePointSeconds with the same value, which is an earlier
    // equal point rather than the new one if such a point exists.
    for (qsizetype i = 0; i < mCurvePoints.size(); ++i)
        if (std::abs(mCurvePoints[i].TimeSec - point.TimeSec) < kSamePointSeconds &&
            mCurvePoints[i].Pitch == point.Pitch)
            return int(i);
    return 0;
}

void TfrmCurveEditor::SelectPoint(int AIndex)
{
    // Any index outside the list clears the selection to -1.
    mSelectedPointIndex = AIndex >= 0 && AIndex < mCurvePoints.size() ? AIndex : -1;
    UpdateControls();
    pbPitchCurve->update();
}

void TfrmCurveEditor::DeleteSelectedPoint()
{
    // Nothing is deleted without a valid selection, and two points are always kept.
    if (mSelectedPointIndex < 0 || mSelectedPointIndex >= mCurvePoints.size() || mCurvePoints.size() <= 2)
        return;
    mCurvePoints.removeAt(mSelectedPointIndex);
    // Deleting the last point selects the new last one: with three points, deleting index 2
    // selects index 1.
    if (mSelectedPointIndex >= mCurvePoints.size())
        mSelectedPointIndex = int(mCurvePoints.size()) - 1;
    SaveCurrentWizardState();
    UpdateControls();
    pbPitchCurve->update();
}

void TfrmCurveEditor::btnResetCurveClick()
{
    ResetCurve();
    SaveCurrentWizardState();
    SetStatus(QStringLiteral("Pitch curve reset to original pitch."));
}

void TfrmCurveEditor::cmbInterpolationModeChange()
{
    SetStatus(QStringLiteral("Curve interpolation changed to ") + QNCurveTweenTypeName(CurrentCurveTweenType()) +
              QStringLiteral("."));
    SaveCurrentWizardState();
    pbPitchCurve->update();
    UpdateControls();
}

void TfrmCurveEditor::cmbFunctionExportModeChange()
{
    SetStatus(CurrentFunctionExportMode() == cfemFullTweenLibrary
                  ? QStringLiteral("Generic copy mode changed: full tween library will be copied.")
                  : QStringLiteral("Generic copy mode changed: only required helper functions will be copied."));
    SaveCurrentWizardState();
}

// ----- Duration -----

void TfrmCurveEditor::UpdateDurationFromEdit()
{
    QString text = edtCurveDuration->text().trimmed();
    // A comma is accepted as the decimal separator, so "12,5" reads as 12.5.
    text.replace(u',', u'.');
    bool bOk = false;
    const double value = text.toDouble(&bOk); // "." whatever the locale
    // Text that does not parse is replaced with the current duration.
    if (!bOk || std::isnan(value)) {
        edtCurveDuration->setText(LocalFixed(mCurveDurationSec, 2));
        return;
    }
    const double oldDuration = mCurveDurationSec;
    // Example: "0" becomes 0.1 and "1000" becomes 600; the edit shows the clamped value.
    const double newDuration = std::clamp(value, kMinDurationSec, kMaxDurationSec);
    edtCurveDuration->setText(LocalFixed(newDuration, 2));
    // Stored before the adjustment, which receives the old value explicitly.
    mCurveDurationSec = newDuration;
    // A change under 0.0001 s leaves the points where they are.
    if (std::abs(newDuration - oldDuration) < 0.0001)
        return;
    const bool bAuto = chkAutoPositionDuration->isChecked();
    AdjustCurvePointsForDurationChange(bAuto, newDuration, oldDuration);
    SetStatus((bAuto
                   ? QStringLiteral("Curve duration changed to %1 sec; point positions were scaled proportionally.")
                   : QStringLiteral("Curve duration changed to %1 sec; point positions were clipped to the new range."))
                  .arg(LocalFixed(newDuration, 2)));
    SaveCurrentWizardState();
    pbPitchCurve->update();
    UpdateControls();
}

void TfrmCurveEditor::AdjustCurvePointsForDurationChange(bool bAutoPosition, double ANewDurationSec,
                                                         double AOldDurationSec)
{
    if (mCurvePoints.isEmpty()) {
        mSelectedPointIndex = -1;
        return;
    }
    // A floor of 1 ms keeps the clamp range valid.
    const double safeDuration = ANewDurationSec < 0.001 ? 0.001 : ANewDurationSec;
    const bool bScale = bAutoPosition && AOldDurationSec > 0.001;
    // Example: going from 8 s to 4 s with auto-positioning gives factor 0.5, which moves a point
    // at 6 s to 3 s. Without auto-positioning the factor is 1 and that point is clipped to 4 s.
    const double factor = bScale ? safeDuration / AOldDurationSec : 1.0;
    for (TQNSoundPitchCurvePoint& point : mCurvePoints) {
        point.TimeSec = std::clamp(point.TimeSec * factor, 0.0, safeDuration);
        point.Pitch = std::clamp(point.Pitch, 0, 255);
    }
    // The navigation time is scaled and clipped the same way as the points.
    mNavigationTimeSec = std::clamp(mNavigationTimeSec * factor, 0.0, safeDuration);
    // Sorted again so the list keeps its time order for lookups and selection.
    SortCurvePoints();
    // The selected index is kept but pulled back into range.
    if (mSelectedPointIndex >= mCurvePoints.size())
        mSelectedPointIndex = int(mCurvePoints.size()) - 1;
    else if (mSelectedPointIndex < -1)
        mSelectedPointIndex = -1;
}

// ----- Presets and saved state -----

void TfrmCurveEditor::ApplySelectedPreset()
{
    int index = cmbCurvePreset->currentIndex();
    // Index 0, -1 and anything past the table all give the first preset.
    if (index < 1 || index >= PresetCount)
        index = 0;
    const TCurvePreset& preset = kPresets[size_t(index)];
    // Reset before SetCurvePoints so the applied pitch it computes is the one at time 0.
    mNavigationTimeSec = 0;
    // Output, loop and tween are set before the points, because SetCurvePoints saves the state and
    // reads the output for its default value.
    SetOutputPreset(preset.Output);
    chkLoopPreview->setChecked(preset.bLoop);
    SetCurveTweenType(preset.Tween);
    TQNSoundPitchCurvePoints points;
    for (const auto& [time, value] : preset.Points)
        points.append(QNSoundPitchCurvePoint(time, value));
    // The duration comes from the preset; the points are clamped into it and the first point is
    // selected.
    SetCurvePoints(points, 0, preset.DurationSec);
    SetStatus(QString::fromUtf16(preset.Status));
}

void TfrmCurveEditor::SaveCurrentWizardState()
{
    // Skipped during construction, so filling the lists cannot overwrite the state the constructor
    // is about to restore.
    if (!bCreated)
        return;
    TQNCurveEditorSavedState& state = GCurveEditorState;
    state.bHasState = true;
    state.CurveDurationSec = mCurveDurationSec;
    state.bLoopPreview = chkLoopPreview->isChecked();
    state.CurveTweenType = CurrentCurveTweenType();
    state.bAutoPositionDuration = chkAutoPositionDuration->isChecked();
    state.OutputPreset = CurrentOutputPreset();
    state.FunctionExportMode = CurrentFunctionExportMode();
    state.SelectedPointIndex = mSelectedPointIndex;
    // The navigation time is saved clamped to the duration.
    state.NavigationTimeSec = std::clamp(mNavigationTimeSec, 0.0, mCurveDurationSec);
    state.Points = mCurvePoints;
}

void TfrmCurveEditor::RestoreSavedWizardState()
{
    if (!GCurveEditorState.bHasState) {
        // Without a saved state: a flat two-point curve over the initial duration.
        edtCurveDuration->setText(LocalFixed(mCurveDurationSec, 2));
        ResetCurve();
        return;
    }
    // The steps below save the state again on their way: apply a copy taken before.
    const TQNCurveEditorSavedState saved = GCurveEditorState;
    chkLoopPreview->setChecked(saved.bLoopPreview);
    SetCurveTweenType(saved.CurveTweenType);
    chkAutoPositionDuration->setChecked(saved.bAutoPositionDuration);
    // Output is set before the points, since SetCurvePoints reads it for its default value and
    // saves it.
    SetOutputPreset(saved.OutputPreset);
    SetFunctionExportMode(saved.FunctionExportMode);
    SetCurvePoints(saved.Points, saved.SelectedPointIndex, saved.CurveDurationSec);
    // Set after the points, so the navigation time is clamped to the restored duration.
    SetNavigationTime(false, saved.NavigationTimeSec);
    // Replaces the status line that SetOutputPreset wrote along the way.
    SetStatus(QStringLiteral("Restored the last curve editor state."));
}

// ----- Sound -----

void TfrmCurveEditor::SelectSoundPreview()
{
    if (!mOnSelectSoundForPreview) {
        const QString text = QStringLiteral("Sound browser is not connected to this Curve Editor instance.");
        SetStatus(text);
        QNPrompt(TQNPromptKind::Information, text);
        return;
    }
    QString reference;
    QString packageFileName;
    // The callback is handed the current volume and may change it; bSelected says whether the
    // returned values are to be used.
    int volume = mPreviewVolumePosition;
    bool bSelected = false;
    mOnSelectSoundForPreview(this, reference, packageFileName, volume, bSelected);
    if (bSelected)
        ConfigureSound(reference, packageFileName, volume);
    else
        SetStatus(QStringLiteral("Sound selection cancelled."));
}

QString TfrmCurveEditor::SuggestedClassName() const
{
    return QNSuggestedCurveClassName(mSoundReference);
}

void TfrmCurveEditor::ConfigureSound(const QString& ASoundReference, const QString& APackageFileName,
                                     int AVolumePosition)
{
    const QString className = edtClassName->text().trimmed();
    // Decided before the sound changes. A name that is blank, the default, or the suggestion for
    // the previous sound follows the new sound; a name typed by the user is kept.
    const bool bFollowsSound = className.isEmpty() ||
                               className.compare(QNDefaultCurveClassName(), Qt::CaseInsensitive) == 0 ||
                               className.compare(SuggestedClassName(), Qt::CaseInsensitive) == 0;
    // The preview is stopped before the sound data it plays are replaced.
    StopPreview(false);
    mSoundReference = ASoundReference;
    mPackageFileName = APackageFileName;
    // For example, 300 becomes 255.
    mPreviewVolumePosition = std::clamp(AVolumePosition, 0, 255);
    lblSoundName->setText(mSoundReference);
    lblSoundName->setToolTip(mPackageFileName);
    if (CurrentOutputPreset() == copAmbientSoundPitchClass && bFollowsSound)
        edtClassName->setText(SuggestedClassName());
    LoadSoundData();
    UpdateControls();
    pbPitchCurve->update();
}

void TfrmCurveEditor::LoadSoundData()
{
    // Cleared first, so after a failed load UpdateControls keeps Play disabled.
    mAudioData.clear();
    QString failure;
    bool bLoaded = false;
    try {
        TQNUnrealPackageReader reader(mPackageFileName);
        std::unique_ptr<TQNUnrealSoundSourceData> source;
        // Success needs both the reader's result and a source object.
        if (reader.TryLoadSoundSource(mSoundReference, source, failure) && source) {
            mAudioData = source->AudioData();
            bLoaded = true;
        }
    } catch (const std::exception& Error) {
        // Out of memory included: a sound too large to load must not end the program.
        mAudioData.clear();
        failure = QNExceptionText(Error);
    }
    if (bLoaded) {
        // Only the package's file name is shown, not its path.
        SetStatus(QStringLiteral("Loaded %1 from %2.")
                      .arg(QNMessageName(mSoundReference), QFileInfo(mPackageFileName).fileName()));
        return;
    }
    // A failure without text gets a generic message, shown in the status line and in a prompt.
    if (failure.isEmpty())
        failure = QStringLiteral("The sound could not be loaded.");
    SetStatus(failure);
    QNPrompt(TQNPromptKind::Error, failure);
}

// ----- Copy -----

TQNCurveScriptSettings TfrmCurveEditor::CurrentScriptSettings() const
{
    // A snapshot of every setting the script builder needs; it carries the class name text as
    // typed, not the identifier.
    TQNCurveScriptSettings settings;
    settings.OutputPreset = CurrentOutputPreset();
    settings.FunctionExportMode = CurrentFunctionExportMode();
    settings.TweenType = CurrentCurveTweenType();
    settings.bLoopCurve = chkLoopPreview->isChecked();
    settings.bAutoPositionDuration = chkAutoPositionDuration->isChecked();
    settings.CurveDurationSec = mCurveDurationSec;
    settings.NavigationTimeSec = mNavigationTimeSec;
    settings.Points = mCurvePoints;
    settings.ClassNameText = edtClassName->text();
    settings.SoundReference = mSoundReference;
    settings.VolumePosition = mPreviewVolumePosition;
    return settings;
}

QString TfrmCurveEditor::BuildUnrealScriptSnippet() const
{
    return QNBuildUnrealScriptSnippet(CurrentScriptSettings());
}

void TfrmCurveEditor::CopyUnrealScript()
{
    const bool bClass = CurrentOutputPreset() == copAmbientSoundPitchClass;
    const QString typed = edtClassName->text().trimmed();
    // The typed text is turned into an identifier, with a fallback name per output. The edit is
    // rewritten only when that changed the text.
    const QString outputName =
        QNMakeUnrealIdentifier(typed, bClass ? SuggestedClassName() : QStringLiteral("QuarnelGenericCurve"));
    if (outputName != typed)
        edtClassName->setText(outputName);
    // Built after the rewrite, since the settings read the class name from the edit.
    QGuiApplication::clipboard()->setText(BuildUnrealScriptSnippet());
    if (bClass)
        SetStatus(QStringLiteral("Ready-to-use AmbientSound subclass copied to clipboard."));
    else if (CurrentFunctionExportMode() == cfemFullTweenLibrary)
        SetStatus(QStringLiteral("Generic UE1 curve block copied to clipboard with the full tween library."));
    else
        SetStatus(QStringLiteral("Generic UE1 curve block copied to clipboard with only required helper functions."));
}

// ----- Drags -----

void TfrmCurveEditor::CancelDraggingAndHideHint()
{
    // Both drag flags are cleared, whichever drag was active.
    bDraggingPoint = false;
    bDraggingNavigation = false;
    HideDragHint();
    // Only a grab held by one of the two paint boxes is released; a grab held by any other widget
    // is left alone.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && (grabber == pbPitchCurve || grabber == pbNavigationBar))
        grabber->releaseMouse();
}
