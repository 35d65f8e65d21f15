#pragma once
// The main window's door to the tools of other areas: the Settings dialog (its results applied
// to every editor and saved at once) and the Deus Ex event-manager navigation the editor's
// Ctrl+click asks for. Every tool that needs the game works out the game root, the game INI
// and its package list anew at each command, so that a change of root is seen at once.
// UI thread only.

#include "QNDeusExEventManager.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TfrmMain;

// What a tool gets to know of the game.
struct TQNToolGameContext {
    QString RootDirectoryName;
    QString GameIniFileName;  // empty when the root holds no game INI
    QStringList PackageNames; // EditPackages in file order; empty without an INI
};

class TQNMainToolsController : public QObject {
    Q_OBJECT
public:
    explicit TQNMainToolsController(TfrmMain* AMainForm);
    ~TQNMainToolsController() override;

    // The root (the window's root, else the start-up search), its INI and its packages. False
    // when no root is known anywhere; the user is then told so once.
    bool TryGetGameContext(TQNToolGameContext& Context) const;

    // Options > Settings: the dialog on the template editor's font and the stored appearance;
    // on OK the font and the appearance go to every editor and the settings file is written at
    // once (a write failure is told). Cancel changes nothing. Nothing without the dialog.
    void mnuOptionsSettingsClick();
    // The editor's Ctrl+click on a Deus Ex event-manager argument, passed on unchanged to the
    // references commands (the callback opens, or the event's references are listed).
    void HandleOpenEventManager(const QString& AFileName, int ALine, int AColumn,
                                TQNEventManagerNavigationKind NavigationKind);

private:
    TfrmMain* mMainForm = nullptr;
};
