#pragma once
// The resource browser window "Game Font/Texture/Sound/Conversation Browser": four tabs (Fonts,
// Textures, Sounds, Conversations) filled while a background scan reads the game's packages,
// with a progress panel, a status label and a "Refresh resource lists" button per tab, and its
// log lines sent to the owner. This unit holds the frame, the browser context (root, game INI,
// EditPackages, animated-texture rate), the scan control (deferred, not repeated for the same
// context, forced by Refresh, stopped, taken over from another browser) and the publishing of
// the scan's rows into the browser's lists, the two texture loaders with their caches, the
// texture display settings and the sound player. The tabs' own views come on top of these.

#include "QNGameFontBackground.h"
#include "QNResourceBrowserSettings.h"
#include "QNResourceScanThread.h"
#include "QNTextureLoadThread.h"
#include "QNGameResourceContextMenu.h"
#include "QNUnrealSoundData.h"
#include "QNGameFont.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QPlainTextEdit;
class QScrollArea;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class TQNSoundPlayer;
class TQNBitmap32;
class TQNCodeEditor;
class TQNGameConversationsTab;
class TQNOpenGLPreviewControl;
class TQNUnrealTextureProvider;
class TQNTextureGalleryTab;
class TQNOpenGLPreviewSurface;
struct TQNWindowTextureInfo;
class TfrmResourceBrowserSounds;

// The browser's two texture loaders: the selected font's glyph pages and the texture gallery.
enum TQNGameFontTextureLoaderKind { gftlGlyphPages, gftlGallery };

// One font (in lstFonts) or one texture (in the texture list).
struct TQNGameFontListItem {
    QString Reference;
    QString PackageFileName;
    QString PackageName; // textures only
    QString GroupName;
    QString ObjectName;
    QString TextureClassName;
    int TextureFormat = -1;
    int Width = 0;
    int Height = 0;
};

struct TQNGameSoundListItem {
    QString Reference;
    QString PackageFileName;
    QString PackageName;
    QString GroupName;
    QString ObjectName;
    QString SoundClassName;
    QString FileType;
    TQNUnrealSoundFormat SoundFormat = qnsfUnknown;
    int DataSize = 0;
    TQNUnrealSoundAudioInfo AudioInfo;
};

// The kind of resource an entry point asked to select once the scan has published it.
enum TQNGameFontPendingResourceKind { gfprkNone, gfprkFont, gfprkTexture, gfprkSound };

class TfrmResourceBrowser : public QWidget {
    Q_OBJECT

public:
    using TQNResourceBrowserLogEvent = std::function<void(TfrmResourceBrowser* Sender, const QString& AText)>;

    // Without a settings store the texture display settings are kept in memory only.
    explicit TfrmResourceBrowser(QWidget* AOwner = nullptr, TQNResourceBrowserSettingsStore ASettingsStore = {});
    ~TfrmResourceBrowser() override;

    void SetOnLog(TQNResourceBrowserLogEvent AHandler) { mOnLog = std::move(AHandler); }
    // The editor whose font and colours the browser's text views copy; not owned.
    void SetStyleSourceEditor(TQNCodeEditor* AEditor) { mStyleSourceEditor = AEditor; }
    TQNCodeEditor* StyleSourceEditor() const { return mStyleSourceEditor; }
    // Workers per scan; 0 (the default) counts the processors.
    void SetScanProcessorCount(int ACount) { mScanProcessorCount = ACount; }

    // Configures the context, shows the window and schedules a scan (none when the lists
    // already hold a finished scan of that context).
    void ShowBrowser(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                     const QString& AGameIniFileName);
    bool TryReuseLoadedResourceScanFrom(TfrmResourceBrowser* ASource, const QString& ARootDirectoryName,
                                        const QStringList& AEditPackageNames, const QString& AGameIniFileName);
    bool CanReuseLoadedResourceScan(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                    const QString& AGameIniFileName) const;

    void ScheduleFontScan(bool bForce);
    void StartFontScan(bool bForce);
    void StopFontScan();
    void ReloadResources() { StartFontScan(true); }
    void WriteLog(const QString& AText);

