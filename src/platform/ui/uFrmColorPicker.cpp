/*
 * A fixed-size colour dialog that keeps one colour as hue, saturation and brightness fractions,
 * together with the RGB value mSelectedColor. A separate alpha byte is used only by the
 * UnrealScript text. Every change goes through ApplyRgbColor or ApplyHueSaturationBrightness,
 * whether it comes from the spins, the field, the bars or the current swatch. Both set the model
 * and call UpdateControlsFromColor, which writes the spins back under bUpdatingControls so that
 * their change handlers do not loop. The field picture is cached and rebuilt only when the hue
 * moves or the box is resized. Execute and its editor variants run the dialog through QNRunModal.
 */
#include "uFrmColorPicker.h"

#include "QNDesignFont.h"
#include "QNModalRunner.h"
#include "QNPaintBox.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Keeps the hue below 1, so the scaled hue in HsbToRgb stays within sectors 0 to 5; 359/360 is
// also the largest value the hue spin can give.
constexpr double MaxHue = 359.0 / 360.0;
// A hue change smaller than this leaves the field picture as it is.
constexpr double HueEpsilon = 0.000001;
constexpr int HueBarMargin = 10; // room for the triangle markers on each side of a bar
// Side in pixels of the checker squares behind the alpha strip.
constexpr int CheckerCell = 5;
// Radius of the ring that marks the chosen point on the field.
constexpr int MarkerRadius = 6;

// Rounds to the nearest integer, halves to even.
int Nearest(double Value)
{
    return static_cast<int>(std::nearbyint(Value));
}

int ChannelByte(double Fraction)
{
    // Clamped first so any fraction gives 0 to 255; adding 0.5 before truncating rounds halves up,
    // so 0.5 gives 128.
    return static_cast<int>(std::clamp(Fraction, 0.0, 1.0) * 255.0 + 0.5);
}

// Splits the hue into six sectors; f is the position inside the sector and p, q, t are the lower
// levels. Example: hue 0.25 with full saturation and brightness gives scaled 1.5, sector 1, f 0.5,
// q 0.5, so RGB (128, 255, 0).
TColor HsbToRgb(double Hue, double Saturation, double Brightness)
{
    double red = Brightness;
    double green = Brightness;
    double blue = Brightness;
    // With no saturation every channel equals the brightness, a grey whatever the hue.
    if (Saturation > 0) {
        const double scaled = Hue * 6.0;
        const int sector = static_cast<int>(std::floor(scaled));
        const double f = scaled - sector;
        const double v = Brightness;
        const double p = v * (1 - Saturation);
        const double q = v * (1 - Saturation * f);
        const double t = v * (1 - Saturation * (1 - f));
        switch (sector) {
        case 0:
            red = v, green = t, blue = p;
            break;
        case 1:
            red = q, green = v, blue = p;
            break;
        case 2:
            red = p, green = v, blue = t;
            break;
        case 3:
            red = p, green = q, blue = v;
            break;
        case 4:
            red = t, green = p, blue = v;
            break;
        // Sector 5 lands here.
        default:
            red = v, green = p, blue = q;
            break;
        }
    }
    return QNRGB(ChannelByte(red), ChannelByte(green), ChannelByte(blue));
}

TColor PureHueColor(double Hue)
{
    // Clamped to MaxHue, so a hue of 1 from the top of the bar is drawn as 359 degrees.
    return HsbToRgb(std::min(Hue, MaxHue), 1.0, 1.0);
}

QString Hex2(int Value)
{
    // Two upper-case hexadecimal digits, zero-padded: 10 gives 0A.
    return QStringLiteral("%1").arg(Value, 2, 16, QLatin1Char('0')).toUpper();
}

QColor ButtonShadowColor()
{
    return QNColorToQColor(clBtnShadow);
}

// The two white triangles with a black outline that mark a bar's value at Y.
void DrawBarMarkers(QPainter& Canvas, int Width, int Y)
{
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::white);
    // Each triangle is 10 pixels tall around Y, the left one pointing inward from x 1 and the
    // right one mirroring it from the far edge.
    Canvas.drawPolygon(QPolygon({QPoint(1, Y - 5), QPoint(8, Y), QPoint(1, Y + 5)}));
    Canvas.drawPolygon(QPolygon({QPoint(Width - 2, Y - 5), QPoint(Width - 9, Y), QPoint(Width - 2, Y + 5)}));
    Canvas.setBrush(Qt::NoBrush);
}

void DrawFrame(QPainter& Canvas, const QRect& Rect)
{
    Canvas.setPen(ButtonShadowColor());
    Canvas.setBrush(Qt::NoBrush);
    // Shrunk by one because a one-pixel outline from drawRect reaches one pixel past the
    // rectangle's right and bottom edges.
    Canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
}

