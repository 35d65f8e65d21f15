/*
 * Provides a modal settings dialog with a searchable list of pages (editor font and editor colors)
 * on the left and the chosen page on the right, each page with a read-only UnrealScript preview
 * editor. Execute copies the caller's font, ligature flag and colour scheme into members, copies
 * the caller's editor settings into both previews, clears the search, and then FormShow loads the
 * font list once and pushes the members into the controls. Control signals write the members back
 * through UpdateEditorFontFromControls, the ligature handler and ColorSchemeChanged, and every
 * change refreshes both previews through UpdatePreview. bUpdatingControls is raised while code
 * sets the controls, so the control signals are not mistaken for user edits.
 */
#include "uFrmSettings.h"

#include "QNCodeEditor.h"
#include "QNLigatureFreeFont.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNEditorCodeSearch.h"
#include "QNEditorColorSchemes.h"
#include "QNEditorFontSupport.h"
#include "QNEditorLineNumbers.h"
#include "QNUnrealScriptHighlighter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int SettingsClientWidth = 900;
constexpr int SettingsClientHeight = 592;
constexpr int SettingsMinClientWidth = 780;
constexpr int SettingsMinClientHeight = 560;
constexpr int RowPanelHeight = 48;
constexpr int PageListWidth = 190;
constexpr int SplitterWidth = 4;
constexpr int PageListMinWidth = 140;
// Every font row has this fixed height, whatever face it is drawn in, which keeps
// setUniformItemSizes accurate.
constexpr int FontRowHeight = 24;
constexpr int FontRowLeftInset = 6;
constexpr int FontRowRightInset = 4;
constexpr int TestFontSize = 10;

// The sizes offered in the size box; any other size in range may be typed in.
const int FontSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 48, 72};

const QString FontPreviewText =
    QStringLiteral("class DemoWindow extends Window;\n"
                   "\n"
                   "var bool bVisible;\n"
                   "var Texture BackgroundTexture;\n"
                   "\n"
                   "function DrawWindow(GC gc)\n"
                   "{\n"
                   "    // Ligatures: !=  >=  <=  &&\n"
                   "    if (bVisible && (gc != None))\n"
                   "        gc.SetStyle(DSTY_Normal);\n"
                   "    gc.DrawIcon(0, 0, Texture'DeusExUI.UserInterface.MenuMainBackground_1');\n"
                   "}");

const QString ColorPreviewText = QStringLiteral("#exec TEXTURE IMPORT NAME=Demo FILE=Textures\\Demo.pcx\n"
                                                "\n"
                                                "class DemoWindow extends Window;\n"
                                                "\n"
                                                "var bool bVisible;\n"
                                                "var int Count;\n"
                                                "var float Alpha;\n"
                                                "var string Caption;\n"
                                                "var Texture BackgroundTexture;\n"
                                                "\n"
                                                "function bool CanDraw(int Left, int Right)\n"
                                                "{\n"
                                                "    // Ligatures: !=  >=  <=  &&\n"
                                                "    if (bVisible && (Left != Right))\n"
                                                "        return Count >= 10;\n"
                                                "\n"
                                                "    return False;\n"
                                                "}");

