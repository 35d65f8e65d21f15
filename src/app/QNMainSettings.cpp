/*
 * Loads and saves the main window's settings in an INI file, keeping old key names and reading
 * legacy sections as fallbacks. The file pair is decided once: beside the executable when that
 * place can be written, else a per-user file, seeded from the installed one until it exists.
 * LoadSettings resets the module-wide texture, appearance and font-attribute state, reads every
 * value into the settings record and window parts, and checks ranges so a bad value leaves the
 * current one. SaveSettings reads the same file again, overwrites its own keys, drops the legacy
 * places and writes the result; the getters and setters below share that module-wide state between
 * the two.
 */
#include "QNMainSettings.h"

#include "QNCodeEditor.h"
#include "QNIniFile.h"
#include "QNEditorColorSchemes.h"
#include "QNEditorFontSupport.h"
#include "QNUccCompiler.h"
#include "QNUnrealScriptHighlighter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Legacy places, read when a key of "frmMain" is missing and removed by every save.
const QString LegacyMainSection = QStringLiteral("Quarnel");
// Holds the old font keys of LegacyFontKeys.
const QString LegacyEditorSection = QStringLiteral("Editor");

// The sections and keys are the stored file format, read back from every user's file: they
// must not be renamed with the code. Several carry names of controls the program no longer
// has ("SynEditTemplate.*" for the template editor, "SynUnrealSyn1.*" for the script
// highlighter, "EsTransparentSplitter1/2.*" for the class-tree and bottom splitters, the
// texture controls of "[frmGameFontBrowser]"); a new name would lose the stored value.
const QString QN_KEY_ROOT_DIRECTORY = QStringLiteral("frmMain.RootDirectoryName");
const QString QN_KEY_GAME_INI_FILE_NAME = QStringLiteral("frmMain.GameIniFileName");
const QString QN_KEY_SHOW_PARAMETER_HINTS = QStringLiteral("frmMain.ShowParameterHints");
const QString QN_KEY_UCC_PRIORITY = QStringLiteral("frmMain.UccPriority");
const QString QN_KEY_UCC_LAUNCHER = QStringLiteral("frmMain.UccLauncher");
const QString QN_KEY_FONT_NAME = QStringLiteral("SynEditTemplate.Font.Name");
const QString QN_KEY_FONT_SIZE = QStringLiteral("SynEditTemplate.Font.Size");
const QString QN_KEY_FONT_STYLE = QStringLiteral("SynEditTemplate.Font.Style");
const QString QN_KEY_FONT_CHARSET = QStringLiteral("SynEditTemplate.Font.Charset");
const QString QN_KEY_FONT_QUALITY = QStringLiteral("SynEditTemplate.Font.Quality");
const QString QN_KEY_FONT_PITCH = QStringLiteral("SynEditTemplate.Font.Pitch");
const QString QN_KEY_EDITOR_LIGATURES = QStringLiteral("SynEditTemplate.Options.ShowLigatures");
const QString QN_KEY_EDITOR_COLOR_SCHEME = QStringLiteral("SynUnrealSyn1.ColorScheme");
const QString QN_KEY_FORM_LEFT = QStringLiteral("frmMain.Left");
const QString QN_KEY_FORM_TOP = QStringLiteral("frmMain.Top");
const QString QN_KEY_FORM_HEIGHT = QStringLiteral("frmMain.Height");
const QString QN_KEY_FORM_WIDTH = QStringLiteral("frmMain.Width");
const QString QN_KEY_FORM_WINDOW_STATE = QStringLiteral("frmMain.WindowState");
const QString QN_KEY_TREE_SPLITTER_LEFT = QStringLiteral("EsTransparentSplitter1.Left");
const QString QN_KEY_BOTTOM_SPLITTER_TOP = QStringLiteral("EsTransparentSplitter2.Top");

const QString QN_KEY_TEXTURE_DISPLAY_MODE = QStringLiteral("cmbTextureScale.ItemIndex");
const QString QN_KEY_TEXTURE_BILINEAR_FILTERING = QStringLiteral("chkTextureBilinearFiltering.Checked");
const QString QN_KEY_TEXTURE_FORCE_MASKED = QStringLiteral("chkTextureMasked.Checked");
const QString QN_KEY_TEXTURE_BACKGROUND = QStringLiteral("cmbTextureBackground.ItemIndex");
const QString QN_KEY_TEXTURE_CUSTOM_BACKGROUND_COLOR = QStringLiteral("shpTextureCustomBackgroundColor.Brush.Color");

