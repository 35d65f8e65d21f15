// The main window's editor area: the navigation bar with Back, Forward and the method navigator,
// the in-file find panel, and the look the template editor starts with.
#include "uFrmMain.h"

#include "QNCodeEditor.h"
#include "QNMainFindReferences.h"
#include "QNMainNavigationHistory.h"
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnrealScriptHighlighter.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// The navigation buttons sit at y 3 with a height of 20 inside this 26-pixel bar, which leaves 3
// pixels below them: 3 + 20 = 23.
constexpr int NavigationPanelHeight = 26;
constexpr int NavigationButtonTop = 3;
constexpr int NavigationButtonHeight = 20;
// The layout's left margin that keeps the method navigator clear of the buttons. The forward
// drop-down ends at 198 + 20 = 218, so the navigator starts 8 pixels after it.
constexpr int MethodNavigatorLeft = 226;
// The find panel is 650 by 32. Its layout margins of 4 at the top and bottom leave 24 pixels for
// its controls.
constexpr int CodeSearchPanelWidth = 650;
constexpr int CodeSearchPanelHeight = 32;
constexpr int CodeSearchCloseSize = 20;
// The template editor draws its right-edge line at column 80.
constexpr int EditorRightEdgeColumn = 80;
const QString MethodNavigatorHint =
    QStringLiteral("Methods in the current script. Type to filter and press Enter to navigate.");
const QString MethodNavigatorTextHint = QStringLiteral("Search methods in current script...");

// Reads Value as 0xRRGGBB and gives an opaque colour, because QColor's QRgb constructor ignores
// the alpha byte. For example, 0xCECECE gives red, green and blue of 0xCE each.
QColor Rgb(unsigned Value)
{
    return QColor(QRgb(Value));
}

// Sets all three parts of a highlighter token in one call. An invalid QColor passed here stands
// for "none", as in the callers below.
void SetToken(TQNHighlighterAttribute* Attr, const QColor& Foreground, const QColor& Background, unsigned Style)
{
    Attr->SetForeground(Foreground);
    Attr->SetBackground(Background);
    Attr->SetStyle(Style);
}

} // namespace

// Builds the navigation bar inside AHost. Four tool buttons are placed at fixed coordinates with
// no layout, and a horizontal layout whose left margin skips past them holds the method navigator
// combo box.
void TfrmMain::CreateNavigationPanel(QWidget* AHost)
{
    NavigationPanel = new QWidget(AHost);
    NavigationPanel->setObjectName(QStringLiteral("NavigationPanel"));
    NavigationPanel->setFixedHeight(NavigationPanelHeight);
    // The Back and Forward buttons sit at fixed places; the method navigator fills the rest.
    struct TButtonRow {
        QToolButton* TfrmMain::*Field;
        const char* Name;
        QString Caption;
        QString Hint;
        int Left;
        int Width;
    };
    // Horizontal extents: Back covers 4 to 82, its drop-down 82 to 102, Forward 108 to 198 and its
    // drop-down 198 to 218.
    const TButtonRow buttons[] = {
        {&TfrmMain::btnNavigateBack, "btnNavigateBack", QStringLiteral("<< Back"),
         QStringLiteral("Navigate back. Also works with Alt+Left."), 4, 78},
        {&TfrmMain::btnNavigateBackDropDown, "btnNavigateBackDropDown", QStringLiteral("\u25BC"),
         QStringLiteral("Show previous navigation points."), 82, 20},
        {&TfrmMain::btnNavigateForward, "btnNavigateForward", QStringLiteral("Forward >>"),
         QStringLiteral("Navigate forward. Also works with Alt+Right."), 108, 90},
        {&TfrmMain::btnNavigateForwardDropDown, "btnNavigateForwardDropDown", QStringLiteral("\u25BC"),
         QStringLiteral("Show next navigation points."), 198, 20},
    };
    for (const TButtonRow& row : buttons) {
        auto* button = new QToolButton(NavigationPanel);
        button->setObjectName(QString::fromLatin1(row.Name));
        button->setText(row.Caption);
        button->setToolTip(row.Hint);
        button->setAutoRaise(true);
        // NoFocus keeps a click on these buttons from taking the caret away from the editor.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(row.Left, NavigationButtonTop, row.Width, NavigationButtonHeight);
        // Every button starts disabled. UpdateNavigationButtons leaves enabling them to the
        // navigation history.
        button->setEnabled(false);
        this->*row.Field = button;
    }
    // The back and forward pop-up menus are created empty and parented to the window.
    PopupNavigateBack = new QMenu(this);
    PopupNavigateBack->setObjectName(QStringLiteral("PopupNavigateBack"));
    PopupNavigateForward = new QMenu(this);
    PopupNavigateForward->setObjectName(QStringLiteral("PopupNavigateForward"));
    connect(btnNavigateBack, &QToolButton::clicked, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->GoBack();
    });
    // Each drop-down passes its own button to the history, which shows the matching pop-up from
    // it.
    connect(btnNavigateBackDropDown, &QToolButton::clicked, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->ShowBackPopup(btnNavigateBackDropDown);
    });
    connect(btnNavigateForward, &QToolButton::clicked, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->GoForward();
    });
    connect(btnNavigateForwardDropDown, &QToolButton::clicked, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->ShowForwardPopup(btnNavigateForwardDropDown);
    });

    auto* layout = new QHBoxLayout(NavigationPanel);
    // The left margin of 226 keeps the laid-out navigator from overlapping the absolutely placed
    // buttons, and the 2-pixel right margin matches the spacing.
    layout->setContentsMargins(MethodNavigatorLeft, 0, 2, 0);
    layout->setSpacing(2);
    cmbMethodNavigator = new TQNMethodNavigatorComboBox(NavigationPanel);
    cmbMethodNavigator->setObjectName(QStringLiteral("cmbMethodNavigator"));
    cmbMethodNavigator->setToolTip(MethodNavigatorHint);
    cmbMethodNavigator->SetTextHint(MethodNavigatorTextHint);
    // The drop-down shows as many rows as TQNMethodNavigator::VisibleRows.
    cmbMethodNavigator->setMaxVisibleItems(TQNMethodNavigator::VisibleRows);
    // Stretch 1 gives the combo box all the width that remains, and AlignTop keeps it at the top
    // of the 26-pixel bar.
    layout->addWidget(cmbMethodNavigator, 1, Qt::AlignTop);
}