QLabel* MakeLabel(QWidget* Parent, const QString& Name, const QString& Caption, int Left, int Top)
{
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    label->move(Left, Top);
    // Sized to its caption.
    label->adjustSize();
    return label;
}

QSpinBox* MakeSpin(QWidget* Parent, const QString& Name, const QRect& Place, int Maximum, const QString& Hint)
{
    auto* spin = new QSpinBox(Parent);
    spin->setObjectName(Name);
    spin->setGeometry(Place);
    spin->setRange(0, Maximum);
    spin->setToolTip(Hint);
    return spin;
}

TQNPaintBox* MakePaintBox(QWidget* Parent, const QString& Name, const QRect& Place, const QString& Hint)
{
    auto* box = new TQNPaintBox(Parent);
    box->setObjectName(Name);
    box->setGeometry(Place);
    box->setToolTip(Hint);
    return box;
}

struct TFormatRow {
    const char* Name; // control names are lbl/edt/btnCopy + Name
    const char* Caption;
    const char* EditHint;
    const char* ButtonHint;
    const char* InitialText;
};

// Order matters: UpdateFormatFields writes edits 0 to 5 in this order, and CreateControls takes
// Deus Ex at 1 and Unreal at 5 by position.
const TFormatRow kFormatRows[] = {
    {"Hex", "Hex", "HTML-style hexadecimal color.", "Copy the Hex color value to the clipboard.", "#000000"},
    {"DeusEx", "Deus Ex", "Deus Ex special-text color in |cRRGGBB format.",
     "Copy the Deus Ex color value to the clipboard.", "|c000000"},
    {"TColor", "TColor", "Delphi TColor value in native BGR byte order ($00BBGGRR).",
     "Copy the TColor value to the clipboard.", "TColor($00000000)"},
    {"WinApiRgb", "WinAPI", "Windows API RGB macro syntax.", "Copy the WinAPI RGB value to the clipboard.",
     "Winapi.Windows.RGB(0, 0, 0)"},
    {"Cpp", "C++", "Unreal Engine 1 C++ FColor constructor syntax.", "Copy the C++ color value to the clipboard.",
     "FColor(0, 0, 0)"},
    {"Unreal", "Unreal", "UnrealScript Color constructor syntax.",
     "Copy the UnrealScript color value to the clipboard.", "Color(R=0,G=0,B=0,A=0)"},
};

} // namespace

// Each formatter reads the channels after QNColorToRGB; red 255, green 128, blue 0 gives #FF8000.
QString QNColorHexText(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    return QLatin1Char('#') + Hex2(QNGetRValue(rgb)) + Hex2(QNGetGValue(rgb)) + Hex2(QNGetBValue(rgb));
}

QString QNColorDeusExText(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    // The same digits after |c, so the colour above gives |cFF8000.
    return QStringLiteral("|c") + Hex2(QNGetRValue(rgb)) + Hex2(QNGetGValue(rgb)) + Hex2(QNGetBValue(rgb));
}

QString QNColorTColorText(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    // Blue first, as the text shows $00BBGGRR: red 255, green 128, blue 0 gives TColor($000080FF).
    return QStringLiteral("TColor($00") + Hex2(QNGetBValue(rgb)) + Hex2(QNGetGValue(rgb)) + Hex2(QNGetRValue(rgb)) +
           QLatin1Char(')');
}

QString QNColorWinApiRgbText(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    return QStringLiteral("Winapi.Windows.RGB(%1, %2, %3)")
        .arg(QNGetRValue(rgb))
        .arg(QNGetGValue(rgb))
        .arg(QNGetBValue(rgb));
}

QString QNColorCppText(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    return QStringLiteral("FColor(%1, %2, %3)").arg(QNGetRValue(rgb)).arg(QNGetGValue(rgb)).arg(QNGetBValue(rgb));
}

// Alpha comes from the caller because the colour carries none.
QString QNColorUnrealText(TColor Color, std::uint8_t Alpha)
{
    const TColor rgb = QNColorToRGB(Color);
    return QStringLiteral("Color(R=%1,G=%2,B=%3,A=%4)")
        .arg(QNGetRValue(rgb))
        .arg(QNGetGValue(rgb))
        .arg(QNGetBValue(rgb))
        .arg(Alpha);
}

// ---- creation ---------------------------------------------------------------------------------

TfrmColorPicker::TfrmColorPicker(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmColorPicker"));
    setWindowTitle(QStringLiteral("Color Picker (Background Color)"));
    // Fixed size, as CreateControls places every control at absolute coordinates.
    setFixedSize(ClientWidth, ClientHeight);
    setSizeGripEnabled(false);
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), 12);
    setFont(font);
    // BindEvents connects to the pointers CreateControls fills, so the order must stay.
    CreateControls();
    BindEvents();

    // Placeholders only; the update calls below and the paint handlers size them to their boxes.
    mHueBitmap = QImage(1, 1, QImage::Format_RGB32);
    mColorFieldBitmap = QImage(1, 1, QImage::Format_RGB32);
    shpCurrentColor->setCursor(Qt::PointingHandCursor);
    // The hue picture depends only on the bar's size, so it is built here and otherwise only after
    // a resize.
    UpdateHueBitmap();
    // Black has saturation 0, so ApplyRgbColor leaves mHue and the field picture alone; the
    // rebuild after it fills the field for the starting hue.
    ApplyRgbColor(clBlack);
    UpdateColorFieldBitmap();
}