// The old font keys of "[Editor]", in the order of the new ones.
const QString LegacyFontKeys[] = {QStringLiteral("FontName"),    QStringLiteral("FontSize"),
                                  QStringLiteral("FontStyle"),   QStringLiteral("FontCharset"),
                                  QStringLiteral("FontQuality"), QStringLiteral("FontPitch")};

// Inclusive bounds a stored font value must fall in to be taken; a value outside keeps the current
// one.
constexpr int MinFontSize = 6;
constexpr int MaxFontSize = 200;
constexpr int MaxCharset = 255;
constexpr int MaxQuality = 6;
constexpr int MaxPitch = 2;
// The stored window state: 0 normal, 1 minimised, 2 maximised.
constexpr int WindowStateMaximized = 2;
constexpr int WindowStateMinimized = 1;
// The bottom panel never gets lower than 80 pixels, and its top stays at least 120 pixels clear of
// the function bar's top.
constexpr int MinBottomPanelHeight = 80;
constexpr int BottomPanelTopReserve = 120;
// Quality 3 turns antialiasing off, 4 and above ask for it, and 0 to 2 leave it to the system.
constexpr int FontQualityNonAntialiased = 3;
constexpr int FontQualityAntialiased = 4;

const QString PerUserFileName = QStringLiteral("Quarnel.ini");
const QString SettingsWarningPrefix = QStringLiteral("Settings warning: ");

// Module-wide state, filled by LoadSettings and read or replaced through the getters and setters
// below.
TQNResourceBrowserTextureSettings gTextureSettings;
TQNEditorAppearanceSettings gAppearanceSettings;
TQNEditorFontAttributes gFontAttributes;
// Empty means the real place; SetQNSettingsPlaces fills them.
QString gBesideExecutableOverride;
QString gPerUserFolderOverride;
TQNSettingsFiles gSettingsFiles;
// Once true, QNSettingsFiles returns gSettingsFiles instead of probing the disk again.
bool bSettingsFilesChosen = false;

QString BesideExecutableFile()
{
    if (!gBesideExecutableOverride.isEmpty())
        return gBesideExecutableOverride;
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // Named after the executable, with only its last suffix replaced: "tool.v2.exe" gives
    // "tool.v2.ini".
    return executable.absolutePath() + QLatin1Char('/') + executable.completeBaseName() + QStringLiteral(".ini");
}

QString PerUserFile()
{
    const QString folder = !gPerUserFolderOverride.isEmpty()
                               ? gPerUserFolderOverride
                               : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).absoluteFilePath(PerUserFileName);
}

TQNSettingsFiles DecideSettingsFiles()
{
    const QString beside = BesideExecutableFile();
    // Probes the disk each time it is called, since QNCanWriteSettingsFile opens or creates a
    // file.
    return QNChooseSettingsFiles(beside, QNCanWriteSettingsFile(beside), PerUserFile());
}

// The key of "frmMain" when it exists (whatever its value), else the legacy place.
QString ReadStringSetting(const TQNIniFile& File, const QString& Key, const QString& LegacySection,
                          const QString& Default, const QString& LegacyKey)
{
    // The frmMain key wins whenever it is present, even with an empty value; the legacy key is
    // consulted only when it is absent.
    if (File.ValueExists(QN_MAIN_FORM_SECTION, Key))
        return File.ReadString(QN_MAIN_FORM_SECTION, Key, Default);
    return File.ReadString(LegacySection, LegacyKey, Default);
}

int ReadIntegerSetting(const TQNIniFile& File, const QString& Key, const QString& LegacySection, int Default,
                       const QString& LegacyKey)
{
    if (File.ValueExists(QN_MAIN_FORM_SECTION, Key))
        return File.ReadInteger(QN_MAIN_FORM_SECTION, Key, Default);
    return File.ReadInteger(LegacySection, LegacyKey, Default);
}

