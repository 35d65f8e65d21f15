// The curve editor's form: point list, duration edit, presets, saved state, sound, texts, copy.
#include "CurveEditorFixture.h"

#include "QNScopedLocale.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using Points = TQNSoundPitchCurvePoints;

// Flattens points into (time, value) pairs so a whole list compares in one EXPECT_EQ and prints
// readably on failure.
std::vector<std::pair<double, int>> Pairs(const Points& APoints)
{
    std::vector<std::pair<double, int>> pairs;
    for (const TQNSoundPitchCurvePoint& point : APoints)
        pairs.emplace_back(point.TimeSec, point.Pitch);
    return pairs;
}

TEST_F(CurveEditorTest, FirstOpening)
{
    TfrmCurveEditor& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Curve Editor"));
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 64}, {8, 64}}));
    EXPECT_EQ(form.SelectedPointIndex(), 0);
    EXPECT_EQ(Status(), QStringLiteral("Ready."));
    EXPECT_EQ(Text("lblSoundName"), QStringLiteral("<none>"));
    EXPECT_EQ(Control<QLineEdit>("edtClassName")->text(), QStringLiteral("SPW_AmbientPitch"));
    EXPECT_EQ(Control<QLineEdit>("edtCurveDuration")->text(), QStringLiteral("8.00"));
    // Index 5 is the SoundPitch flat default pitch entry, as the Presets table shows.
    EXPECT_EQ(Control<QComboBox>("cmbCurvePreset")->currentIndex(), 5);
    EXPECT_EQ(Control<QComboBox>("cmbInterpolationMode")->currentText(), QStringLiteral("Smoothstep / UE1 Smerp"));
    // One entry per interpolation mode.
    EXPECT_EQ(Control<QComboBox>("cmbInterpolationMode")->count(), 32);
    EXPECT_EQ(form.CurrentOutputPreset(), copAmbientSoundPitchClass);
    // Play waits for sound data and Delete for a third point.
    EXPECT_FALSE(Button("btnPlay")->isEnabled());
    EXPECT_FALSE(Button("btnStop")->isEnabled());
    EXPECT_FALSE(Button("btnDeletePoint")->isEnabled());
    EXPECT_TRUE(Button("btnCopyUnrealScript")->isEnabled());
    // The first opening keeps the initial texts until the output preset changes.
    EXPECT_TRUE(Control<QComboBox>("cmbFunctionExportMode")->isEnabled());
    EXPECT_EQ(Text("lblCurrentPitchCaption"), QStringLiteral("SoundPitch:"));
    EXPECT_EQ(Text("lblCurrentTimeValue"), QStringLiteral("0.00 sec"));
}

TEST_F(CurveEditorTest, SetCurvePointsClampsSortsAndFillsUpToTwoPoints)
{
    TfrmCurveEditor& form = Open();
    // The lone point at 3 s has its value 300 clamped to 255, the ends at 0 s and 5 s are filled
    // in with 64, and the selection -1 becomes 0.
    form.SetCurvePoints({{3, 300}}, -1, 5);
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 64}, {3, 255}, {5, 64}}));
    EXPECT_EQ(form.SelectedPointIndex(), 0);
    // Times clamp into 0..6 and values into 0..255: (9, 10) becomes (6, 10), (-1, 20) becomes (0,
    // 20), (2, -5) becomes (2, 0); once sorted both ends are present, so nothing is added, and the
    // selection 7 clamps to the last index, 2.
    form.SetCurvePoints({{9, 10}, {-1, 20}, {2, -5}}, 7, 6);
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 20}, {2, 0}, {6, 10}}));
    EXPECT_EQ(form.SelectedPointIndex(), 2);
    // Setting points also saves the editor state.
    EXPECT_TRUE(GCurveEditorState.bHasState);
    EXPECT_EQ(GCurveEditorState.Points.size(), 3);
}