// Forwards to the navigation history, so nothing happens while it is unset.
void TfrmMain::ConfigureNavigationBar()
{
    if (mNavigationHistory)
        mNavigationHistory->Configure();
}

// Same forwarding, used from HandleActivePageChanged whenever the active tab changes.
void TfrmMain::UpdateNavigationButtons()
{
    if (mNavigationHistory)
        mNavigationHistory->UpdateButtons();
}

// Sets up the template editor's font, colours, gutter, edge line and indent guides, then the token
// colours of the script highlighter. synTemplateEditor and mScriptHighlighter are used without a
// check, so both must exist first.
void TfrmMain::ApplyDesignEditorLook()
{
    // The system's fixed-pitch font under its real family name ("monospace" is only an alias
    // that the font check and the settings file cannot use).
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamily(QFontInfo(fixed).family());
    synTemplateEditor->SetEditorFont(fixed);
    // The editor colour is "none", which the editor paints black.
    synTemplateEditor->SetEditorColors(Rgb(0xCECECE), QColor());
    TQNEditorSchemeColors colors;
    colors.ActiveLine = Rgb(0x1F003E);
    colors.SelectionBackground = Rgb(0x408080);
    // The selection text takes the palette's active highlighted-text colour instead of a fixed
    // value, so it follows the platform theme.
    colors.SelectionForeground = synTemplateEditor->palette().color(QPalette::Active, QPalette::HighlightedText);
    colors.GutterBackground = Rgb(0x000000);
    colors.GutterForeground = Rgb(0xC0C0C0);
    colors.GutterGradientStart = Rgb(0x535353);
    colors.GutterGradientEnd = Rgb(0x000000);
    colors.RightEdge = Rgb(0xC0C0C0);
    colors.IndentGuide = Rgb(0xA0A0A4);
    colors.CollapsedLine = Rgb(0x808080);
    colors.FolderBarLines = Rgb(0xFFFFFF);
    synTemplateEditor->SetSchemeColors(colors);
    synTemplateEditor->SetGutterShowLineNumbers(true);
    // EdgeLine draws a vertical line at the edge column instead of colouring text past it.
    synTemplateEditor->setEdgeMode(QsciScintilla::EdgeLine);
    synTemplateEditor->setEdgeColumn(EditorRightEdgeColumn);
    synTemplateEditor->setIndentationGuides(true);

    TQNUnrealScriptHighlighter& h = *mScriptHighlighter;
    // A default-constructed QColor is invalid. Passed as a background it means the token sets no
    // background of its own.
    const QColor none;
    SetToken(h.CommentAttri(), Rgb(0xC0C0C0), none, fsNone);
    SetToken(h.DirecAttri(), Rgb(0x00D900), none, fsNone);
    SetToken(h.IdentifierAttri(), Rgb(0xD8EBEB), none, fsNone);
    // Invalid tokens are the only ones with a background and no foreground: they keep the default
    // text colour on red.
    SetToken(h.InvalidAttri(), none, Rgb(0xFF0000), fsNone);
    SetToken(h.KeyAttri(), Rgb(0xFFDC71), none, fsBold);
    SetToken(h.Key2Attri(), Rgb(0x77D2FF), none, fsBold);
    SetToken(h.NumberAttri(), Rgb(0x80FFFF), none, fsBold);
    SetToken(h.SpaceAttri(), Rgb(0x484848), none, fsNone);
    SetToken(h.StringAttri(), Rgb(0x0FFF0F), none, fsNone);
    SetToken(h.SingleStringAttri(), Rgb(0xFFA6D2), none, fsNone);
    SetToken(h.SymbolAttri(), Rgb(0xFF9F71), none, fsBold);
}

