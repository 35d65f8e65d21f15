// Every way the window opens a script keys its name once and reaches the same document: one
// file, however it is spelled and wherever the name comes from, is one tab, and its history
// entries carry the document's own name.
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNFileDialog.h"
#include "QNMainBuildController.h"
#include "QNMainClassTreeController.h"
#include "QNMainFindReferences.h"
#include "QNMainToolsController.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QStringList>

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

} // namespace