TfrmColorPicker::~TfrmColorPicker() = default;

void TfrmColorPicker::CreateControls()
{
    pbColorField = MakePaintBox(this, QStringLiteral("pbColorField"), QRect(10, 10, 276, 276),
                                QStringLiteral("Choose saturation horizontally and brightness vertically."));
    // Every pixel is painted from the cached picture.
    pbColorField->setAttribute(Qt::WA_OpaquePaintEvent);
    pbHueBar =
        MakePaintBox(this, QStringLiteral("pbHueBar"), QRect(294, 10, 34, 276), QStringLiteral("Choose the hue."));
    psAlphaBar = MakePaintBox(this, QStringLiteral("psAlphaBar"), QRect(334, 10, 34, 276),
                              QStringLiteral("Choose the Alpha component, from 0 to 255."));

    MakeLabel(this, QStringLiteral("lblNew"), QStringLiteral("New"), 412, 10);
    shpNewColor = MakePaintBox(this, QStringLiteral("shpNewColor"), QRect(380, 29, 88, 28),
                               QStringLiteral("The color that will be returned by the dialog."));
    shpCurrentColor = MakePaintBox(this, QStringLiteral("shpCurrentColor"), QRect(380, 56, 88, 28),
                                   QStringLiteral("The original color. Click it to restore the original value."));
    MakeLabel(this, QStringLiteral("lblCurrent"), QStringLiteral("Current"), 404, 88);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(380, 116, 88, 27);
    btnOK->setToolTip(QStringLiteral("Accept the selected color."));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(380, 149, 88, 27);
    btnCancel->setToolTip(QStringLiteral("Close the dialog without changing the color."));
    btnCancel->setAutoDefault(false);

    // Holds the three HSB spins, whose rows below are placed relative to this panel.
    auto* components = new QWidget(this);
    components->setObjectName(QStringLiteral("pnlColorComponents"));
    components->setGeometry(380, 182, 88, 130);
    // Each spin with its label; the HSB spins lie on the components panel.
    struct TSpinRow {
        QSpinBox* TfrmColorPicker::*Field;
        const char* Name; // lbl/spn + Name
        const char* Caption;
        QPoint LabelPlace;
        QRect Place;
        int Maximum;
        const char* Hint;
        bool bOnComponents;
    };
    // Field is a pointer to member, so one loop can both build each spin and store it in its own
    // member.
    static const TSpinRow spins[] = {
        {&TfrmColorPicker::spnHue, "Hue", "Hue", {0, -2}, {0, 16, 88, 24}, 359, "Hue, from 0 to 359 degrees.", true},
        {&TfrmColorPicker::spnSaturation,
         "Saturation",
         "Saturation",
         {0, 43},
         {0, 59, 88, 24},
         100,
         "Saturation, from 0 to 100 percent.",
         true},
        {&TfrmColorPicker::spnBrightness,
         "Brightness",
         "Brightness",
         {0, 86},
         {0, 102, 88, 24},
         100,
         "Brightness, from 0 to 100 percent.",
         true},
        {&TfrmColorPicker::spnRed, "Red", "R", {10, 300}, {24, 295, 72, 24}, 255, "Red component, from 0 to 255.", false},
        {&TfrmColorPicker::spnGreen,
         "Green",
         "G",
         {111, 300},
         {126, 295, 72, 24},
         255,
         "Green component, from 0 to 255.",
         false},
        {&TfrmColorPicker::spnBlue,
         "Blue",
         "B",
         {212, 300},
         {226, 295, 72, 24},
         255,
         "Blue component, from 0 to 255.",
         false},
    };
    for (const TSpinRow& row : spins) {
        QWidget* parent = row.bOnComponents ? components : this;
        const QString name = QString::fromLatin1(row.Name);
        MakeLabel(parent, QStringLiteral("lbl") + name, QString::fromLatin1(row.Caption), row.LabelPlace.x(),
                  row.LabelPlace.y());
        // Stores the spin through the row's member pointer, e.g. spnHue for the first row.
        this->*row.Field =
            MakeSpin(parent, QStringLiteral("spn") + name, row.Place, row.Maximum, QString::fromLatin1(row.Hint));
    }

    auto* formats = new QWidget(this);
    formats->setObjectName(QStringLiteral("pnlFormats"));
    formats->setGeometry(10, 325, 458, 174);
    QLabel* title = MakeLabel(formats, QStringLiteral("lblFormatsTitle"), QStringLiteral("Color formats"), 0, 0);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->adjustSize();
    // The monospace style hint lets Qt pick a fixed-pitch substitute when the family is not
    // installed.
    QFont mono(QNDesignFontFamily(QStringLiteral("Consolas")));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    for (int row = 0; row < FormatRowCount; ++row) {
        const TFormatRow& spec = kFormatRows[row];
        const QString name = QString::fromLatin1(spec.Name);
        // Rows sit 25 pixels apart below the title: row 2 is at 74, and its edit and button 4
        // pixels higher to line up with the label text.
        const int top = 24 + 25 * row;
        MakeLabel(formats, QStringLiteral("lbl") + name, QString::fromLatin1(spec.Caption), 0, top);
        auto* edit = new QLineEdit(QString::fromLatin1(spec.InitialText), formats);
        edit->setObjectName(QStringLiteral("edt") + name);
        edit->setGeometry(76, top - 4, 304, 22);
        edit->setReadOnly(true);
        edit->setFont(mono);
        edit->setToolTip(QString::fromLatin1(spec.EditHint));
        // The dialog's eventFilter selects all of the edit's text when it gains focus.
        edit->installEventFilter(this);
        auto* button = new QPushButton(QStringLiteral("Copy"), formats);
        button->setObjectName(QStringLiteral("btnCopy") + name);
        button->setGeometry(386, top - 4, 70, 22);
        button->setToolTip(QString::fromLatin1(spec.ButtonHint));
        button->setAutoDefault(false);
        mFormatEdits[std::size_t(row)] = edit;
        mCopyButtons[std::size_t(row)] = button;
    }
    // By position in kFormatRows: 1 is Deus Ex, 5 is Unreal.
    edtDeusEx = mFormatEdits[1];
    edtUnreal = mFormatEdits[5];

    // The painted parts take no keyboard focus; the rest follows the form's reading order.
    QWidget* chain[] = {btnOK, btnCancel, spnHue, spnSaturation, spnBrightness, spnRed, spnGreen, spnBlue};
    // Links each neighbouring pair, which gives one chain from btnOK to spnBlue.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    QWidget* previous = spnBlue;
    // Continues from spnBlue through each row's edit and then its Copy button.
    for (int row = 0; row < FormatRowCount; ++row) {
        setTabOrder(previous, mFormatEdits[std::size_t(row)]);
        setTabOrder(mFormatEdits[std::size_t(row)], mCopyButtons[std::size_t(row)]);
        previous = mCopyButtons[std::size_t(row)];
    }
}