bool ReadBoolSetting(const TQNIniFile& File, const QString& Key, const QString& LegacySection, bool Default,
                     const QString& LegacyKey)
{
    if (File.ValueExists(QN_MAIN_FORM_SECTION, Key))
        return File.ReadBool(QN_MAIN_FORM_SECTION, Key, Default);
    return File.ReadBool(LegacySection, LegacyKey, Default);
}

bool InRange(int Value, int Low, int High)
{
    // Inclusive at both ends.
    return Value >= Low && Value <= High;
}

void InitializeResourceBrowserTextureSettingsDefaults()
{
    gTextureSettings = TQNResourceBrowserTextureSettings{};
}

void InitializeEditorAppearanceSettingsDefaults()
{
    gAppearanceSettings = TQNEditorAppearanceSettings{};
}

void LoadResourceBrowserTextureSettings(const TQNIniFile& File)
{
    TQNResourceBrowserTextureSettings& s = gTextureSettings;
    const QString& section = QN_RESOURCE_BROWSER_SECTION;
    const int displayMode = File.ReadInteger(section, QN_KEY_TEXTURE_DISPLAY_MODE, s.DisplayModeIndex);
    // An out-of-range index keeps the default; the custom colour is read without any check.
    if (InRange(displayMode, 0, QN_MAX_TEXTURE_DISPLAY_MODE))
        s.DisplayModeIndex = displayMode;
    s.bBilinearFiltering = File.ReadBool(section, QN_KEY_TEXTURE_BILINEAR_FILTERING, s.bBilinearFiltering);
    s.bForceMasked = File.ReadBool(section, QN_KEY_TEXTURE_FORCE_MASKED, s.bForceMasked);
    const int background = File.ReadInteger(section, QN_KEY_TEXTURE_BACKGROUND, s.BackgroundIndex);
    if (InRange(background, 0, QN_MAX_TEXTURE_BACKGROUND))
        s.BackgroundIndex = background;
    s.CustomBackgroundColor =
        File.ReadInteger(section, QN_KEY_TEXTURE_CUSTOM_BACKGROUND_COLOR, s.CustomBackgroundColor);
}

void SaveResourceBrowserTextureSettings(TQNIniFile& File)
{
    const TQNResourceBrowserTextureSettings& s = gTextureSettings;
    const QString& section = QN_RESOURCE_BROWSER_SECTION;
    File.WriteInteger(section, QN_KEY_TEXTURE_DISPLAY_MODE, s.DisplayModeIndex);
    File.WriteBool(section, QN_KEY_TEXTURE_BILINEAR_FILTERING, s.bBilinearFiltering);
    File.WriteBool(section, QN_KEY_TEXTURE_FORCE_MASKED, s.bForceMasked);
    File.WriteInteger(section, QN_KEY_TEXTURE_BACKGROUND, s.BackgroundIndex);
    File.WriteInteger(section, QN_KEY_TEXTURE_CUSTOM_BACKGROUND_COLOR, s.CustomBackgroundColor);
}

void LoadEditorAppearanceSettings(const TQNIniFile& File, const TQNCodeEditor* ATemplate)
{
    // With a template editor the stored flag defaults to that editor's current ligature setting.
    const bool bLigaturesNow = ATemplate ? EditorLigaturesEnabled(ATemplate) : gAppearanceSettings.bLigaturesEnabled;
    gAppearanceSettings.bLigaturesEnabled = File.ReadBool(QN_MAIN_FORM_SECTION, QN_KEY_EDITOR_LIGATURES, bLigaturesNow);
    const QString schemeName =
        File.ReadString(QN_MAIN_FORM_SECTION, QN_KEY_EDITOR_COLOR_SCHEME, GetEditorColorSchemeName(0));
    // A name no scheme has, or any negative result of the lookup, falls back to scheme 0.
    gAppearanceSettings.ColorSchemeIndex = std::max(0, FindEditorColorSchemeIndex(schemeName));
}

void SaveEditorAppearanceSettings(TQNIniFile& File)
{
    File.WriteBool(QN_MAIN_FORM_SECTION, QN_KEY_EDITOR_LIGATURES, gAppearanceSettings.bLigaturesEnabled);
    File.WriteString(QN_MAIN_FORM_SECTION, QN_KEY_EDITOR_COLOR_SCHEME,
                     GetEditorColorSchemeName(gAppearanceSettings.ColorSchemeIndex));
}

