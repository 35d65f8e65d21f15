#pragma once
// A document manager attached to a tab control, a template editor, a script highlighter and a
// project index, with script files written into a temporary folder; prompts are answered by
// the test.

#include "QNCodeEditor.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnrealScriptHighlighter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mTabs.resize(800, 600);
        mManager.Attach(&mTabs, &mTemplate, &mHighlighter, &mIndex);
        QObject::connect(&mManager, &TQNDocumentManager::DocumentChanged, [this](TQNDocument&) { ++mChangedEvents; });
        QObject::connect(&mManager, &TQNDocumentManager::DocumentCaretChanged,
                         [this](TQNDocument&) { ++mCaretEvents; });
        QObject::connect(&mManager, &TQNDocumentManager::NavigationHistoryChanged, [this] { ++mHistoryEvents; });
    }

    // Writes Bytes to a file of the temporary folder and returns its full path.
    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = mDir.filePath(Name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    // A script of Lines numbered lines ("// line n").
    QString WriteScript(const QString& Name, int Lines = 20)
    {
        QByteArray bytes = "class " + QFileInfo(Name).baseName().toLatin1() + " extends Actor;\r\n";
        for (int line = 2; line <= Lines; ++line)
            bytes += "// line " + QByteArray::number(line) + "\r\n";
        return WriteFile(Name, bytes);
    }
    static QByteArray ReadBytes(const QString& Path)
    {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Type(TQNDocument* Document, const QString& Text)
    {
        Document->Editor()->ReplaceRange({1, 1}, {1, 1}, Text);
    }
    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir mDir;
    QTabWidget mTabs;
    TQNCodeEditor mTemplate;
    TQNUnrealScriptHighlighter mHighlighter;
    TQNProjectIndex mIndex;
    TQNDocumentManager mManager;
    int mChangedEvents = 0;
    int mCaretEvents = 0;
    int mHistoryEvents = 0;
};