void TfrmColorPicker::BindEvents()
{
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each group of spins feeds its own model path; both handlers ignore the changes the dialog
    // makes while writing the spins.
    for (QSpinBox* spin : {spnRed, spnGreen, spnBlue})
        connect(spin, &QSpinBox::valueChanged, this, [this] { spnRgbChange(); });
    for (QSpinBox* spin : {spnHue, spnSaturation, spnBrightness})
        connect(spin, &QSpinBox::valueChanged, this, [this] { spnHueSaturationBrightnessChange(); });
    // row is captured by value, so each button copies its own row's text.
    for (int row = 0; row < FormatRowCount; ++row)
        connect(mCopyButtons[std::size_t(row)], &QPushButton::clicked, this, [this, row] { btnCopyFormatClick(row); });

    pbColorField->OnPaint = [this](TQNPaintBox&, QPainter& Canvas) { pbColorFieldPaint(Canvas); };
    pbHueBar->OnPaint = [this](TQNPaintBox&, QPainter& Canvas) { pbHueBarPaint(Canvas); };
    psAlphaBar->OnPaint = [this](TQNPaintBox&, QPainter& Canvas) { psAlphaBarPaint(Canvas); };
    // The swatches paint straight from the model: new from mSelectedColor, current from
    // mInitialColor.
    shpNewColor->OnPaint = [this](TQNPaintBox& Box, QPainter& Canvas) {
        Canvas.fillRect(Box.rect(), QNColorToQColor(mSelectedColor));
        DrawFrame(Canvas, Box.rect());
    };
    shpCurrentColor->OnPaint = [this](TQNPaintBox& Box, QPainter& Canvas) {
        Canvas.fillRect(Box.rect(), QNColorToQColor(mInitialColor));
        DrawFrame(Canvas, Box.rect());
    };
    shpCurrentColor->OnMouseDown = [this](TQNPaintBox&, QMouseEvent& Event) { shpCurrentColorMouseDown(Event); };

    // One drag protocol for the field and both bars: the press starts it (Qt keeps sending
    // the moves to the pressed widget while the button is down), a move without the left
    // button or the release ends it.
    auto bindDrag = [](TQNPaintBox* Box, bool& bDragging, std::function<void(const QPoint&)> Apply) {
        // Moves without a button come too, so that a release missed elsewhere ends the drag.
        Box->setMouseTracking(true);
        // The flag is a dialog member captured by reference, so it outlives bindDrag; Apply is
        // copied into each handler.
        Box->OnMouseDown = [&bDragging, Apply](TQNPaintBox& Sender, QMouseEvent& Event) {
            if (Event.button() != Qt::LeftButton)
                return;
            // A press applies at once, so a single click selects without any move.
            bDragging = true;
            Apply(Event.position().toPoint());
            Sender.update();
        };
        Box->OnMouseMove = [&bDragging, Apply](TQNPaintBox& Sender, QMouseEvent& Event) {
            if (!bDragging)
                return;
            // The button was released where the handlers did not see it, so the drag ends without
            // applying this point.
            if (!Event.buttons().testFlag(Qt::LeftButton)) {
                bDragging = false;
                return;
            }
            Apply(Event.position().toPoint());
            Sender.update();
        };
        Box->OnMouseUp = [&bDragging, Apply](TQNPaintBox& Sender, QMouseEvent& Event) {
            if (bDragging && Event.button() == Qt::LeftButton) {
                Apply(Event.position().toPoint());
                Sender.update();
            }
            // Cleared for any button, so any release ends a drag.
            bDragging = false;
        };
    };
    // Each box has its own flag, so a drag in one never moves another.
    bindDrag(pbColorField, bDraggingColorField, [this](const QPoint& Point) { ApplyColorFieldPoint(Point); });
    bindDrag(pbHueBar, bDraggingHue, [this](const QPoint& Point) { ApplyHuePoint(Point.y()); });
    bindDrag(psAlphaBar, bDraggingAlpha, [this](const QPoint& Point) { ApplyAlphaPoint(Point.y()); });
}

