// Go to Symbol on a large index takes a moment to collect the symbols and show: every key typed
// right after the shortcut reaches the picker's search field, in order, posted as the window
// system delivers keys (to the window that has the focus, which is the main window until the
// picker gets it).
#include "ActiveWindow.h"
#include "GameFolder.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "uFrmMain.h"
#include "uFrmSymbolPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Symbols enough that collecting them and building the rows takes a noticeable time.
constexpr int BulkClassCount = 1500;
constexpr int BulkFunctionsPerClass = 15;
// A quick typist.
constexpr int KeyIntervalMs = 35;
// How long the picker may wait for the typed keys before it is closed with what it holds.
constexpr int KeysArrivalMs = 5000;

const QString Typed = QStringLiteral("PlayerPawn");

struct TTypedKey {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
};

const TTypedKey GoToSymbolKey{Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, QString()};
const TTypedKey EnterKey{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};

std::vector<TTypedKey> KeysOf(const QString& Letters)
{
    std::vector<TTypedKey> keys;
    for (const QChar letter : Letters)
        keys.push_back({Qt::Key_A + (letter.toUpper().unicode() - u'A'),
                        letter.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(letter)});
    return keys;
}

std::vector<TTypedKey> Joined(std::initializer_list<std::vector<TTypedKey>> Parts)
{
    std::vector<TTypedKey> keys;
    for (const auto& part : Parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// A key pressed and released, queued as the window system queues it: for Window, or for the
// window that has the focus when it is taken (Window nullptr).
void PostKey(QWindow* Window, const TTypedKey& Key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(Window, type, Key.Key,
                                                                                             Key.Modifiers, Key.Text);
}

// A game with a few thousand classes of many functions each, PlayerPawn among them; the main
// window opened on it with Actor's script active.
class GoToSymbolTypeAhead : public ::testing::Test {
protected:
    GoToSymbolTypeAhead()
    {
        mGame.WriteIni({QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("Bulk")});
        mGame.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        mGame.Write(QStringLiteral("Engine/Classes/Actor.uc"), "class Actor extends Object;\r\n");
        mGame.Write(QStringLiteral("Engine/Classes/Pawn.uc"), "class Pawn extends Actor;\r\n");
        mGame.Write(QStringLiteral("Engine/Classes/PlayerPawn.uc"),
                    "class PlayerPawn extends Pawn;\r\n\r\nfunction Possess()\r\n{\r\n}\r\n");
        for (int i = 0; i < BulkClassCount; ++i) {
            const QByteArray name = "Bulk" + QByteArray::number(i);
            QByteArray text = "class " + name + " extends Actor;\r\n";
            for (int f = 0; f < BulkFunctionsPerClass; ++f)
                text += "\r\nfunction " + name + "Step" + QByteArray::number(f) + "(int Amount)\r\n{\r\n}\r\n";
            mGame.Write(QStringLiteral("Bulk/Classes/") + QString::fromLatin1(name) + QStringLiteral(".uc"), text);
        }
        mActor = mGame.Path(QStringLiteral("Engine/Classes/Actor.uc"));
    }

    void SetUp() override
    {
        mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mGame.Root(), mActor});
        ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
        ASSERT_NE(Documents().ActiveDocument(), nullptr);
    }

    TQNDocumentManager& Documents() const { return *mWindow->DocumentManager(); }
    TQNCodeEditor* ActiveEditor() const { return Documents().ActiveDocument()->Editor(); }

    TGameFolder mGame;
    QString mActor;
    std::unique_ptr<TfrmMain> mWindow;
};

// What the picker showed once the typed keys had arrived and been filtered.
struct TPickerSeen {
    bool bSeen = false;
    QString Text;
    int Cursor = -1;
    bool bSelected = false;
    QString FirstRow; // kind and name
    std::size_t Rows = 0;
    std::size_t AllRows = 0;
};

} // namespace

