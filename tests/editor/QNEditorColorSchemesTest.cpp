/*
 * Checks the editor colour scheme catalogue and how schemes reach editors. Index lookups fall back
 * to scheme 0 outside 0 to 29, name lookup ignores case and surrounding spaces, and a table pins
 * key colours of schemes 1 to 29. Scheme 0 follows the system palette until a start look is
 * captured from an editor with the UnrealScript highlighter, and that capture is kept once per
 * process, so the test relying on it must be the process's first capture. Applying a scheme sets
 * the editor's Scintilla colours and UnrealScript attributes, leaves other highlighters alone, and
 * through the document manager reaches the template and every open or later document; ligature
 * switching and font validation messages close the file.
 */
#include "QNCodeEditor.h"
#include "QNEditorColorSchemes.h"
#include "QNEditorFontSupport.h"
#include "QNUnrealScriptHighlighter.h"

#include "DefaultDarkLook.h"
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace {

// QColor built from a QRgb ignores the high byte and is opaque, so 0xRRGGBB table values compare
// equal to scheme colours.
QColor Rgb(unsigned Value)
{
    return QColor(QRgb(Value));
}

// Active-group system colour, which scheme 0 uses for some entries before any capture.
QColor System(QPalette::ColorRole Role)
{
    return QGuiApplication::palette().color(QPalette::Active, Role);
}

// A highlighter that is not the UnrealScript one.
class TForeignHighlighter : public TQNHighlighterBase {
public:
    // A single attribute named Comment serves every token, so tests can see whether a scheme
    // touched it.
    TForeignHighlighter() { mOnly = AddAttribute(std::make_unique<TQNHighlighterAttribute>("Comment", "Comment")); }
    // Moving mRun past mLineLength makes GetEol true after one step, so each line is a single
    // token.
    void Next() override { mRun = mLineLength + 1; }
    bool GetEol() const override { return mRun > mLineLength; }
    int GetRange() const override { return 0; }
    void SetRange(int) override {}
    void ResetRange() override {}
    int GetTokenKind() const override { return 0; }
    TQNHighlighterAttribute* GetTokenAttribute() const override { return mOnly; }
    TQNHighlighterAttribute* GetDefaultAttribute(int) const override { return mOnly; }
    QString GetLanguageName() const override { return QStringLiteral("Foreign"); }
    // Non-owning pointer to the attribute whose unique_ptr was handed to AddAttribute.
    TQNHighlighterAttribute* mOnly = nullptr;
};

TEST(ColorSchemes, NamesAndLookup)
{
    // Thirty schemes, indices 0 to 29.
    EXPECT_EQ(GetEditorColorSchemeCount(), 30);
    const std::vector<std::pair<int, QString>> names = {
        {0, "Default dark"}, {1, "Midnight blue"}, {6, "Monokai"},           {7, "Default light"},
        {11, "Tokyo night"}, {14, "Cobalt"},       {24, "Catppuccin mocha"}, {29, "Mint paper"},
    };
    for (const auto& [index, name] : names)
        EXPECT_EQ(GetEditorColorSchemeName(index), name) << index;
    EXPECT_EQ(GetEditorColorSchemeDescription(25), "Crisp white theme with familiar GitHub-like semantic colors.");
    // Negative indices and those of 30 or more normalize to 0, so name and description fall back
    // to scheme 0.
    for (int outside : {30, -1, 45, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(NormalizeEditorColorSchemeIndex(outside), 0);
        EXPECT_EQ(GetEditorColorSchemeName(outside), "Default dark");
        EXPECT_EQ(GetEditorColorSchemeDescription(outside), "Quarnel's original colors on a black background.");
    }
    EXPECT_EQ(NormalizeEditorColorSchemeIndex(29), 29);
    // Lookup trims whitespace and ignores case but needs the whole name: "Tokyo" and the empty
    // string give -1.
    EXPECT_EQ(FindEditorColorSchemeIndex("  tOKYO NiGHT \t"), 11);
    EXPECT_EQ(FindEditorColorSchemeIndex("default DARK"), 0);
    EXPECT_EQ(FindEditorColorSchemeIndex("Tokyo"), -1);
    EXPECT_EQ(FindEditorColorSchemeIndex(""), -1);
}

TEST(ColorSchemes, EverySchemeMatchesItsTableRow)
{
    // A token's foreground paired with its font style flags.
    struct Tok {
        unsigned Fore;
        unsigned Style;
    };
    // One row per scheme 1 to 29; scheme 0 is left out because it depends on system or captured
    // colours.
    struct Row {
        int Index;
        unsigned Back, SelectionBack, GutterFore, FolderBar;
        Tok Comment, Keyword, Number;
        unsigned InvalidBack, Space;
        Tok Symbol;
    };
    // Short names keep rows narrow: i italic, b bold, r plain.
    const unsigned i = fsItalic, b = fsBold, r = fsNone;
    // clang-format off
    const Row rows[] = {
        {1, 0x0B1020, 0x264F78, 0x8B94A8, 0x82AAFF, {0x637777, i}, {0x82AAFF, b}, {0xF78C6C, b}, 0xB42D3C, 0x3A4660, {0x89DDFF, b}},
        {2, 0x1E1E1E, 0x264F78, 0x858585, 0xB4B4B4, {0x6A9955, i}, {0x569CD6, b}, {0xB5CEA8, r}, 0xBE2D2D, 0x484848, {0xD4D4D4, r}},
        {3, 0x2E3440, 0x434C5E, 0x81A1C1, 0x88C0D0, {0x616E88, i}, {0x81A1C1, b}, {0xB48EAD, r}, 0xBF616A, 0x4C566A, {0xECEFF4, r}},
        {4, 0x002B36, 0x0B5361, 0x586E75, 0x268BD2, {0x586E75, i}, {0x268BD2, b}, {0xD33682, r}, 0xDC322F, 0x586E75, {0xCB4B16, b}},
        {5, 0x282A36, 0x44475A, 0x6272A4, 0x8BE9FD, {0x6272A4, i}, {0xFF79C6, b}, {0xBD93F9, r}, 0xFF5555, 0x44475A, {0xF8F8F2, r}},
        {6, 0x272822, 0x49483E, 0x75715E, 0x66D9EF, {0x75715E, i}, {0xF92672, b}, {0xAE81FF, r}, 0xF92672, 0x49483E, {0xF8F8F2, r}},
        {7, 0xFFFFFF, 0xADD6FF, 0x606060, 0x466496, {0x008000, i}, {0x0000FF, b}, {0x098658, r}, 0xC42B1C, 0xBEBEBE, {0x202020, r}},
        {8, 0xFDF6E3, 0xD7DFD0, 0x93A1A1, 0x268BD2, {0x93A1A1, i}, {0x268BD2, b}, {0xD33682, r}, 0xDC322F, 0x93A1A1, {0xCB4B16, b}},
        {9, 0xF5EEDC, 0xD6C7A8, 0x6F604F, 0x2F6F6D, {0x7A766B, i}, {0x8B3A3A, b}, {0x9B5D22, r}, 0xA5362D, 0xBBAA8C, {0x3B3228, r}},
        {10, 0x282C34, 0x3E4451, 0x5C6370, 0x61AFEF, {0x707886, i}, {0xC678DD, b}, {0xD19A66, r}, 0xE06C75, 0x3E4451, {0xABB2BF, r}},
        {11, 0x1A1B26, 0x333D5F, 0x565F89, 0x7AA2F7, {0x6E78AA, i}, {0x7AA2F7, b}, {0xFF9E64, r}, 0xF7768E, 0x30354E, {0x89DDFF, r}},
        {12, 0x282828, 0x504945, 0x928374, 0x83A598, {0x928374, i}, {0xFB4934, b}, {0xD3869B, r}, 0xCC241D, 0x504945, {0xEBDBB2, r}},
        {13, 0x1F2430, 0x343F52, 0x5B616E, 0x5FC8FA, {0x737987, i}, {0xFFAD5C, b}, {0xD2A6FF, r}, 0xF07178, 0x343F52, {0xF2AE49, r}},
        {14, 0x002240, 0x185279, 0x74A7C5, 0x5FC8FF, {0x00CC66, i}, {0xFF9D00, b}, {0xFF628C, r}, 0xDC2D41, 0x185279, {0xFFFFFF, r}},
        {15, 0x263238, 0x364B56, 0x657B83, 0x66BB6A, {0x738991, i}, {0xC792EA, b}, {0xF78C6C, r}, 0xEF5350, 0x364B56, {0x89DDFF, r}},
        {16, 0x292D3E, 0x3E445F, 0x697098, 0x89DDFF, {0x7D84AF, i}, {0xC792EA, b}, {0xF78C6C, r}, 0xF07178, 0x3E445F, {0xA6ACCD, r}},
        {17, 0x191724, 0x403D52, 0x6E6A86, 0x9CCFD8, {0x6E6A86, i}, {0xEB6F92, b}, {0xF6C177, r}, 0xEB6F92, 0x403D52, {0xE0DEF4, r}},
        {18, 0x011627, 0x1D3B53, 0x637777, 0x82AAFF, {0x637777, i}, {0x82AAFF, b}, {0xF78C6C, r}, 0xEF5350, 0x1D3B53, {0xC7DEFF, r}},
        {19, 0x212121, 0x3A4956, 0x757575, 0x569CD6, {0x6A9955, i}, {0xC586C0, b}, {0xB5CEA8, r}, 0xD32F2F, 0x3A3A3A, {0xEEEEEE, r}},
        {20, 0x0A0818, 0x322355, 0x6E6491, 0x00EEFF, {0x647891, i}, {0xFF2D95, b}, {0xB967FF, r}, 0xFF2D55, 0x322355, {0x00EEFF, r}},
        {21, 0x13201C, 0x2A483B, 0x5A7363, 0x6EBE8C, {0x5A7363, i}, {0x6EBE8C, b}, {0xDCAA64, r}, 0xBE4141, 0x2A483B, {0xCFDED3, r}},
        {22, 0x231816, 0x523027, 0x7D6255, 0xEF6950, {0x7D6255, i}, {0xEF6950, b}, {0xDC8C6E, r}, 0xCD4137, 0x462D26, {0xEBD7C9, r}},
        {23, 0x1D252B, 0x334B52, 0x687B80, 0x5AAAB4, {0x687B80, i}, {0x5AAAB4, b}, {0xDCAA64, r}, 0xCD4B4B, 0x33434A, {0xD2DCDC, r}},
        {24, 0x1E1E2E, 0x45475A, 0x6C7086, 0x89DCEB, {0x6C7086, i}, {0xCBA6F7, b}, {0xFAB387, r}, 0xF38BA8, 0x45475A, {0xCDD6F4, r}},
        {25, 0xFFFFFF, 0xADD6FF, 0x6A737D, 0x0969DA, {0x6A737D, i}, {0xCF222E, b}, {0x0550AE, r}, 0xCF222E, 0xDCE1E6, {0x24292F, r}},
        {26, 0xF5F5F5, 0xC4DCFF, 0x787878, 0x4B6EAF, {0x7D7D7D, i}, {0x4B6EAF, b}, {0xA06428, r}, 0xBE3737, 0xD2D2D2, {0x505050, r}},
        {27, 0xFBF1C7, 0xD5C4A1, 0x928374, 0x427B58, {0x928374, i}, {0x9D0006, b}, {0xB16286, r}, 0x9D0006, 0xD5C4A1, {0x3C3836, r}},
        {28, 0xF7F5FC, 0xD0C5EB, 0x7E7596, 0x6F42C1, {0x7E7596, i}, {0x6F42C1, b}, {0xB7496E, r}, 0xB43750, 0xDAD3E7, {0x37314B, r}},
        {29, 0xF0F9F5, 0xBCE2D3, 0x668778, 0x15785F, {0x668778, i}, {0x15785F, b}, {0xB45F41, r}, 0xB93C3C, 0xC8E1D4, {0x274036, r}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Index);
        const TQNEditorColorScheme s = GetEditorColorScheme(row.Index);
        EXPECT_EQ(s.EditorBackground, Rgb(row.Back));
        EXPECT_EQ(s.SelectionBackground, Rgb(row.SelectionBack));
        EXPECT_EQ(s.GutterForeground, Rgb(row.GutterFore));
        EXPECT_EQ(s.FolderBarLinesColor, Rgb(row.FolderBar));
        // The empty braces are the background, expected unset for these tokens.
        EXPECT_EQ(s.CommentToken, (TQNTokenColorStyle{Rgb(row.Comment.Fore), {}, row.Comment.Style}));
        EXPECT_EQ(s.KeywordToken, (TQNTokenColorStyle{Rgb(row.Keyword.Fore), {}, row.Keyword.Style}));
        EXPECT_EQ(s.NumberToken, (TQNTokenColorStyle{Rgb(row.Number.Fore), {}, row.Number.Style}));
        EXPECT_EQ(s.InvalidToken.Background, Rgb(row.InvalidBack));
        // The invalid token is bold in every row, so its style is not in the table.
        EXPECT_EQ(s.InvalidToken.Style, unsigned(fsBold));
        EXPECT_EQ(s.SpaceToken, (TQNTokenColorStyle{Rgb(row.Space), {}, fsNone}));
        EXPECT_EQ(s.SymbolToken, (TQNTokenColorStyle{Rgb(row.Symbol.Fore), {}, row.Symbol.Style}));
        EXPECT_FALSE(s.StringToken.Background.isValid()) << "only the invalid token has a background";
    }
    // A few whole rows beyond the sample.
    const TQNEditorColorScheme nord = GetEditorColorScheme(3);
    // Spot checks of fields the table leaves out, for schemes 3, 9 and 18.
    EXPECT_EQ(nord.InvalidToken.Foreground, Rgb(0xECEFF4));
    EXPECT_EQ(nord.ActiveLineBackground, Rgb(0x3B4252));
    EXPECT_EQ(nord.GutterGradientStart, Rgb(0x3B4252));
    EXPECT_EQ(nord.SingleStringToken.Foreground, Rgb(0xEBCB8B));
    const TQNEditorColorScheme paper = GetEditorColorScheme(9);
    EXPECT_EQ(paper.CollapsedLineColor, Rgb(0x7A766B));
    EXPECT_EQ(paper.SelectionForeground, Rgb(0x2E261E));
    const TQNEditorColorScheme owl = GetEditorColorScheme(18);
    EXPECT_EQ(owl.InvalidToken.Foreground, Rgb(0xFFFFFF));
    EXPECT_EQ(owl.DirectiveToken, (TQNTokenColorStyle{Rgb(0xC792EA), {}, fsNone}));
    EXPECT_EQ(owl.Keyword2Token, (TQNTokenColorStyle{Rgb(0x7FDBCA), {}, fsBold}));
    EXPECT_EQ(owl.RightEdgeColor, Rgb(0x2A485C));
    EXPECT_EQ(owl.IndentGuideColor, Rgb(0x1D3B53));
}

TEST(ColorSchemes, SchemeZeroBeforeAnyCaptureIsTheBaseLook)
{
    // Nothing is captured without an editor or with another highlighter.
    TQNCodeEditor editor;
    TForeignHighlighter foreign;
    // Captures without an editor or with a non-UnrealScript highlighter are ignored, and applying
    // to a null editor does nothing, so scheme 0 still reads as the base look.
    CaptureDefaultDarkScheme(nullptr, nullptr);
    CaptureDefaultDarkScheme(&editor, &foreign);
    ApplyEditorColorScheme(nullptr, nullptr, 5);
    const TQNEditorColorScheme s = GetEditorColorScheme(0);
    EXPECT_EQ(s.Name, "Default dark");
    // Background, gutter and identifier text come from the system palette; the other checked
    // entries are fixed colours.
    EXPECT_EQ(s.EditorBackground, System(QPalette::Base));
    EXPECT_EQ(s.GutterBackground, System(QPalette::Button));
    EXPECT_EQ(s.RightEdgeColor, Rgb(0xC0C0C0));
    EXPECT_EQ(s.KeywordToken, (TQNTokenColorStyle{Rgb(0x0000FF), {}, fsBold}));
    // The invalid token is white on red and bold.
    EXPECT_EQ(s.InvalidToken, (TQNTokenColorStyle{Rgb(0xFFFFFF), Rgb(0xFF0000), fsBold}));
    EXPECT_EQ(s.IdentifierToken.Foreground, System(QPalette::Text));
}

// Needs to be the first capture of its process (ctest runs every test on its own).
TEST(ColorSchemes, SchemeFourteenThenZeroBringsBackTheStartLookCapturedOnce)
{
    TQNCodeEditor editor;
    TQNUnrealScriptHighlighter highlighter;
    // The start look is given before any scheme is applied.
    GiveDefaultDarkLook(editor, highlighter);
    // Saved to compare once scheme 0 is applied again.
    const TQNEditorSchemeColors startColors = editor.SchemeColors();

    // Scheme 14 sets both the editor colours and the highlighter attributes.
    ApplyEditorColorScheme(&editor, &highlighter, 14);
    EXPECT_EQ(editor.EditorBackgroundColor(), Rgb(0x002240));
    EXPECT_EQ(editor.EditorTextColor(), Rgb(0xFFFFFF));
    EXPECT_EQ(editor.SchemeColors().ActiveLine, Rgb(0x003059));
    EXPECT_EQ(editor.SchemeColors().FolderBarLines, Rgb(0x5FC8FF));
    EXPECT_EQ(highlighter.CommentAttri()->Foreground(), Rgb(0x00CC66));
    EXPECT_EQ(highlighter.CommentAttri()->Style(), unsigned(fsItalic));
    EXPECT_EQ(highlighter.StringAttri()->Foreground(), Rgb(0x3AD900));

    // A later capture from a changed editor does not replace scheme 0.
    CaptureDefaultDarkScheme(&editor, &highlighter);

    // Returning to 0 restores the start look exactly, including the whole scheme colour set.
    ApplyEditorColorScheme(&editor, &highlighter, 0);
    EXPECT_FALSE(editor.EditorBackgroundColor().isValid()) << "the start look has no editor colour (painted black)";
    EXPECT_EQ(editor.EditorTextColor(), Rgb(0xCECECE));
    EXPECT_EQ(editor.SchemeColors(), startColors);
    EXPECT_EQ(highlighter.CommentAttri()->Foreground(), Rgb(0xC0C0C0));
    EXPECT_EQ(highlighter.CommentAttri()->Style(), unsigned(fsNone)) << "no italics in the start look";
    EXPECT_EQ(highlighter.KeyAttri()->Foreground(), Rgb(0xFFDC71));
    EXPECT_EQ(highlighter.KeyAttri()->Style(), unsigned(fsBold));
    EXPECT_FALSE(highlighter.InvalidAttri()->Foreground().isValid());
    EXPECT_EQ(highlighter.InvalidAttri()->Background(), Rgb(0xFF0000));
    // Scheme 0 now reports the captured symbol colour instead of the base look's.
    EXPECT_EQ(GetEditorColorScheme(0).SymbolToken, (TQNTokenColorStyle{Rgb(0xFF9F71), {}, fsBold}));
    // The black the editor paints for "no colour".
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT), 0);
}