TEST_F(CurveEditorTest, AddCurvePointReturnsWhereThePointWent)
{
    TfrmCurveEditor& form = Open();
    form.SetCurvePoints({{0, 64}, {4, 80}, {8, 64}}, 0, 8);
    struct Case {
        TQNSoundPitchCurvePoint Point;
        int Expected;
    };
    // Traced: adding (2, 70) gives times {0, 2, 4, 8}; (20, 90) becomes (8, 90) after (8, 64), at
    // index 4; (-3, 300) becomes (0, 255) right after (0, 64), at index 1; (4, 80) then matches
    // the point already at index 3, and that first index is returned. Four additions to three
    // points give 7.
    const Case cases[] = {
        {{2, 70}, 1},   // between the first two
        {{20, 90}, 4},  // clamped to the end, after the point already there
        {{-3, 300}, 1}, // clamped to (0, 255), after the point at 0 s with the other value
        {{4, 80}, 3},   // equal to a point: the first one of the two in the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Point.TimeSec);
        EXPECT_EQ(form.AddCurvePoint(c.Point), c.Expected);
    }
    EXPECT_EQ(form.CurvePoints().size(), 7);
}

TEST_F(CurveEditorTest, DeleteKeepsTwoPointsAndMovesTheSelection)
{
    TfrmCurveEditor& form = Open();
    // Selected index 2 is the last point; after deleting it the selection moves to the new last
    // point, index 1.
    form.SetCurvePoints({{0, 64}, {4, 80}, {8, 64}}, 2, 8);
    ASSERT_TRUE(Button("btnDeletePoint")->isEnabled());
    Button("btnDeletePoint")->click();
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 64}, {4, 80}}));
    EXPECT_EQ(form.SelectedPointIndex(), 1);
    // At two points Delete is disabled and a direct call leaves both points.
    EXPECT_FALSE(Button("btnDeletePoint")->isEnabled());
    form.DeleteSelectedPoint();
    EXPECT_EQ(form.CurvePoints().size(), 2);
}

TEST_F(CurveEditorTest, DurationEdit)
{
    struct Case {
        const char* Typed;
        double Duration;
        const char* Shown;
    };
    // Comma and dot both parse and spaces are trimmed; unparsable or empty text keeps 8; 1000
    // clamps to 600 and 0 to 0.1; the edit is rewritten with two decimals.
    const Case cases[] = {
        {"3,5", 3.5, "3.50"},    {" 3.5 ", 3.5, "3.50"}, {"abc", 8, "8.00"},
        {"1000", 600, "600.00"}, {"0", 0.1, "0.10"},     {"", 8, "8.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Each case starts from a freshly opened form at 8 s.
        TfrmCurveEditor& form = Open();
        form.SetCurvePoints({{0, 64}, {8, 64}}, 0, 8);
        auto* edit = Control<QLineEdit>("edtCurveDuration");
        edit->setText(QString::fromUtf8(c.Typed));
        form.UpdateDurationFromEdit();
        EXPECT_DOUBLE_EQ(form.CurveDurationSec(), c.Duration);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.Shown));
    }
}

TEST_F(CurveEditorTest, DurationShownWithTheUsersSeparatorAndTypedWithEither)
{
    const TQNScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TfrmCurveEditor& form = Open();
    auto* edit = Control<QLineEdit>("edtCurveDuration");
    // Under a German locale the duration shows with a comma, and the status text uses the same
    // format.
    EXPECT_EQ(edit->text(), QStringLiteral("8,00"));
    edit->setText(QStringLiteral("3,5"));
    form.UpdateDurationFromEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("3,50"));
    EXPECT_EQ(Status(),
              QStringLiteral("Curve duration changed to 3,50 sec; point positions were scaled proportionally."));
}

TEST_F(CurveEditorTest, DurationChangeUnderATenThousandthIsStoredSilently)
{
    TfrmCurveEditor& form = Open();
    // Cleared so the test can see whether the edit saves anything.
    GCurveEditorState.bHasState = false;
    auto* edit = Control<QLineEdit>("edtCurveDuration");
    edit->setText(QStringLiteral("8.00004"));
    // 8.00004 differs from 8 by less than 0.0001: the duration is stored, but the points keep
    // their times, no status is set and nothing is saved.
    form.UpdateDurationFromEdit();
    EXPECT_DOUBLE_EQ(form.CurveDurationSec(), 8.00004);
    EXPECT_EQ(Status(), QStringLiteral("Ready."));
    EXPECT_FALSE(GCurveEditorState.bHasState); // nothing saved
    EXPECT_DOUBLE_EQ(form.CurvePoints().last().TimeSec, 8);
}

