#pragma once
// The resource browser window "Game Font/Texture/Sound/Conversation Browser": four tabs (Fonts,
// Textures, Sounds, Conversations) filled while a background scan reads the game's packages,
// with a progress panel, a status label and a "Refresh resource lists" button per tab, and its
// log lines sent to the owner. This unit holds the frame, the browser context (root, game INI,
// EditPackages, animated-texture rate), the scan control (deferred, not repeated for the same
// context, forced by Refresh, stopped, taken over from another browser) and the publishing of
// the scan's rows into the browser's lists. The tabs' own views come on top of these lists.

#include "QNGameFontScanThread.h"
#include "QNUnrealSoundData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class TQNUnrealTextureProvider;
class TQNTextureGalleryTab;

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

class TfrmGameFontBrowser : public QWidget {
    Q_OBJECT

public:
    using TQNGameFontBrowserLogEvent = std::function<void(TfrmGameFontBrowser* Sender, const QString& AText)>;

    explicit TfrmGameFontBrowser(QWidget* AOwner = nullptr);
    ~TfrmGameFontBrowser() override;

    void SetOnLog(TQNGameFontBrowserLogEvent AHandler) { mOnLog = std::move(AHandler); }
    // Workers per scan; 0 (the default) counts the processors.
    void SetScanProcessorCount(int ACount) { mScanProcessorCount = ACount; }

    // Configures the context, shows the window and schedules a scan (none when the lists
    // already hold a finished scan of that context).
    void ShowBrowser(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                     const QString& AGameIniFileName);
    bool TryReuseLoadedResourceScanFrom(TfrmGameFontBrowser* ASource, const QString& ARootDirectoryName,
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

    TQNUnrealTextureProvider* TextureProvider() const { return mTextureProvider.get(); }
    // The provider's failure: logged unless it repeats the one before, and shown on the Fonts tab.
    void HandleResourceDiagnostic(const QString& AResourceType, const QString& AReference, const QString& AMessageText);

    void ClearFontItems();
    void ClearTextureItems();
    void ClearSoundItems();
    void ClearConversationItems();

    // The Textures tab (its gallery reads and corrects mTextureItems).
    TQNTextureGalleryTab* TextureGallery() const { return mTextureGallery; }

protected:
    void closeEvent(class QCloseEvent* AEvent) override;

private:
    void ConfigureBrowserContext(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                 const QString& AGameIniFileName);
    QString BuildContextSignature() const;
    void HandleDeferredStart();
    void HandleFontScanProgress(TQNGameFontScanThread* AScanThread);
    void HandleFontScanCompleted(TQNGameFontScanThread* AScanThread);
    bool IsCurrentScan(TQNGameFontScanThread* AScanThread) const;
    void PublishScanRows(TQNGameFontScanThread* AScanThread);
    void AddFontRow(const QString& AReference, const QString& APackageFileName);
    void SetStatusTexts(const QString& AText);
    void SetStatusHints(const QString& AHint);
    void SetListsEnabled(bool bRefreshEnabled);
    void ClearAllItems();
    void CreateTextureProvider();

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
    std::unique_ptr<TQNGameFontScanThread> mFontScanThread;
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

    TQNGameFontBrowserLogEvent mOnLog;

    // Textures tab
    friend class TQNTextureGalleryTab;
    TQNTextureGalleryTab* mTextureGallery = nullptr;
    void HandleTexturesPublished(bool bScanCompleted);
};