// Fixture whose template editor and highlighter get the start look before documents are made.
class EditorAppearance : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        GiveDefaultDarkLook(mTemplate, mHighlighter);
    }
};

TEST_F(EditorAppearance, ReachesTheTemplateEveryDocumentAndLaterOnes)
{
    // One document opened from a written script and one untitled, to show both kinds take the
    // scheme.
    TQNDocument* first = mManager.OpenFileAt(QNKeyPath(WriteScript("Classes/A.uc")));
    TQNDocument* second = mManager.NewUntitled();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->Editor()->EditorBackgroundColor().isValid()) << "documents start with the template look";
    EXPECT_EQ(first->Editor()->EditorTextColor(), Rgb(0xCECECE));

    // The first argument switches ligatures, as the Ligatures() checks show, and the second is the
    // scheme index; both reach the template and every open document.
    mManager.ApplyEditorAppearance(false, 7);
    for (const TQNCodeEditor* editor : {&mTemplate, first->Editor(), second->Editor()}) {
        EXPECT_EQ(editor->EditorBackgroundColor(), Rgb(0xFFFFFF));
        EXPECT_EQ(editor->SchemeColors().GutterBackground, Rgb(0xF3F3F3));
        EXPECT_FALSE(editor->Ligatures());
    }
    // Documents hand out TQNHighlighterBase pointers, so each is cast to reach the UnrealScript
    // attributes.
    for (const TQNHighlighterBase* h :
         std::initializer_list<const TQNHighlighterBase*>{&mHighlighter, first->Highlighter(), second->Highlighter()})
        EXPECT_EQ(static_cast<const TQNUnrealScriptHighlighter*>(h)->KeyAttri()->Foreground(), Rgb(0x0000FF));

    // A document made after the switch takes the new look from the template.
    TQNDocument* third = mManager.NewUntitled();
    EXPECT_EQ(third->Editor()->EditorBackgroundColor(), Rgb(0xFFFFFF));
    EXPECT_EQ(third->Editor()->SchemeColors(), mTemplate.SchemeColors());
    EXPECT_FALSE(third->Editor()->Ligatures());
    EXPECT_EQ(static_cast<TQNUnrealScriptHighlighter*>(third->Highlighter())->CommentAttri()->Foreground(),
              Rgb(0x008000));

    // Switching back to 0 reaches new and existing documents alike.
    mManager.ApplyEditorAppearance(true, 0);
    EXPECT_FALSE(third->Editor()->EditorBackgroundColor().isValid());
    EXPECT_EQ(static_cast<TQNUnrealScriptHighlighter*>(first->Highlighter())->CommentAttri()->Foreground(),
              Rgb(0xC0C0C0));
}