TEST_F(CurveEditorTest, DurationChangeScalesOrClipsThePoints)
{
    TfrmCurveEditor& form = Open();
    form.SetCurvePoints({{0, 64}, {2, 80}, {6, 90}, {8, 100}}, 3, 8);
    form.SetNavigationTime(false, 6);
    auto* edit = Control<QLineEdit>("edtCurveDuration");
    edit->setText(QStringLiteral("4"));
    // Scaling by 4 / 8 = 0.5 maps 2, 6 and 8 s to 1, 3 and 4 s, and the playhead at 6 s to 3 s.
    form.UpdateDurationFromEdit();
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 64}, {1, 80}, {3, 90}, {4, 100}}));
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 3);
    EXPECT_EQ(Status(),
              QStringLiteral("Curve duration changed to 4.00 sec; point positions were scaled proportionally."));

    form.SetCurvePoints({{0, 64}, {2, 80}, {6, 90}, {8, 100}}, 3, 8);
    // With automatic positioning off the points are clipped instead of scaled.
    Control<QCheckBox>("chkAutoPositionDuration")->setChecked(false);
    edit->setText(QStringLiteral("4"));
    form.UpdateDurationFromEdit();
    // Points past 4 s move to 4 s rather than being removed, so the selected index 3 stays valid.
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 64}, {2, 80}, {4, 90}, {4, 100}}));
    EXPECT_EQ(form.SelectedPointIndex(), 3);
    EXPECT_EQ(Status(),
              QStringLiteral("Curve duration changed to 4.00 sec; point positions were clipped to the new range."));
    // The preview agrees with the generated code at the end: the last of the clipped points.
    EXPECT_EQ(form.PitchAtTime(4), 100);
}

TEST_F(CurveEditorTest, Presets)
{
    struct Case {
        int Index;
        TQNCurveOutputPreset Output;
        bool bLoop;
        TQNCurveTweenType Tween;
        double Duration;
        int PointCount;
        const char* Status;
    };
    // Each row gives the preset index, the resulting output, loop, interpolation, duration, point
    // count and status; index -1, no entry, applies the same preset as index 0.
    const Case cases[] = {
        {-1, copGenericCurveFunctions, true, cttSmoothStep, 8, 2, "Preset applied: generic flat 50%."},
        {0, copGenericCurveFunctions, true, cttSmoothStep, 8, 2, "Preset applied: generic flat 50%."},
        {1, copGenericCurveFunctions, false, cttQuadraticIn, 4, 2, "Preset applied: generic fade in."},
        {2, copGenericCurveFunctions, false, cttQuadraticOut, 4, 2, "Preset applied: generic fade out."},
        {3, copGenericCurveFunctions, true, cttSinusoidalInOut, 2, 5, "Preset applied: generic pulse."},
        {4, copGenericCurveFunctions, true, cttSinusoidalInOut, 4, 3, "Preset applied: generic ping-pong loop."},
        {5, copAmbientSoundPitchClass, true, cttLinear, 8, 2, "Preset applied: SoundPitch flat default pitch."},
        {6, copAmbientSoundPitchClass, false, cttQuadraticIn, 6, 5,
         "Preset applied: SoundPitch gentle engine spool-up."},
        {7, copAmbientSoundPitchClass, true, cttCubicInOut, 8, 4,
         "Preset applied: SoundPitch elevator motor start/stop."},
        {8, copAmbientSoundPitchClass, true, cttSinusoidalInOut, 4, 7, "Preset applied: SoundPitch alarm siren sweep."},
        {9, copAmbientSoundPitchClass, true, cttSmoothStep, 5, 8,
         "Preset applied: SoundPitch uneven machinery wobble."},
        {10, copAmbientSoundPitchClass, false, cttQuadraticOut, 12, 11,
         "Preset applied: SoundPitch 5-speed automatic acceleration."},
    };
    TfrmCurveEditor& form = Open();
    auto* presets = Control<QComboBox>("cmbCurvePreset");
    ASSERT_EQ(presets->count(), 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        // Start each from the other output preset and loop state.
        form.SetOutputPreset(c.Output == copGenericCurveFunctions ? copAmbientSoundPitchClass
                                                                  : copGenericCurveFunctions);
        Control<QCheckBox>("chkLoopPreview")->setChecked(!c.bLoop);
        // The playhead starts at 1 s so its reset to 0 is visible.
        form.SetNavigationTime(false, 1);
        presets->setCurrentIndex(c.Index);
        Button("btnApplyPreset")->click();
        EXPECT_EQ(form.CurrentOutputPreset(), c.Output);
        EXPECT_EQ(Control<QCheckBox>("chkLoopPreview")->isChecked(), c.bLoop);
        EXPECT_EQ(form.CurrentCurveTweenType(), c.Tween);
        EXPECT_DOUBLE_EQ(form.CurveDurationSec(), c.Duration);
        EXPECT_EQ(form.CurvePoints().size(), c.PointCount);
        // Applying a preset selects the first point and puts the playhead at 0, and its last point
        // always ends at the duration.
        EXPECT_DOUBLE_EQ(form.CurvePoints().last().TimeSec, c.Duration);
        EXPECT_EQ(form.SelectedPointIndex(), 0);
        EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 0);
        EXPECT_EQ(Status(), QString::fromUtf8(c.Status));
    }
    presets->setCurrentIndex(3);
    form.ApplySelectedPreset();
    // The pulse alternates 0 and 255 every 0.5 s over its 2 s.
    EXPECT_EQ(Pairs(form.CurvePoints()),
              (std::vector<std::pair<double, int>>{{0, 0}, {0.5, 255}, {1, 0}, {1.5, 255}, {2, 0}}));
    // The last preset applied is a generic one, so the texts read as for a block.
    EXPECT_EQ(Text("lblClassNameCaption"), QStringLiteral("Block name:"));
    EXPECT_EQ(Button("btnCopyUnrealScript")->text(), QStringLiteral("Copy curve block"));
}

