/*
 * Checks the context menu that copies the resource shown by a widget, either as a reference or as
 * DynamicLoadObject code. The fixture's callback resolves a resource only for mFonts, returning
 * whatever mKind and mReference hold at that moment. Opening the menu enables both commands only
 * when the callback gives a kind other than grkNone and a reference that is not blank once
 * trimmed. Each command asks the callback again when it runs, so the copied text follows the
 * current selection.
 */
#include "QNGameResourceContextMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace {

class QNGameResourceContextMenuTest : public ::testing::Test {
protected:
    QWidget mFonts;
    QWidget mOther;
    TQNGameResourceKind mKind = grkFont;
    // The surrounding spaces show that the menu trims the reference.
    QString mReference = "  Font'Menu.Menu.Title'  ";
    int mCalls = 0;
    TQNGameResourceContextMenu mMenu{
        nullptr, [this](QObject* Sender, QWidget* ASource, TQNGameResourceKind& Kind, QString& Reference) {
            ++mCalls;
            EXPECT_EQ(Sender, &mMenu);
            if (ASource != &mFonts)
                return false;
            Kind = mKind;
            Reference = mReference;
            return true;
        }};

    // The clipboard starts as "before", so an unchanged clipboard proves that nothing was copied.
    void SetUp() override { QGuiApplication::clipboard()->setText("before"); }
    void OpenFor(QWidget* ASource)
    {
        mMenu.PopupFor(ASource, QPoint(10, 10));
        // The menu is hidden at once; only the state set while opening is checked.
        mMenu.Menu()->hide();
    }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(QNGameResourceContextMenuTest, OpeningEnablesTheCommandsExactlyWhenResolved)
{
    EXPECT_EQ(mMenu.CopyReferenceAction()->text(), "Copy Reference");
    EXPECT_EQ(mMenu.CopyDynamicLoadObjectAction()->text(), "Copy DynamicLoadObject Code");
    OpenFor(&mFonts);
    // At least one call, since the callback may be asked more than once while opening.
    EXPECT_GE(mCalls, 1);
    EXPECT_TRUE(mMenu.CopyReferenceAction()->isEnabled());
    EXPECT_TRUE(mMenu.CopyDynamicLoadObjectAction()->isEnabled());
    EXPECT_EQ(mMenu.ResolvedResourceReference(), "Font'Menu.Menu.Title'");

    struct TCase {
        QWidget* Source;
        TQNGameResourceKind Kind;
        const char* Reference;
    };
    // Each case fails one way: the callback refuses the widget, the kind is none, the reference is
    // only spaces, or there is no widget.
    const TCase unresolved[] = {
        {&mOther, grkFont, "Font'A.B'"}, // the callback knows no resource there
        {&mFonts, grkNone, "Font'A.B'"},
        {&mFonts, grkFont, "   "},
        {nullptr, grkFont, "Font'A.B'"},
    };
    for (const TCase& test : unresolved) {
        mKind = test.Kind;
        mReference = test.Reference;
        OpenFor(test.Source);
        EXPECT_FALSE(mMenu.CopyReferenceAction()->isEnabled());
        EXPECT_FALSE(mMenu.CopyDynamicLoadObjectAction()->isEnabled());
        EXPECT_EQ(mMenu.ResolvedResourceKind(), grkNone);
        EXPECT_TRUE(mMenu.ResolvedResourceReference().isEmpty());
        mMenu.CopyReferenceAction()->trigger(); // run anyway: nothing is copied
        mMenu.CopyDynamicLoadObjectAction()->trigger();
        EXPECT_EQ(Clipboard(), "before");
    }
}

TEST_F(QNGameResourceContextMenuTest, CommandsCopyWhatTheControlShowsNow)
{
    OpenFor(&mFonts);
    mMenu.CopyReferenceAction()->trigger();
    EXPECT_EQ(Clipboard(), "Font'Menu.Menu.Title'"); // trimmed
    mMenu.CopyDynamicLoadObjectAction()->trigger();
    // The path between the apostrophes becomes the quoted name, and the kind gives the class and
    // the cast.
    EXPECT_EQ(Clipboard(), "Font(DynamicLoadObject(\"Menu.Menu.Title\", class'Font'))");

    // The selection changes after the menu opened: the command takes the new one.
    mKind = grkSound;
    mReference = "Sound'Amb.Wind'";
    mMenu.CopyDynamicLoadObjectAction()->trigger();
    EXPECT_EQ(Clipboard(), "Sound(DynamicLoadObject(\"Amb.Wind\", class'Sound'))");
    mKind = grkTexture;
    mReference = "Pkg.Tex"; // no apostrophes: the whole reference is the path
    mMenu.CopyDynamicLoadObjectAction()->trigger();
    EXPECT_EQ(Clipboard(), "Texture(DynamicLoadObject(\"Pkg.Tex\", class'Texture'))");
    mMenu.CopyReferenceAction()->trigger();
    EXPECT_EQ(Clipboard(), "Pkg.Tex");
}

} // namespace
