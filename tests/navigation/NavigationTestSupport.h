#pragma once
// Shared helpers of the navigation tests: scripted prompts that record what was asked, files in
// temporary folders, and the folder browser answered by a script.

#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "uFrmSelectDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// Answers prompts from a queue (else OK, or No when there is no OK) and records them.
class TPromptScript {
public:
    struct TEntry {
        TQNPromptKind Kind;
        QString Text;
        unsigned Buttons;
    };

    TPromptScript()
        : mHandler([this](TQNPromptKind Kind, const QString& Text, unsigned Buttons) {
              Entries.push_back({Kind, Text, Buttons});
              if (!Answers.empty()) {
                  const TQNPromptButton answer = Answers.front();
                  Answers.pop_front();
                  return answer;
              }
              return (Buttons & pbOk) ? pbOk : pbNo;
          })
    {
    }

    const TEntry& Last() const { return Entries.back(); }
    QString LastText() const { return Entries.empty() ? QString() : Entries.back().Text; }

    std::deque<TQNPromptButton> Answers;
    std::vector<TEntry> Entries;

private:
    TQNScopedPromptHandler mHandler;
};

// Writes the text into the file, creating its folders.
inline QString WriteTextFile(const QString& APath, const QByteArray& AText = "class X;\n")
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(AText);
    return QFileInfo(APath).absoluteFilePath();
}

inline QByteArray ReadFile(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every folder browser picks this folder (typed into the path box, then Select); an empty folder
// cancels. Counts the browsers shown.
class TFolderChoice {
public:
    explicit TFolderChoice(QString AFolder = QString())
        : Folder(std::move(AFolder)), mRunner([this](QDialog& Dialog) {
              ++Shown;
              auto& browser = dynamic_cast<TfrmSelectDirectory&>(Dialog);
              InitialFolder = browser.SelectedDirectoryName();
              Title = browser.windowTitle();
              SelectCaption = browser.SelectButton()->text();
              if (Folder.isEmpty())
                  return int(QDialog::Rejected);
              browser.PathEdit()->setText(Folder);
              browser.SelectButton()->click();
              return browser.result();
          })
    {
    }

    QString Folder;
    int Shown = 0;
    QString InitialFolder;
    QString Title;
    QString SelectCaption;

private:
    TQNScopedModalRunner mRunner;
};