TEST_F(CurveEditorTest, TheLastCurveComesBackAtTheNextOpening)
{
    {
        // The form reference is used only inside this scope, before the fixture's form is reset.
        TfrmCurveEditor& form = Open();
        form.SetOutputPreset(copGenericCurveFunctions);
        form.SetFunctionExportMode(cfemFullTweenLibrary);
        Control<QComboBox>("cmbInterpolationMode")->setCurrentIndex(cttBounceOut);
        Control<QCheckBox>("chkLoopPreview")->setChecked(false);
        Control<QCheckBox>("chkAutoPositionDuration")->setChecked(false);
        form.SetCurvePoints({{0, 10}, {1.5, 200}, {3, 30}}, 1, 3);
        // Clearing the selection before closing, so a saved -1 is what comes back.
        form.SelectPoint(-1);
        form.SetNavigationTime(false, 2.25);
        // Volume 100 is set here so its loss after reopening is visible.
        form.ConfigureSound(QStringLiteral("Sound'Every.UI.Beep'"), WriteSoundPackage(), 100);
        Control<QLineEdit>("edtClassName")->setText(QStringLiteral("Mine"));
    }
    mForm.reset(); // closing saves
    // Opening again reads GCurveEditorState, which the close filled.
    TfrmCurveEditor& form = Open();
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 10}, {1.5, 200}, {3, 30}}));
    EXPECT_DOUBLE_EQ(form.CurveDurationSec(), 3);
    EXPECT_EQ(form.SelectedPointIndex(), 0); // a saved -1 comes back as 0
    EXPECT_EQ(form.CurrentOutputPreset(), copGenericCurveFunctions);
    EXPECT_EQ(form.CurrentFunctionExportMode(), cfemFullTweenLibrary);
    EXPECT_EQ(form.CurrentCurveTweenType(), cttBounceOut);
    EXPECT_FALSE(Control<QCheckBox>("chkLoopPreview")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("chkAutoPositionDuration")->isChecked());
    EXPECT_DOUBLE_EQ(form.NavigationTimeSec(), 2.25);
    EXPECT_EQ(Status(), QStringLiteral("Restored the last curve editor state."));
    // The sound, the volume and the class name are not part of the state.
    EXPECT_EQ(Text("lblSoundName"), QStringLiteral("<none>"));
    EXPECT_TRUE(form.AudioData().isEmpty());
    // The volume is back at 255.
    EXPECT_EQ(form.PreviewVolumePosition(), 255);
    EXPECT_EQ(Control<QLineEdit>("edtClassName")->text(), QStringLiteral("SPW_AmbientPitch"));
    // The restored generic output still sets the caption and enables the export-mode list.
    EXPECT_EQ(Text("lblClassNameCaption"), QStringLiteral("Block name:"));
    EXPECT_TRUE(Control<QComboBox>("cmbFunctionExportMode")->isEnabled());
}

