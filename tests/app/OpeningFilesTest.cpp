// Every way the window opens a script keys its name once and reaches the same document: one
// file, however it is spelled and wherever the name comes from, is one tab, and its history
// entries carry the document's own name. Every opening the user asks for leaves the keys in the
// opened editor, wherever they were.
#include "GameFolder.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNFileDialog.h"
#include "QNMainBuildController.h"
#include "QNMainClassTreeController.h"
#include "QNMainFindReferences.h"
#include "QNMainToolsController.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFrmFindReferences.h"
#include "uFrmMain.h"
#include "uFrmSymbolPicker.h"
#include "uQNClassTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

// The current folder for relative names, put back afterwards.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const QString& Folder) : mPrevious(QDir::currentPath()) { QDir::setCurrent(Folder); }
    ~TCurrentFolder() { QDir::setCurrent(mPrevious); }

private:
    QString mPrevious;
};

TEST(OpeningFiles, EverySpellingFromEveryEntranceOpensOneTab)
{
    TGameFolder game;
    QByteArray text = "class Alpha extends Object;\r\n";
    for (int line = 2; line <= 20; ++line)
        text += "// line " + QByteArray::number(line) + "\r\n";
    ASSERT_TRUE(game.Write(QStringLiteral("Pkg/Classes/Alpha.uc"), text));
    const QString alpha = game.Path(QStringLiteral("Pkg/Classes/Alpha.uc"));
    const TCurrentFolder current(game.Root());
    QStringList prompts;
    TQNScopedPromptHandler prompt([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });

    // Twice on the command line: relative, and with "." and ".." parts.
    TfrmMain window({QStringLiteral("Pkg/Classes/Alpha.uc"), QStringLiteral("Pkg/./Classes/../Classes/Alpha.uc")});
    TQNDocumentManager& manager = *window.DocumentManager();
    ASSERT_EQ(manager.DocumentCount(), 1);
    TQNDocument* document = manager.ActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->FileName(), alpha);
    ASSERT_EQ(manager.NavigationHistoryCount(), 1) << "the second name was a jump to the same place";

    QString dialogAnswer;
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
        FileName = dialogAnswer;
        return true;
    });
    QAction* fileOpen = window.findChild<QAction*>(QStringLiteral("actFileOpen"));
    ASSERT_NE(fileOpen, nullptr);
    using TOpen = std::function<void(const QString& Name, int Line)>;
    const TOpen byDialog = [&](const QString& Name, int) {
        dialogAnswer = Name;
        fileOpen->trigger();
    };
    const TOpen byBuildOutput = [&](const QString& Name, int Line) {
        window.BuildController()->HandleBuildOutputOpenLocation(Name, Line, 1);
    };
    const TOpen byClassTree = [&](const QString& Name, int Line) {
        window.ClassTreeController()->HandleClassTreeOpenClass(Name, Line, 1);
    };
    const TOpen byWindowInspector = [&](const QString& Name, int Line) {
        window.ToolsController()->HandleWindowInspectorNavigate(Name, Line, 1);
    };
    const TOpen bySymbolLocation = [&](const QString& Name, int Line) {
        window.FindReferences()->OpenReferenceLocation(Name, Line, 1);
    };

    struct Case {
        const char* Name;
        const TOpen& Open;
        QString FileName;
        int Line; // 0: File > Open, which opens at the first line
    };
    const QString dotted = game.Root() + QStringLiteral("/Pkg/./Classes/../Classes//Alpha.uc");
    // Names in another case name another file on a case-sensitive disk, so only the entrances
    // that look names up without regard to case (an open document's key, the compiler's
    // Windows names) get one.
    const QString upper = alpha.left(game.Root().size()) + alpha.mid(game.Root().size()).toUpper();
    const Case cases[] = {
        {"dialog, relative", byDialog, QStringLiteral("Pkg/Classes/Alpha.uc"), 0},
        {"dialog, dotted", byDialog, dotted, 0},
        {"Build Output, relative", byBuildOutput, QStringLiteral("Pkg/Classes/Alpha.uc"), 3},
        {"Build Output, other case", byBuildOutput, upper, 4},
        {"class tree, dotted", byClassTree, dotted, 5},
        {"window inspector, relative", byWindowInspector, QStringLiteral("Pkg/Classes/Alpha.uc"), 6},
        {"symbol location, other case", bySymbolLocation, upper, 7},
        {"symbol location, dotted", bySymbolLocation, dotted, 8},
        {"symbol location, relative", bySymbolLocation, QStringLiteral("Pkg/Classes/Alpha.uc"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int entries = manager.NavigationHistoryCount();
        c.Open(c.FileName, c.Line);
        EXPECT_EQ(manager.DocumentCount(), 1);
        ASSERT_EQ(manager.ActiveDocument(), document);
        EXPECT_EQ(document->Editor()->CaretXY().Line, std::max(1, c.Line));
        // A jump to line 1 from line 1 adds nothing; any other adds its arrival only, since the
        // departure is the entry before.
        EXPECT_EQ(manager.NavigationHistoryCount(), entries + (c.Line > 1 ? 1 : 0));
        for (int i = 0; i < manager.NavigationHistoryCount(); ++i)
            EXPECT_EQ(manager.NavigationHistoryAt(i)->FileName, alpha) << "entry " << i;
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
}

TEST(OpeningFiles, EveryExplicitOpeningLeavesTheKeysInTheOpenedEditor)
{
    TGameFolder game;
    game.WriteIni({QStringLiteral("Core"), QStringLiteral("Pkg")});
    ASSERT_TRUE(game.Write(QStringLiteral("Core/Classes/Object.uc"), "class Object;\r\n"));
    ASSERT_TRUE(game.Write(QStringLiteral("Pkg/Classes/Alpha.uc"), "class Alpha extends Object;\r\n"));
    ASSERT_TRUE(game.Write(QStringLiteral("Pkg/Classes/Beta.uc"), "class Beta extends Alpha;\r\n"));
    ASSERT_TRUE(game.Write(QStringLiteral("Pkg/Classes/Gamma.uc"), "class Gamma extends Alpha;\r\n"));
    QStringList prompts;
    TQNScopedPromptHandler prompt([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
        FileName = game.Path(QStringLiteral("Pkg/Classes/Alpha.uc"));
        return true;
    });
    // A window of the program takes the keys. (A dialog counts as active for qWaitForWindowActive
    // while its owner is.)
    const auto activate = [](QWidget& Window) {
        Window.activateWindow();
        return QTest::qWaitFor([&Window] { return QApplication::activeWindow() == &Window; });
    };
    // The picker is a window of its own that has the keys until it closes.
    TQNScopedModalRunner picker([&](QDialog& Dialog) {
        auto* symbols = qobject_cast<TfrmSymbolPicker*>(&Dialog);
        if (!symbols)
            return int(QDialog::Rejected);
        symbols->show();
        EXPECT_TRUE(activate(*symbols));
        EXPECT_EQ(QApplication::focusWidget(), symbols->SearchEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("class alpha"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return Dialog.result();
    });

    TfrmMain window({QStringLiteral("-root=") + game.Root()});
    ASSERT_TRUE(WaitForIndexingDoneReport(window));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TQNDocumentManager& manager = *window.DocumentManager();
    TQNMainClassTreeController& classes = *window.ClassTreeController();
    QLineEdit* search = classes.ClassTreeSearchEdit();
    QTreeView* tree = classes.ClassTree()->Tree();
    const auto trigger = [&](const char* Action) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr) << Action;
        action->trigger();
    };
    const auto focusedClass = [&] {
        QString name;
        QString file;
        int line = 0;
        int column = 0;
        return classes.TryGetFocusedClassInfo(name, file, line, column) ? name : QString();
    };
    const auto goInTheResults = [&] {
        trigger("actNavigateFindReferences"); // F11 with the focus in the tree: its class
        TfrmFindReferences* results = window.FindReferences()->FindReferencesForm();
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(activate(*results));
        QTreeView* references = results->ReferenceTree();
        const QAbstractItemModel* model = references->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (const QModelIndex file = model->index(row, 0);
                file.data().toString().startsWith(QStringLiteral("Beta.uc")))
                references->setCurrentIndex(model->index(0, 0, file));
        ASSERT_TRUE(results->GoButton()->isEnabled());
        QTest::mouseClick(results->GoButton(), Qt::LeftButton);
    };

    struct Case {
        const char* Name;
        QWidget* Focus;    // where the user has the keys before
        const char* Class; // selected in the tree before; null: none
        std::function<void()> Open;
        QString File; // the opened script's name; empty: an untitled document
    };
    const Case cases[] = {
        {"Ctrl+N in the search box", search, nullptr, [&] { QTest::keyClick(search, Qt::Key_N, Qt::ControlModifier); },
         QString()},
        {"File > New in the tree", tree, nullptr, [&] { trigger("actFileNew"); }, QString()},
        {"File > Open from the search box", search, nullptr, [&] { trigger("actFileOpen"); },
         QStringLiteral("Alpha.uc")},
        {"double-click on a class", tree, "Beta",
         [&] {
             const QPoint center = tree->visualRect(tree->currentIndex()).center();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, center);
             QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, center);
             QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, center);
         },
         QStringLiteral("Beta.uc")},
        {"Enter on a class", tree, "Gamma", [&] { QTest::keyClick(tree, Qt::Key_Return); }, QStringLiteral("Gamma.uc")},
        {"Go to Symbol from the search box", search, nullptr, [&] { trigger("actNavigateGoToSymbol"); },
         QStringLiteral("Alpha.uc")},
        {"Go in the Find References results", tree, "Alpha", goInTheResults, QStringLiteral("Beta.uc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(activate(window));
        c.Focus->setFocus();
        if (c.Class)
            classes.ClassTree()->LocateClass(QString::fromLatin1(c.Class));
        ASSERT_EQ(QApplication::focusWidget(), c.Focus);
        c.Open();
        // A focus handed back later (a closing window, the rest of a click) counts too.
        QTest::qWait(100);
        ASSERT_NE(manager.ActiveDocument(), nullptr);
        EXPECT_EQ(QFileInfo(manager.ActiveDocument()->FileName()).fileName(), c.File);
        EXPECT_EQ(QApplication::focusWidget(), manager.ActiveEditor());
    }

    // Enter in the search box opens nothing: it selects the next match and keeps the keys.
    ASSERT_TRUE(activate(window));
    search->setFocus();
    search->clear();
    QTest::keyClicks(search, QStringLiteral("a")); // Alpha, Beta, Gamma
    const QString first = focusedClass();
    const TQNDocument* active = manager.ActiveDocument();
    const int documents = manager.DocumentCount();
    QTest::keyClick(search, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(QApplication::focusWidget(), search);
    const QString next = focusedClass();
    EXPECT_NE(next, first);
    EXPECT_TRUE(QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}).contains(next))
        << next.toStdString();
    EXPECT_EQ(manager.ActiveDocument(), active);
    EXPECT_EQ(manager.DocumentCount(), documents);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