// ---- runs -------------------------------------------------------------------------------------

bool TfrmColorPicker::Execute(TColor& AColor, const QString& AColorName)
{
    setWindowTitle(AColorName.isEmpty() ? QStringLiteral("Color Picker")
                                        : QStringLiteral("Color Picker (%1)").arg(AColorName));
    // Kept for the current swatch; a click on it restores this colour.
    mInitialColor = QNColorToRGB(AColor);
    // Saved likewise, so a click on the current swatch also restores the alpha.
    mInitialUnrealAlpha = mUnrealAlpha;
    ApplyRgbColor(mInitialColor);
    // AColor is written only when the dialog is accepted.
    if (QNRunModal(*this) != QDialog::Accepted)
        return false;
    AColor = mSelectedColor;
    return true;
}

bool TfrmColorPicker::ExecuteForInsert(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText)
{
    // Insert starts at alpha 0 and drops the alpha chosen.
    std::uint8_t alpha = 0;
    return ExecuteForEditorOperation(AColor, AFormat, AText, 0, alpha, QStringLiteral("Add Color"));
}

bool TfrmColorPicker::ExecuteForModify(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText,
                                       std::uint8_t AUnrealAlpha)
{
    std::uint8_t alpha = 0;
    // For callers that don't need the chosen alpha: it goes into a local and is dropped.
    return ExecuteForModify(AColor, AFormat, AText, AUnrealAlpha, alpha);
}

bool TfrmColorPicker::ExecuteForModify(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText,
                                       std::uint8_t AUnrealAlpha, std::uint8_t& ASelectedUnrealAlpha)
{
    return ExecuteForEditorOperation(AColor, AFormat, AText, AUnrealAlpha, ASelectedUnrealAlpha,
                                     QStringLiteral("Modify Color"));
}

bool TfrmColorPicker::ExecuteForEditorOperation(TColor& AColor, TGameFontColorInsertFormat AFormat, QString& AText,
                                                std::uint8_t AInitialAlpha, std::uint8_t& ASelectedAlpha,
                                                const QString& AOkCaption)
{
    // Reset first, so a cancelled or refused run leaves empty text and the starting alpha.
    AText.clear();
    ASelectedAlpha = AInitialAlpha;
    QString colorName;
    switch (AFormat) {
    case gcifDeusEx:
        colorName = QStringLiteral("Deus Ex Color");
        break;
    case gcifUnreal:
        colorName = QStringLiteral("UnrealScript Color");
        break;
    // Only Deus Ex and UnrealScript have a text to return; any other format is refused without
    // showing the dialog.
    default:
        qWarning("Unsupported editor color format.");
        return false;
    }
    // The caption and alpha are put back after the run, so a later plain Execute shows OK and
    // keeps its own alpha.
    const QString savedCaption = btnOK->text();
    const std::uint8_t savedAlpha = mUnrealAlpha;
    btnOK->setText(AOkCaption);
    mUnrealAlpha = AInitialAlpha;
    const bool bAccepted = Execute(AColor, colorName);
    if (bAccepted) {
        ASelectedAlpha = mUnrealAlpha;
        // Read from the format edit that UpdateFormatFields last filled from the accepted colour
        // and alpha.
        AText = (AFormat == gcifDeusEx ? edtDeusEx : edtUnreal)->text();
    }
    btnOK->setText(savedCaption);
    mUnrealAlpha = savedAlpha;
    return bAccepted;
}

