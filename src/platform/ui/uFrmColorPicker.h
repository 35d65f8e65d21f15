#pragma once
// The modal colour picker: a saturation/brightness field, a hue bar and an alpha bar, RGB and
// HSB spin edits, the new and the starting colour side by side, and six read-only text forms
// of the colour with Copy buttons. Callers create a form, run one Execute... operation and
// free it; the alpha stays with the form object between runs. Colours cross the API as
// 0x00BBGGRR values (system colours are resolved on entry). Runs go through QNRunModal.
// UI thread only.

#include "QNColor.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPushButton;
class QSpinBox;
class TQNPaintBox;

// The form in which the dialog returns a colour for a script.
enum TGameFontColorInsertFormat : std::uint8_t {
    gcifDeusEx, // "|cRRGGBB"
    gcifUnreal, // "Color(R=%d,G=%d,B=%d,A=%d)"
};

// The six text forms of a colour (hexadecimal digits in upper case).
QString QNColorHexText(TColor Color);                        // "#RRGGBB"
QString QNColorDeusExText(TColor Color);                     // "|cRRGGBB"
QString QNColorTColorText(TColor Color);                     // "TColor($00BBGGRR)"
QString QNColorWinApiRgbText(TColor Color);                  // "Winapi.Windows.RGB(r, g, b)"
QString QNColorCppText(TColor Color);                        // "FColor(r, g, b)"
QString QNColorUnrealText(TColor Color, std::uint8_t Alpha); // "Color(R=r,G=g,B=b,A=a)"

class TfrmColorPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 476;
    static constexpr int ClientHeight = 510;

    explicit TfrmColorPicker(QWidget* AOwner = nullptr);
    ~TfrmColorPicker() override;

    // Caption "Color Picker (<name>)", or "Color Picker" for an empty name. Starts from the
    // colour (and the form's current alpha). On OK the colour is the chosen one and the result
    // True; on Cancel the colour is left alone.
    bool Execute(TColor& AColor, const QString& AColorName);
    // The editor's insert: OK captioned "Add Color", alpha 0; on OK the text is the colour in
    // the format's form.
    bool ExecuteForInsert(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText);
    // The editor's modify: OK captioned "Modify Color", starting from the given alpha; the
    // second form also returns the chosen alpha.
    bool ExecuteForModify(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText,
                          std::uint8_t AUnrealAlpha);
    bool ExecuteForModify(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText, std::uint8_t AUnrealAlpha,
                          std::uint8_t& ASelectedUnrealAlpha);

    TColor SelectedColor() const { return mSelectedColor; }
    TColor InitialColor() const { return mInitialColor; }
    std::uint8_t UnrealAlpha() const { return mUnrealAlpha; }
    // Fractions 0 to 1.
    double Hue() const { return mHue; }
    double Saturation() const { return mSaturation; }
    double Brightness() const { return mBrightness; }
    // The cached pictures of the field (for the current hue) and of the hue bar.
    const QImage& ColorFieldBitmap() const { return mColorFieldBitmap; }
    const QImage& HueBitmap() const { return mHueBitmap; }

private:
    void CreateControls();
    void BindEvents();
    bool ExecuteForEditorOperation(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText,
                                   std::uint8_t AInitialAlpha, std::uint8_t& ASelectedAlpha, const QString& AOkCaption);

    void ApplyRgbColor(TColor AColor);
    void ApplyHueSaturationBrightness(double AHue, double ASaturation, double ABrightness);
    void UpdateControlsFromColor();
    void UpdateFormatFields();
    void UpdateColorFieldBitmap();
    void UpdateHueBitmap();
    int HueDegrees() const;

    void ApplyColorFieldPoint(const QPoint& Point);
    void ApplyHuePoint(int Y);
    void ApplyAlphaPoint(int Y);

    void pbColorFieldPaint(QPainter& Canvas);
    void pbHueBarPaint(QPainter& Canvas);
    void psAlphaBarPaint(QPainter& Canvas);
    void spnRgbChange();
    void spnHueSaturationBrightnessChange();
    void shpCurrentColorMouseDown(QMouseEvent& Event);
    void btnCopyFormatClick(int Row);
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    TColor mSelectedColor = clBlack;
    TColor mInitialColor = clBlack;
    std::uint8_t mUnrealAlpha = 0;
    std::uint8_t mInitialUnrealAlpha = 0;
    double mHue = 0;
    double mSaturation = 0;
    double mBrightness = 0;
    QImage mColorFieldBitmap;
    QImage mHueBitmap;
    bool bUpdatingControls = false;
    bool bDraggingColorField = false;
    bool bDraggingHue = false;
    bool bDraggingAlpha = false;

    TQNPaintBox* pbColorField = nullptr;
    TQNPaintBox* pbHueBar = nullptr;
    TQNPaintBox* psAlphaBar = nullptr;
    TQNPaintBox* shpNewColor = nullptr;
    TQNPaintBox* shpCurrentColor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QSpinBox* spnHue = nullptr;
    QSpinBox* spnSaturation = nullptr;
    QSpinBox* spnBrightness = nullptr;
    QSpinBox* spnRed = nullptr;
    QSpinBox* spnGreen = nullptr;
    QSpinBox* spnBlue = nullptr;
    // Rows: Hex, Deus Ex, TColor, WinAPI RGB, C++, Unreal.
    static constexpr int FormatRowCount = 6;
    std::array<QLineEdit*, FormatRowCount> mFormatEdits{};
    std::array<QPushButton*, FormatRowCount> mCopyButtons{};
    QLineEdit* edtDeusEx = nullptr;
    QLineEdit* edtUnreal = nullptr;
};
