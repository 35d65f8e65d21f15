/*
 * Tests the editor area of the main window built by TfrmMain. They cover the starting colours of
 * the template editor, the script highlighter and the first untitled document; the wiring of the
 * editor tab control and the method navigator box; the prompt shown when a modified tab closes;
 * and the code search panel, bracket colours and line numbers on document editors. Each test
 * builds its own window, either empty or with the SentryBot sample script, and drives it through
 * the document manager and the page control. Scoped prompt and file dialog handlers answer in
 * place of the user for the length of a test, so no modal window has to be closed by hand.
 */
#include "QNCodeEditor.h"
#include "QNEditorPageControl.h"
#include "QNFileDialog.h"
#include "QNMainEditorTabs.h"
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNPrompt.h"
#include "QNEditorBraceMatching.h"
#include "QNEditorCodeSearch.h"
#include "QNEditorColorSchemes.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNEditorLineNumbers.h"
#include "QNDocumentTemplates.h"
#include "QNUnrealScriptHighlighter.h"
#include "QNMainEditorController.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// QN_SAMPLES_DIR is a string literal joined at compile time to the relative path. The navigator
// test depends on this script's declarations and on where they sit.
const QString SentryBot = QStringLiteral(QN_SAMPLES_DIR "/DeusExSample/SampleMod/Classes/SentryBot.uc");

// QColor(QRgb) ignores the alpha byte and builds an opaque colour, so a plain 0xRRGGBB literal
// compares equal to the opaque colours the editor reports.
QColor Rgb(unsigned Value)
{
    return QColor(QRgb(Value));
}

TEST(EditorArea, StartsInTheDefaultDarkLook)
{
    // With an empty file list the window starts with one untitled document, which the last part of
    // the test inspects.
    TfrmMain window({});
    const TQNCodeEditor* editor = window.TemplateEditor();
    // An invalid colour means no background colour was set; the attached message records that the
    // editor then paints black.
    EXPECT_FALSE(editor->EditorBackgroundColor().isValid()) << "no colour: painted black";
    EXPECT_EQ(editor->EditorTextColor(), Rgb(0xCECECE));
    const TQNEditorSchemeColors& c = editor->SchemeColors();
    EXPECT_EQ(c.ActiveLine, Rgb(0x1F003E));
    EXPECT_EQ(c.SelectionBackground, Rgb(0x408080));
    EXPECT_EQ(c.GutterBackground, Rgb(0x000000));
    EXPECT_EQ(c.GutterForeground, Rgb(0xC0C0C0));
    EXPECT_EQ(c.GutterGradientStart, Rgb(0x535353));
    EXPECT_EQ(c.FolderBarLines, Rgb(0xFFFFFF));
    // Style() is compared with the fs flags cast to unsigned, so a keyword must be exactly bold
    // and a comment must carry no style flag.
    const TQNUnrealScriptHighlighter& h = *window.ScriptHighlighter();
    EXPECT_EQ(h.CommentAttri()->Foreground(), Rgb(0xC0C0C0));
    EXPECT_EQ(h.CommentAttri()->Style(), unsigned(fsNone));
    EXPECT_EQ(h.DirecAttri()->Foreground(), Rgb(0x00D900));
    EXPECT_EQ(h.KeyAttri()->Foreground(), Rgb(0xFFDC71));
    EXPECT_EQ(h.KeyAttri()->Style(), unsigned(fsBold));
    EXPECT_EQ(h.InvalidAttri()->Background(), Rgb(0xFF0000));
    EXPECT_EQ(h.SymbolAttri()->Foreground(), Rgb(0xFF9F71));
    // The start look must match entry 0 of the scheme table, and the string token colour is the
    // field checked for it.
    EXPECT_EQ(GetEditorColorScheme(0).StringToken.Foreground, Rgb(0x0FFF0F)) << "scheme 0 is the start look";

    // The untitled document took the look.
    const TQNDocument* document = window.DocumentManager()->ActiveDocument();
    // ASSERT rather than EXPECT, because the lines below dereference the document.
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Editor()->EditorTextColor(), Rgb(0xCECECE));
    // The whole scheme struct must compare equal to the template's, not only the text colour.
    EXPECT_EQ(document->Editor()->SchemeColors(), c);
    // static_cast with no check: the test relies on a document's highlighter being the
    // UnrealScript one.
    EXPECT_EQ(static_cast<const TQNUnrealScriptHighlighter*>(document->Highlighter())->NumberAttri()->Foreground(),
              Rgb(0x80FFFF));
}

