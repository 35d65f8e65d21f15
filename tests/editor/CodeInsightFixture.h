/*
 * Builds a small project in a temporary folder: Actor.uc is written and indexed, Zed.uc is written
 * beside it and found only through the remembered class folder, and Soldier.uc's folder exists but
 * the file is never written. Code insight is installed on a shown editor and that index, with
 * Soldier.uc as the current file name. A test builds text with Script, places it with SetText,
 * which turns the "|" marker into the caret, and types with TypeKeys or Key. It then reads the
 * completion through Proposal, Inserts or CaretLine, and waits with WaitUntil for work that ends
 * later.
 */
#pragma once
// A real editor with code insight installed on a small index: Engine's Actor (members, an
// enum, a function with parameters) indexed from disk, the class Zed known on disk but not
// indexed, and the edited script Game/Classes/Soldier.uc, whose text each test sets with a
// "|" caret marker. Ctrl and the mouse position are fixed by the tests.

#include "QNCodeEditor.h"
#include "QNCompletionProposal.h"
#include "FakeInputState.h"
#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "QNDocumentCodeInsight.h"

#include "QNAnnotatedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <utility>

inline const char* const kFixtureActorScript = R"(class Actor extends Object;

enum EPhysics
{
    PHYS_None,
    PHYS_Walking,
    PHYS_Falling
};

var EPhysics Physics;
/** Hit points left. */
var int Health;
var Actor Owner;
var int other;

/** Traces a line. */
function bool Trace(out vector HitLocation, optional Actor Source, optional int Flags);
function Touch(Actor Other);
function Reset();

defaultproperties
{
    Health=100
}
)";

inline const char* const kFixtureZedScript = R"(class Zed extends Actor;

var int ZedOnly;
)";

class CodeInsightFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below writes into this folder, so without it SetUp stops.
        ASSERT_TRUE(mDir.isValid());
        mActorFile = Write(QStringLiteral("Engine/Classes/Actor.uc"), kFixtureActorScript);
        mZedFile = Write(QStringLiteral("Engine/Classes/Zed.uc"), kFixtureZedScript);
        ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(mActorFile));
        // Actor.uc's folder is Engine/Classes, the same folder as Zed.uc, which is how Zed becomes
        // known without being indexed.
        mIndex.RememberClassDirectory(QFileInfo(mActorFile).absolutePath());
        mEditedFile = mDir.filePath(QStringLiteral("Game/Classes/Soldier.uc"));
        // Only the folder is created; the edited script exists only as editor text.
        QDir().mkpath(QFileInfo(mEditedFile).absolutePath());
        mEditor.setGeometry(100, 100, 800, 400);
        mEditor.show();
        // The insight is installed before it is given the file name, which it then treats as the
        // edited script.
        mInsight.Install(&mEditor, &mIndex);
        mInsight.SetCurrentFileName(mEditedFile);
    }

    QString Write(const QString& Name, const char* Text)
    {
        const QString path = mDir.filePath(Name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // EXPECT rather than ASSERT, so the path is returned even if the open fails; QFile writes
        // Text up to its terminating null and closes when it goes out of scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text);
        return path;
    }
    // The edited script: a class with one function around Body (which holds the "|" caret)
    // and a defaultproperties block holding Defaults.
    static QString Script(const QString& Body, const QString& Defaults = QString())
    {
        // Example: Script("    Tar|") gives the class header, "var Zed Target;", "function
        // Fire(int Mode)" opening with "local Actor Other;", the body line, the closing brace, and
        // an empty defaultproperties block.
        return QStringLiteral("class Soldier extends Actor;\n\nvar Zed Target;\n\nfunction Fire(int Mode)\n{\n"
                              "    local Actor Other;\n") +
               Body + QStringLiteral("\n}\n\ndefaultproperties\n{\n") + Defaults + QStringLiteral("\n}\n");
    }
    void SetText(QString Text)
    {
        const TQNAnnotatedText text(Text);
        mEditor.SetText(text.Text);
        // The coordinate is {Column, Line}, the order SetCaretXY takes.
        mEditor.SetCaretXY({text.Column(), text.Line()});
    }
    void Complete()
    {
        mInsight.ExecuteCompletion();
        // Handles pending events so the proposal has been shown and filled before the test reads
        // it.
        QApplication::processEvents();
    }
    void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&mEditor, static_cast<Qt::Key>(KeyCode), Modifiers);
        QApplication::processEvents();
    }
    // Types Keys into the editor: characters as they are, and "{Left}", "{Right}", "{Up}",
    // "{Down}", "{End}", "{Del}", "{Tab}", "{Return}", "{Undo}" (Ctrl+Z) and "{Complete}"
    // (Ctrl+Space) as those keys.
    void TypeKeys(const QString& Keys)
    {
        static const std::pair<const char*, Qt::Key> named[] = {
            {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},   {"Down", Qt::Key_Down},
            {"End", Qt::Key_End},   {"Del", Qt::Key_Delete},  {"Tab", Qt::Key_Tab}, {"Return", Qt::Key_Return},
        };
        for (qsizetype i = 0; i < Keys.size(); ++i) {
            // Any '{' starts a key name, so a literal brace cannot be typed through this helper.
            if (Keys.at(i) != QLatin1Char('{')) {
                QTest::keyClicks(&mEditor, Keys.mid(i, 1));
                continue;
            }
            // indexOf returns -1 when there is no closing brace, which fails the ASSERT below.
            const qsizetype end = Keys.indexOf(QLatin1Char('}'), i);
            ASSERT_GT(end, i) << Keys.toStdString();
            const QString name = Keys.mid(i + 1, end - i - 1);
            // Moves i to the '}', and the loop's ++i steps past it. Example: "a{Left}b" types a,
            // presses Left, then types b.
            i = end;
            if (name == QLatin1String("Undo")) {
                Key(Qt::Key_Z, Qt::ControlModifier);
            } else if (name == QLatin1String("Complete")) {
                Complete();
            } else {
                // A linear search of the table above; "Undo" and "Complete" are handled before it
                // and are not in it.
                const auto* key = std::find_if(std::begin(named), std::end(named), [&name](const auto& Named) {
                    return name == QLatin1String(Named.first);
                });
                // An unknown name such as "{Home}" fails here instead of being typed.
                ASSERT_NE(key, std::end(named)) << name.toStdString();
                Key(key->second);
            }
        }
        QApplication::processEvents();
    }
    TQNCompletionProposal& Proposal() { return *mInsight.Proposal(); }
    QStringList Inserts() const
    {
        QStringList inserts;
        const TQNCompletionProposal& proposal = *mInsight.Proposal();
        for (int row = 0; row < proposal.FilteredCount(); ++row)
            inserts << proposal.InsertList().at(proposal.PhysicalIndex(row));
        return inserts;
    }
    QString CaretLine() const { return mEditor.LineText(mEditor.CaretXY().Line); }
    // Polls Condition, with QTest::qWait(5) handling events in between. It returns false once more
    // than TimeoutMs (2000 by default) has passed with Condition still false.
    static bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 2000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Condition()) {
            if (timer.elapsed() > TimeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    TFakeInputState mInput;
    // Declared after mInput so the scope starts from an input state that already exists; the
    // tests' own Ctrl and mouse settings stay in effect for the whole fixture.
    TQNScopedInputState mInputScope{mInput};
    QTemporaryDir mDir;
    QString mActorFile;
    QString mZedFile;
    QString mEditedFile;
    TQNProjectIndex mIndex;
    TQNCodeEditor mEditor;
    // Declared last, so it is destroyed before the editor and the index it was installed on.
    TQNDocumentCodeInsight mInsight;
};
