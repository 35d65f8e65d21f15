/*
 * Drives the settings dialog through TfrmSettings::Execute, with a modal runner standing in for
 * the dialog's loop: it shows the dialog, hands it to a test body acting as the user, and returns
 * the dialog's result as Execute's outcome. The fixture gives Execute a font and a source editor
 * of its own and answers every prompt with Ok while recording its text in mPrompts, so a test can
 * check which messages appeared. The tests cover the page search, the accepted font sizes, the
 * font list, the colour scheme choice with its two previews, Cancel, and the font style boxes.
 */
#include "QNCodeEditor.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNEditorCodeSearch.h"
#include "QNEditorColorSchemes.h"
#include "QNUnrealScriptHighlighter.h"
#include "SettingsFontStyle.h"
#include "uFrmSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>

namespace {

// Family the fixture starts from; the font list test is skipped on a system where it is not a
// usable editor font.
const QString MonoFamily = QStringLiteral("DejaVu Sans Mono");

// Captions of the page list's items in list order, used to see which pages a search left listed.
QStringList ListedPages(const TfrmSettings& Dialog)
{
    QStringList captions;
    for (int i = 0; i < Dialog.SettingsList()->count(); ++i)
        captions << Dialog.SettingsList()->item(i)->text();
    return captions;
}

class SettingsDialog : public ::testing::Test {
protected:
    // mFont, passed to Execute, and the source editor both start at 11 points of MonoFamily; the
    // size test expects the box to show "11" and the family to survive an OK.
    SettingsDialog()
    {
        mFont = QFont(MonoFamily);
        mFont.setPointSize(11);
        mSource.SetEditorFont(mFont);
    }

    // Runs the dialog with Work doing what the user does while it is shown; the dialog is
    // closed with Cancel unless Work closed it.
    bool Run(const std::function<void(TfrmSettings&)>& Work, int SchemeIndex = 0)
    {
        // The result is set to Rejected before Work runs, so a Work that clicks neither OK nor
        // Cancel counts as a cancel; processEvents lets the shown dialog handle its pending events
        // before Work acts on it.
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            auto& dialog = dynamic_cast<TfrmSettings&>(Dialog);
            dialog.setResult(QDialog::Rejected);
            dialog.show();
            QApplication::processEvents();
            Work(dialog);
            // The result is read before hiding, so the OK or Cancel clicked inside Work decides
            // what Execute returns.
            const int result = dialog.result();
            dialog.hide();
            return result;
        });
        // SchemeIndex is the index the dialog starts from; every test here passes false as the
        // third argument.
        return mDialog.Execute(&mFont, &mSource, false, SchemeIndex);
    }

    QFont mFont;
    TQNCodeEditor mSource;
    TfrmSettings mDialog;
    QStringList mPrompts;
    // Records every prompt text and answers Ok, so no prompt blocks a test and a test can check
    // which messages were shown, or that none were.
    TQNScopedPromptHandler mPromptHandler{[this](TQNPromptKind, const QString& Text, unsigned) {
        mPrompts << Text;
        return pbOk;
    }};
};

} // namespace

TEST_F(SettingsDialog, SearchFiltersThePageListAndKeepsTheShownPage)
{
    Run([](TfrmSettings& Dialog) {
        // Before any search both pages are listed and the clear button is disabled, as there is
        // nothing to clear.
        EXPECT_EQ(ListedPages(Dialog),
                  (QStringList{QStringLiteral("Editor / Font"), QStringLiteral("Editor / Colors")}));
        EXPECT_FALSE(Dialog.ClearSearchButton()->isEnabled());

        // "colour" lists the Colors page although its caption reads "Colors", makes it the shown
        // page, and enables the clear button.
        Dialog.SearchEdit()->setText(QStringLiteral("colour"));
        EXPECT_EQ(ListedPages(Dialog), QStringList{QStringLiteral("Editor / Colors")});
        EXPECT_EQ(Dialog.Pages()->currentWidget(), Dialog.ColorsPage());
        EXPECT_TRUE(Dialog.ClearSearchButton()->isEnabled());

        // Case and surrounding spaces are ignored: "  FONT " lists only the font page and switches
        // to it.
        Dialog.SearchEdit()->setText(QStringLiteral("  FONT "));
        EXPECT_EQ(ListedPages(Dialog), QStringList{QStringLiteral("Editor / Font")});
        EXPECT_EQ(Dialog.Pages()->currentWidget(), Dialog.FontPage());

        // Going from a match to text that matches nothing empties the list but leaves the Colors
        // page shown rather than showing no page.
        Dialog.SearchEdit()->setText(QStringLiteral("colour"));
        Dialog.SearchEdit()->setText(QStringLiteral("no such setting"));
        EXPECT_TRUE(ListedPages(Dialog).isEmpty());
        EXPECT_EQ(Dialog.Pages()->currentWidget(), Dialog.ColorsPage()) << "an empty list leaves the page";

        // Clearing the search lists both pages again with Colors, the page shown before the clear,
        // as the current item, and disables the clear button again.
        Dialog.SearchEdit()->setText(QStringLiteral("colour"));
        Dialog.SearchEdit()->clear();
        EXPECT_EQ(ListedPages(Dialog).size(), 2);
        EXPECT_EQ(Dialog.SettingsList()->currentItem()->text(), QStringLiteral("Editor / Colors"));
        EXPECT_EQ(Dialog.Pages()->currentWidget(), Dialog.ColorsPage());
        EXPECT_FALSE(Dialog.ClearSearchButton()->isEnabled());
    });
}