TEST(EditorArea, TabsAndNavigatorAreWired)
{
    TfrmMain window({SentryBot});
    auto* pages = qobject_cast<TQNEditorPageControl*>(window.PageControl());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->objectName(), QStringLiteral("pcEditors"));
    ASSERT_NE(window.EditorController()->EditorTabs(), nullptr);
    // The page control's tab pop-up must be the same menu object the editor tabs own.
    EXPECT_EQ(pages->PopupMenu(), window.EditorController()->EditorTabs()->Popup());
    // A set close-tab handler converts to true; it is what RequestCloseTab goes through in the
    // close test below.
    EXPECT_TRUE(pages->OnCloseTab());

    TQNMethodNavigatorComboBox* box = window.MethodNavigatorComboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("cmbMethodNavigator"));
    EXPECT_EQ(box->parentWidget()->objectName(), QStringLiteral("NavigationPanel"));
    // The panel is two pixels taller than the closed box (26 against 24).
    EXPECT_EQ(box->parentWidget()->height(), 26);
    EXPECT_EQ(box->ClosedHeight(), 24);
    EXPECT_EQ(box->TextHint(), QStringLiteral("Search methods in current script..."));
    EXPECT_EQ(box->toolTip(),
              QStringLiteral("Methods in the current script. Type to filter and press Enter to navigate."));
    // The box shares the window's highlighter and paints on black with the editor's default text
    // colour.
    EXPECT_EQ(box->Highlighter(), window.ScriptHighlighter());
    EXPECT_EQ(box->SyntaxBackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(box->SyntaxDefaultTextColor(), Rgb(0xCECECE));

    window.show();
    // Showing the window and running the event loop lets the navigator build its list for the
    // opened script.
    QApplication::processEvents();
    const TQNMethodNavigator* navigator = window.MethodNavigator();
    // ASSERT, because the checks after it rely on this list of four declarations.
    ASSERT_EQ(navigator->Items().size(), 4u) << "Fire, Touch, Alert and its Tick";
    EXPECT_TRUE(box->isEnabled());
    TQNDocument* document = window.DocumentManager()->ActiveDocument();
    // The box follows the caret while the focus is elsewhere (it never overwrites typing).
    document->Editor()->setFocus();
    // Coordinates are {column, line}; this places the caret inside the Tick of state Alert, which
    // the box shows in full as its current text.
    document->Editor()->SetCaretXY({1, 36});
    QApplication::processEvents();
    EXPECT_EQ(box->currentText(), QStringLiteral("State Alert.event Tick(float DeltaTime)"));

    // An edit of the active script rebuilds the list after a pause.
    document->Editor()->ReplaceRange({1, 45}, {1, 45}, QStringLiteral("\r\nfunction Reload() {}"));
    // The rebuild is deferred. Right after the edit it is only pending, and qWaitFor runs the
    // event loop for up to 2000 ms until the inserted Reload makes a fifth item.
    EXPECT_TRUE(navigator->RebuildPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->Items().size() == 5u; }, 2000));

    // A new untitled tab is a script without declarations.
    window.DocumentManager()->NewUntitled();
    // The new untitled tab becomes active; with no declarations the list empties and the box is
    // disabled.
    QApplication::processEvents();
    EXPECT_TRUE(navigator->Items().empty());
    EXPECT_FALSE(box->isEnabled());
}

