/*
 * Tests the code-template picker dialog through its accessors: the search field, template list,
 * preview editor, info label and buttons. The fixture's Run executes the picker over the default
 * template list with a scoped runner. That runner shows the dialog, lets the given work act on it
 * and returns its result code. Each test drives filter text, keys and clicks while the dialog is
 * up, then checks what Execute returned and chose. mSource is the editor whose look the preview is
 * expected to copy.
 */
#include "uFrmTemplatePicker.h"

#include "QNModalRunner.h"
#include "QNUnrealScriptHighlighter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>

namespace {

class TemplatePicker : public ::testing::Test {
protected:
    // Collects the names of the templates that pass the current filter, in list order, so
    // expectations can compare whole lists.
    QStringList ListedNames() const
    {
        QStringList names;
        for (const TQNTemplateItem* item : mPicker.FilteredTemplates())
            names << item->Name;
        return names;
    }
    // Setting the text alone refilters the list; no key events are needed, so a test can check the
    // list right after this call.
    void Filter(const QString& Text) { mPicker.SearchEdit()->setText(Text); }
    // Runs the picker with Work doing what the user does while it is shown.
    bool Run(const std::function<void(TfrmTemplatePicker&)>& Work, const TQNTemplateItem*& Chosen)
    {
        // Each Execute call below hands its dialog to this lambda. processEvents lets the shown
        // dialog lay out and take focus before Work touches it. The lambda's return value is the
        // result code Execute sees.
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            auto& picker = dynamic_cast<TfrmTemplatePicker&>(Dialog);
            picker.show();
            QApplication::processEvents();
            Work(picker);
            const int result = picker.result();
            picker.hide();
            return result;
        });
        // With the result reset, a run in which Work neither accepts nor rejects ends as Rejected
        // instead of keeping the previous run's code.
        mPicker.setResult(QDialog::Rejected);
        mPicker.SearchEdit()->clear(); // each run of the program starts with a new dialog
        // Returns whether the dialog was accepted; Chosen receives the accepted template.
        return mPicker.Execute(mTemplates, &mSource, Chosen);
    }

    TQNTemplateList mTemplates = QNCreateDefaultTemplates();
    TfrmTemplatePicker mPicker;
    TQNCodeEditor mSource;
};

} // namespace

TEST_F(TemplatePicker, FiltersByEveryWordOverNameGroupDescriptionAndText)
{
    // Until a run filters the list, the label shows plain key help; once the dialog is shown, the
    // text also gives the match count.
    EXPECT_EQ(mPicker.InfoLabel()->text(), QStringLiteral("Enter - insert, Esc - close, Up/Down - select template"))
        << "before the first filtering";
    const TQNTemplateItem* chosen = nullptr;
    Run(
        [this](TfrmTemplatePicker&) {
            // With an empty filter, every default template is listed: 81 of them.
            EXPECT_EQ(mPicker.FilteredTemplates().size(), 81u);
            EXPECT_EQ(mPicker.InfoLabel()->text(), QStringLiteral("Found: 81. Enter - insert, Esc - close."));
            // A template must match every word, case-insensitively, in its name, group,
            // description or template text; "map var" leaves only the template of that name.
            Filter(QStringLiteral("map var"));
            EXPECT_EQ(ListedNames(), QStringList{QStringLiteral("map var")});
            Filter(QStringLiteral("array"));
            EXPECT_EQ(ListedNames().size(), 13);
            // Surrounding spaces are trimmed and case is ignored, so this finds the four foreach
            // templates in list order.
            Filter(QStringLiteral("  FOREACH  "));
            EXPECT_EQ(ListedNames(),
                      (QStringList{QStringLiteral("foreach AllActors"), QStringLiteral("foreach RadiusActors"),
                                   QStringLiteral("foreach array"), QStringLiteral("foreach map")}));
            // After refiltering, the first row becomes current and selected, the preview shows its
            // text and Insert is enabled.
            EXPECT_EQ(mPicker.SelectedTemplate()->Name, QStringLiteral("foreach AllActors"));
            EXPECT_EQ(mPicker.TemplateList()->currentIndex().row(), 0);
            EXPECT_EQ(mPicker.Preview()->Text(), mPicker.SelectedTemplate()->TemplateText);
            EXPECT_TRUE(mPicker.InsertButton()->isEnabled());
            EXPECT_EQ(mPicker.InfoLabel()->text(), QStringLiteral("Found: 4. Enter - insert, Esc - close."));
            // Neither template's name holds these words, so the two wrap templates match through
            // their other fields.
            Filter(QStringLiteral("selected text"));
            EXPECT_EQ(ListedNames(), (QStringList{QStringLiteral("wrap if"), QStringLiteral("wrap block")}));

            // Nothing matches: empty list and preview, Insert off, and Enter does nothing.
            Filter(QStringLiteral("nothing-matches-this"));
            EXPECT_TRUE(ListedNames().isEmpty());
            EXPECT_EQ(mPicker.SelectedTemplate(), nullptr);
            EXPECT_TRUE(mPicker.Preview()->Text().isEmpty());
            EXPECT_FALSE(mPicker.InsertButton()->isEnabled());
            EXPECT_EQ(mPicker.InfoLabel()->text(), QStringLiteral("Found: 0. Enter - insert, Esc - close."));
            // Return with no selected template does not accept, so the dialog stays visible and
            // the run ends rejected with chosen still null.
            QTest::keyClick(mPicker.SearchEdit(), Qt::Key_Return);
            EXPECT_TRUE(mPicker.isVisible());
        },
        chosen);
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(TemplatePicker, KeysAcceptCancelAndMoveIntoTheList)
{
    const TQNTemplateItem* chosen = nullptr;
    // Escape in the search field: nothing chosen.
    EXPECT_FALSE(Run([](TfrmTemplatePicker& Picker) { QTest::keyClick(Picker.SearchEdit(), Qt::Key_Escape); }, chosen));
    EXPECT_EQ(chosen, nullptr);

    // Down moves into the list, where Down and Enter choose the second row.
    EXPECT_TRUE(Run(
        [this](TfrmTemplatePicker& Picker) {
            // The search field has focus as soon as the dialog is shown.
            EXPECT_TRUE(Picker.SearchEdit()->hasFocus());
            Filter(QStringLiteral("foreach"));
            // Down in the search field moves focus into the list without changing the selection,
            // so the second Down selects the second match.
            QTest::keyClick(Picker.SearchEdit(), Qt::Key_Down);
            EXPECT_TRUE(Picker.TemplateList()->hasFocus());
            QTest::keyClick(Picker.TemplateList(), Qt::Key_Down);
            EXPECT_EQ(Picker.SelectedTemplate()->Name, QStringLiteral("foreach RadiusActors"));
            QTest::keyClick(Picker.TemplateList(), Qt::Key_Return);
        },
        chosen));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name, QStringLiteral("foreach RadiusActors"));

    // Enter in the search field takes the focused row; Escape in the list cancels.
    EXPECT_TRUE(Run(
        [this](TfrmTemplatePicker& Picker) {
            Filter(QStringLiteral("gotostate"));
            // The keypad Enter key accepts like Return; "gotostate" finds GotoState regardless of
            // case.
            QTest::keyClick(Picker.SearchEdit(), Qt::Key_Enter);
        },
        chosen));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name, QStringLiteral("GotoState"));
    EXPECT_FALSE(
        Run([](TfrmTemplatePicker& Picker) { QTest::keyClick(Picker.TemplateList(), Qt::Key_Escape); }, chosen));

    // A double-click on a row and the Insert button accept; Cancel does not.
    EXPECT_TRUE(Run(
        [](TfrmTemplatePicker& Picker) {
            QTreeView* list = Picker.TemplateList();
            // Row 2 of the unfiltered list is "while"; a single click selects it before the
            // double-click.
            const QRect third = list->visualRect(list->model()->index(2, 0));
            int clicks = 0;
            QObject::connect(list, &QTreeView::doubleClicked, [&] { ++clicks; });
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
            EXPECT_EQ(Picker.SelectedTemplate()->Name, QStringLiteral("while"));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
            // The double-click emits doubleClicked once and accepts the dialog with the clicked
            // row chosen.
            EXPECT_EQ(clicks, 1);
        },
        chosen));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name, QStringLiteral("while"));
    // With no filter and no clicks, Insert accepts the template selected when the dialog opens,
    // "if".
    EXPECT_TRUE(Run([](TfrmTemplatePicker& Picker) { Picker.InsertButton()->click(); }, chosen));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name, QStringLiteral("if"));
    EXPECT_FALSE(Run([](TfrmTemplatePicker& Picker) { Picker.CancelButton()->click(); }, chosen));
}

