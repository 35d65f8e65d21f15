/*
 * Lists a document manager's modified documents in a four-column tree with a check box on each
 * row, and lets the user save the checked ones, discard all, or cancel. Execute resets the result
 * to Cancel, has LoadDocuments fill both the model and mDocuments in the same order, then runs the
 * dialog modally. Finish stores the chosen result before closing the dialog, so Execute can return
 * it. Row N of the model always stands for mDocuments[N], which is the rule
 * CollectCheckedDocuments relies on. Column widths are recomputed on every load and resize, so the
 * path column fills whatever space is left.
 */
#include "uFrmSaveModifiedDocuments.h"

#include "QNDesignFont.h"
#include "QNModalRunner.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNClassicListStyle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int MessagePanelHeight = 42;
constexpr int ButtonPanelHeight = 42;
constexpr int ButtonHeight = 25;
constexpr int ButtonTop = 8;
constexpr int FontPixels = 12;
constexpr int MinimumClientWidth = 624;
// The smallest client size the dialog accepts; resizing below it is refused, so the path column
// never has to shrink below this.
constexpr int MinimumClientHeight = 222;

// The designed title, width and minimum of one tree column, in model column order.
struct TColumn {
    const char* Title;
    int Width;
    int Minimum;
};
constexpr TColumn Columns[] = {
    {"Document", 220, 120},
    {"Kind", 100, 80},
    {"Last modified", 150, 120},
    {"Full path", 420, 160},
};
// The path column takes what the other three and their margins leave.
constexpr int FixedColumnsWidth = 482;
// The path column never gets narrower than this, even when the other columns already fill the
// tree; the header then scrolls.
constexpr int MinimumPathColumnWidth = 180;

// Text colours for the three special row states; RowTextColor chooses among them.
const QColor UntitledTextColor(128, 128, 0); // olive
const QColor MissingTextColor(128, 0, 0);    // maroon
const QColor ReadOnlyTextColor(128, 128, 128);

// Every dialog button is made here with the same height and autoDefault off, so only the button
// set with setDefault answers Enter.
QPushButton* MakeButton(const QString& Caption, const char* Name, int Width, QWidget* Parent)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    // At least the designed width; wider where the font (a substitute for the designed one)
    // needs it, so that no caption is cut.
    button->setMinimumWidth(Width);
    button->setFixedHeight(ButtonHeight);
    button->setAutoDefault(false);
    return button;
}

// The locale's short date and its long time without the time zone.
QString LocalTimeText(const QDateTime& Time)
{
    // Qt long time formats may end in a time-zone token made of one or more 't' letters; the regex
    // strips that token and the whitespace around it, so "h:mm:ss AP t" becomes "h:mm:ss AP".
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    return locale.toString(Time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(Time.time(), timeFormat);
}

// The checks run in order and the first match wins, so an untitled read-only document is olive,
// not grey. An invalid QColor means the row keeps the view's default text colour.
QColor RowTextColor(const TQNDocument* ADocument)
{
    if (ADocument->IsUntitled())
        return UntitledTextColor;
    if (!QFileInfo::exists(ADocument->FileName()))
        return MissingTextColor;
    if (ADocument->ReadOnlyDocument())
        return ReadOnlyTextColor;
    return {};
}

} // namespace