    // State, for the tabs and for tests.
    const QString& RootDirectoryName() const { return mRootDirectoryName; }
    const QString& GameIniFileName() const { return mGameIniFileName; }
    double AnimTexFrameRate() const { return mAnimTexFrameRate; }
    const QStringList& EditPackageNames() const { return mEditPackageNames; }
    bool IsFontScanActive() const { return bFontScanActive; }
    bool IsFontListLoaded() const { return bFontListLoaded; }
    quint64 ScanSerial() const { return mScanSerial; }
    const QList<TQNGameFontListItem>& FontItems() const { return mFontItems; }
    const QList<TQNGameFontListItem>& TextureItems() const { return mTextureItems; }
    const QList<TQNGameSoundListItem>& SoundItems() const { return mSoundItems; }
    const TQNConversationScanItemList& ConversationItems() const { return mConversationItems; }
    const TQNConversationDetailCaches& ConversationDetailCaches() const { return mConversationDetailCaches; }
    QListView* FontList() const { return lstFonts; }
    QLabel* StatusLabel(int ATab) const;
    QLabel* ProgressLabel() const { return lblResourceScanProgress; }
    QWidget* ProgressPanel() const { return pnlResourceScanProgress; }
    QPushButton* RefreshButton(int ATab) const;
    QTabWidget* Pages() const { return pcBrowser; }
    TQNGameConversationsTab* ConversationsTab() const { return tsConversations; }

    TQNUnrealTextureProvider* TextureProvider() const { return mTextureProvider.get(); }
    // The provider's failure: logged unless it repeats the one before, and shown on the Fonts tab.
    void HandleResourceDiagnostic(const QString& AResourceType, const QString& AReference, const QString& AMessageText);

    void ClearFontItems();
    void ClearTextureItems();
    void ClearSoundItems();
    void ClearConversationItems();

    // The Textures tab (its gallery reads and corrects mTextureItems).
    TQNTextureGalleryTab* TextureGallery() const { return mTextureGallery; }

    // --- Resource references and pending selection (uFrmResourceBrowserReferences.cpp) ---
    // Like ShowBrowser, and the resource is selected on its tab as soon as the scan has
    // published it; a reference the finished scan does not hold is reported on the tab.
    void ShowTexture(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                     const QString& AGameIniFileName, const QString& ATextureReference);
    void ShowFont(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                  const QString& AGameIniFileName, const QString& AFontReference);
    void ShowSound(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                   const QString& AGameIniFileName, const QString& ASoundReference);
    TQNGameFontPendingResourceKind PendingResourceKind() const { return mPendingResourceKind; }
    const QString& PendingResourceReference() const { return mPendingResourceReference; }
    // A name among EditPackages or the packages of the scanned textures, sounds and fonts.
    bool ResourcePackageIsKnown(const QString& APackageName) const;
    // The row in the font list, or the index in TextureItems / SoundItems, of the item a
    // reference names (-1 and false when none).
    bool TryResolveFontIndex(const QString& AReference, int& Index) const;
    bool TryResolveTextureItem(const QString& AReference, int& ItemIndex) const;
    bool TryResolveSoundItem(const QString& AReference, int& ItemIndex) const;
    void TryApplyPendingResourceSelection();
    // The tabs' part of a pending selection: select the item in the tab's own view; false
    // when the view does not hold it yet.
    bool SelectTextureItem(int ATextureItemIndex);

    // --- Resource context menu (uFrmResourceBrowserReferences.cpp) ---
    TQNGameResourceContextMenu* ResourceContextMenu() const { return mResourceContextMenu; }
    // A control whose right click opens the resource menu, with the kind it shows and its
    // current reference (empty when nothing is selected). The font list is built in.
    void RegisterContextMenuSource(QWidget* AControl, TQNGameResourceKind AKind,
                                   std::function<QString()> ACurrentReference);
    bool ResolveContextMenuResource(QWidget* ASourceControl, TQNGameResourceKind& ResourceKind,
                                    QString& ResourceReference) const;

    // --- Fonts tab (uFrmResourceBrowserFonts.cpp) ---
    // The font of a list entry: from the direct cache, read from its package file, or through
    // the texture provider; borrowed. False with the reason.
    bool TryLoadFontForPreview(const TQNGameFontListItem* AFontItem, const TQNGameFont*& Font, QString& ErrorText);
    void SelectCurrentFont();
    const TQNGameFontListItem* SelectedFontItem() const;
    const TQNGameFont* SelectedFont() const { return mSelectedFont; }
    void StartPreviewTextureLoad();
    bool TryGetPreviewTexture(const QString& ATextureReference, const TQNBitmap32*& Bitmap,
                              TQNWindowTextureInfo& TextureInfo) const;
    void UpdateFontInformation();
    void UpdatePreviewSize();
    void InvalidatePreview();
    int CurrentScale() const;
    TQNGameFontBackgroundKind CurrentBackgroundKind() const;
    bool IsPreviewTexturesLoading() const { return IsTextureLoading(gftlGlyphPages); }
    QPlainTextEdit* PreviewTextEdit() const { return memPreviewText; }
    QComboBox* ScaleCombo() const { return cmbScale; }
    QComboBox* BackgroundCombo() const { return cmbBackground; }
    QCheckBox* BilinearFilteringCheck() const { return chkBilinearFiltering; }
    QPushButton* CustomBackgroundColorButton() const { return btnCustomBackgroundColor; }
    TQNOpenGLPreviewControl* PreviewControl() const { return mPreviewControl; }