// ---- colour model -----------------------------------------------------------------------------

void TfrmColorPicker::ApplyRgbColor(TColor AColor)
{
    const TColor rgb = QNColorToRGB(AColor);
    const double red = QNGetRValue(rgb) / 255.0;
    const double green = QNGetGValue(rgb) / 255.0;
    const double blue = QNGetBValue(rgb) / 255.0;
    const double largest = std::max({red, green, blue});
    const double smallest = std::min({red, green, blue});
    const double difference = largest - smallest;
    // Spread over the largest channel; black gives 0 instead of a division by zero.
    const double saturation = largest == 0 ? 0.0 : difference / largest;
    double hue = 0;
    // Hue in sixths from whichever channel is largest: red 255, green 128, blue 0 gives (0.502 -
    // 0) / 1 = 0.502, divided by 6 about 0.084, 30 degrees.
    if (difference != 0) {
        if (red == largest)
            hue = (green - blue) / difference;
        else if (green == largest)
            hue = (blue - red) / difference + 2;
        else
            hue = (red - green) / difference + 4;
        hue /= 6;
        // Only the red branch goes below 0, when blue exceeds green; it is wrapped into 0 to 1.
        if (hue < 0)
            hue += 1;
    }
    // Greys have no hue of their own: the bar stays where it was.
    if (saturation > 0) {
        // Only a real hue change rebuilds the field picture, the costly part.
        const bool bHueChanged = std::abs(hue - mHue) > HueEpsilon;
        mHue = hue;
        if (bHueChanged)
            UpdateColorFieldBitmap();
    }
    mSaturation = saturation;
    // Brightness is the largest channel.
    mBrightness = largest;
    mSelectedColor = rgb;
    UpdateControlsFromColor();
}

void TfrmColorPicker::ApplyHueSaturationBrightness(double AHue, double ASaturation, double ABrightness)
{
    // Hue is clamped to MaxHue so HsbToRgb stays in its six sectors.
    const double hue = std::clamp(AHue, 0.0, MaxHue);
    const bool bHueChanged = std::abs(hue - mHue) > HueEpsilon;
    mHue = hue;
    mSaturation = std::clamp(ASaturation, 0.0, 1.0);
    mBrightness = std::clamp(ABrightness, 0.0, 1.0);
    // Derived from the clamped values, so the RGB value and the spins agree.
    mSelectedColor = HsbToRgb(mHue, mSaturation, mBrightness);
    if (bHueChanged)
        UpdateColorFieldBitmap();
    UpdateControlsFromColor();
}

int TfrmColorPicker::HueDegrees() const
{
    // Clamped because rounding can reach 360: red 255, green 0, blue 1 gives about 359.8 degrees,
    // held at 359.
    return std::clamp(Nearest(mHue * 360), 0, 359);
}

void TfrmColorPicker::UpdateControlsFromColor()
{
    // setValue below fires valueChanged, and both spin handlers check this flag and return, so
    // writing the spins never feeds back into the model.
    if (bUpdatingControls)
        return;
    bUpdatingControls = true;
    spnHue->setValue(HueDegrees());
    spnSaturation->setValue(std::clamp(Nearest(mSaturation * 100), 0, 100));
    spnBrightness->setValue(std::clamp(Nearest(mBrightness * 100), 0, 100));
    spnRed->setValue(QNGetRValue(mSelectedColor));
    spnGreen->setValue(QNGetGValue(mSelectedColor));
    spnBlue->setValue(QNGetBValue(mSelectedColor));
    shpNewColor->update();
    shpCurrentColor->update();
    // The format texts and every painted box refresh from the same model.
    UpdateFormatFields();
    pbColorField->update();
    pbHueBar->update();
    psAlphaBar->update();
    bUpdatingControls = false;
}

void TfrmColorPicker::UpdateFormatFields()
{
    mFormatEdits[0]->setText(QNColorHexText(mSelectedColor));
    mFormatEdits[1]->setText(QNColorDeusExText(mSelectedColor));
    mFormatEdits[2]->setText(QNColorTColorText(mSelectedColor));
    mFormatEdits[3]->setText(QNColorWinApiRgbText(mSelectedColor));
    mFormatEdits[4]->setText(QNColorCppText(mSelectedColor));
    mFormatEdits[5]->setText(QNColorUnrealText(mSelectedColor, mUnrealAlpha));
}