// Each font row in its own face, so that the user sees the font before choosing it.
class TFontNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The default width is kept but the height is forced, because fonts drawn in their own
        // faces would otherwise give rows of different heights.
        return {QStyledItemDelegate::sizeHint(Option, Index).width(), FontRowHeight};
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool bSelected = Option.state & QStyle::State_Selected;
        const QPalette& palette = Option.palette;
        Painter->save();
        // The delegate paints the background itself, selected or not, since it draws the whole row
        // rather than calling the base paint.
        Painter->fillRect(Option.rect, bSelected ? palette.highlight() : palette.base());
        QFont font = Option.font;
        const QString name = Index.data(Qt::DisplayRole).toString();
        // The row's own family name is set on the view's font, so each name is drawn in the face
        // it names.
        font.setFamily(name);
        Painter->setFont(font);
        Painter->setPen(bSelected ? palette.highlightedText().color() : palette.text().color());
        const QRect textRect = Option.rect.adjusted(FontRowLeftInset, 0, -FontRowRightInset, 0);
        // Names too long for the row, minus its 6-pixel left and 4-pixel right insets, are cut
        // with an ellipsis at the right.
        const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, textRect.width());
        Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // A dotted rectangle one pixel inside the row marks keyboard focus, which a plain fill
        // would otherwise hide.
        if (Option.state & QStyle::State_HasFocus) {
            Painter->setPen(QPen(palette.text().color(), 1, Qt::DotLine));
            Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        }
        Painter->restore();
    }
};

// A page with its bold title on top; the caller adds the rest to the layout.
void CreatePage(const QString& Name, const QString& Title, QWidget*& Page, QVBoxLayout*& Layout)
{
    // Page and Layout are output parameters. The page is created without a parent and gets one
    // when it is added to the stacked widget.
    Page = new QWidget;
    Page->setObjectName(Name);
    Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(Title, Page);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    Layout->addWidget(label);
}

int SettingsFontPointSize(const QFont& AFont)
{
    // A font whose size was set in pixels reports a point size of -1, so the size Qt resolves for
    // it is used instead.
    return AFont.pointSize() > 0 ? AFont.pointSize() : QFontInfo(AFont).pointSize();
}

int ExtraLineSpacing(const TQNCodeEditor& AEditor)
{
    // The extra ascent and descent set on the Scintilla editor together give the line spacing
    // added on top of the font's height.
    auto& editor = const_cast<TQNCodeEditor&>(AEditor);
    return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETEXTRAASCENT) +
                            editor.SendScintilla(QsciScintillaBase::SCI_GETEXTRADESCENT));
}

} // namespace

bool TQNSettingsPageDescriptor::Matches(const QString& ASearchText) const
{
    // The needle is trimmed, and an empty or blank search matches every page. Otherwise it matches
    // the caption or the keyword text, ignoring case.
    const QString needle = ASearchText.trimmed();
    return needle.isEmpty() || Caption.contains(needle, Qt::CaseInsensitive) ||
           SearchText.contains(needle, Qt::CaseInsensitive);
}

TfrmSettings::TfrmSettings(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(SettingsClientWidth, SettingsClientHeight);
    setMinimumSize(SettingsMinClientWidth, SettingsMinClientHeight);
    CreateControls();

    // The line-number add-ons are installed only after CreateControls, because the preview editors
    // do not exist before that.
    mPreviewLineNumbers = std::make_unique<TQNEditorLineNumbers>();
    mPreviewLineNumbers->Install(synPreview);
    mColorPreviewLineNumbers = std::make_unique<TQNEditorLineNumbers>();
    mColorPreviewLineNumbers->Install(synColorPreview);
    bUpdatingControls = false;
    bFontListLoaded = false;
    bEditorLigatures = false;
    mColorSchemeIndex = 0;
    // The combo box's row index equals the scheme index, because the schemes are added in index
    // order.
    PopulateColorSchemes();
    RegisterSettingsPage(QStringLiteral("Editor / Font"),
                         QStringLiteral("editor font typeface family face size bold italic underline strikeout "
                                        "ligatures preview code text"),
                         tsEditorFont);
    RegisterSettingsPage(QStringLiteral("Editor / Colors"),
                         QStringLiteral("editor colors colour color scheme theme syntax highlighting background "
                                        "selection gutter preview"),
                         tsEditorColors);
    // The font page is shown first, and RebuildSettingsList then makes the matching list row
    // current.
    pcSettings->setCurrentWidget(tsEditorFont);
    RebuildSettingsList();
}