TfrmSaveModifiedDocuments::TfrmSaveModifiedDocuments(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSaveModifiedDocuments"));
    setWindowTitle(QStringLiteral("Save modified documents"));
    QFont dialogFont = QNDesignFont(QStringLiteral("Segoe UI"), FontPixels);
    setFont(dialogFont);
    // Starts at the designed client size; the tree and path column then take up any extra size.
    resize(ClientWidth, ClientHeight);
    setMinimumSize(MinimumClientWidth, MinimumClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFixedHeight(MessagePanelHeight);
    auto* messageLayout = new QHBoxLayout(pnlMessage);
    messageLayout->setContentsMargins(8, 0, 8, 0);
    lblMessage = new QLabel(pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMessage->setText(QStringLiteral("The following documents have unsaved changes. Select documents to save "
                                       "before closing."));
    messageLayout->addWidget(lblMessage);
    layout->addWidget(pnlMessage);

    pnlTreeHost = new QWidget(this);
    pnlTreeHost->setObjectName(QStringLiteral("pnlTreeHost"));
    auto* treeLayout = new QVBoxLayout(pnlTreeHost);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    tvDocuments = new QTreeView(pnlTreeHost);
    tvDocuments->setObjectName(QStringLiteral("tvDocuments"));
    // Starts with no rows and one column per Columns entry. The tree view is its parent, so the
    // model is deleted along with the view.
    mModel = new QStandardItemModel(0, int(std::size(Columns)), tvDocuments);
    tvDocuments->setModel(mModel);
    QNClassicListSetupTree(tvDocuments, true);
    tvDocuments->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last section does not stretch; UpdateTreeColumnWidths sets the path column's width
    // itself.
    tvDocuments->header()->setStretchLastSection(false);
    treeLayout->addWidget(tvDocuments);
    layout->addWidget(pnlTreeHost, 1);

    auto* pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(ButtonPanelHeight);
    auto* buttons = new QHBoxLayout(pnlButtons);
    // The bottom margin is what the 25-pixel button leaves of the 42-pixel panel below its 8-pixel
    // top: 42 - 8 - 25 = 9.
    buttons->setContentsMargins(8, ButtonTop, 8, ButtonPanelHeight - ButtonTop - ButtonHeight);
    buttons->setSpacing(6);
    btnSaveSelected = MakeButton(QStringLiteral("Save checked files"), "btnSaveSelected", 120, pnlButtons);
    QFont bold = btnSaveSelected->font();
    bold.setBold(true);
    btnSaveSelected->setFont(bold);
    btnSaveSelected->setDefault(true);
    btnDontSave = MakeButton(QStringLiteral("Don't save"), "btnDontSave", 120, pnlButtons);
    btnCancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", 90, pnlButtons);
    btnCheckAll = MakeButton(QStringLiteral("Check All"), "btnCheckAll", 90, pnlButtons);
    btnClearChecks = MakeButton(QStringLiteral("Uncheck All"), "btnClearChecks", 94, pnlButtons);
    buttons->addWidget(btnSaveSelected);
    buttons->addWidget(btnDontSave);
    buttons->addWidget(btnCancel);
    // The stretch pushes Check All and Uncheck All to the right edge, apart from the three closing
    // buttons.
    buttons->addStretch(1);
    buttons->addWidget(btnCheckAll);
    buttons->addWidget(btnClearChecks);
    layout->addWidget(pnlButtons);

    AddTreeColumns();
    UpdateTreeColumnWidths();

    // Only Save checked files accepts the dialog; Don't save and Cancel both reject, and
    // mDialogResult alone tells them apart.
    connect(btnSaveSelected, &QPushButton::clicked, this, [this] { Finish(smdrSaveSelected, QDialog::Accepted); });
    connect(btnDontSave, &QPushButton::clicked, this, [this] { Finish(smdrDiscardAll, QDialog::Rejected); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Finish(smdrCancel, QDialog::Rejected); });
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { SetAllDocumentsChecked(true); });
    connect(btnClearChecks, &QPushButton::clicked, this, [this] { SetAllDocumentsChecked(false); });
    // A check box toggled by the user changes its item, so the save button follows every check.
    // Bulk changes block this signal and call UpdateSaveButton themselves.
    connect(mModel, &QStandardItemModel::itemChanged, this, [this] { UpdateSaveButton(); });
}

TfrmSaveModifiedDocuments::~TfrmSaveModifiedDocuments() = default;

void TfrmSaveModifiedDocuments::AddTreeColumns()
{
    QStringList titles;
    for (const TColumn& column : Columns)
        titles << QString::fromLatin1(column.Title);
    mModel->setHorizontalHeaderLabels(titles);
    QHeaderView* header = tvDocuments->header();
    // A header has one minimum section size for all of its columns; this uses the Kind column's
    // minimum of 80.
    header->setMinimumSectionSize(Columns[1].Minimum);
}

void TfrmSaveModifiedDocuments::UpdateTreeColumnWidths()
{
    // The designed widths, or wider where a cell's text needs it (the font in use may be wider
    // than the designed one; a cut date is useless).
    int fixedWidth = FixedColumnsWidth;
    // Only the first three columns are fitted to their contents. fixedWidth grows by whatever each
    // of them gains over its design width.
    for (int i = 0; i < 3; ++i) {
        tvDocuments->resizeColumnToContents(i);
        const int width = std::max(Columns[i].Width, tvDocuments->columnWidth(i));
        tvDocuments->setColumnWidth(i, width);
        fixedWidth += width - Columns[i].Width;
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Example: a Document column that needs 260 pixels raises fixedWidth from 482 to 522. A
    // 640-pixel host with a 17-pixel scroll bar then leaves 640 - 17 - 522 = 101, so the path
    // column gets the 180 minimum.
    tvDocuments->setColumnWidth(
        3, std::max(MinimumPathColumnWidth, pnlTreeHost->contentsRect().width() - scrollBar - fixedWidth));
}

void TfrmSaveModifiedDocuments::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The base handler runs first so that pnlTreeHost has its new size before the path column is
    // fitted to it.
    UpdateTreeColumnWidths();
}

QString TfrmSaveModifiedDocuments::GetDocumentCaption(const TQNDocument* ADocument)
{
    if (!ADocument)
        return {};
    if (!ADocument->IsUntitled())
        return QFileInfo(ADocument->FileName()).fileName();
    // The tab caption without the modified mark.
    QString caption = ADocument->Caption();
    // Only one trailing " *" is removed: "Untitled 2 *" becomes "Untitled 2". A caption that is
    // empty afterwards shows as "Untitled".
    if (caption.endsWith(QStringLiteral(" *")))
        caption.chop(2);
    return caption.isEmpty() ? QStringLiteral("Untitled") : caption;
}

QString TfrmSaveModifiedDocuments::GetDocumentKind(const TQNDocument* ADocument)
{
    if (!ADocument)
        return {};
    // Read-only is checked before untitled, so an untitled read-only document is shown as
    // Read-only.
    if (ADocument->ReadOnlyDocument())
        return QStringLiteral("Read-only");
    return ADocument->IsUntitled() ? QStringLiteral("Untitled") : QStringLiteral("File");
}

QString TfrmSaveModifiedDocuments::GetDocumentLastWriteTimeText(const TQNDocument* ADocument)
{
    if (!ADocument)
        return {};
    // Untitled documents have no file, so no date is shown; a titled document whose file is gone
    // shows "Missing on disk".
    if (ADocument->IsUntitled())
        return QStringLiteral("-");
    const QFileInfo info(ADocument->FileName());
    if (!info.exists())
        return QStringLiteral("Missing on disk");
    return LocalTimeText(info.lastModified());
}

QString TfrmSaveModifiedDocuments::GetDocumentPathText(const TQNDocument* ADocument)
{
    if (!ADocument)
        return {};
    return ADocument->IsUntitled() ? QStringLiteral("(Save As required)") : ADocument->FileName();
}

void TfrmSaveModifiedDocuments::LoadDocuments(TQNDocumentManager* ADocumentManager)
{
    // Signals are blocked while rows are rebuilt, so itemChanged does not call UpdateSaveButton
    // once per cell. Because the view is not told about the new rows either, reset is called at
    // the end.
    const QSignalBlocker blocker(mModel);
    mModel->removeRows(0, mModel->rowCount());
    mDocuments.clear();
    // Only modified documents are kept, in the manager's order. A null manager leaves the list
    // empty, and Save checked files is then disabled.
    if (ADocumentManager)
        for (int i = 0; i < ADocumentManager->DocumentCount(); ++i)
            if (TQNDocument* document = ADocumentManager->DocumentAt(i); document && document->Modified())
                mDocuments.push_back(document);
    for (TQNDocument* document : mDocuments) {
        const QColor textColor = RowTextColor(document);
        QList<QStandardItem*> row;
        for (const QString& text : {GetDocumentCaption(document), GetDocumentKind(document),
                                    GetDocumentLastWriteTimeText(document), GetDocumentPathText(document)}) {
            auto* item = new QStandardItem(text);
            item->setEditable(false);
            if (textColor.isValid())
                item->setForeground(textColor);
            row << item;
        }
        // Only the Document cell carries the check box, and every row starts checked; the other
        // code reads check states from column 0 only.
        row.front()->setCheckable(true);
        row.front()->setCheckState(Qt::Checked);
        mModel->appendRow(row);
    }
    tvDocuments->reset();
    UpdateTreeColumnWidths();
    UpdateSaveButton();
}

void TfrmSaveModifiedDocuments::SetAllDocumentsChecked(bool bChecked)
{
    {
        const QSignalBlocker blocker(mModel);
        for (int row = 0; row < mModel->rowCount(); ++row)
            mModel->item(row, 0)->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateSaveButton();
    // With the model's signals blocked, the view is not told that the check boxes changed, so it
    // is repainted explicitly.
    tvDocuments->viewport()->update();
}

void TfrmSaveModifiedDocuments::UpdateSaveButton()
{
    bool bAnyChecked = false;
    // The loop stops at the first checked row. With no rows or none checked, Save checked files is
    // disabled.
    for (int row = 0; row < mModel->rowCount() && !bAnyChecked; ++row)
        bAnyChecked = mModel->item(row, 0)->checkState() == Qt::Checked;
    btnSaveSelected->setEnabled(bAnyChecked);
}

void TfrmSaveModifiedDocuments::CollectCheckedDocuments(std::vector<TQNDocument*>& ADocuments) const
{
    ADocuments.clear();
    // Both counts bound the loop, so a model with more rows than mDocuments never indexes past the
    // vector.
    for (int row = 0; row < mModel->rowCount() && row < int(mDocuments.size()); ++row)
        if (mModel->item(row, 0)->checkState() == Qt::Checked)
            ADocuments.push_back(mDocuments[row]);
}

void TfrmSaveModifiedDocuments::Finish(TQNSaveModifiedDialogResult AResult, int ACode)
{
    // The result is stored before done() ends the modal run, because Execute reads mDialogResult
    // right after QNRunModal returns.
    mDialogResult = AResult;
    done(ACode);
}

TQNSaveModifiedDialogResult TfrmSaveModifiedDocuments::Execute(TQNDocumentManager* ADocumentManager)
{
    // Closing by the title bar or Esc never reaches Finish, so this preset is what Execute returns
    // in those cases.
    mDialogResult = smdrCancel;
    LoadDocuments(ADocumentManager);
    QNRunModal(*this);
    return mDialogResult;
}
