#pragma once
// The editing services a main-window controller works with, without the main window: a window
// of the test's own with a tab control, the template editor and highlighter every document
// copies, the project index and the document manager attached to them, and the in-file find
// panel. Controller tests build their controller on these and fakes of the other controllers.

#include "QNCodeEditor.h"
#include "QNEditorPageControl.h"
#include "QNProjectIndex.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnrealScriptHighlighter.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

struct TEditorWorkbench {
    // Like the main window at start-up, with one untitled document unless told otherwise.
    explicit TEditorWorkbench(bool bWithUntitledDocument = true)
    {
        Window.resize(900, 600);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Pages = new TQNEditorPageControl(&Window);
        Pages->setObjectName(QStringLiteral("pcEditors"));
        layout->addWidget(Pages, 1);
        TemplateEditor = new TQNCodeEditor(&Window);
        TemplateEditor->setVisible(false);
        TemplateEditor->SetHighlighter(Highlighter.get());
        CreateSearchPanel();
        Documents->Attach(Pages, TemplateEditor, Highlighter.get(), Index.get());
        Documents->AttachCodeSearchPanel(SearchPanel, SearchEdit, MatchCase, WholeWord, Previous, Next, Close);
        if (bWithUntitledDocument)
            Documents->NewUntitled();
    }
    ~TEditorWorkbench()
    {
        // The documents go before the widgets they live in and the index they feed.
        Documents.reset();
        Index.reset();
    }
    TEditorWorkbench(const TEditorWorkbench&) = delete;
    TEditorWorkbench& operator=(const TEditorWorkbench&) = delete;

    // What background indexing leaves behind for a game folder: every script of its packages
    // parsed. The packages' script folders go to AFolders when it is given.
    void IndexGame(const QString& ARoot, QStringList* AFolders = nullptr)
    {
        Index->RememberEditPackageDirectoriesForRoot(ARoot);
        QStringList folders;
        Index->CollectKnownClassDirectories(&folders);
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
                Index->AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + name);
        if (AFolders)
            *AFolders = folders;
    }

    TQNCodeEditor* ActiveEditor() const { return Documents->ActiveEditor(); }
    TQNDocument* ActiveDocument() const { return Documents->ActiveDocument(); }

    QWidget Window;
    TQNEditorPageControl* Pages = nullptr;
    TQNCodeEditor* TemplateEditor = nullptr;
    std::unique_ptr<TQNUnrealScriptHighlighter> Highlighter = std::make_unique<TQNUnrealScriptHighlighter>();
    std::unique_ptr<TQNProjectIndex> Index = std::make_unique<TQNProjectIndex>();
    std::unique_ptr<TQNDocumentManager> Documents = std::make_unique<TQNDocumentManager>();
    QWidget* SearchPanel = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeWord = nullptr;
    QToolButton* Previous = nullptr;
    QToolButton* Next = nullptr;
    QToolButton* Close = nullptr;

private:
    void CreateSearchPanel()
    {
        SearchPanel = new QWidget(&Window);
        SearchPanel->hide();
        auto* layout = new QHBoxLayout(SearchPanel);
        SearchEdit = new QLineEdit(SearchPanel);
        MatchCase = new QCheckBox(SearchPanel);
        WholeWord = new QCheckBox(SearchPanel);
        Previous = new QToolButton(SearchPanel);
        Next = new QToolButton(SearchPanel);
        Close = new QToolButton(SearchPanel);
        for (QWidget* control :
             std::initializer_list<QWidget*>{SearchEdit, MatchCase, WholeWord, Previous, Next, Close})
            layout->addWidget(control);
    }
};