TEST_F(TemplatePicker, LooksLikeTheScriptEditorAndSizesItsColumns)
{
    // The preview must reproduce the source editor's highlighter language, font, colors and gutter
    // settings.
    TQNUnrealScriptHighlighter highlighter;
    mSource.SetHighlighter(&highlighter);
    QFont font(QStringLiteral("Monospace"));
    font.setPointSize(15);
    mSource.SetEditorFont(font);
    mSource.SetEditorColors(Qt::yellow, QColor(10, 20, 30));
    mSource.SetGutterShowLineNumbers(true);
    const TQNTemplateItem* chosen = nullptr;
    Run(
        [&highlighter](TfrmTemplatePicker& Picker) {
            EXPECT_EQ(Picker.windowTitle(), QStringLiteral("Code Templates"));
            TQNCodeEditor* preview = Picker.Preview();
            EXPECT_TRUE(preview->ReadOnly());
            EXPECT_FALSE(preview->CodeFolding());
            EXPECT_EQ(preview->EditorFont().pointSize(), 15);
            EXPECT_EQ(preview->EditorBackgroundColor(), QColor(10, 20, 30));
            EXPECT_TRUE(preview->GutterShowLineNumbers());
            ASSERT_NE(preview->Highlighter(), nullptr);
            // The preview has its own highlighter of the same language instead of sharing the
            // source's.
            EXPECT_NE(preview->Highlighter(), &highlighter) << "a copy of its own";
            EXPECT_EQ(preview->Highlighter()->GetLanguageName(), highlighter.GetLanguageName());
            EXPECT_EQ(preview->contextMenuPolicy(), Qt::NoContextMenu);

            QTreeView* list = Picker.TemplateList();
            EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Template"));
            EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
            // At both a wide and a narrow size, the first two columns keep 170 and 150 pixels and
            // Description takes what is left.
            for (const int width : {900, 500}) {
                SCOPED_TRACE(width);
                Picker.resize(width, 520);
                QApplication::processEvents();
                EXPECT_EQ(list->columnWidth(0), 170);
                EXPECT_EQ(list->columnWidth(1), 150);
                const int scrollBar = Picker.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
                // Description gets the viewport width less the scroll bar extent and 328 more
                // pixels, never under 120. For example, a 700-pixel viewport with a 16-pixel bar
                // gives 700 - 16 - 328 = 356; a 400-pixel viewport would give 56 and is raised to
                // 120.
                EXPECT_EQ(list->columnWidth(2), std::max(120, list->viewport()->width() - scrollBar - 328));
            }
        },
        chosen);
}
