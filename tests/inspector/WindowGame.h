#pragma once
// A small Deus Ex game folder for the window analyzer's tests: Core's Object, an Extension
// package that declares Window and the engine's native window classes as script classes (with
// a few native setters, so that a native function without body is met), and a TestUI package
// into which each test writes the classes it analyses. Every analysis runs through a fresh
// TQNProjectIndex that loads the classes on demand, as the inspector does.
//
// Helpers read a model the way a test states it: nodes by their path of names, properties by
// display text, diagnostics as "Severity: message (line:column)", and places in a script by
// the text that stands there (At), so that no test counts lines or columns.

#include "GameTreeFixture.h"
#include "QNProjectIndex.h"
#include "QNWindowDesignAnalyzer.h"
#include "QNTestStrings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TWindowGame {
public:
    TWindowGame();

    const QString& Root() const { return mTree.Root(); }
    // Writes <Package>/Classes/<ClassName>.uc (replacing a class of the fixture when the
    // package is Extension) and returns its path.
    QString AddClass(const QString& ClassName, const QString& Text, const QString& Package = QStringLiteral("TestUI"));
    // Analyses the class through a new index over the game; the analyzer is kept for the
    // next call (so that a test may set its source event first).
    std::unique_ptr<TQNWindowDesignModel> Analyze(const QString& ClassName);
    TQNWindowDesignAnalyzer& Analyzer() { return *mAnalyzer; }
    TQNProjectIndex& Index() { return *mIndex; }

private:
    TGameTreeFixture mTree;
    std::unique_ptr<TQNProjectIndex> mIndex;
    std::unique_ptr<TQNWindowDesignAnalyzer> mAnalyzer;
};

// The node at the path of names below the root ("" for the root, "winA/Thing#2" for a
// grandchild); null when there is none.
const TQNWindowDesignNode* FindNode(const TQNWindowDesignModel& Model, const QString& Path);
// As FindNode, failing the test when the node is missing.
const TQNWindowDesignNode& Node(const TQNWindowDesignModel& Model, const QString& Path);
// The display text of the property's value; "<unset>" when it was never set.
QString Prop(const TQNWindowDesignNode& Node, const QString& Name);
// "Known", "Symbolic" or "Unknown" and the display text: "Known 5".
QString KindAndText(const TQNWindowDesignNode& Node, const QString& Name);
// The property's history as "value" entries, oldest first; each with " [description]" when
// the assignment has a binding.
QStringList History(const TQNWindowDesignNode& Node, const QString& Name);
// Every assignment of the node in sequence order as "name=value"; with bBindings each that
// has a binding adds " [description]".
QStringList Assignments(const TQNWindowDesignNode& Node, bool bBindings = false);
// The children's names in order.
QStringList ChildNames(const TQNWindowDesignNode& Node);
// The descriptions of the node's creation trace.
QStringList Trace(const TQNWindowDesignNode& Node);
// The model's diagnostics as shown.
QStringList Diagnostics(const TQNWindowDesignModel& Model);
// "line:column" of the n-th occurrence (from 1) of the needle in the script.
QString At(const QString& Script, const QString& Needle, int Occurrence = 1);
// "Severity: message (line:column)" with the place of the needle.
QString DiagnosticAt(const char* Severity, const QString& Message, const QString& Script, const QString& Needle,
                     int Occurrence = 1);