void TfrmColorPicker::spnRgbChange()
{
    if (bUpdatingControls)
        return;
    // Masked to a byte; the spins' range already keeps each value in 0 to 255.
    ApplyRgbColor(QNRGB(spnRed->value() & 0xFF, spnGreen->value() & 0xFF, spnBlue->value() & 0xFF));
}

void TfrmColorPicker::spnHueSaturationBrightnessChange()
{
    if (bUpdatingControls)
        return;
    // Spin units back to fractions: 180, 50 and 100 give 0.5, 0.5 and 1.
    ApplyHueSaturationBrightness(spnHue->value() / 360.0, spnSaturation->value() / 100.0,
                                 spnBrightness->value() / 100.0);
}

// ---- pictures ---------------------------------------------------------------------------------

void TfrmColorPicker::UpdateColorFieldBitmap()
{
    // At least 1x1, so the image stays valid before the box has a size.
    const int width = std::max(1, pbColorField->width());
    const int height = std::max(1, pbColorField->height());
    // Reallocated only when the size differs; otherwise the pixels are overwritten in place.
    if (mColorFieldBitmap.size() != QSize(width, height))
        mColorFieldBitmap = QImage(width, height, QImage::Format_RGB32);
    const TColor pure = PureHueColor(mHue);
    const double hueChannels[3] = {double(QNGetRValue(pure)), double(QNGetGValue(pure)), double(QNGetBValue(pure))};
    for (int y = 0; y < height; ++y) {
        // The top row has full brightness and the bottom row is black.
        const double v = height < 2 ? 1.0 : 1.0 - double(y) / (height - 1);
        auto* row = reinterpret_cast<QRgb*>(mColorFieldBitmap.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The left column has no saturation and the right column is the pure hue.
            const double s = width < 2 ? 0.0 : double(x) / (width - 1);
            int channels[3];
            // Blends from 255 toward the pure hue's channel by s, then scales by v: with a red hue
            // on the 276-pixel field, x 275 and y 0 give (255, 0, 0), and the last row gives
            // black.
            for (int c = 0; c < 3; ++c)
                channels[c] = std::clamp(Nearest(((hueChannels[c] - 255) * s + 255) * v), 0, 255);
            row[x] = qRgb(channels[0], channels[1], channels[2]);
        }
    }
}

void TfrmColorPicker::UpdateHueBitmap()
{
    // Narrower than the bar by the margin on each side, where the markers are drawn.
    const int width = std::max(1, pbHueBar->width() - 2 * HueBarMargin);
    const int height = std::max(1, pbHueBar->height());
    if (mHueBitmap.size() != QSize(width, height))
        mHueBitmap = QImage(width, height, QImage::Format_RGB32);
    for (int i = 0; i < height; ++i) {
        // The bottom row is hue 0 and the top row is hue 1, held at MaxHue, with even steps
        // between.
        const double hue = height < 2 ? 0.0 : double(height - i - 1) / (height - 1);
        const TColor color = PureHueColor(hue >= 1 ? MaxHue : hue);
        const QRgb pixel = qRgb(QNGetRValue(color), QNGetGValue(color), QNGetBValue(color));
        auto* row = reinterpret_cast<QRgb*>(mHueBitmap.scanLine(i));
        // Every pixel in a row has the same colour.
        std::fill(row, row + width, pixel);
    }
}

void TfrmColorPicker::pbColorFieldPaint(QPainter& Canvas)
{
    const int width = pbColorField->width();
    const int height = pbColorField->height();
    // Rebuilt here if the box has been resized since the last build.
    if (mColorFieldBitmap.size() != QSize(std::max(1, width), std::max(1, height)))
        UpdateColorFieldBitmap();
    Canvas.drawImage(0, 0, mColorFieldBitmap);
    // Inverts ApplyColorFieldPoint's mapping: saturation across, brightness down from the top.
    const int x = Nearest(mSaturation * (width - 1));
    const int y = Nearest((1 - mBrightness) * (height - 1));
    Canvas.setRenderHint(QPainter::Antialiasing, true);
    Canvas.setBrush(Qt::NoBrush);
    // A 3-pixel black ring under a 1-pixel white one stays visible on both light and dark parts of
    // the field.
    Canvas.setPen(QPen(Qt::black, 3));
    Canvas.drawEllipse(QPoint(x, y), MarkerRadius, MarkerRadius);
    Canvas.setPen(QPen(Qt::white, 1));
    Canvas.drawEllipse(QPoint(x, y), MarkerRadius, MarkerRadius);
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    DrawFrame(Canvas, pbColorField->rect());
}

void TfrmColorPicker::pbHueBarPaint(QPainter& Canvas)
{
    const int width = pbHueBar->width();
    const int height = pbHueBar->height();
    if (mHueBitmap.width() != std::max(1, width - 2 * HueBarMargin) || mHueBitmap.height() != std::max(1, height))
        UpdateHueBitmap();
    Canvas.drawImage(HueBarMargin, 0, mHueBitmap);
    DrawFrame(Canvas, QRect(HueBarMargin, 0, width - 2 * HueBarMargin, height));
    // The marker inverts the bar's mapping: hue 0 at the bottom, MaxHue at the top.
    DrawBarMarkers(Canvas, width, Nearest((1 - mHue) * (height - 1)));
}