TEST_F(CurveEditorTest, ClassNameFollowsANewSoundUnlessTheUserTypedOne)
{
    struct Case {
        const char* Typed;
        TQNCurveOutputPreset Preset;
        const char* After;
    };
    // The suggestion is built from the reference: Sound'Every.UI.Beep' gives SPW_Every_UI_Beep. An
    // empty field, the default name in other letter case and the previous sound's suggestion are
    // replaced; a name of the user's own stays; under the generic output the field is left as
    // typed.
    const Case cases[] = {
        {"", copAmbientSoundPitchClass, "SPW_Every_UI_Beep"},
        {"spw_ambientpitch", copAmbientSoundPitchClass, "SPW_Every_UI_Beep"},
        {"SPW_Old_Hum", copAmbientSoundPitchClass, "SPW_Every_UI_Beep"}, // the old sound's suggestion
        {"MyOwnClass", copAmbientSoundPitchClass, "MyOwnClass"},
        {"", copGenericCurveFunctions, ""},
    };
    const QString package = WriteSoundPackage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        TfrmCurveEditor& form = Open();
        form.SetOutputPreset(c.Preset);
        form.ConfigureSound(QStringLiteral("Sound'Old.Hum'"), package, 255); // not in the package
        Control<QLineEdit>("edtClassName")->setText(QString::fromUtf8(c.Typed));
        form.ConfigureSound(QStringLiteral("Sound'Every.UI.Beep'"), package, 255);
        EXPECT_EQ(Control<QLineEdit>("edtClassName")->text(), QString::fromUtf8(c.After));
        // The suggestion itself follows the sound under either output.
        EXPECT_EQ(form.SuggestedClassName(), QStringLiteral("SPW_Every_UI_Beep"));
    }
}

TEST_F(CurveEditorTest, SoundSelection)
{
    TfrmCurveEditor& form = Open();
    // With no handler set, the button explains itself in the status and in one information prompt.
    Button("btnSelectSoundPreview")->click();
    const QString notConnected = QStringLiteral("Sound browser is not connected to this Curve Editor instance.");
    EXPECT_EQ(Status(), notConnected);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts[0].Kind, TQNPromptKind::Information);
    EXPECT_EQ(Prompts[0].Text, notConnected);

    int volumeAsked = -1;
    // The handler receives the current volume, 255, and reports a cancel through bSelected.
    form.SetOnSelectSoundForPreview([&](TfrmCurveEditor*, QString&, QString&, int& Volume, bool& bSelected) {
        volumeAsked = Volume;
        bSelected = false;
    });
    Button("btnSelectSoundPreview")->click();
    EXPECT_EQ(volumeAsked, 255);
    EXPECT_EQ(Status(), QStringLiteral("Sound selection cancelled."));

    const QString package = WriteSoundPackage();
    // This handler fills in the reference, package file and volume and reports a selection.
    form.SetOnSelectSoundForPreview(
        [&](TfrmCurveEditor*, QString& Reference, QString& PackageFileName, int& Volume, bool& bSelected) {
            Reference = QStringLiteral("Sound'Every.UI.Beep'");
            PackageFileName = package;
            Volume = 400;
            bSelected = true;
        });
    Button("btnSelectSoundPreview")->click();
    // The status names the package by its file name, the label shows the reference and its tooltip
    // the full path.
    EXPECT_EQ(Status(), QStringLiteral("Loaded Sound'Every.UI.Beep' from Every.u."));
    EXPECT_EQ(Text("lblSoundName"), QStringLiteral("Sound'Every.UI.Beep'"));
    EXPECT_EQ(Control<QLabel>("lblSoundName")->toolTip(), package);
    // The volume the handler returned, 400, ends as 255.
    EXPECT_EQ(form.PreviewVolumePosition(), 255);
    EXPECT_FALSE(form.AudioData().isEmpty());
    EXPECT_TRUE(Button("btnPlay")->isEnabled());
    // A successful load adds no prompt; the one counted is from the first click.
    EXPECT_EQ(Prompts.size(), 1u);
}