void ApplyEditorAppearanceSettings(TQNCodeEditor* ATemplateEditor, TQNUnrealScriptHighlighter* AHighlighter)
{
    // Scheme 0 is the look the template editor carries as designed; it is taken before any
    // scheme replaces it.
    CaptureDefaultDarkScheme(ATemplateEditor, AHighlighter);
    SetEditorLigatures(ATemplateEditor, gAppearanceSettings.bLigaturesEnabled);
    ApplyEditorColorScheme(ATemplateEditor, AHighlighter, gAppearanceSettings.ColorSchemeIndex);
}

int FontPointSize(const QFont& Font)
{
    if (Font.pointSize() > 0)
        return Font.pointSize();
    // A font given in pixels: points at the 96 dots per inch the stored sizes assume.
    return Font.pixelSize() > 0 ? static_cast<int>(std::lround(Font.pixelSize() * 72.0 / 96.0)) : 10;
}

void ApplyFontQuality(QFont& Font, int Quality)
{
    // Both antialias bits are cleared and every other strategy bit is kept, so quality 0 to 2 ends
    // with neither bit set.
    const int others = Font.styleStrategy() & ~(QFont::NoAntialias | QFont::PreferAntialias);
    int strategy = others;
    if (Quality == FontQualityNonAntialiased)
        strategy |= QFont::NoAntialias;
    else if (Quality >= FontQualityAntialiased)
        strategy |= QFont::PreferAntialias;
    Font.setStyleStrategy(QFont::StyleStrategy(strategy));
}

bool HasStoredEditorFont(const TQNIniFile& File)
{
    // Any single key, new or legacy, is enough; keys missing then default to the editor's current
    // font.
    for (const QString& key : {QN_KEY_FONT_NAME, QN_KEY_FONT_SIZE, QN_KEY_FONT_STYLE, QN_KEY_FONT_CHARSET,
                               QN_KEY_FONT_QUALITY, QN_KEY_FONT_PITCH})
        if (File.ValueExists(QN_MAIN_FORM_SECTION, key))
            return true;
    for (const QString& key : LegacyFontKeys)
        if (File.ValueExists(LegacyEditorSection, key))
            return true;
    return false;
}

// The stored font into the editor when the font check accepts it; false with the reason
// otherwise (the editor keeps its font).
bool LoadEditorFont(const TQNIniFile& File, TQNCodeEditor* AEditor, QString& AErrorMessage)
{
    AErrorMessage.clear();
    // Nothing stored, or no editor, is not an error.
    if (!AEditor || !HasStoredEditorFont(File))
        return true;
    QFont candidate = AEditor->EditorFont();
    // A copy, so the stored charset, quality and pitch take effect only together with an accepted
    // font.
    TQNEditorFontAttributes attributes = gFontAttributes;
    const QString name =
        ReadStringSetting(File, QN_KEY_FONT_NAME, LegacyEditorSection, candidate.family(), LegacyFontKeys[0]).trimmed();
    // An empty name keeps the current family.
    if (!name.isEmpty())
        candidate.setFamily(name);
    const int size =
        ReadIntegerSetting(File, QN_KEY_FONT_SIZE, LegacyEditorSection, FontPointSize(candidate), LegacyFontKeys[1]);
    if (InRange(size, MinFontSize, MaxFontSize))
        candidate.setPointSize(size);
    FontStyleFromMask(candidate, ReadIntegerSetting(File, QN_KEY_FONT_STYLE, LegacyEditorSection,
                                                    FontStyleToMask(candidate), LegacyFontKeys[2]));
    const int charset =
        ReadIntegerSetting(File, QN_KEY_FONT_CHARSET, LegacyEditorSection, attributes.Charset, LegacyFontKeys[3]);
    if (InRange(charset, 0, MaxCharset))
        attributes.Charset = charset;
    const int quality =
        ReadIntegerSetting(File, QN_KEY_FONT_QUALITY, LegacyEditorSection, attributes.Quality, LegacyFontKeys[4]);
    if (InRange(quality, 0, MaxQuality))
        attributes.Quality = quality;
    const int pitch =
        ReadIntegerSetting(File, QN_KEY_FONT_PITCH, LegacyEditorSection, attributes.Pitch, LegacyFontKeys[5]);
    if (InRange(pitch, 0, MaxPitch))
        attributes.Pitch = pitch;
    ApplyFontQuality(candidate, attributes.Quality);

    QString error;
    // On rejection neither the editor's font nor gFontAttributes changes.
    if (!TryValidateEditorFont(&candidate, AEditor->tabWidth(), 0, error)) {
        AErrorMessage = QStringLiteral("Saved editor font \"%1\" was ignored: %2").arg(candidate.family(), error);
        return false;
    }
    AEditor->SetEditorFont(candidate);
    gFontAttributes = attributes;
    return true;
}