// Teardown order matters here: the line-number add-ons go first, then each preview drops its
// highlighter, because the highlighters are owned by unique_ptr members and the previews are Qt
// children that may outlive them.
TfrmSettings::~TfrmSettings()
{
    // The add-ons let go of the previews before the previews and their highlighters go.
    mPreviewLineNumbers.reset();
    mColorPreviewLineNumbers.reset();
    if (synPreview)
        synPreview->SetHighlighter(nullptr);
    if (synColorPreview)
        synColorPreview->SetHighlighter(nullptr);
    // The source editor is borrowed from the caller; clearing the pointer leaves nothing pointing
    // at it once the dialog is gone.
    mPreviewSource = nullptr;
}

void TfrmSettings::CreateControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(RowPanelHeight);
    auto* searchRow = new QHBoxLayout(pnlSearch);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("Search:"), pnlSearch));
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("Search settings"));
    searchRow->addWidget(edtSearch, 1);
    mClearSearchButton = new TQNCodeSearchCloseButton(pnlSearch);
    mClearSearchButton->setObjectName(QStringLiteral("btnClearSearch"));
    mClearSearchButton->setFixedSize(TQNCodeSearchCloseButton::DefaultSize, TQNCodeSearchCloseButton::DefaultSize);
    mClearSearchButton->setToolTip(QStringLiteral("Clear settings search."));
    mClearSearchButton->setEnabled(false);
    searchRow->addWidget(mClearSearchButton);
    root->addWidget(pnlSearch);

    splSettings = new QSplitter(Qt::Horizontal, this);
    splSettings->setObjectName(QStringLiteral("splSettings"));
    splSettings->setHandleWidth(SplitterWidth);
    splSettings->setChildrenCollapsible(false);
    lstSettings = new QListWidget(splSettings);
    lstSettings->setObjectName(QStringLiteral("lstSettings"));
    lstSettings->setMinimumWidth(PageListMinWidth);
    pcSettings = new QStackedWidget(splSettings);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));
    tsEditorFont = CreateFontPage();
    tsEditorColors = CreateColorsPage();
    pcSettings->addWidget(tsEditorFont);
    pcSettings->addWidget(tsEditorColors);
    splSettings->addWidget(lstSettings);
    splSettings->addWidget(pcSettings);
    splSettings->setStretchFactor(1, 1);
    // 900 - 190 - 4 gives the pages 706 pixels beside a 190-pixel list at the designed width. The
    // stretch factor gives later extra width to the pages only.
    splSettings->setSizes({PageListWidth, SettingsClientWidth - PageListWidth - SplitterWidth});
    root->addWidget(splSettings, 1);

    auto* pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(RowPanelHeight);
    auto* buttonRow = new QHBoxLayout(pnlButtons);
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttonRow->addWidget(btnOK);
    buttonRow->addWidget(btnCancel);
    root->addWidget(pnlButtons);

    connect(edtSearch, &QLineEdit::textChanged, this, [this] { RebuildSettingsList(); });
    // Clearing the text fires textChanged, which rebuilds the list, so the button only has to
    // clear and refocus.
    connect(mClearSearchButton, &TQNCodeSearchCloseButton::Clicked, this, [this] {
        edtSearch->clear();
        edtSearch->setFocus(Qt::OtherFocusReason);
    });
    // itemClicked covers clicking the row that is already current, for which currentItemChanged
    // does not fire.
    connect(lstSettings, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        SelectSettingsPage(
            Item ? static_cast<const TQNSettingsPageDescriptor*>(Item->data(Qt::UserRole).value<const void*>())
                 : nullptr);
    });
    // Item is null when the list is emptied; that case keeps the page that is shown.
    connect(lstSettings, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* Item) {
        if (Item)
            SelectSettingsPage(
                static_cast<const TQNSettingsPageDescriptor*>(Item->data(Qt::UserRole).value<const void*>()));
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmSettings::CreateFontPage()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
    CreatePage(QStringLiteral("tsEditorFont"), QStringLiteral("Editor Font"), page, layout);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Font name:"), page), 0, 0);
    lstFontNames = new QListWidget(page);
    lstFontNames->setObjectName(QStringLiteral("lstFontNames"));
    lstFontNames->setItemDelegate(new TFontNameDelegate(lstFontNames));
    lstFontNames->setUniformItemSizes(true);
    // The name list spans rows 1 to 4 of column 0, beside the size box and style boxes in column
    // 1.
    grid->addWidget(lstFontNames, 1, 0, 4, 1);

    grid->addWidget(new QLabel(QStringLiteral("Size:"), page), 0, 1);
    cmbFontSize = new QComboBox(page);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    // Typed sizes are not added to the list; the text is read through TryReadFontSize each time
    // instead.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : FontSizes)
        cmbFontSize->addItem(QString::number(size));
    grid->addWidget(cmbFontSize, 1, 1);

    auto* styleBox = new QVBoxLayout;
    styleBox->addWidget(new QLabel(QStringLiteral("Style:"), page));
    chkBold = new QCheckBox(QStringLiteral("Bold"), page);
    chkItalic = new QCheckBox(QStringLiteral("Italic"), page);
    chkUnderline = new QCheckBox(QStringLiteral("Underline"), page);
    chkStrikeOut = new QCheckBox(QStringLiteral("Strikeout"), page);
    for (QCheckBox* box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        styleBox->addWidget(box);
    styleBox->addSpacing(8);
    chkLigatures = new QCheckBox(QStringLiteral("Enable ligatures"), page);
    chkLigatures->setObjectName(QStringLiteral("chkLigatures"));
    chkLigatures->setToolTip(QStringLiteral("Enable OpenType ligatures supported by the selected font."));
    styleBox->addWidget(chkLigatures);
    styleBox->addStretch(1);
    grid->addLayout(styleBox, 2, 1);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid, 1);

    layout->addWidget(new QLabel(QStringLiteral("Preview"), page));
    synUnrealPreview = std::make_unique<TQNUnrealScriptHighlighter>();
    synPreview = CreatePreviewEditor(page, QStringLiteral("synPreview"), synUnrealPreview.get(), FontPreviewText);
    layout->addWidget(synPreview, 1);

    connect(lstFontNames, &QListWidget::itemClicked, this, [this] { UpdateEditorFontFromControls(); });
    connect(lstFontNames, &QListWidget::currentRowChanged, this, [this] { UpdateEditorFontFromControls(); });
    connect(cmbFontSize, &QComboBox::currentTextChanged, this, [this] { UpdateEditorFontFromControls(); });
    for (QCheckBox* box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateEditorFontFromControls(); });
    // The ligature setting is not part of QFont, so it bypasses validation and is kept in
    // bEditorLigatures.
    connect(chkLigatures, &QCheckBox::clicked, this, [this] {
        if (bUpdatingControls)
            return;
        bEditorLigatures = chkLigatures->isChecked();
        UpdatePreview();
    });
    // The filter is put on the line edit as well as the combo, since typing focuses the line edit,
    // and a focus-out from either must restore a size that is not valid.
    cmbFontSize->installEventFilter(this);
    if (cmbFontSize->lineEdit())
        cmbFontSize->lineEdit()->installEventFilter(this);
    return page;
}