TEST_F(CurveEditorTest, SoundThatCannotBeLoadedIsToldAndLeavesPlayDisabled)
{
    TfrmCurveEditor& form = Open();
    // The reference names a sound absent from the package.
    form.ConfigureSound(QStringLiteral("Sound'Every.UI.Missing'"), WriteSoundPackage(), 255);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts[0].Kind, TQNPromptKind::Error);
    // The error prompt's text is also the status.
    EXPECT_EQ(Status(), Prompts[0].Text);
    EXPECT_TRUE(form.AudioData().isEmpty());
    EXPECT_FALSE(Button("btnPlay")->isEnabled());
    // The label still shows the reference that failed.
    EXPECT_EQ(Text("lblSoundName"), QStringLiteral("Sound'Every.UI.Missing'"));

    // A package path that does not exist also fails, with a prompt naming the file.
    form.ConfigureSound(QStringLiteral("Sound'Every.UI.Beep'"), QStringLiteral("/nonexistent/Nothing.u"), 255);
    ASSERT_EQ(Prompts.size(), 2u);
    EXPECT_TRUE(Prompts[1].Text.contains(QStringLiteral("Nothing.u"))) << Prompts[1].Text.toStdString();
    EXPECT_TRUE(form.AudioData().isEmpty());
}

TEST_F(CurveEditorTest, ValueAndAxisTextsFollowTheOutputPreset)
{
    const TQNScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TfrmCurveEditor& form = Open();
    form.SetCurvePoints({{0, 128}, {8, 128}}, 0, 8);
    form.SetOutputPreset(copAmbientSoundPitchClass);
    EXPECT_EQ(Text("lblCurrentPitchValue"), QStringLiteral("128"));
    EXPECT_EQ(Text("lblCurrentPitchCaption"), QStringLiteral("SoundPitch:"));
    // Axis values at quarter fractions: 0.25 * 255 = 63.75 shows as 64, 127.5 as 128, 191.25 as
    // 191.
    QStringList axis;
    for (int i = 0; i <= 4; ++i)
        axis << form.FormatCurveAxisValue(i / 4.0);
    EXPECT_EQ(axis, QStringList({"0", "64", "128", "191", "255"}));
    EXPECT_EQ(Status(), QStringLiteral("AmbientSound.SoundPitch output selected."));
    EXPECT_FALSE(Control<QComboBox>("cmbFunctionExportMode")->isEnabled());

    form.SetOutputPreset(copGenericCurveFunctions);
    // The generic output shows the fraction with four decimals and the byte in brackets: 128 / 255
    // = 0.5020, with the German comma.
    EXPECT_EQ(Text("lblCurrentPitchValue"), QStringLiteral("0,5020 (128)"));
    EXPECT_EQ(Text("lblCurrentPitchCaption"), QStringLiteral("Alpha:"));
    axis.clear();
    for (int i = 0; i <= 4; ++i)
        axis << form.FormatCurveAxisValue(i / 4.0);
    EXPECT_EQ(axis, QStringList({"0,00", "0,25", "0,50", "0,75", "1,00"}));
    // A fraction above 1 is shown as 1,00.
    EXPECT_EQ(form.FormatCurveAxisValue(3), QStringLiteral("1,00"));
    EXPECT_EQ(Status(), QStringLiteral("Generic curve output selected. Sound preview still uses SoundPitch only as an "
                                       "audible monitor."));
    // The export-mode list is enabled only under the generic output.
    EXPECT_TRUE(Control<QComboBox>("cmbFunctionExportMode")->isEnabled());
    EXPECT_EQ(Text("lblCurrentTimeValue"), QStringLiteral("0,00 sec"));
}