void TfrmColorPicker::psAlphaBarPaint(QPainter& Canvas)
{
    const int width = psAlphaBar->width();
    const int height = psAlphaBar->height();
    const QRect area(HueBarMargin, 0, std::max(0, width - 2 * HueBarMargin), height);
    if (area.width() > 0 && area.height() > 0) {
        // Built anew on each paint, since it depends on the colour as well as the size.
        QImage strip(area.size(), QImage::Format_RGB32);
        const int colour[3] = {QNGetRValue(mSelectedColor), QNGetGValue(mSelectedColor), QNGetBValue(mSelectedColor)};
        for (int y = 0; y < area.height(); ++y) {
            // Alpha 255 at the top and 0 at the bottom, the same mapping ApplyAlphaPoint reads
            // back.
            const int alpha = height < 2 ? 255 : Nearest((1 - double(y) / (height - 1)) * 255);
            auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                // Alternating 5-pixel cells of white and silver (192) make the checkerboard.
                const bool bSilver = ((x / CheckerCell) + (y / CheckerCell)) % 2 == 1;
                const int background = bSilver ? 192 : 255;
                int channels[3];
                // Integer blend with rounding: background 255, colour channel 0 and alpha 128 give
                // (255 * 127 + 127) / 255 = 127.
                for (int c = 0; c < 3; ++c)
                    channels[c] = (background * (255 - alpha) + colour[c] * alpha + 127) / 255;
                row[x] = qRgb(channels[0], channels[1], channels[2]);
            }
        }
        Canvas.drawImage(area.topLeft(), strip);
    }
    DrawFrame(Canvas, area);
    DrawBarMarkers(Canvas, width, Nearest((1 - mUnrealAlpha / 255.0) * (height - 1)));
}

// ---- pointer input ----------------------------------------------------------------------------

void TfrmColorPicker::ApplyColorFieldPoint(const QPoint& Point)
{
    const int width = pbColorField->width();
    const int height = pbColorField->height();
    // Clamped so a drag outside the box stops at its edge.
    const int x = std::clamp(Point.x(), 0, std::max(0, width - 1));
    const int y = std::clamp(Point.y(), 0, std::max(0, height - 1));
    const double saturation = width < 2 ? 0.0 : double(x) / (width - 1);
    const double brightness = height < 2 ? 1.0 : 1.0 - double(y) / (height - 1);
    ApplyHueSaturationBrightness(mHue, saturation, brightness);
}

void TfrmColorPicker::ApplyHuePoint(int Y)
{
    const int height = pbHueBar->height();
    const int y = std::clamp(Y, 0, std::max(0, height - 1));
    // Rounded to whole degrees, values the hue spin can show: on the 276-pixel bar, y 0 gives
    // 359/360 and y 275 gives 0.
    const double hue = height < 2 ? 0.0 : Nearest((1 - double(y) / (height - 1)) * 359) / 360.0;
    ApplyHueSaturationBrightness(hue, mSaturation, mBrightness);
}

void TfrmColorPicker::ApplyAlphaPoint(int Y)
{
    const int height = psAlphaBar->height();
    const int y = std::clamp(Y, 0, std::max(0, height - 1));
    // Rounded over the bar's height to 0 to 255; y 0 gives 255.
    mUnrealAlpha = static_cast<std::uint8_t>(height < 2 ? 255 : Nearest((1 - double(y) / (height - 1)) * 255));
    // The colour itself is unchanged: only its texts and the bar.
    UpdateFormatFields();
    psAlphaBar->update();
}

void TfrmColorPicker::shpCurrentColorMouseDown(QMouseEvent& Event)
{
    if (Event.button() != Qt::LeftButton)
        return;
    // Alpha is restored first, so the texts ApplyRgbColor writes already carry it.
    mUnrealAlpha = mInitialUnrealAlpha;
    ApplyRgbColor(mInitialColor);
}

void TfrmColorPicker::btnCopyFormatClick(int Row)
{
    QLineEdit* edit = mFormatEdits[std::size_t(Row)];
    // The edit is then focused and selected, which shows what was copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(edit->text());
    edit->setFocus();
    edit->selectAll();
}

bool TfrmColorPicker::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusIn) {
        // A FocusIn on any of the format edits schedules that edit's selectAll.
        for (QLineEdit* edit : mFormatEdits) {
            // After the click that focused it has placed the cursor.
            if (edit == Watched)
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
    }
    // The event always passes on; the filter only adds the selection.
    return QDialog::eventFilter(Watched, Event);
}