QWidget* TfrmSettings::CreateColorsPage()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
    CreatePage(QStringLiteral("tsEditorColors"), QStringLiteral("Editor Colors"), page, layout);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Color scheme:"), page));
    cmbColorScheme = new QComboBox(page);
    cmbColorScheme->setObjectName(QStringLiteral("cmbColorScheme"));
    cmbColorScheme->setToolTip(QStringLiteral("Select the editor and UnrealScript syntax color scheme."));
    row->addWidget(cmbColorScheme, 1);
    layout->addLayout(row);
    lblColorSchemeDescription = new QLabel(page);
    lblColorSchemeDescription->setObjectName(QStringLiteral("lblColorSchemeDescription"));
    lblColorSchemeDescription->setWordWrap(true);
    layout->addWidget(lblColorSchemeDescription);
    layout->addWidget(new QLabel(QStringLiteral("Preview"), page));
    synUnrealColorPreview = std::make_unique<TQNUnrealScriptHighlighter>();
    synColorPreview =
        CreatePreviewEditor(page, QStringLiteral("synColorPreview"), synUnrealColorPreview.get(), ColorPreviewText);
    layout->addWidget(synColorPreview, 1);
    // The index signal fires on each user choice; ColorSchemeChanged ignores it while
    // bUpdatingControls is set.
    connect(cmbColorScheme, &QComboBox::currentIndexChanged, this, [this] { ColorSchemeChanged(); });
    return page;
}