TEST_F(SettingsDialog, SizeOutsideSixToTwoHundredIsNeverTaken)
{
    const bool bOk = Run([this](TfrmSettings& Dialog) {
        EXPECT_EQ(Dialog.FontSizeBox()->currentText(), QStringLiteral("11"));
        // 5 is below the range: typing it does not change the dialog's font, and the focus-out
        // event sent next puts the last accepted size, 11, back into the box.
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("5"));
        EXPECT_EQ(Dialog.EditorFont().pointSize(), 11) << "5 is ignored";
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(Dialog.FontSizeBox(), &focusOut);
        EXPECT_EQ(Dialog.FontSizeBox()->currentText(), QStringLiteral("11")) << "leaving the box restores the size";

        // 201 is above the range: OK then shows exactly one prompt, the dialog stays visible and
        // its result stays Rejected.
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("201"));
        Dialog.OkButton()->click();
        EXPECT_EQ(mPrompts, QStringList{QStringLiteral("Font size must be between 6 and 200 points.")});
        EXPECT_TRUE(Dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(Dialog.result(), QDialog::Rejected);

        // 14 is in range and the bold box is clicked; the font preview takes the size before OK,
        // and after OK the dialog's font is 14-point bold with the family unchanged.
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("14"));
        Dialog.BoldBox()->click();
        EXPECT_EQ(Dialog.FontPreview()->EditorFont().pointSize(), 14) << "the preview follows at once";
        Dialog.OkButton()->click();
    });
    EXPECT_TRUE(bOk);
    EXPECT_EQ(mDialog.EditorFont().pointSize(), 14);
    EXPECT_TRUE(mDialog.EditorFont().bold());
    EXPECT_EQ(mDialog.EditorFont().family(), MonoFamily);
}

TEST_F(SettingsDialog, FontListHoldsUsableFontsAndTakesTheCurrentOne)
{
    // Skipped where MonoFamily is not usable; a name of spaces only is never usable.
    if (!mDialog.IsUsableEditorFont(MonoFamily))
        GTEST_SKIP() << "no " << MonoFamily.toStdString() << " on this system";
    EXPECT_FALSE(mDialog.IsUsableEditorFont(QStringLiteral("  ")));
    Run([](TfrmSettings& Dialog) {
        QListWidget* list = Dialog.FontNameList();
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), MonoFamily);
        // Every listed family must itself pass IsUsableEditorFont, and the caller's family starts
        // as the current item.
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(Dialog.IsUsableEditorFont(list->item(i)->text())) << list->item(i)->text().toStdString();
        // The font was installed after the list was built: it is appended at the next showing.
        delete list->takeItem(list->currentRow());
    });
    // The second Execute finds the caller's family missing from the list, appends it at the end
    // and makes it the current row.
    Run([](TfrmSettings& Dialog) {
        QListWidget* list = Dialog.FontNameList();
        ASSERT_GT(list->count(), 0);
        EXPECT_EQ(list->item(list->count() - 1)->text(), MonoFamily);
        EXPECT_EQ(list->currentRow(), list->count() - 1);
    });
}