TEST_F(GoToSymbolTypeAhead, KeysTypedRightAfterTheShortcutAllReachTheSearchField)
{
    const TQNScopedPromptHandler prompts([](TQNPromptKind, const QString& Text, unsigned) {
        ADD_FAILURE() << Text.toStdString();
        return pbOk;
    });
    const struct {
        const char* Name;
        std::vector<TTypedKey> Keys; // after the shortcut
        bool bOverTime;              // else all queued at once behind the shortcut
        bool bOpens;                 // the picker closes itself and opens PlayerPawn
    } rows[] = {
        {"queued behind the shortcut", KeysOf(Typed), false, false},
        // The first key right behind the shortcut, the others as they are typed, each to the
        // window that has the focus when it is taken: the main window, then the picker.
        {"typed 35 ms apart while the picker fills and shows", KeysOf(Typed), true, false},
        // A shortcut of the main window does nothing behind the picker.
        {"with Go to Symbol pressed again among them",
         Joined({KeysOf(Typed.left(2)), {GoToSymbolKey}, KeysOf(Typed.mid(2))}), false, false},
        {"the name and Enter", Joined({KeysOf(Typed), {EnterKey}}), false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(ShowActiveWindow(*mWindow));
        Documents().OpenFileAt(QNKeyPath(mActor));
        ActiveEditor()->setFocus();
        QApplication::processEvents();
        const QString editorText = ActiveEditor()->Text();

        // Once the picker holds as many characters as were typed and has filtered them, or after
        // a while, what it shows is noted and it is closed.
        TPickerSeen seen;
        bool bPickerShown = false;
        int mostPickers = 0;
        QElapsedTimer shown;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* picker = qobject_cast<TfrmSymbolPicker*>(QApplication::activeModalWidget());
            if (!picker || !picker->isVisible())
                return;
            mostPickers = std::max(mostPickers, int(mWindow->findChildren<TfrmSymbolPicker*>().size()));
            if (!bPickerShown) {
                bPickerShown = true;
                shown.start();
            }
            const bool bArrived = !row.bOpens && picker->SearchEdit()->text().size() >= Typed.size() &&
                                  !picker->FilterTimer()->isActive();
            if (!bArrived && !shown.hasExpired(KeysArrivalMs))
                return;
            seen.bSeen = true;
            seen.Text = picker->SearchEdit()->text();
            seen.Cursor = picker->SearchEdit()->cursorPosition();
            seen.bSelected = picker->SearchEdit()->hasSelectedText();
            seen.Rows = picker->FilteredItems().size();
            seen.AllRows = picker->PickerItems().size();
            if (seen.Rows > 0)
                seen.FirstRow = TfrmSymbolPicker::SymbolKindText(picker->FilteredItems().front()->Item->Kind) +
                                QLatin1Char(' ') + picker->FilteredItems().front()->Item->Name;
            picker->reject();
        });
        watch.start();

        QWindow* const main = mWindow->windowHandle();
        PostKey(main, GoToSymbolKey);
        std::atomic<bool> bTyped = false;
        std::thread typist;
        if (row.bOverTime) {
            PostKey(main, row.Keys.front());
            typist = std::thread([&] {
                for (std::size_t i = 1; i < row.Keys.size(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(KeyIntervalMs));
                    PostKey(nullptr, row.Keys[i]);
                }
                bTyped = true;
            });
        } else {
            for (const TTypedKey& key : row.Keys)
                PostKey(main, key);
            bTyped = true;
        }
        const bool bClosed = QTest::qWaitFor(
            [&] { return bTyped && bPickerShown && !QApplication::activeModalWidget(); }, 4 * KeysArrivalMs);
        if (typist.joinable())
            typist.join();
        watch.stop();
        ASSERT_TRUE(bClosed) << "the picker did not open and close";

        EXPECT_EQ(mostPickers, 1);
        if (row.bOpens) {
            EXPECT_FALSE(seen.bSeen) << "the picker waited, holding \"" << seen.Text.toStdString() << '"';
            ASSERT_NE(Documents().ActiveDocument(), nullptr);
            EXPECT_EQ(Documents().ActiveDocument()->FileName(),
                      mGame.Path(QStringLiteral("Engine/Classes/PlayerPawn.uc")));
        } else {
            ASSERT_TRUE(seen.bSeen);
            EXPECT_EQ(seen.Text, Typed);
            EXPECT_EQ(seen.Cursor, Typed.size()) << "the caret at the end";
            EXPECT_FALSE(seen.bSelected) << "the next key would replace a selection";
            EXPECT_EQ(seen.FirstRow, QStringLiteral("class PlayerPawn")) << "the filter applied";
            EXPECT_LT(seen.Rows, seen.AllRows);
        }
        EXPECT_EQ(Documents().FindDocument(QNKeyPath(mActor))->Editor()->Text(), editorText)
            << "no key reached the editor";
    }
}