TQNCodeEditor* TfrmSettings::CreatePreviewEditor(QWidget* Parent, const QString& Name,
                                                 TQNUnrealScriptHighlighter* AHighlighter, const QString& Text)
{
    auto* editor = new TQNCodeEditor(Parent);
    editor->setObjectName(Name);
    editor->SetGutterShowLineNumbers(true);
    editor->SetHighlighter(AHighlighter);
    editor->SetText(Text);
    editor->SetReadOnly(true);
    return editor;
}

void TfrmSettings::RegisterSettingsPage(const QString& ACaption, const QString& ASearchText, QWidget* APage)
{
    // Descriptors are owned by unique_ptr, so their addresses stay fixed; list items store those
    // raw addresses and compare them across rebuilds.
    mSettingsPages.push_back(std::make_unique<TQNSettingsPageDescriptor>(ACaption, ASearchText, APage));
}

void TfrmSettings::RebuildSettingsList()
{
    // The current page's descriptor is remembered before the list is cleared, so the same page
    // stays selected if it still matches.
    const TQNSettingsPageDescriptor* remembered = nullptr;
    if (const QListWidgetItem* item = lstSettings->currentItem())
        remembered = static_cast<const TQNSettingsPageDescriptor*>(item->data(Qt::UserRole).value<const void*>());
    {
        // Signals are blocked so that clearing and refilling do not reach SelectSettingsPage with
        // rows that are about to go.
        const QSignalBlocker blocker(lstSettings);
        lstSettings->clear();
        for (const auto& descriptor : mSettingsPages) {
            if (!descriptor->Matches(edtSearch->text()))
                continue;
            auto* item = new QListWidgetItem(descriptor->Caption, lstSettings);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void*>(descriptor.get())));
        }
    }
    mClearSearchButton->setEnabled(!edtSearch->text().trimmed().isEmpty());
    // When no page matches, the list is empty and the page on the right does not change.
    if (lstSettings->count() == 0)
        return; // the shown page stays
    // If the remembered page no longer matches, the first matching row is used. Example: searching
    // "colour" leaves only Editor / Colors, which becomes row 0.
    int row = 0;
    for (int i = 0; i < lstSettings->count(); ++i) {
        if (lstSettings->item(i)->data(Qt::UserRole).value<const void*>() == remembered) {
            row = i;
            break;
        }
    }
    {
        const QSignalBlocker blocker(lstSettings);
        lstSettings->setCurrentRow(row);
    }
    // setCurrentRow ran with signals blocked, so the page is switched explicitly here.
    SelectSettingsPage(
        static_cast<const TQNSettingsPageDescriptor*>(lstSettings->item(row)->data(Qt::UserRole).value<const void*>()));
}

void TfrmSettings::SelectSettingsPage(const TQNSettingsPageDescriptor* ADescriptor)
{
    if (ADescriptor && ADescriptor->Page)
        pcSettings->setCurrentWidget(ADescriptor->Page);
}

