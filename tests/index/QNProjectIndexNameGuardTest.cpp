#include "GameTreeFixture.h"
#include "QNProjectIndex.h"

#include <gtest/gtest.h>

// Class names reach the on-demand loading from editor text (class'...', casts); a name that is
// no plain identifier must never be joined into a file path, even when such a file exists.
TEST(ProjectIndexNameGuard, OnlyPlainIdentifiersAreLoadedOnDemand)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    tree.WriteScript(QStringLiteral("Game"), QStringLiteral("Hidden.uc"), QStringLiteral("class Hidden;\n"),
                     QStringLiteral("Classes/Sub"));
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    const std::size_t before = index.ParsedFileCount();
    const TQNSymbol* symbol = nullptr;
    for (const char* name : {"Sub/Hidden", "Sub\\Hidden", "../Classes/Sub/Hidden", "Hidden ", "Ga me"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(index.EnsureClassIndexed(QString::fromLatin1(name)));
        EXPECT_FALSE(index.EnsureTypeIndexed(QString::fromLatin1(name)));
        EXPECT_FALSE(index.FindClass(QString::fromLatin1(name), symbol));
        EXPECT_EQ(index.ParsedFileCount(), before);
    }
    // A package-qualified name is still looked up by its last part.
    EXPECT_TRUE(index.EnsureClassIndexed(QStringLiteral("Engine.Pawn")));
}