TEST_F(CurveEditorTest, ListChangesTellAndSave)
{
    TfrmCurveEditor& form = Open();
    // Cleared so each list change's save can be seen.
    GCurveEditorState.bHasState = false;
    Control<QComboBox>("cmbInterpolationMode")->setCurrentIndex(cttElasticOut);
    EXPECT_EQ(Status(), QStringLiteral("Curve interpolation changed to Elastic Out."));
    EXPECT_EQ(GCurveEditorState.CurveTweenType, cttElasticOut);
    Control<QComboBox>("cmbFunctionExportMode")->setCurrentIndex(1);
    EXPECT_EQ(Status(), QStringLiteral("Generic copy mode changed: full tween library will be copied."));
    Control<QComboBox>("cmbFunctionExportMode")->setCurrentIndex(0);
    EXPECT_EQ(Status(), QStringLiteral("Generic copy mode changed: only required helper functions will be copied."));
    // Index 0 of the output list is the generic output.
    Control<QComboBox>("cmbOutputPreset")->setCurrentIndex(0);
    EXPECT_EQ(GCurveEditorState.OutputPreset, copGenericCurveFunctions);
    // After that switch, reset gives a flat 128 over 8 s.
    Button("btnResetCurve")->click();
    EXPECT_EQ(Pairs(form.CurvePoints()), (std::vector<std::pair<double, int>>{{0, 128}, {8, 128}}));
    EXPECT_EQ(Status(), QStringLiteral("Pitch curve reset to original pitch."));
}

TEST_F(CurveEditorTest, CopyWritesTheIdentifierBackAndPutsTheScriptOnTheClipboard)
{
    struct Case {
        TQNCurveOutputPreset Preset;
        TQNCurveFunctionExportMode Mode;
        const char* Typed;
        const char* Written;
        const char* Status;
    };
    // Names are made into identifiers: the space in "my class!" becomes an underscore and "!" is
    // dropped, a leading digit gets an "A" in front, and an empty name under the generic output
    // becomes the default block name. The status tells which output and which helper set was
    // copied.
    const Case cases[] = {
        {copAmbientSoundPitchClass, cfemMinimalRequired, "my class!", "my_class",
         "Ready-to-use AmbientSound subclass copied to clipboard."},
        {copAmbientSoundPitchClass, cfemMinimalRequired, "123", "A123",
         "Ready-to-use AmbientSound subclass copied to clipboard."},
        {copGenericCurveFunctions, cfemFullTweenLibrary, "", "QuarnelGenericCurve",
         "Generic UE1 curve block copied to clipboard with the full tween library."},
        {copGenericCurveFunctions, cfemMinimalRequired, "Fan", "Fan",
         "Generic UE1 curve block copied to clipboard with only required helper functions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        TfrmCurveEditor& form = Open();
        form.SetOutputPreset(c.Preset);
        form.SetFunctionExportMode(c.Mode);
        Control<QLineEdit>("edtClassName")->setText(QString::fromUtf8(c.Typed));
        const bool bEnabled = Button("btnCopyUnrealScript")->isEnabled();
        // Copy is enabled under the generic output always, and under the class output only with a
        // name that is not blank.
        EXPECT_EQ(bEnabled, c.Preset == copGenericCurveFunctions || QString::fromUtf8(c.Typed).trimmed().size() > 0);
        // Copying writes the cleaned name back into the edit, and the clipboard then matches the
        // snippet built from the form.
        form.CopyUnrealScript();
        EXPECT_EQ(Control<QLineEdit>("edtClassName")->text(), QString::fromUtf8(c.Written));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), form.BuildUnrealScriptSnippet());
        EXPECT_EQ(Status(), QString::fromUtf8(c.Status));
    }
    // The last case leaves the Fan block on the clipboard, its lines ending in CR LF.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("// Block name: Fan\r\n")));
}

TEST_F(CurveEditorTest, CopyNeedsAClassNameForTheClass)
{
    Open();
    // Spaces alone count as no name.
    Control<QLineEdit>("edtClassName")->setText(QStringLiteral("   "));
    EXPECT_FALSE(Button("btnCopyUnrealScript")->isEnabled());
}

} // namespace