TEST(EditorArea, ClosingAModifiedTabAsksAndACancelledSaveAsKeepsIt)
{
    TfrmMain window({});
    TQNDocumentManager* manager = window.DocumentManager();
    TQNDocument* untitled = manager->ActiveDocument();
    const QString untitledName = untitled->IndexFileName();
    // One typed character is enough to mark the untitled document modified, so closing it has to
    // ask.
    untitled->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x"));
    QStringList prompts;
    // Answers are used front to back, one per prompt: Yes for the first close request, No for the
    // second.
    std::vector<TQNPromptButton> answers = {pbYes, pbNo};
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        const TQNPromptButton answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    int dialogs = 0;
    // Every file dialog is counted and cancelled, which makes Save As fail.
    TQNScopedFileDialogHandler cancel([&](const TQNFileDialogRequest&, QString&) {
        ++dialogs;
        return false;
    });
    auto* pages = qobject_cast<TQNEditorPageControl*>(window.PageControl());
    // Yes on an untitled document opens Save As; when that is cancelled the close is abandoned and
    // the same document stays active.
    pages->RequestCloseTab(0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Document has been modified"))) << prompts[0].toStdString();
    EXPECT_EQ(dialogs, 1) << "Yes on an untitled document asks for a name";
    EXPECT_EQ(manager->ActiveDocument(), untitled) << "a cancelled Save As keeps its tab";

    pages->RequestCloseTab(0);
    // Closing the only tab with No does not leave zero documents. A fresh untitled one replaces
    // it, told apart by its different index name and unmodified state.
    EXPECT_EQ(manager->DocumentCount(), 1);
    EXPECT_NE(manager->ActiveDocument()->IndexFileName(), untitledName)
        << "No closes it; a new untitled tab takes its place";
    EXPECT_FALSE(manager->ActiveDocument()->Modified());
}

} // namespace

namespace {

TEST(EditorArea, FindPanelBracketColoursAndLineNumbersReachEveryDocument)
{
    // The sample script is opened so the cursor lands on real text when the search panel takes the
    // word under it.
    TfrmMain window({SentryBot});
    window.show();
    QWidget* panel = window.CodeSearchPanelWidget();
    ASSERT_NE(panel, nullptr);
    // The panel exists from the start but stays hidden until a search is activated.
    EXPECT_TRUE(panel->isHidden());
    auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("edtCodeSearch"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search in current file"));
    TQNDocumentManager* manager = window.DocumentManager();
    TQNDocument* document = manager->ActiveDocument();
    ASSERT_NE(document, nullptr);

    // Shown on the active tab with the word at the cursor; the close glyph hides it.
    document->GoToLocation(4, 3, -1);
    // After GoToLocation(4, 3, -1) the word at the cursor is "class", and activating the search
    // fills the edit with it.
    manager->ActivateSearchForActiveDocument();
    EXPECT_TRUE(manager->IsCodeSearchVisible());
    // While visible, the panel is reparented into the active document's tab sheet; once closed it
    // goes back to the main window.
    EXPECT_EQ(panel->parentWidget(), document->TabSheet());
    EXPECT_EQ(edit->text(), QStringLiteral("class"));
    auto* glyph = panel->findChild<TQNCodeSearchCloseButton*>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("Close the search panel. Esc also works."));
    // Processing events first gives the glyph its geometry, so the click at its centre hits it.
    QApplication::processEvents();
    QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, glyph->rect().center());
    EXPECT_FALSE(manager->IsCodeSearchVisible());
    EXPECT_EQ(panel->parentWidget(), &window);

    // Lime on blue brackets, sparse line numbers and word marks on every document editor.
    TQNCodeEditor* editor = document->Editor();
    // FindBraceMatching looks up the bracket plugin attached to this editor; ColorsConfigured must
    // be true before Colors() is read.
    const TQNEditorActiveBracketPlugin* brackets = FindBraceMatching(editor);
    ASSERT_NE(brackets, nullptr);
    ASSERT_TRUE(brackets->ColorsConfigured());
    // QNRGB takes red, green and blue in that order: green text on curly brackets, blue background
    // on round ones.
    EXPECT_EQ(brackets->Colors().CurlyBrackets.TextColor, QNRGB(0, 255, 0));
    EXPECT_EQ(brackets->Colors().RoundBrackets.BackgroundColor, QNRGB(0, 0, 255));
    EXPECT_TRUE(editor->GutterShowLineNumbers());
    ASSERT_NE(document->LineNumbers(), nullptr);
    EXPECT_EQ(document->LineNumbers()->Editor(), editor);
    ASSERT_NE(document->WordSearch(), nullptr);
    // The templates helper follows the document by its index name, not by its display file name.
    EXPECT_EQ(document->Templates()->CurrentFileName(), document->IndexFileName());
}

} // namespace