TEST(ColorSchemes, AnotherHighlighterIsLeftAloneAndSelectionsAreOpaque)
{
    TQNCodeEditor editor;
    TForeignHighlighter foreign;
    foreign.mOnly->SetForeground(Rgb(0x123456));
    // Selection alpha is set first so the check below shows that applying a scheme makes
    // selections opaque.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSELALPHA, 100UL);
    ApplyEditorColorScheme(&editor, &foreign, 7);
    // The foreign highlighter's attribute keeps its colour while the editor colours still change.
    EXPECT_EQ(foreign.mOnly->Foreground(), Rgb(0x123456));
    EXPECT_EQ(editor.EditorBackgroundColor(), Rgb(0xFFFFFF));
    EXPECT_EQ(editor.SchemeColors().SelectionBackground, Rgb(0xADD6FF));
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSELALPHA), long(QsciScintillaBase::SC_ALPHA_NOALPHA));
    // Scintilla keeps colours as 0xBBGGRR.
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK), 0xD8F6FF) << "active line #FFF6D8";
    // The active line is shown, and kept shown when the editor lacks focus.
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE), 1);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLEALWAYS), 1);
    // Grey values read the same in either byte order.
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_LINENUMBER), 0xF3F3F3);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETEDGECOLOUR), 0xBEBEBE);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_INDENTGUIDE),
              0xD2D2D2);
}

