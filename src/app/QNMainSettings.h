#pragma once
// The settings file: everything the program keeps between runs, in one INI file. The settings
// controller reads it once at start-up (LoadSettings, into the main window's settings record,
// the window's bounds, the template editor and the records below) and writes it whole
// (SaveSettings) when the main window closes, after the Settings dialog and when the resource
// browser's texture settings change. Older key layouts ("[Quarnel]", "[Editor]",
// the bare bounds keys of "[frmMain]") are read when a new key is missing and removed by every
// save.
//
// Where the file lives: beside the executable (its name with the extension ".ini"), when that
// file or its folder can be written; otherwise, as for a read-only installation, the per-user
// "Quarnel.ini" in the application's configuration folder, which starts from the content of the
// file beside the executable until it exists itself. UI thread only.

#include "QNResourceBrowserSettings.h"
#include "QNMainInterfaces.h"
#include "QNProcessPriority.h"

#include <QColor>
#include <QString>

#include <functional>

class QFont;
class QWidget;
class TQNCodeEditor;
class TQNUnrealScriptHighlighter;

// Section names of the stored file format, like its keys (QNMainSettings.cpp): never renamed,
// or the values stored under them would be lost.
inline const QString QN_MAIN_FORM_SECTION = QStringLiteral("frmMain");
inline const QString QN_RESOURCE_BROWSER_SECTION = QStringLiteral("frmGameFontBrowser");

struct TQNEditorAppearanceSettings {
    bool bLigaturesEnabled = true;
    int ColorSchemeIndex = 0; // into the colour scheme table
};

// Parts of a Windows font description a QFont has no place for: kept as read and written back.
// Quality also sets the editor font's antialiasing (3 off; 4, 5 and 6 on; 0 to 2 the system's).
struct TQNEditorFontAttributes {
    int Charset = 1; // DEFAULT_CHARSET
    int Quality = 0; // 0..6: default, draft, proof, non-antialiased, antialiased, ClearType, ClearType natural
    int Pitch = 0;   // 0..2: default, variable, fixed
};

// What the settings file keeps for the main window and its controllers besides the editor's font
// and look and the texture settings. The controllers keep it current (the root in use, the
// chosen priority, where the panels' splitters stand), so that a save writes the state of now.
struct TQNMainWindowSettings {
    // Design sizes the splitter rules refer to.
    static constexpr int DesignTreePanelWidth = 185;
    static constexpr int DesignBottomPanelHeight = 170;
    static constexpr int BottomSplitterHeight = 3;

    QString RootDirectoryName;
    QString GameIniFileName = QStringLiteral("DeusEx.ini");
    bool bShowParameterHints = true;
    TQNUccProcessPriority UccPriority = uppNormal;
    // Command and arguments ucc.exe is started through ("frmMain.UccLauncher").
    QString UccLauncher;
    // Where the class-tree splitter stands, and how high the bottom output panel is when shown.
    int TreeSplitterLeft = DesignTreePanelWidth;
    int BottomPanelHeight = DesignBottomPanelHeight;
};

// The parts of the main window the file describes besides the record.
struct TQNSettingsWindowParts {
    QWidget* Window = nullptr; // bounds and state
    // The editor font, ligatures and colours every document copies, and the script highlighter.
    TQNCodeEditor* TemplateEditor = nullptr;
    TQNUnrealScriptHighlighter* ScriptHighlighter = nullptr;
    // The top edge of the function-key bar in window coordinates: the bottom panel's height is
    // stored as its splitter's distance from it.
    std::function<int()> FunctionBarTop;
};

// Reads and writes the file for the main window. UI thread only.
class TQNMainSettingsController : public IQNSettingsStore {
public:
    TQNMainSettingsController(TQNMainWindowSettings& ASettings, TQNSettingsWindowParts AParts, IQNBuildLog& ALog);

    // Reads the file into the record, the texture and appearance records and the template
    // editor, and applies the font, appearance and bounds. Problems (an unusable stored font,
    // the per-user file in use) go to the log as "Settings warning: " lines. A missing file reads
    // as all defaults.
    void LoadSettings();
    // Writes every key from the current state and removes the legacy places. False, with a
    // sentence in *AError, when the file could not be written; the file on disk is then as it
    // was.
    bool SaveSettings(QString* AError = nullptr) override;

private:
    TQNMainWindowSettings& mSettings;
    TQNSettingsWindowParts mParts;
    IQNBuildLog& mLog;
};

void GetResourceBrowserTextureSettings(TQNResourceBrowserTextureSettings& Settings);
// Takes the display mode only in 0..7 and the background only in 0..8 (else the stored ones
// stay); the flags and the colour always. Does not touch the file.
void SetResourceBrowserTextureSettings(const TQNResourceBrowserTextureSettings& Settings);
void GetEditorAppearanceSettings(TQNEditorAppearanceSettings& Settings);
// Normalises the scheme index (0 outside the table).
void SetEditorAppearanceSettings(const TQNEditorAppearanceSettings& Settings);
const TQNEditorFontAttributes& EditorFontAttributes();

// Bold 1, Italic 2, Underline 4, StrikeOut 8; other bits are ignored.
int FontStyleToMask(const QFont& Font);
void FontStyleFromMask(QFont& Font, int Mask);

// Where the settings are read from and written to.
struct TQNSettingsFiles {
    QString ReadFileName;  // the file read at start-up (may not exist)
    QString WriteFileName; // the file saves go to
    bool bPerUser = false; // the per-user file is in use
};
// The choice above, for a file beside the executable that may (not) be written and the per-user
// file: the per-user file is read once it exists, else the one beside the executable.
TQNSettingsFiles QNChooseSettingsFiles(const QString& BesideExecutableFile, bool bBesideWritable,
                                       const QString& PerUserFile);
// True when the file can be written in place, or a new file can be made in its folder.
bool QNCanWriteSettingsFile(const QString& FileName);
// The files in force, decided when LoadSettings ran (before: as they would be decided now).
TQNSettingsFiles QNSettingsFiles();

// Replaces the two places (for tests, which must never touch a user's settings): the file beside
// the executable and the per-user folder; empty strings bring the real places back. Returns the
// previous pair through the out parameters.
void SetQNSettingsPlaces(const QString& BesideExecutableFile, const QString& PerUserFolder,
                         QString* PreviousBesideExecutableFile = nullptr, QString* PreviousPerUserFolder = nullptr);

// Sets the places for its own lifetime and puts the previous ones back.
class TQNScopedSettingsPlaces {
public:
    TQNScopedSettingsPlaces(const QString& BesideExecutableFile, const QString& PerUserFolder)
    {
        SetQNSettingsPlaces(BesideExecutableFile, PerUserFolder, &mBeside, &mPerUser);
    }
    ~TQNScopedSettingsPlaces() { SetQNSettingsPlaces(mBeside, mPerUser); }
    TQNScopedSettingsPlaces(const TQNScopedSettingsPlaces&) = delete;
    TQNScopedSettingsPlaces& operator=(const TQNScopedSettingsPlaces&) = delete;

private:
    QString mBeside;
    QString mPerUser;
};