    // Sounds tab (uFrmResourceBrowserSounds.cpp): the tab, the sound of its focused row (null
    // when none), selecting a sound's row (false when no row shows it), and playback through
    // the browser's one player.
    TfrmResourceBrowserSounds* SoundsTab() const { return mSoundsTab; }
    const TQNGameSoundListItem* SelectedSoundItem() const;
    bool SelectSoundItem(const TQNGameSoundListItem* AItem);
    void PlaySoundItem(const TQNGameSoundListItem* AItem);
    void StopSoundPlayback();
    // The modal sound picker: the Sounds tab with "Use this sound", over the given context.
    // True with the chosen sound's reference, its package file and the volume position 0..255;
    // false with empty texts and 255 when closed without a choice.
    bool SelectSoundForPreview(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                               const QString& AGameIniFileName, QString& ASoundReference, QString& APackageFileName,
                               int& AVolumePosition);
    // Replaces the player (tests give one over a null output).
    void SetSoundPlayer(std::unique_ptr<TQNSoundPlayer> APlayer);

    // --- Texture display settings (the gallery's scale, filtering, masking and background) ---
    // What the gallery's controls show. They take it when TextureBrowserSettingsLoaded is
    // raised and report every change with UpdateTextureBrowserSettings.
    const TQNResourceBrowserTextureSettings& TextureBrowserSettings() const { return mTextureSettings; }
    // Reads the store; changes reported while the controls take the values store nothing.
    void LoadTextureBrowserSettings();
    // Stores the controls' record when it differs from the stored one, and marks it for saving.
    void UpdateTextureBrowserSettings(const TQNResourceBrowserTextureSettings& ASettings);
    // Writes the settings file when something changed since the last write.
    void FlushTextureBrowserSettings();
    bool IsTextureBrowserSettingsDirty() const { return bTextureBrowserSettingsDirty; }

    // --- Texture loaders ----------------------------------------------------------------
    // A new request supersedes the loader's current one; only references neither cached nor
    // failed are asked for. False when none was left (nothing is loading then).
    // APackageFileNames holds, at the index of a reference, the package file it is read from
    // (a listed texture's, a font's for its pages); without one its package is searched for.
    bool QueueTextureLoad(TQNGameFontTextureLoaderKind AKind, const QStringList& AReferences, bool bMaskedVariant,
                          const QStringList& APackageFileNames = QStringList());
    // Supersedes the current request with an empty one: nothing of it arrives any more.
    void CancelTextureLoad(TQNGameFontTextureLoaderKind AKind);
    bool IsTextureLoading(TQNGameFontTextureLoaderKind AKind) const { return Loader(AKind).bLoading; }
    quint32 TextureLoadGeneration(TQNGameFontTextureLoaderKind AKind) const { return Loader(AKind).Generation; }
    TQNGameFontTextureCacheItem* FindCachedTexture(TQNGameFontTextureLoaderKind AKind, const QString& AReference) const;
    // Why a reference failed to load; empty when it did not fail.
    QString FailedTextureMessage(TQNGameFontTextureLoaderKind AKind, const QString& AReference) const;
    bool IsTextureFailed(TQNGameFontTextureLoaderKind AKind, const QString& AReference) const;
    int FailedTextureCount(TQNGameFontTextureLoaderKind AKind) const { return int(Loader(AKind).Failed.size()); }
    int CachedTextureCount(TQNGameFontTextureLoaderKind AKind) const { return int(Loader(AKind).Cache.size()); }
    // Empties the cache and the failure list (the gallery does so when the masked variant is
    // switched); a request in flight still delivers.
    void ClearTextureCache(TQNGameFontTextureLoaderKind AKind);
    TQNTextureLoadThread* TextureLoader(TQNGameFontTextureLoaderKind AKind) const { return Loader(AKind).Thread.get(); }
    // Last error texts of the Fonts, Textures and Sounds (and Conversations) tabs.
    const QString& LastResourceError() const { return mLastResourceError; }
    const QString& LastTextureResourceError() const { return mLastTextureResourceError; }
    const QString& LastSoundResourceError() const { return mLastSoundResourceError; }