TEST(ColorSchemes, LigatureSwitch)
{
    TQNCodeEditor editor;
    // A new editor has ligatures on.
    EXPECT_TRUE(EditorLigaturesEnabled(&editor));
    SetEditorLigatures(&editor, false);
    EXPECT_FALSE(EditorLigaturesEnabled(&editor));
    // Turning them off sets QFont::PreferNoShaping on the editor font.
    EXPECT_EQ(editor.EditorFont().styleStrategy() & QFont::PreferNoShaping, QFont::PreferNoShaping);
    SetEditorLigatures(&editor, true);
    EXPECT_TRUE(EditorLigaturesEnabled(&editor));
    // A null editor is accepted and reports ligatures off.
    SetEditorLigatures(nullptr, false);
    EXPECT_FALSE(EditorLigaturesEnabled(nullptr));
}

TEST(FontCheck, Table)
{
    struct Case {
        const char* Name;
        std::optional<QString> Family; // none: no font object
        bool bValid;
        QString Message;
    };
    // Rows follow the checks: no font, blank family, '@' vertical name, proportional, monospaced,
    // not installed; the DejaVu rows need those families installed to reach the monospace check.
    const Case cases[] = {
        {"no font", std::nullopt, false, "Font object is not assigned."},
        {"empty family", QStringLiteral("   "), false, "Font family name is empty."},
        {"vertical", QStringLiteral("@DejaVu Sans Mono"), false,
         "Vertical font variants are not supported by the editor."},
        {"proportional", QStringLiteral("DejaVu Sans"), false, "The font is not monospaced."},
        {"monospaced", QStringLiteral("DejaVu Sans Mono"), true, ""},
        {"not installed", QStringLiteral("No Such Font Family 42"), false,
         "The font \"No Such Font Family 42\" is not installed on this system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting as "stale" shows the message is always overwritten, and set empty on success.
        QString message = QStringLiteral("stale");
        // optional lets the no-font row pass nullptr.
        std::optional<QFont> font;
        if (c.Family) {
            font.emplace();
            font->setFamily(*c.Family);
            font->setPointSize(10);
        }
        // The other two arguments are the same for every row, so only the font decides the result.
        EXPECT_EQ(TryValidateEditorFont(font ? &*font : nullptr, 4, 0, message), c.bValid);
        EXPECT_EQ(message, c.Message);
    }
}

} // namespace
