// The colour picker, driven through its own controls; modal runs are scripted.
#include "QNModalRunner.h"
#include "uFrmColorPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// Owns one TfrmColorPicker. Each helper finds a child control by its object name, so the tests go
// through the same spin boxes, edits and bars a user works.
class ColorPicker : public ::testing::Test {
protected:
    QSpinBox* Spin(const char* Name) const { return mDialog.findChild<QSpinBox*>(QLatin1StringView(Name)); }
    QWidget* Widget(const char* Name) const { return mDialog.findChild<QWidget*>(QLatin1StringView(Name)); }
    QString EditText(const char* Name) const { return mDialog.findChild<QLineEdit*>(QLatin1StringView(Name))->text(); }
    // All three spins are set before anything is read back, so the HSB values checked afterwards
    // reflect the whole RGB triple.
    void SetRgb(int Red, int Green, int Blue) const
    {
        Spin("spnRed")->setValue(Red);
        Spin("spnGreen")->setValue(Green);
        Spin("spnBlue")->setValue(Blue);
    }
    void SetHsb(int Hue, int Saturation, int Brightness) const
    {
        Spin("spnHue")->setValue(Hue);
        Spin("spnSaturation")->setValue(Saturation);
        Spin("spnBrightness")->setValue(Brightness);
    }
    std::array<int, 3> Hsb() const
    {
        return {Spin("spnHue")->value(), Spin("spnSaturation")->value(), Spin("spnBrightness")->value()};
    }
    std::array<int, 3> Rgb() const
    {
        return {Spin("spnRed")->value(), Spin("spnGreen")->value(), Spin("spnBlue")->value()};
    }
    static std::array<int, 3> Pixel(const QImage& Image, int X, int Y)
    {
        const QRgb pixel = Image.pixel(X, Y);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }
    // A modal run that works the dialog, then closes it with Result.
    static TQNModalRunner Script(std::function<void(TfrmColorPicker&)> Work, int Result = QDialog::Accepted)
    {
        // Receives the dialog that would have run modally and fails the check if it is not a
        // TfrmColorPicker. It applies Work only when one is given, then returns Result as the
        // run's outcome; a null Work just closes with Result.
        return [Work, Result](QDialog& Dialog) {
            auto* form = qobject_cast<TfrmColorPicker*>(&Dialog);
            EXPECT_NE(form, nullptr);
            if (form && Work)
                Work(*form);
            return Result;
        };
    }

    TfrmColorPicker mDialog;
};

TEST_F(ColorPicker, RgbToHueSaturationAndBrightness)
{
    struct Case {
        std::array<int, 3> Rgb;
        std::array<int, 3> Hsb;
    };
    // Hue is given in degrees from 0 to 359, saturation and brightness in rounded percent. For
    // (10,20,30): max 30 gives brightness 30/255 = 11.8, rounded to 12. Saturation is (30-10)/30 =
    // 66.7, rounded to 67. Blue is largest, so hue = 60*((10-20)/20 + 4) = 210. For (255,0,4) the
    // hue works out slightly below 0 and wraps to 359.
    const Case cases[] = {
        {{255, 0, 0}, {0, 100, 100}},   {{255, 128, 0}, {30, 100, 100}}, {{0, 255, 0}, {120, 100, 100}},
        {{0, 0, 255}, {240, 100, 100}}, {{255, 0, 4}, {359, 100, 100}},  {{128, 64, 64}, {0, 50, 50}},
        {{10, 20, 30}, {210, 67, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Rgb));
        SetRgb(c.Rgb[0], c.Rgb[1], c.Rgb[2]);
        EXPECT_EQ(Hsb(), c.Hsb);
        EXPECT_EQ(mDialog.SelectedColor(), QNRGB(c.Rgb[0], c.Rgb[1], c.Rgb[2]));
    }
}

