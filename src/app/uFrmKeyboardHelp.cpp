#include "uFrmKeyboardHelp.h"

#include "QNDesignFont.h"
#include "QNModalRunner.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int HelpClientWidth = 612;
constexpr int HelpClientHeight = 395;
constexpr int HelpMinClientWidth = 620;
constexpr int HelpMinClientHeight = 420;
constexpr int BottomRowHeight = 44;
constexpr int TextPixels = 13;

// Consolas where it exists, else Courier New, else the desktop's fixed-width font: the help
// text lines up in columns only in a fixed-width face.
QFont ShortcutsFont()
{
    const bool bConsolas = QFontDatabase::hasFamily(QStringLiteral("Consolas"));
    return QNDesignFont(bConsolas ? QStringLiteral("Consolas") : QStringLiteral("Courier New"), TextPixels);
}

} // namespace

TfrmKeyboardHelp::TfrmKeyboardHelp(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmKeyboardHelp"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setMinimumSize(HelpMinClientWidth, HelpMinClientHeight);
    resize(qMax(HelpClientWidth, HelpMinClientWidth), qMax(HelpClientHeight, HelpMinClientHeight));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    memShortcuts = new QPlainTextEdit(this);
    memShortcuts->setObjectName(QStringLiteral("memShortcuts"));
    memShortcuts->setReadOnly(true);
    memShortcuts->setLineWrapMode(QPlainTextEdit::NoWrap);
    memShortcuts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memShortcuts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memShortcuts->setFont(ShortcutsFont());
    layout->addWidget(memShortcuts, 1);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(BottomRowHeight);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(8, 8, 8, 8);
    row->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), bottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    row->addWidget(btnClose);
    layout->addWidget(bottom);
    // Esc closes as well: the dialog's own cancel key.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmKeyboardHelp::Execute(const QStringList& ALines)
{
    memShortcuts->setPlainText(ALines.join(QLatin1Char('\n')));
    QTextCursor cursor = memShortcuts->textCursor();
    cursor.movePosition(QTextCursor::Start);
    memShortcuts->setTextCursor(cursor);
    FitWidthToLines(ALines);
    QNRunModal(*this);
}

void TfrmKeyboardHelp::FitWidthToLines(const QStringList& ALines)
{
    // A fixed-width face wider than the one the window was laid out for would push the ends of
    // the longest lines under the right edge: the window widens to show every line whole, as
    // far as the screen allows.
    const QFontMetricsF metrics(memShortcuts->font());
    qreal widest = 0;
    for (const QString& line : ALines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Around the text: the memo's frame and its vertical scroll bar (the memo spans the window);
    // inside, the document's margin on both sides and the caret's pixel.
    const int around = 2 * memShortcuts->frameWidth() +
                       memShortcuts->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memShortcuts);
    const int text = qCeil(widest + 2 * memShortcuts->document()->documentMargin()) + 1;
    int wanted = std::max(width(), around + text);
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}