void SaveEditorFont(TQNIniFile& File, const TQNCodeEditor* AEditor)
{
    // Writes only the frmMain keys; SaveSettings erases the legacy section.
    if (!AEditor)
        return;
    const QFont font = AEditor->EditorFont();
    File.WriteString(QN_MAIN_FORM_SECTION, QN_KEY_FONT_NAME, font.family());
    File.WriteInteger(QN_MAIN_FORM_SECTION, QN_KEY_FONT_SIZE, FontPointSize(font));
    File.WriteInteger(QN_MAIN_FORM_SECTION, QN_KEY_FONT_STYLE, FontStyleToMask(font));
    File.WriteInteger(QN_MAIN_FORM_SECTION, QN_KEY_FONT_CHARSET, gFontAttributes.Charset);
    File.WriteInteger(QN_MAIN_FORM_SECTION, QN_KEY_FONT_QUALITY, gFontAttributes.Quality);
    File.WriteInteger(QN_MAIN_FORM_SECTION, QN_KEY_FONT_PITCH, gFontAttributes.Pitch);
}

// Bounds stored under another monitor layout may lie where no screen is now.
bool MeetsAnyScreen(const QRect& Bounds)
{
    const auto screens = QGuiApplication::screens();
    // Touching any screen by one pixel is enough for the bounds to stay where they were stored.
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* Screen) { return Screen->geometry().intersects(Bounds); });
}