TEST_F(ColorPicker, HueSaturationAndBrightnessToRgb)
{
    struct Case {
        std::array<int, 3> Hsb;
        std::array<int, 3> Rgb;
    };
    // Each channel is rounded on the way back. At 240 degrees, 50% saturation and full brightness,
    // the max is 255 and the min is 255*0.5 = 127.5, rounded to 128, which gives (128,128,255).
    // Zero brightness gives black at any hue.
    const Case cases[] = {
        {{359, 100, 100}, {255, 0, 4}},  {{0, 100, 100}, {255, 0, 0}},      {{120, 100, 100}, {0, 255, 0}},
        {{30, 100, 100}, {255, 128, 0}}, {{240, 50, 100}, {128, 128, 255}}, {{200, 0, 50}, {128, 128, 128}},
        {{60, 100, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Hsb));
        SetHsb(c.Hsb[0], c.Hsb[1], c.Hsb[2]);
        EXPECT_EQ(Rgb(), c.Rgb);
        EXPECT_EQ(Hsb(), c.Hsb) << "the spins keep what was typed";
    }
}

TEST_F(ColorPicker, GreysKeepTheHue)
{
    // A grey has no hue of its own, yet the picker keeps the last one (240 from pure blue). Hue()
    // reports it as a fraction of a full turn.
    SetRgb(0, 0, 255);
    ASSERT_EQ(Hsb()[0], 240);
    SetRgb(128, 128, 128);
    EXPECT_EQ(Hsb(), (std::array<int, 3>{240, 0, 50}));
    EXPECT_DOUBLE_EQ(mDialog.Hue(), 240.0 / 360.0);
    SetHsb(240, 0, 50);
    // With hue 240 kept, raising saturation to 100 at 50% brightness gives 127.5, rounded to 128,
    // on blue and 0 on red and green.
    SetHsb(240, 100, 50);
    EXPECT_EQ(Rgb(), (std::array<int, 3>{0, 0, 128})) << "saturation back from 0 finds the hue again";
}