bool TfrmSettings::Execute(const QFont* AEditorFont, const TQNCodeEditor* APreviewSource, bool bLigaturesEnabled,
                           int AColorSchemeIndex)
{
    // Without a font there is nothing to edit; the dialog is not shown and the result is false.
    if (!AEditorFont)
        return false;
    mEditorFont = *AEditorFont;
    bEditorLigatures = bLigaturesEnabled;
    // An index out of range is replaced by NormalizeEditorColorSchemeIndex before it reaches the
    // combo box.
    mColorSchemeIndex = NormalizeEditorColorSchemeIndex(AColorSchemeIndex);
    ConfigurePreviewFrom(APreviewSource);
    {
        // Signals are blocked here so the search is cleared without a rebuild; the explicit call
        // that follows does the rebuild once.
        const QSignalBlocker blocker(edtSearch);
        edtSearch->clear();
    }
    RebuildSettingsList();
    FormShow();
    // True only for OK. Cancel, Esc or the close box all give false, while the members keep any
    // edits made during the run.
    return QNRunModal(*this) == QDialog::Accepted;
}

void TfrmSettings::FormShow()
{
    EnsureFontListLoaded();
    UpdateFontControls();
    UpdateColorSchemeControls();
    RebuildSettingsList();
    if (edtSearch->isEnabled())
        edtSearch->setFocus(Qt::OtherFocusReason);
}

void TfrmSettings::EnsureFontListLoaded()
{
    // The font list is loaded once per dialog. If RefreshFontList throws, the flag stays false and
    // the next show tries again.
    if (bFontListLoaded)
        return;
    try {
        RefreshFontList();
        bFontListLoaded = true;
    } catch (const std::exception& Error) {
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Unable to load the editor font list:\n") + QString::fromLocal8Bit(Error.what()));
    }
}

void TfrmSettings::RefreshFontList()
{
    // Blocked so that clearing the list does not fire currentRowChanged into
    // UpdateEditorFontFromControls.
    const QSignalBlocker blocker(lstFontNames);
    lstFontNames->clear();
    for (const QString& family : QFontDatabase::families()) {
        // The editor's own ligature-free copies of fonts are no choice of the user's.
        if (!QFontDatabase::isPrivateFamily(family) && !QNIsLigatureFreeCopy(family) && IsUsableEditorFont(family))
            lstFontNames->addItem(family);
    }
}

bool TfrmSettings::IsUsableEditorFont(const QString& AFontName) const
{
    const QString name = AFontName.trimmed();
    if (name.isEmpty())
        return false;
    // The test uses a plain 10-point face, so only the family decides. The preview's style
    // strategy, tab width and line spacing are used because those are what the font must work
    // with.
    QFont font = mEditorFont;
    font.setFamily(name);
    font.setPointSize(TestFontSize);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleStrategy(synPreview->EditorFont().styleStrategy());
    QString error;
    return TryValidateEditorFont(&font, synPreview->tabWidth(), ExtraLineSpacing(*synPreview), error);
}