void LoadWindowPlacement(const TQNIniFile& File, QWidget& Window)
{
    const QRect current = Window.normalGeometry().isValid() ? Window.normalGeometry() : Window.geometry();
    // The legacy place here is the same section under the bare names "Left", "Top", "Height" and
    // "Width".
    const int left =
        ReadIntegerSetting(File, QN_KEY_FORM_LEFT, QN_MAIN_FORM_SECTION, current.left(), QStringLiteral("Left"));
    const int top =
        ReadIntegerSetting(File, QN_KEY_FORM_TOP, QN_MAIN_FORM_SECTION, current.top(), QStringLiteral("Top"));
    const int height =
        ReadIntegerSetting(File, QN_KEY_FORM_HEIGHT, QN_MAIN_FORM_SECTION, current.height(), QStringLiteral("Height"));
    const int width =
        ReadIntegerSetting(File, QN_KEY_FORM_WIDTH, QN_MAIN_FORM_SECTION, current.width(), QStringLiteral("Width"));
    // Width and height are at least 1; bounds off every screen are moved to the centre of the
    // primary screen's free area, keeping their size.
    QRect bounds(left, top, std::max(1, width), std::max(1, height));
    if (!MeetsAnyScreen(bounds))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            bounds.moveCenter(screen->availableGeometry().center());
    Window.setGeometry(bounds);

    bool bMaximized = false;
    // The numeric state wins when present; only older files carry the boolean "bMaximized".
    if (File.ValueExists(QN_MAIN_FORM_SECTION, QN_KEY_FORM_WINDOW_STATE))
        bMaximized = File.ReadInteger(QN_MAIN_FORM_SECTION, QN_KEY_FORM_WINDOW_STATE, 0) == WindowStateMaximized;
    else
        bMaximized = File.ReadBool(QN_MAIN_FORM_SECTION, QStringLiteral("bMaximized"), false);
    // A minimised state is never restored.
    Window.setWindowState(bMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

// The form the bottom splitter's position is stored in: function bar at 700 and a 150-pixel panel
// give 550 minus the splitter height.
int StoredBottomSplitterTop(int FunctionBarTop, int PanelHeight)
{
    return FunctionBarTop - PanelHeight - TQNMainWindowSettings::BottomSplitterHeight;
}

} // namespace

int FontStyleToMask(const QFont& Font)
{
    // Bold is 1, italic 2, underline 4 and strikeout 8: bold and underlined give 5.
    return (Font.bold() ? 1 : 0) | (Font.italic() ? 2 : 0) | (Font.underline() ? 4 : 0) | (Font.strikeOut() ? 8 : 0);
}

void FontStyleFromMask(QFont& Font, int Mask)
{
    // Bits above 8 are ignored.
    Font.setBold(Mask & 1);
    Font.setItalic(Mask & 2);
    Font.setUnderline(Mask & 4);
    Font.setStrikeOut(Mask & 8);
}

void GetResourceBrowserTextureSettings(TQNResourceBrowserTextureSettings& Settings)
{
    Settings = gTextureSettings;
}

void SetResourceBrowserTextureSettings(const TQNResourceBrowserTextureSettings& Settings)
{
    QNMergeResourceBrowserTextureSettings(gTextureSettings, Settings);
}

void GetEditorAppearanceSettings(TQNEditorAppearanceSettings& Settings)
{
    Settings = gAppearanceSettings;
}

void SetEditorAppearanceSettings(const TQNEditorAppearanceSettings& Settings)
{
    // The index is normalised after the copy, so an out-of-range scheme never reaches the stored
    // state.
    gAppearanceSettings = Settings;
    gAppearanceSettings.ColorSchemeIndex = NormalizeEditorColorSchemeIndex(Settings.ColorSchemeIndex);
}

const TQNEditorFontAttributes& EditorFontAttributes()
{
    return gFontAttributes;
}

TQNSettingsFiles QNChooseSettingsFiles(const QString& BesideExecutableFile, bool bBesideWritable,
                                       const QString& PerUserFile)
{
    // A writable file beside the executable is both read and written, and is not per-user.
    if (bBesideWritable)
        return {BesideExecutableFile, BesideExecutableFile, false};
    // Until the per-user file exists it starts from what the installation carries.
    const QString read = QFileInfo::exists(PerUserFile) ? PerUserFile : BesideExecutableFile;
    return {read, PerUserFile, true};
}

bool QNCanWriteSettingsFile(const QString& FileName)
{
    const QFileInfo info(FileName);
    // An existing file that opens for appending is writable; otherwise the answer comes from
    // whether a file can be created in its folder.
    if (info.exists()) {
        // Opened for appending and closed again: the content stays as it is.
        QFile file(FileName);
        if (info.isFile() && file.open(QIODevice::WriteOnly | QIODevice::Append))
            return true;
    }
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return false;
    // The probe is created in the target folder and removed again when it goes out of scope.
    QTemporaryFile probe(folder.absoluteFilePath(QStringLiteral("quarnel-write-probe-XXXXXX")));
    return probe.open();
}

TQNSettingsFiles QNSettingsFiles()
{
    // Before LoadSettings, or after SetQNSettingsPlaces, each call decides afresh.
    return bSettingsFilesChosen ? gSettingsFiles : DecideSettingsFiles();
}

void SetQNSettingsPlaces(const QString& BesideExecutableFile, const QString& PerUserFolder,
                         QString* PreviousBesideExecutableFile, QString* PreviousPerUserFolder)
{
    // The previous overrides are handed back so a caller can put them back afterwards.
    if (PreviousBesideExecutableFile)
        *PreviousBesideExecutableFile = gBesideExecutableOverride;
    if (PreviousPerUserFolder)
        *PreviousPerUserFolder = gPerUserFolderOverride;
    gBesideExecutableOverride = BesideExecutableFile;
    gPerUserFolderOverride = PerUserFolder;
    // The next load or save decides the files again under the new places.
    bSettingsFilesChosen = false;
}

TQNMainSettingsController::TQNMainSettingsController(TQNMainWindowSettings& ASettings, TQNSettingsWindowParts AParts,
                                                     IQNBuildLog& ALog)
    : mSettings(ASettings), mParts(std::move(AParts)), mLog(ALog)
{
}

void TQNMainSettingsController::LoadSettings()
{
    InitializeResourceBrowserTextureSettingsDefaults();
    InitializeEditorAppearanceSettingsDefaults();
    // The template editor of a new window carries a font without these; they start as a
    // Windows font's defaults.
    gFontAttributes = TQNEditorFontAttributes{};
    // From here the choice is fixed for the session, and SaveSettings writes to the same place.
    gSettingsFiles = DecideSettingsFiles();
    bSettingsFilesChosen = true;
    if (gSettingsFiles.bPerUser)
        mLog.AppendBuildOutputLine(
            SettingsWarningPrefix +
            QStringLiteral("the folder of the program cannot be written (%1); settings "
                           "are kept in %2.")
                .arg(QFileInfo(BesideExecutableFile()).absolutePath(), gSettingsFiles.WriteFileName));
    TQNIniFile file;
    QString readError;
    // A file that cannot be loaded is only logged; the reads below go on regardless.
    if (!file.Load(gSettingsFiles.ReadFileName, &readError))
        mLog.AppendBuildOutputLine(SettingsWarningPrefix + readError);

    LoadResourceBrowserTextureSettings(file);
    LoadEditorAppearanceSettings(file, mParts.TemplateEditor);

    TQNMainWindowSettings& s = mSettings;
    s.RootDirectoryName =
        ReadStringSetting(file, QN_KEY_ROOT_DIRECTORY, LegacyMainSection, s.RootDirectoryName, QStringLiteral("Root"));
    s.GameIniFileName = ReadStringSetting(file, QN_KEY_GAME_INI_FILE_NAME, LegacyMainSection, s.GameIniFileName,
                                          QStringLiteral("GameIniFileName"));
    s.bShowParameterHints = ReadBoolSetting(file, QN_KEY_SHOW_PARAMETER_HINTS, LegacyMainSection, s.bShowParameterHints,
                                            QStringLiteral("ShowParameterHints"));
    const int priority =
        ReadIntegerSetting(file, QN_KEY_UCC_PRIORITY, LegacyMainSection, int(uppNormal), QStringLiteral("UccPriority"));
    // A priority outside uppAboveNormal to uppRealtime is stored as uppNormal.
    s.UccPriority = InRange(priority, uppAboveNormal, uppRealtime) ? TQNUccProcessPriority(priority) : uppNormal;
    // Present but empty: ucc.exe is started by itself.
    s.UccLauncher = file.ReadString(QN_MAIN_FORM_SECTION, QN_KEY_UCC_LAUNCHER, TQNUccCompiler::DefaultLauncher());

    QString fontError;
    if (!LoadEditorFont(file, mParts.TemplateEditor, fontError))
        mLog.AppendBuildOutputLine(SettingsWarningPrefix + fontError);
    // Applied after the font, to the template editor and highlighter the parts supply.
    ApplyEditorAppearanceSettings(mParts.TemplateEditor, mParts.ScriptHighlighter);

    if (mParts.Window)
        LoadWindowPlacement(file, *mParts.Window);

    // The tree panel keeps its stored place until it is built.
    s.TreeSplitterLeft = file.ReadInteger(QN_MAIN_FORM_SECTION, QN_KEY_TREE_SPLITTER_LEFT, s.TreeSplitterLeft);

    // Without a function bar callback its top counts as 0.
    const int barTop = mParts.FunctionBarTop ? mParts.FunctionBarTop() : 0;
    // With no stored key the default is the current height's own splitter top, so the height comes
    // back unchanged before clamping.
    const int splitterTop = file.ReadInteger(QN_MAIN_FORM_SECTION, QN_KEY_BOTTOM_SPLITTER_TOP,
                                             StoredBottomSplitterTop(barTop, s.BottomPanelHeight));
    // The upper bound keeps 120 pixels above the panel, but never drops below the 80-pixel
    // minimum; with the bar top at 0 both bounds are 80 and the height becomes 80.
    const int maximum =
        std::max(MinBottomPanelHeight, barTop - TQNMainWindowSettings::BottomSplitterHeight - BottomPanelTopReserve);
    int height = barTop - splitterTop - TQNMainWindowSettings::BottomSplitterHeight;
    // Bar top 700, stored top 500 and splitter height S give 200 − S, which is kept when it lies
    // between 80 and 580 − S.
    height = std::min(std::max(height, MinBottomPanelHeight), maximum);
    s.BottomPanelHeight = height;
}

bool TQNMainSettingsController::SaveSettings(QString* Error)
{
    if (Error)
        Error->clear();
    // A save without an earlier load decides the files here and fixes that choice.
    if (!bSettingsFilesChosen) {
        gSettingsFiles = DecideSettingsFiles();
        bSettingsFilesChosen = true;
    }
    const TQNMainWindowSettings& s = mSettings;
    const int treeSplitterLeft = s.TreeSplitterLeft;
    const int bottomSplitterTop =
        StoredBottomSplitterTop(mParts.FunctionBarTop ? mParts.FunctionBarTop() : 0, s.BottomPanelHeight);

    // What the file holds beyond our keys stays; a file that cannot be read is not overwritten
    // with a partial picture of it.
    TQNIniFile file;
    QString readError;
    // A failed read returns false with the reason and writes nothing.
    if (!file.Load(gSettingsFiles.ReadFileName, &readError)) {
        if (Error)
            *Error = readError;
        return false;
    }
    const QString& main = QN_MAIN_FORM_SECTION;
    file.WriteString(main, QN_KEY_ROOT_DIRECTORY, s.RootDirectoryName);
    file.WriteString(main, QN_KEY_GAME_INI_FILE_NAME, s.GameIniFileName);
    file.WriteBool(main, QN_KEY_SHOW_PARAMETER_HINTS, s.bShowParameterHints);
    file.WriteInteger(main, QN_KEY_UCC_PRIORITY, int(s.UccPriority));
    file.WriteString(main, QN_KEY_UCC_LAUNCHER, s.UccLauncher);
    SaveEditorFont(file, mParts.TemplateEditor);
    SaveEditorAppearanceSettings(file);

    if (const QWidget* window = mParts.Window) {
        const QRect bounds = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        file.WriteInteger(main, QN_KEY_FORM_LEFT, bounds.left());
        file.WriteInteger(main, QN_KEY_FORM_TOP, bounds.top());
        file.WriteInteger(main, QN_KEY_FORM_HEIGHT, bounds.height());
        file.WriteInteger(main, QN_KEY_FORM_WIDTH, bounds.width());
        // A minimised window is stored as 1, though loading restores only maximised or normal.
        int state = 0;
        if (window->windowState() & Qt::WindowMinimized)
            state = WindowStateMinimized;
        else if (window->windowState() & Qt::WindowMaximized)
            state = WindowStateMaximized;
        file.WriteInteger(main, QN_KEY_FORM_WINDOW_STATE, state);
    }
    file.WriteInteger(main, QN_KEY_TREE_SPLITTER_LEFT, treeSplitterLeft);
    file.WriteInteger(main, QN_KEY_BOTTOM_SPLITTER_TOP, bottomSplitterTop);
    SaveResourceBrowserTextureSettings(file);

    // Legacy places go with every save, so values read from them move to frmMain.
    file.EraseSection(LegacyMainSection);
    file.EraseSection(LegacyEditorSection);
    // The old bare keys inside frmMain itself are removed as well.
    for (const char* key : {"Left", "Top", "Height", "Width", "bMaximized"})
        file.DeleteKey(main, QString::fromLatin1(key));

    // On a first run the per-user folder does not exist yet.
    const QString folder = QFileInfo(gSettingsFiles.WriteFileName).absolutePath();
    // Only the per-user folder is created; the folder beside the executable exists already.
    if (gSettingsFiles.bPerUser && !QDir().mkpath(folder)) {
        if (Error)
            *Error = QStringLiteral("Cannot create the folder \"%1\" for the settings file.").arg(folder);
        return false;
    }
    // On failure the files stay as chosen, and Save fills in Error.
    if (!file.Save(gSettingsFiles.WriteFileName, Error))
        return false;
    // From now on the per-user file holds everything.
    gSettingsFiles.ReadFileName = gSettingsFiles.WriteFileName;
    return true;
}