    // The Sounds tab's player; lives as long as the browser.
    TQNSoundPlayer* SoundPlayer() const { return mSoundPlayer.get(); }

signals:
    // Raised by LoadTextureBrowserSettings while the controls are to take TextureBrowserSettings().
    void TextureBrowserSettingsLoaded();
    // A current request of the glyph-page loader delivered (its textures are in the cache).
    void GlyphPagesLoaded();
    // A current request of the gallery loader delivered; bSizeChanged when a texture's decoded
    // size corrected its list item.
    void GalleryTexturesLoaded(bool bSizeChanged);

protected:
    void closeEvent(class QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ConfigureAndShowBrowser(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                 const QString& AGameIniFileName);
    void ConfigureBrowserContext(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                 const QString& AGameIniFileName);
    QString BuildContextSignature() const;
    void HandleDeferredStart();
    void HandleFontScanProgress(TQNResourceScanThread* AScanThread);
    void HandleFontScanCompleted(TQNResourceScanThread* AScanThread);
    bool IsCurrentScan(TQNResourceScanThread* AScanThread) const;
    void PublishScanRows(TQNResourceScanThread* AScanThread);
    void AddFontRow(const QString& AReference, const QString& APackageFileName);
    void SetStatusTexts(const QString& AText);
    void SetStatusHints(const QString& AHint);
    void SetListsEnabled(bool bRefreshEnabled);
    void ClearAllItems();
    void CreateTextureProvider();

    // Conversations tab (uFrmResourceBrowserConversations)
    void ConfigureConversationsTab();
    const TQNGameSoundListItem* FindConversationSoundItem(const QString& AReference) const;
    TQNGameConversationsTab* tsConversations = nullptr;

    // One texture loader and what the browser keeps of it.
    struct TTextureLoader {
        std::unique_ptr<TQNTextureLoadThread> Thread;
        std::map<QString, std::unique_ptr<TQNGameFontTextureCacheItem>> Cache; // by normalised reference
        QHash<QString, QString> Failed;                                        // normalised reference -> message
        quint32 Generation = 0; // of the browser's latest request; an older batch is stale
        bool bLoading = false;
    };
    TTextureLoader& Loader(TQNGameFontTextureLoaderKind AKind)
    {
        return AKind == gftlGlyphPages ? mGlyphPageLoader : mGalleryLoader;
    }
    const TTextureLoader& Loader(TQNGameFontTextureLoaderKind AKind) const
    {
        return AKind == gftlGlyphPages ? mGlyphPageLoader : mGalleryLoader;
    }
    void StartTextureLoader(TQNGameFontTextureLoaderKind AKind);
    void ShutdownTextureLoader(TQNGameFontTextureLoaderKind AKind);
    // At a rescan or a takeover: both loaders cancelled, their caches and failures emptied.
    void ResetTextureLoaders();
    void HandlePreviewTextureLoadCompleted(TQNTextureLoadThread* ALoadThread,
                                           const std::shared_ptr<TQNGameFontTextureLoadBatch>& ABatch);

    // Controls
    QWidget* pnlResourceScanProgress = nullptr;
    QLabel* lblResourceScanProgress = nullptr;
    QProgressBar* prgResourceScanProgress = nullptr;
    QTabWidget* pcBrowser = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblTextureStatus = nullptr;
    QLabel* lblSoundStatus = nullptr;
    QLabel* lblConversationInfo = nullptr;
    QPushButton* btnRefreshFonts = nullptr;
    QPushButton* btnRefreshTextures = nullptr;
    QPushButton* btnRefreshSounds = nullptr;
    QPushButton* btnRefreshConversations = nullptr;
    QListView* lstFonts = nullptr;
    QStandardItemModel* mFontModel = nullptr;
    QSortFilterProxyModel* mFontSortModel = nullptr;

    // Context
    QString mRootDirectoryName;
    QString mGameIniFileName;
    double mAnimTexFrameRate = 0;
    QStringList mEditPackageNames;

    // Lists
    QList<TQNGameFontListItem> mFontItems; // in publishing order; the model row's data is the index
    QList<TQNGameFontListItem> mTextureItems;
    QList<TQNGameSoundListItem> mSoundItems;
    TQNConversationScanItemList mConversationItems;
    TQNConversationDetailCaches mConversationDetailCaches;
    QString mLastResourceError;
    QString mLastTextureResourceError;
    QString mLastSoundResourceError;

    std::unique_ptr<TQNUnrealTextureProvider> mTextureProvider;

    // Scan
    std::unique_ptr<TQNResourceScanThread> mFontScanThread;
    quint64 mScanSerial = 0;
    int mScanProcessorCount = 0;
    bool bFontScanActive = false;
    bool bFontListLoaded = false;
    bool bDeferredFontScanPending = false;
    bool bDeferredFontScanForce = false;
    QString mLoadedContextSignature;
    QString mScanContextSignature;
    int mPublishedScanItemCount = 0;
    int mPublishedTextureScanItemCount = 0;
    int mPublishedSoundScanItemCount = 0;
    int mPublishedConversationScanItemCount = 0;

    TTextureLoader mGlyphPageLoader;
    TTextureLoader mGalleryLoader;

    TQNResourceBrowserSettingsStore mSettingsStore;
    TQNResourceBrowserTextureSettings mTextureSettings;
    bool bTextureBrowserSettingsLoaded = false;
    bool bTextureBrowserSettingsDirty = false;

    std::unique_ptr<TQNSoundPlayer> mSoundPlayer;

    TQNResourceBrowserLogEvent mOnLog;

    // --- Resource references, pending selection and context menu ---
    struct TContextMenuSource {
        TQNGameResourceKind Kind = grkNone;
        std::function<QString()> CurrentReference;
    };
    void SetPendingResourceSelection(TQNGameFontPendingResourceKind AKind, const QString& AReference);
    void ReportPendingResourceNotFound(int ATab, QLabel* AStatus, QString& ALastError, const QString& AText);
    void CreateResourceContextMenu();
    TQNGameFontPendingResourceKind mPendingResourceKind = gfprkNone;
    QString mPendingResourceReference; // the object path
    // The texture item a pending selection selected while the scan still publishes: publishing
    // rebuilds the gallery's lists, which drops the tile selection, so it is selected again
    // until the scan completes or the user picks something else in the gallery. -1 for none.
    int mKeptPendingTextureIndex = -1;
    TQNGameResourceContextMenu* mResourceContextMenu = nullptr;
    std::map<QWidget*, TContextMenuSource> mContextMenuSources;

    // --- Fonts tab ---
    QWidget* CreateFontsPage();
    bool HandleFontsTabEvent(QObject* AWatched, QEvent* AEvent);
    void SelectFontRow(int ARow);
    const TQNGameFontListItem* FontItemAtRow(int ARow) const;
    QList<QByteArray> PreviewTextLines() const;
    void HandlePreviewRender(TQNOpenGLPreviewSurface& ASurface);
    void DrawPreviewText(TQNOpenGLPreviewSurface& ASurface);
    void DrawPreviewMessage(TQNOpenGLPreviewSurface& ASurface, const QString& AText);
    void cmbBackgroundChange();
    void btnCustomBackgroundColorClick();
    QPlainTextEdit* memPreviewText = nullptr;
    QComboBox* cmbScale = nullptr;
    QCheckBox* chkBilinearFiltering = nullptr;
    QComboBox* cmbBackground = nullptr;
    QPushButton* btnCustomBackgroundColor = nullptr;
    QFrame* shpCustomBackgroundColor = nullptr;
    QScrollArea* scrPreview = nullptr;
    TQNOpenGLPreviewControl* mPreviewControl = nullptr;
    const TQNGameFont* mSelectedFont = nullptr; // borrowed: the direct cache's or the provider's
    std::map<QString, std::unique_ptr<TQNGameFont>> mDirectFontPreviewCache;
    quint32 mCustomBackgroundColor = 0; // TColor

    void HandleGlyphPagesLoaded();
    int mPreviewTexturePendingCount = 0; // glyph pages the preview text still waits for

    TQNCodeEditor* mStyleSourceEditor = nullptr;
    bool bPlacedOnOwner = false;

    // Sounds tab
    friend class TfrmResourceBrowserSounds;
    TfrmResourceBrowserSounds* mSoundsTab = nullptr;

    // Textures tab
    friend class TQNTextureGalleryTab;
    TQNTextureGalleryTab* mTextureGallery = nullptr;
    void HandleTexturesPublished(bool bScanCompleted);
};