void TfrmSettings::SelectFontName(const QString& AFontName)
{
    // Signals stay blocked for the whole search, so choosing a row here never counts as a user
    // edit.
    const QSignalBlocker blocker(lstFontNames);
    lstFontNames->clearSelection();
    lstFontNames->setCurrentRow(-1);
    for (int i = 0; i < lstFontNames->count(); ++i) {
        // Names are compared ignoring case, so a stored "consolas" selects a listed "Consolas".
        if (lstFontNames->item(i)->text().compare(AFontName, Qt::CaseInsensitive) == 0) {
            lstFontNames->setCurrentRow(i);
            lstFontNames->scrollToItem(lstFontNames->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    // A usable family that is missing from the list is appended and selected; otherwise the first
    // row becomes current, and an empty list is left with no current row.
    if (IsUsableEditorFont(AFontName)) {
        lstFontNames->addItem(AFontName.trimmed());
        lstFontNames->setCurrentRow(lstFontNames->count() - 1);
        lstFontNames->scrollToItem(lstFontNames->currentItem(), QAbstractItemView::PositionAtTop);
    } else if (lstFontNames->count() > 0) {
        lstFontNames->setCurrentRow(0);
    }
}

void TfrmSettings::UpdateFontControls()
{
    {
        // The rollback sets the flag for this block and restores its previous value when the block
        // ends, so nested updates keep the outer guard.
        const QScopedValueRollback<bool> updating(bUpdatingControls, true);
        SelectFontName(mEditorFont.family());
        cmbFontSize->setCurrentText(QString::number(SettingsFontPointSize(mEditorFont)));
        chkBold->setChecked(mEditorFont.bold());
        chkItalic->setChecked(mEditorFont.italic());
        chkUnderline->setChecked(mEditorFont.underline());
        chkStrikeOut->setChecked(mEditorFont.strikeOut());
        chkLigatures->setChecked(bEditorLigatures);
    }
    // The preview is refreshed once after all controls are set, rather than once per control.
    UpdatePreview();
}

bool TfrmSettings::TryReadFontSize(int& ASize) const
{
    bool bOk = false;
    // Blanks around the text are ignored, so " 12" reads as 12. Text that is not a number or is
    // out of the Min/Max range fails and leaves ASize untouched.
    const int size = cmbFontSize->currentText().trimmed().toInt(&bOk);
    if (!bOk || size < MinFontSize || size > MaxFontSize)
        return false;
    ASize = size;
    return true;
}

void TfrmSettings::UpdateEditorFontFromControls()
{
    if (bUpdatingControls)
        return;
    QFont candidate = mEditorFont;
    // The family is taken only from a selected row; a current row without a selection keeps the
    // previous family.
    if (const QListWidgetItem* item = lstFontNames->currentItem(); item && item->isSelected())
        candidate.setFamily(item->text());
    int size = 0;
    // A size that does not read keeps the previous size, so typing a partial number does not
    // change the font.
    if (TryReadFontSize(size))
        candidate.setPointSize(size);
    candidate.setBold(chkBold->isChecked());
    candidate.setItalic(chkItalic->isChecked());
    candidate.setUnderline(chkUnderline->isChecked());
    candidate.setStrikeOut(chkStrikeOut->isChecked());
    QString error;
    // Only a candidate that passes validation replaces mEditorFont. On failure the user is warned
    // and UpdateFontControls puts the controls back to the last accepted font.
    if (TryValidateEditorFont(&candidate, synPreview->tabWidth(), ExtraLineSpacing(*synPreview), error)) {
        mEditorFont = candidate;
        UpdatePreview();
        return;
    }
    QNPrompt(TQNPromptKind::Warning, QStringLiteral("The selected editor font cannot be used:\n") + error);
    UpdateFontControls();
}

void TfrmSettings::RestoreFontSizeText()
{
    int size = 0;
    // Valid text is left as typed; only text that will not read is replaced with the current
    // font's size.
    if (TryReadFontSize(size))
        return;
    const QScopedValueRollback<bool> updating(bUpdatingControls, true);
    cmbFontSize->setCurrentText(QString::number(SettingsFontPointSize(mEditorFont)));
}

bool TfrmSettings::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusOut && (Watched == cmbFontSize || Watched == cmbFontSize->lineEdit()))
        RestoreFontSizeText();
    // The filter only watches for the event and never consumes it; every event still goes on to
    // normal handling.
    return QDialog::eventFilter(Watched, Event);
}

void TfrmSettings::PopulateColorSchemes()
{
    // Blocked so that filling the combo does not call ColorSchemeChanged and overwrite
    // mColorSchemeIndex.
    const QSignalBlocker blocker(cmbColorScheme);
    cmbColorScheme->clear();
    for (int i = 0; i < GetEditorColorSchemeCount(); ++i)
        cmbColorScheme->addItem(GetEditorColorSchemeName(i));
}

void TfrmSettings::UpdateColorSchemeControls()
{
    mColorSchemeIndex = NormalizeEditorColorSchemeIndex(mColorSchemeIndex);
    {
        const QScopedValueRollback<bool> updating(bUpdatingControls, true);
        // Under the guard, the index signal this raises returns early in ColorSchemeChanged, so
        // the member is not written back.
        cmbColorScheme->setCurrentIndex(mColorSchemeIndex);
        lblColorSchemeDescription->setText(GetEditorColorSchemeDescription(mColorSchemeIndex));
    }
    UpdatePreview();
}

void TfrmSettings::ColorSchemeChanged()
{
    // A combo box reports -1 while it is empty or cleared; that is not a scheme choice.
    if (bUpdatingControls || cmbColorScheme->currentIndex() < 0)
        return;
    mColorSchemeIndex = NormalizeEditorColorSchemeIndex(cmbColorScheme->currentIndex());
    lblColorSchemeDescription->setText(GetEditorColorSchemeDescription(mColorSchemeIndex));
    UpdatePreview();
}

void TfrmSettings::ConfigurePreviewFrom(const TQNCodeEditor* AEditor)
{
    // The pointer is stored even when it is null. A null source leaves both previews as they were
    // built.
    mPreviewSource = AEditor;
    if (!AEditor)
        return;
    ConfigurePreviewEditor(synPreview, synUnrealPreview.get(), AEditor);
    ConfigurePreviewEditor(synColorPreview, synUnrealColorPreview.get(), AEditor);
    UpdatePreview();
}

void TfrmSettings::ConfigurePreviewEditor(TQNCodeEditor* ATarget, TQNUnrealScriptHighlighter* ATargetHighlighter,
                                          const TQNCodeEditor* ASource)
{
    if (!ATarget || !ATargetHighlighter || !ASource)
        return;
    ATarget->AssignEditorSettings(*ASource);
    ATarget->SetCodeFolding(ASource->CodeFolding());
    // Highlighter attributes are copied only when the source uses a TQNUnrealScriptHighlighter;
    // otherwise the preview keeps its own.
    if (const auto* sourceHighlighter = dynamic_cast<const TQNUnrealScriptHighlighter*>(ASource->Highlighter()))
        ATargetHighlighter->AssignAttributes(*sourceHighlighter);
    ATarget->SetHighlighter(ATargetHighlighter);
    // The previews always number their lines, whatever the source's gutter shows.
    ATarget->SetGutterShowLineNumbers(true);
    ATarget->SetReadOnly(true);
}

void TfrmSettings::UpdatePreview()
{
    const std::pair<TQNCodeEditor*, TQNUnrealScriptHighlighter*> previews[] = {
        {synPreview, synUnrealPreview.get()},
        {synColorPreview, synUnrealColorPreview.get()},
    };
    // Both previews always get the same font, ligature setting and scheme, so either page shows
    // the complete choice.
    for (const auto& [editor, highlighter] : previews) {
        editor->SetEditorFont(mEditorFont);
        SetEditorLigatures(editor, bEditorLigatures);
        ApplyEditorColorScheme(editor, highlighter, mColorSchemeIndex);
    }
}

void TfrmSettings::OkClicked()
{
    int size = 0;
    // With a readable size, the controls are applied once more and the dialog is accepted. If that
    // font fails validation, the user is warned and mEditorFont keeps its last accepted value.
    if (TryReadFontSize(size)) {
        UpdateEditorFontFromControls();
        accept();
        return;
    }
    // A size that will not read keeps the dialog open and moves focus to the size box.
    QNPrompt(TQNPromptKind::Warning,
             QStringLiteral("Font size must be between %1 and %2 points.").arg(MinFontSize).arg(MaxFontSize));
    cmbFontSize->setFocus(Qt::OtherFocusReason);
}