// Builds the in-file find panel as a hidden child of the window rather than of the editor area. It
// is given a fixed rectangle at 0,0 of 650 by 32. The Close button hides it through the document
// manager and does nothing without one.
void TfrmMain::CreateCodeSearchPanel()
{
    CodeSearchPanel = new QWidget(this);
    CodeSearchPanel->setObjectName(QStringLiteral("CodeSearchPanel"));
    CodeSearchPanel->setAutoFillBackground(true);
    CodeSearchPanel->setGeometry(0, 0, CodeSearchPanelWidth, CodeSearchPanelHeight);
    CodeSearchPanel->hide();
    auto* layout = new QHBoxLayout(CodeSearchPanel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);
    lblCodeSearch = new QLabel(QStringLiteral("Find:"), CodeSearchPanel);
    lblCodeSearch->setObjectName(QStringLiteral("lblCodeSearch"));
    edtCodeSearch = new QLineEdit(CodeSearchPanel);
    edtCodeSearch->setObjectName(QStringLiteral("edtCodeSearch"));
    edtCodeSearch->setPlaceholderText(QStringLiteral("Search in current file"));
    edtCodeSearch->setMinimumWidth(220);
    chkCodeSearchMatchCase = new QCheckBox(QStringLiteral("Match case"), CodeSearchPanel);
    chkCodeSearchMatchCase->setObjectName(QStringLiteral("chkCodeSearchMatchCase"));
    chkCodeSearchWholeWord = new QCheckBox(QStringLiteral("Whole word"), CodeSearchPanel);
    chkCodeSearchWholeWord->setObjectName(QStringLiteral("chkCodeSearchWholeWord"));
    btnCodeSearchPrevious = new QToolButton(CodeSearchPanel);
    btnCodeSearchPrevious->setObjectName(QStringLiteral("btnCodeSearchPrevious"));
    btnCodeSearchPrevious->setText(QStringLiteral("Prev"));
    btnCodeSearchPrevious->setAutoRaise(true);
    btnCodeSearchNext = new QToolButton(CodeSearchPanel);
    btnCodeSearchNext->setObjectName(QStringLiteral("btnCodeSearchNext"));
    btnCodeSearchNext->setText(QStringLiteral("Next"));
    btnCodeSearchNext->setAutoRaise(true);
    btnCodeSearchClose = new QPushButton(CodeSearchPanel);
    btnCodeSearchClose->setObjectName(QStringLiteral("btnCodeSearchClose"));
    btnCodeSearchClose->setFixedSize(CodeSearchCloseSize, CodeSearchCloseSize);
    layout->addWidget(lblCodeSearch);
    // Stretch 1 lets the search field take any spare width beyond its 220-pixel minimum.
    layout->addWidget(edtCodeSearch, 1);
    layout->addWidget(chkCodeSearchMatchCase);
    layout->addWidget(chkCodeSearchWholeWord);
    layout->addWidget(btnCodeSearchPrevious);
    layout->addWidget(btnCodeSearchNext);
    // This stretch pushes the Close button to the right end of the panel.
    layout->addStretch();
    layout->addWidget(btnCodeSearchClose);
    connect(btnCodeSearchClose, &QPushButton::clicked, this, [this] {
        if (mDocumentManager)
            mDocumentManager->HideSearchPanel();
    });
}

// Resets the panel: hidden, text cleared, tooltips set, height fixed at 32 while the width stays
// free. It then hands every control to the document manager, which drives the search. The widgets
// are used without a check, so CreateCodeSearchPanel must run first.
void TfrmMain::ConfigureCodeSearchPanel()
{
    CodeSearchPanel->hide();
    CodeSearchPanel->setFixedHeight(CodeSearchPanelHeight);
    // WA_AlwaysShowToolTips lets the tooltips appear even while the window is not the active one.
    CodeSearchPanel->setAttribute(Qt::WA_AlwaysShowToolTips);
    edtCodeSearch->clear();
    btnCodeSearchPrevious->setToolTip(
        QStringLiteral("Find previous match. Shift+Enter in the search field also works."));
    btnCodeSearchNext->setToolTip(QStringLiteral("Find next match. Enter in the search field also works."));
    btnCodeSearchClose->setToolTip(QStringLiteral("Close the search panel. Esc also works."));
    if (mDocumentManager)
        mDocumentManager->AttachCodeSearchPanel(CodeSearchPanel, edtCodeSearch, chkCodeSearchMatchCase,
                                                chkCodeSearchWholeWord, btnCodeSearchPrevious, btnCodeSearchNext,
                                                btnCodeSearchClose);
}
