#pragma once
// The build controller on a window of the test's own, as the main window composes it: the
// editing services, the bottom output panel in a splitter, the Build menu's two actions, a
// settings record, and fakes of the project (its game roots), the editor (saving) and the class
// tree. The active tab changing brings the check results along, as in the main window.

#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "QNMainBuildController.h"
#include "QNMainSettings.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "uFraBuildOutput.h"

#include <QAction>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

struct TBuildBench {
    TBuildBench()
    {
        auto* layout = static_cast<QVBoxLayout*>(Bench.Window.layout());
        Splitter = new QSplitter(Qt::Vertical, &Bench.Window);
        Splitter->addWidget(new QWidget(Splitter));
        Panel = new QWidget(Splitter);
        Splitter->addWidget(Panel);
        layout->addWidget(Splitter, 1);
        Rebuild = new QAction(&Bench.Window);
        Stop = new QAction(&Bench.Window);
        TQNBuildControllerParts parts;
        parts.Window = &Bench.Window;
        parts.Panel = Panel;
        parts.Splitter = Splitter;
        parts.RebuildCheckedPackages = Rebuild;
        parts.StopBuild = Stop;
        parts.TemplateEditor = Bench.TemplateEditor;
        ProjectLink.Bind(&Project);
        EditorLink.Bind(&Editor);
        ClassTreeLink.Bind(&ClassTree);
        Controller = std::make_unique<TQNMainBuildController>(parts, Settings, *Bench.Index, *Bench.Documents,
                                                              ProjectLink, EditorLink, ClassTreeLink);
        Controller->ConfigureBottomOutputPanel();
        Controller->ConfigureBuildActions();
        QObject::connect(Bench.Pages, &QTabWidget::currentChanged, Controller.get(),
                         [this] { Controller->UpdateCheckResultsForActiveDocument(); });
        Log.Take();
    }
    ~TBuildBench() { Controller->Shutdown(); }

    TQNMainBuildController& Build() { return *Controller; }
    QString PageName() const { return Controller->OutputPages()->currentWidget()->objectName(); }

    TEditorWorkbench Bench;
    TQNMainWindowSettings Settings;
    TFakeCallLog Log;
    TFakeProjectScripts Project{Log};
    TFakeEditorCommands Editor{Log};
    TFakeClassTreeView ClassTree{Log};
    TQNControllerLink<IQNProjectScripts> ProjectLink;
    TQNControllerLink<IQNEditorCommands> EditorLink;
    TQNControllerLink<IQNClassTreeView> ClassTreeLink;
    QSplitter* Splitter = nullptr;
    QWidget* Panel = nullptr;
    QAction* Rebuild = nullptr;
    QAction* Stop = nullptr;
    std::unique_ptr<TQNMainBuildController> Controller;
};