TEST_F(ColorPicker, SixTextsOfOneColour)
{
    // Each text renders (255,128,0) in its own format. The TColor form lists blue, green and red
    // bytes from high to low, so it reads 000080FF. The Unreal form adds an alpha that is still 0
    // here.
    SetRgb(255, 128, 0);
    EXPECT_EQ(EditText("edtHex"), QStringLiteral("#FF8000"));
    EXPECT_EQ(EditText("edtDeusEx"), QStringLiteral("|cFF8000"));
    EXPECT_EQ(EditText("edtTColor"), QStringLiteral("TColor($000080FF)"));
    EXPECT_EQ(EditText("edtWinApiRgb"), QStringLiteral("Winapi.Windows.RGB(255, 128, 0)"));
    EXPECT_EQ(EditText("edtCpp"), QStringLiteral("FColor(255, 128, 0)"));
    EXPECT_EQ(EditText("edtUnreal"), QStringLiteral("Color(R=255,G=128,B=0,A=0)"));

    // A click on the TColor copy button puts exactly that field's text on the system clipboard.
    QTest::mouseClick(mDialog.findChild<QPushButton*>(QStringLiteral("btnCopyTColor")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("TColor($000080FF)"));
}

TEST_F(ColorPicker, PointerInputAtTheEndsAndOutsideOfEachBar)
{
    QWidget* hue = Widget("pbHueBar");
    QWidget* alpha = Widget("psAlphaBar");
    QWidget* field = Widget("pbColorField");
    // The bars are 276 pixels high, so y runs from 0 to 275, and the expected values below depend
    // on that height.
    ASSERT_EQ(hue->height(), 276);
    SetRgb(255, 0, 0);
    struct Case {
        const char* Name;
        QWidget* Target;
        QPoint Point;
        std::array<int, 3> Hsb;
        const char* Unreal;
    };
    // The cases run in order on one dialog, so each starts from the colour the previous one left.
    // Points past either end clamp to the nearest end. The hue bar goes from 359 at the top to 0
    // at the bottom. The alpha bar goes from 255 down to 0 and leaves HSB alone. The field's x is
    // saturation and its y is brightness counted downwards, so the top left is white.
    const Case cases[] = {
        {"hue above the bar", hue, {17, -10}, {359, 100, 100}, "Color(R=255,G=0,B=4,A=0)"},
        {"hue at the top", hue, {17, 0}, {359, 100, 100}, "Color(R=255,G=0,B=4,A=0)"},
        {"hue in the middle", hue, {17, 137}, {180, 100, 100}, "Color(R=0,G=255,B=255,A=0)"},
        {"hue at the bottom", hue, {17, 275}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=0)"},
        {"hue below the bar", hue, {17, 900}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=0)"},
        {"alpha above the bar", alpha, {17, -3}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=255)"},
        {"alpha in the middle", alpha, {17, 137}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=128)"},
        {"alpha below the bar", alpha, {17, 1000}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=0)"},
        {"field top left and beyond", field, {-5, -5}, {0, 0, 100}, "Color(R=255,G=255,B=255,A=0)"},
        {"field top right", field, {275, 0}, {0, 100, 100}, "Color(R=255,G=0,B=0,A=0)"},
        {"field bottom right and beyond", field, {400, 400}, {0, 100, 0}, "Color(R=0,G=0,B=0,A=0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTest::mousePress(c.Target, Qt::LeftButton, {}, c.Point);
        QTest::mouseRelease(c.Target, Qt::LeftButton, {}, c.Point);
        EXPECT_EQ(Hsb(), c.Hsb);
        EXPECT_EQ(EditText("edtUnreal"), QString::fromLatin1(c.Unreal));
    }
}

TEST_F(ColorPicker, DragFollowsTheLeftButtonOnly)
{
    QWidget* hue = Widget("pbHueBar");
    SetRgb(255, 0, 0);
    // A right-button press must not move the hue, which stays 0 from the red set above.
    QTest::mousePress(hue, Qt::RightButton, {}, QPoint(17, 0));
    EXPECT_EQ(Hsb()[0], 0) << "right button";
    QTest::mousePress(hue, Qt::LeftButton, {}, QPoint(17, 275));
    // A move whose held buttons include the left one continues the drag begun at the bottom,
    // taking the hue to 180 at y 137. The next move holds no button, so its y of 0, which would
    // mean 359, is ignored.
    QMouseEvent held(QEvent::MouseMove, QPointF(17, 137), hue->mapToGlobal(QPointF(17, 137)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hue, &held);
    EXPECT_EQ(Hsb()[0], 180);
    QMouseEvent loose(QEvent::MouseMove, QPointF(17, 0), hue->mapToGlobal(QPointF(17, 0)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(hue, &loose);
    EXPECT_EQ(Hsb()[0], 180) << "a move without the button ends the drag";
    QTest::mouseRelease(hue, Qt::LeftButton, {}, QPoint(17, 0));
    EXPECT_EQ(Hsb()[0], 180) << "no drag left to end";
}

TEST_F(ColorPicker, CurrentColourClickRestoresColourAndAlpha)
{
    // The run starts from (10,20,30) with alpha 77. The script changes both colour and alpha, then
    // a click on the current-colour swatch brings back the start values. So the outputs equal the
    // inputs and the Unreal text ends in A=77.
    TColor color = QNRGB(10, 20, 30);
    QString text;
    std::uint8_t alpha = 0;
    TQNScopedModalRunner runner(Script([this](TfrmColorPicker&) {
        SetRgb(200, 100, 50);
        QTest::mousePress(Widget("psAlphaBar"), Qt::LeftButton, {}, QPoint(17, 0));
        EXPECT_EQ(EditText("edtUnreal"), QStringLiteral("Color(R=200,G=100,B=50,A=255)"));
        QTest::mousePress(Widget("shpCurrentColor"), Qt::LeftButton, {}, QPoint(5, 5));
    }));
    ASSERT_TRUE(mDialog.ExecuteForModify(color, gcifUnreal, text, 77, alpha));
    EXPECT_EQ(color, QNRGB(10, 20, 30));
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(text, QStringLiteral("Color(R=10,G=20,B=30,A=77)"));
    EXPECT_EQ(Widget("shpCurrentColor")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ColorPicker, CaptionsAndTheOkCaptionAreRestoredAfterEachRun)
{
    QStringList seen;
    // Records the title and OK caption as seen inside each run. okCaption() is read between runs,
    // so a caption set for an insert or modify run must be gone before the next run starts.
    TQNScopedModalRunner runner(Script([&seen](TfrmColorPicker& Dialog) {
        seen << Dialog.windowTitle() + QStringLiteral(" / ") +
                    Dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->text();
    }));
    auto okCaption = [this] { return mDialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(); };
    TColor color = clWhite;
    QString text;
    std::uint8_t alpha = 0;
    ASSERT_TRUE(mDialog.ExecuteForInsert(color, gcifDeusEx, text));
    EXPECT_EQ(okCaption(), QStringLiteral("OK"));
    ASSERT_TRUE(mDialog.ExecuteForModify(color, gcifUnreal, text, 0, alpha));
    EXPECT_EQ(okCaption(), QStringLiteral("OK"));
    // A caption passed to Execute goes in parentheses in the title. An empty one leaves the title
    // plain.
    ASSERT_TRUE(mDialog.Execute(color, QStringLiteral("Background Color")));
    ASSERT_TRUE(mDialog.Execute(color, QString()));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Color Picker (Deus Ex Color) / Add Color"),
                                 QStringLiteral("Color Picker (UnrealScript Color) / Modify Color"),
                                 QStringLiteral("Color Picker (Background Color) / OK"),
                                 QStringLiteral("Color Picker / OK")}));
}

TEST_F(ColorPicker, AlphaStaysWithTheFormBetweenRunsButNotAfterEditorOperations)
{
    // Three runs on one dialog. A plain Execute leaves alpha 128 on the form. An insert starts
    // from 0, and its change is undone once it ends. The next plain Execute sees 128 again.
    TColor color = clBlack;
    {
        TQNScopedModalRunner runner(Script([this](TfrmColorPicker&) {
            QTest::mousePress(Widget("psAlphaBar"), Qt::LeftButton, {}, QPoint(17, 137));
        }));
        ASSERT_TRUE(mDialog.Execute(color, QString()));
    }
    EXPECT_EQ(mDialog.UnrealAlpha(), 128);

    QString text;
    {
        TQNScopedModalRunner runner(Script([this](TfrmColorPicker& Dialog) {
            EXPECT_EQ(Dialog.UnrealAlpha(), 0) << "an insert starts from alpha 0";
            QTest::mousePress(Widget("psAlphaBar"), Qt::LeftButton, {}, QPoint(17, 0));
        }));
        ASSERT_TRUE(mDialog.ExecuteForInsert(color, gcifUnreal, text));
    }
    EXPECT_EQ(text, QStringLiteral("Color(R=0,G=0,B=0,A=255)")) << "the alpha bar changes only the Unreal text";
    EXPECT_EQ(color, clBlack);
    EXPECT_EQ(mDialog.UnrealAlpha(), 128) << "the form's own alpha is back";

    TQNScopedModalRunner runner(Script([](TfrmColorPicker& Dialog) { EXPECT_EQ(Dialog.UnrealAlpha(), 128); }));
    ASSERT_TRUE(mDialog.Execute(color, QString()));
}

TEST_F(ColorPicker, CancelLeavesTheColourAndUnsupportedFormatsShowNothing)
{
    TColor color = QNRGB(1, 2, 3);
    QString text = QStringLiteral("old");
    int runs = 0;
    // A rejected run leaves the colour as passed and clears the output text, even though the
    // script changed the spins.
    TQNScopedModalRunner runner(Script(
        [&runs, this](TfrmColorPicker&) {
            ++runs;
            SetRgb(9, 9, 9);
        },
        QDialog::Rejected));
    EXPECT_FALSE(mDialog.ExecuteForInsert(color, gcifDeusEx, text));
    EXPECT_EQ(color, QNRGB(1, 2, 3));
    EXPECT_TRUE(text.isEmpty());
    // A format value outside the insert formats makes the call return false without running the
    // dialog, so runs stays at 1.
    EXPECT_FALSE(mDialog.ExecuteForInsert(color, static_cast<TGameFontColorInsertFormat>(7), text));
    EXPECT_EQ(runs, 1);
}

TEST_F(ColorPicker, SystemColoursStartFromTheirRgbValue)
{
    // The system colour clBtnFace comes back converted by QNColorToRGB with its top byte clear,
    // and InitialColor holds that same converted value.
    TColor color = clBtnFace;
    TQNScopedModalRunner runner(Script(nullptr, QDialog::Accepted));
    ASSERT_TRUE(mDialog.Execute(color, QString()));
    EXPECT_EQ(color, QNColorToRGB(clBtnFace));
    EXPECT_EQ(color & 0xFF000000, 0u);
    EXPECT_EQ(mDialog.InitialColor(), color);
}

TEST_F(ColorPicker, FieldAndHuePictures)
{
    SetRgb(255, 0, 0);
    // For hue 0 the 276x276 field has white at top left, pure red at top right and black along the
    // bottom. The centre, at about half saturation and half brightness, is (128,64,64).
    const QImage& field = mDialog.ColorFieldBitmap();
    ASSERT_EQ(field.size(), QSize(276, 276));
    EXPECT_EQ(Pixel(field, 0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(Pixel(field, 275, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(field, 0, 275), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Pixel(field, 137, 137), (std::array<int, 3>{128, 64, 64}));
    SetHsb(120, 100, 100);
    EXPECT_EQ(Pixel(mDialog.ColorFieldBitmap(), 275, 0), (std::array<int, 3>{0, 255, 0})) << "rebuilt for the hue";

    // The hue strip is 14 pixels wide and runs from 359 degrees at the top to 0 at the bottom. Row
    // 92 lands just short of 240, so it is blue with a trace of green.
    const QImage& hue = mDialog.HueBitmap();
    ASSERT_EQ(hue.size(), QSize(14, 276));
    EXPECT_EQ(Pixel(hue, 0, 0), (std::array<int, 3>{255, 0, 4})) << "the top is 359 degrees";
    EXPECT_EQ(Pixel(hue, 13, 275), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(hue, 5, 92), (std::array<int, 3>{0, 2, 255}));
}

TEST_F(ColorPicker, LayoutFollowsTheFormDesign)
{
    // Geometry is compared to the exact pixel, so moving or resizing any of these controls by one
    // pixel fails the test.
    EXPECT_EQ(mDialog.size(), QSize(476, 510));
    EXPECT_EQ(Widget("pbColorField")->geometry(), QRect(10, 10, 276, 276));
    EXPECT_EQ(Widget("psAlphaBar")->geometry(), QRect(334, 10, 34, 276));
    EXPECT_EQ(Widget("btnOK")->geometry(), QRect(380, 116, 88, 27));
    EXPECT_EQ(Widget("spnBlue")->geometry(), QRect(226, 295, 72, 24));
    EXPECT_EQ(Widget("edtUnreal")->geometry(), QRect(76, 145, 304, 22));
    EXPECT_EQ(Widget("btnCopyUnreal")->geometry(), QRect(386, 145, 70, 22));
    EXPECT_EQ(Spin("spnHue")->maximum(), 359);
    EXPECT_TRUE(mDialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
    EXPECT_EQ(Widget("spnRed")->toolTip(), QStringLiteral("Red component, from 0 to 255."));
}

} // namespace