TEST_F(SettingsDialog, SchemeChoiceUpdatesBothPreviewsAndTheDescription)
{
    // Scheme 5 is picked through the box; the description label and both previews must follow,
    // each showing the scheme's active-line background and keyword foreground through its
    // UnrealScript highlighter, and both staying read-only.
    const int scheme = 5;
    const TQNEditorColorScheme expected = GetEditorColorScheme(scheme);
    const bool bOk = Run([&](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(scheme);
        EXPECT_EQ(Dialog.ColorSchemeDescription()->text(), GetEditorColorSchemeDescription(scheme));
        for (const TQNCodeEditor* preview : {Dialog.FontPreview(), Dialog.ColorPreview()}) {
            EXPECT_EQ(preview->SchemeColors().ActiveLine, expected.ActiveLineBackground);
            const auto* highlighter = dynamic_cast<const TQNUnrealScriptHighlighter*>(preview->Highlighter());
            ASSERT_NE(highlighter, nullptr);
            EXPECT_EQ(highlighter->KeyAttri()->Foreground(), expected.KeywordToken.Foreground);
            EXPECT_TRUE(preview->ReadOnly());
        }
        // The ligatures box reaches the font preview at once; after OK the dialog reports scheme 5
        // and ligatures on.
        Dialog.LigaturesBox()->click();
        EXPECT_TRUE(Dialog.FontPreview()->Ligatures());
        Dialog.OkButton()->click();
    });
    EXPECT_TRUE(bOk);
    EXPECT_EQ(mDialog.ColorSchemeIndex(), scheme);
    EXPECT_TRUE(mDialog.EditorLigatures());
}

TEST_F(SettingsDialog, CancelReturnsFalseAndEachRunStartsFromTheCallersValues)
{
    // With no font Execute returns false.
    EXPECT_FALSE(mDialog.Execute(nullptr, &mSource, false, 0)) << "no font";
    // Choosing scheme 7 and then Cancel makes Execute return false.
    EXPECT_FALSE(Run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(7);
        Dialog.CancelButton()->click();
    }));
    // The next run starts from the caller's values, not the cancelled 7: index 99 is unknown and
    // shows as 0, the search field is empty, ColorSchemeIndex reads 0 afterwards and no prompt was
    // shown.
    Run(
        [](TfrmSettings& Dialog) {
            EXPECT_EQ(Dialog.ColorSchemeBox()->currentIndex(), 0) << "an unknown index counts as 0";
            EXPECT_TRUE(Dialog.SearchEdit()->text().isEmpty());
        },
        99);
    EXPECT_EQ(mDialog.ColorSchemeIndex(), 0);
    EXPECT_TRUE(mPrompts.isEmpty());
}

// Each style box shows at once in both previews, added to each token's own style (the bold
// keyword stays bold), and unticking brings the plain look back.
TEST_F(SettingsDialog, FontStyleBoxesShowInBothPreviews)
{
    // Scheme 1 draws keywords bold, as the assert checks, so "class" keeps the bold bit whatever
    // boxes are ticked.
    const int scheme = 1; // bold keywords
    ASSERT_TRUE(GetEditorColorScheme(scheme).KeywordToken.Style & fsBold);
    Run(
        [](TfrmSettings& Dialog) {
            TQNCodeEditor* const previews[] = {Dialog.FontPreview(), Dialog.ColorPreview()};
            // Where each preview shows "class" and "DemoWindow".
            const int classLine[] = {1, 3};
            // Each preview painted before any box is ticked, compared with the painting after the
            // boxes are unticked again.
            QImage plain[2];
            for (int i = 0; i < 2; ++i)
                plain[i] = PaintedText(*previews[i]);
            // For each style case, ticking its boxes gives "class" at column 1 the case's bits
            // plus bold and "DemoWindow" at column 7 exactly the case's bits, in both previews,
            // and changes what is painted.
            for (const auto& c : FontStyleCases) {
                SCOPED_TRACE(c.Name);
                ClickFontStyleBoxes(Dialog, c.Bits);
                for (int i = 0; i < 2; ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(DrawnFontStyle(*previews[i], {1, classLine[i]}), c.Bits | fbBold);
                    EXPECT_EQ(DrawnFontStyle(*previews[i], {7, classLine[i]}), c.Bits);
                    EXPECT_NE(PaintedText(*previews[i]), plain[i]);
                }
                // Unticking every box leaves only the keyword's own bold and must paint the same
                // image as at the start.
                ClickFontStyleBoxes(Dialog, 0);
                for (int i = 0; i < 2; ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(DrawnFontStyle(*previews[i], {1, classLine[i]}), unsigned(fbBold));
                    EXPECT_EQ(PaintedText(*previews[i]), plain[i]) << "unticked: the plain look";
                }
            }
        },
        scheme);
    EXPECT_TRUE(mPrompts.isEmpty());
}
