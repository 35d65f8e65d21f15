/*
 * Builds the four-tab browser window and runs the resource scan that fills its lists. ShowBrowser
 * normalizes the context and queues a deferred start. StartFontScan skips the scan when the same
 * context signature is already loaded or already scanning; otherwise it clears every list and
 * starts a scan thread stamped with a new serial. The thread's progress and completion handlers
 * publish only the rows added since the last report, and they ignore any thread that is no longer
 * the current scan. A successful scan creates the texture provider and records the loaded
 * signature, which another browser can check before copying the finished lists. Two texture loader
 * threads (glyph pages and gallery) each keep a generation, a cache and a failure map, and texture
 * display settings are merged into a settings store that is saved on close.
 */
#include "uFrmResourceBrowser.h"

#include "QNSoundPlayer.h"
#include "QNDesignFont.h"
#include "QNGameConversationTree.h"
#include "QNMessageName.h"
#include "QNResourceBrowserContext.h"
#include "QNResourceReferences.h"
#include "QNShowWindowInFront.h"
#include "QNUnrealTextureProvider.h"
#include "QNOpenGLPreview.h"
#include "uFrmResourceBrowserConversations.h"
#include "uFrmResourceBrowserTextures.h"
#include "uFrmResourceBrowserSounds.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMetaObject>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shown on the Fonts and Textures status labels when the root is empty or is not a directory.
const QString kNoRoot = QStringLiteral("Game root directory was not found.");
const QString kScanning =
    QStringLiteral("Scanning Unreal packages for serialized fonts, textures, sounds and conversations...");
const QString kCollecting = QStringLiteral("0% - Collecting Unreal package list...");

// A tab page: its own view on top, the status label and the refresh button below.
QWidget* MakePage(QWidget* AView, QLabel*& Status, QPushButton*& Refresh)
{
    // With no view, a stretch takes the space so the status row still sits at the bottom of the
    // page.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (AView)
        layout->addWidget(AView, 1);
    else
        layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    // Status and Refresh are written through the references, so after the call the caller's member
    // pointers are this page's label and button.
    Status = new QLabel;
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Refresh = new QPushButton(QStringLiteral("Refresh resource lists"));
    bottom->addWidget(Status, 1);
    bottom->addWidget(Refresh);
    layout->addLayout(bottom);
    return page;
}

// Works for both list item types, since each has PackageName, GroupName and ObjectName fields.
template <typename TItem>
void SetNames(TItem& Item, const TQNResourceNameParts& Parts)
{
    Item.PackageName = Parts.PackageName;
    Item.GroupName = Parts.GroupName;
    Item.ObjectName = Parts.ObjectName;
}

} // namespace

// A store without a Get function is replaced by an in-memory store, so mSettingsStore has a Get
// for LoadTextureBrowserSettings to call.
TfrmResourceBrowser::TfrmResourceBrowser(QWidget* AOwner, TQNResourceBrowserSettingsStore ASettingsStore)
    : QWidget(AOwner, Qt::Window),
      mSettingsStore(ASettingsStore.Get ? std::move(ASettingsStore) : TQNResourceBrowserSettingsStore::InMemory())
{
    setWindowTitle(QStringLiteral("Game Font/Texture/Sound/Conversation Browser"));
    setMinimumWidth(900);
    resize(900, 544);
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), 12);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    pnlResourceScanProgress = new QWidget;
    pnlResourceScanProgress->setFixedHeight(39);
    auto* progressLayout = new QVBoxLayout(pnlResourceScanProgress);
    progressLayout->setContentsMargins(4, 2, 4, 2);
    progressLayout->setSpacing(2);
    lblResourceScanProgress = new QLabel(kCollecting);
    lblResourceScanProgress->setTextFormat(Qt::PlainText);
    prgResourceScanProgress = new QProgressBar;
    prgResourceScanProgress->setRange(0, 100);
    prgResourceScanProgress->setTextVisible(false);
    progressLayout->addWidget(lblResourceScanProgress);
    progressLayout->addWidget(prgResourceScanProgress);
    // Hidden until StartFontScan shows it for a scan of an existing root.
    pnlResourceScanProgress->hide();
    layout->addWidget(pnlResourceScanProgress);

    // The source model keeps rows in publishing order and the proxy sorts them by column 0,
    // ignoring case. A view row number therefore differs from the row's index in mFontItems, which
    // is why each row stores that index as data.
    mFontModel = new QStandardItemModel(this);
    mFontSortModel = new QSortFilterProxyModel(this);
    mFontSortModel->setSourceModel(mFontModel);
    mFontSortModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    mFontSortModel->sort(0);
    lstFonts = new QListView;
    lstFonts->setModel(mFontSortModel);
    lstFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pcBrowser = new QTabWidget;
    // The four MakePage calls fill the label and button pairs in tab order 0 to 3; StatusLabel and
    // RefreshButton index them in that same order.
    pcBrowser->addTab(MakePage(CreateFontsPage(), lblStatus, btnRefreshFonts), QStringLiteral("Fonts"));
    mTextureGallery = new TQNTextureGalleryTab(this);
    pcBrowser->addTab(MakePage(mTextureGallery, lblTextureStatus, btnRefreshTextures), QStringLiteral("Textures"));
    mTextureGallery->SetStatusLabel(lblTextureStatus);
    lblTextureStatus->setText(QStringLiteral("No serialized game textures are available."));
    mSoundsTab = new TfrmResourceBrowserSounds(this);
    pcBrowser->addTab(MakePage(mSoundsTab, lblSoundStatus, btnRefreshSounds), QStringLiteral("Sounds"));
    btnRefreshSounds->setToolTip(QStringLiteral("Rescan game packages and reload Font, Texture and Sound exports."));
    tsConversations = new TQNGameConversationsTab(mConversationItems, mConversationDetailCaches);
    pcBrowser->addTab(MakePage(tsConversations, lblConversationInfo, btnRefreshConversations),
                      QStringLiteral("Conversations"));
    layout->addWidget(pcBrowser, 1);
    ConfigureConversationsTab();
    // Every refresh button does the same forced rescan of all four resource kinds.
    for (QPushButton* button : {btnRefreshFonts, btnRefreshTextures, btnRefreshSounds, btnRefreshConversations})
        connect(button, &QPushButton::clicked, this, [this] { ReloadResources(); });
    connect(pcBrowser, &QTabWidget::currentChanged, this, [this](int ATab) {
        // Tab 0 is the Fonts page.
        if (ATab == 0)
            UpdatePreviewSize();
        // The gallery loads only while its tab is shown.
        if (pcBrowser->widget(ATab) && pcBrowser->widget(ATab)->isAncestorOf(mTextureGallery)) {
            mTextureGallery->UpdateTexturePreviewSize();
            mTextureGallery->StartTextureBrowserLoad(false);
        }
    });
    CreateResourceContextMenu();

    // Both loader threads run for the window's lifetime and are shut down in the destructor.
    StartTextureLoader(gftlGlyphPages);
    mSoundPlayer = std::make_unique<TQNSoundPlayer>();
    StartTextureLoader(gftlGallery);
    // Loading emits TextureBrowserSettingsLoaded, so it happens after the gallery and the other
    // tabs exist.
    LoadTextureBrowserSettings();
    UpdateFontInformation();
    mSoundsTab->UpdateSoundInformation();
}

TfrmResourceBrowser::~TfrmResourceBrowser()
{
    // The scan and both loaders are stopped before ClearAllItems drops the lists and caches they
    // report into.
    FlushTextureBrowserSettings();
    if (mSoundPlayer) {
        QString ignored;
        mSoundPlayer->Stop(ignored);
        mSoundPlayer.reset();
    }
    StopFontScan();
    ShutdownTextureLoader(gftlGlyphPages);
    ShutdownTextureLoader(gftlGallery);
    ClearAllItems();
}

bool TfrmResourceBrowser::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // When the Fonts tab handles the event, it is consumed and the base filter is not called.
    return HandleFontsTabEvent(AWatched, AEvent) || QWidget::eventFilter(AWatched, AEvent);
}

void TfrmResourceBrowser::closeEvent(QCloseEvent* AEvent)
{
    // Closing hides: the lists, a running scan and the caches stay.
    FlushTextureBrowserSettings();
    // Ignoring the close event keeps the widget alive; ShowBrowser shows it again without a rescan
    // when the context is unchanged.
    hide();
    AEvent->ignore();
}

QLabel* TfrmResourceBrowser::StatusLabel(int ATab) const
{
    // QList::value returns nullptr outside 0 to 3, so StatusLabel(4) is nullptr.
    const QList<QLabel*> labels{lblStatus, lblTextureStatus, lblSoundStatus, lblConversationInfo};
    return labels.value(ATab);
}

QPushButton* TfrmResourceBrowser::RefreshButton(int ATab) const
{
    const QList<QPushButton*> buttons{btnRefreshFonts, btnRefreshTextures, btnRefreshSounds, btnRefreshConversations};
    return buttons.value(ATab);
}

void TfrmResourceBrowser::WriteLog(const QString& AText)
{
    if (mOnLog)
        mOnLog(this, AText);
}

void TfrmResourceBrowser::HandleResourceDiagnostic(const QString& AResourceType, const QString& AReference,
                                                   const QString& AMessageText)
{
    // The comparison ignores case, so a repeat of the same message is not logged again. The Fonts
    // label is still set each time.
    const QString text = QStringLiteral("%1 %2: %3").arg(AResourceType, QNMessageName(AReference), AMessageText);
    if (text.compare(mLastResourceError, Qt::CaseInsensitive) != 0)
        WriteLog(QStringLiteral("Error: Game Font/Texture/Sound Browser resource: ") + text);
    mLastResourceError = text;
    lblStatus->setText(text);
}

// ---------------------------------------------------------------------------------------------
// Context

void TfrmResourceBrowser::ConfigureBrowserContext(const QString& ARootDirectoryName,
                                                  const QStringList& AEditPackageNames, const QString& AGameIniFileName)
{
    // Root and INI are normalized, and the AnimTex rate is read from the INI and logged on every
    // configure.
    mRootDirectoryName = QNNormalizeResourceRoot(ARootDirectoryName);
    mGameIniFileName = QNNormalizeResourceIni(AGameIniFileName);
    mAnimTexFrameRate = QNReadAnimTexFrameRate(mGameIniFileName);
    WriteLog(QNAnimTexRateLogLine(mAnimTexFrameRate));
    // Duplicates are dropped ignoring case and the first spelling is kept: {"Engine", "engine",
    // "Core"} becomes {"Engine", "Core"}.
    mEditPackageNames.clear();
    for (const QString& name : AEditPackageNames)
        if (!mEditPackageNames.contains(name, Qt::CaseInsensitive))
            mEditPackageNames.append(name);
}

QString TfrmResourceBrowser::BuildContextSignature() const
{
    // The rate is part of the signature, so a changed rate in the INI makes the next non-forced
    // start scan again.
    return QNBuildResourceContextSignature(mRootDirectoryName, mEditPackageNames, mGameIniFileName, mAnimTexFrameRate);
}

void TfrmResourceBrowser::ShowBrowser(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                      const QString& AGameIniFileName)
{
    // A plain show drops any pending resource selection before sharing the common
    // configure-and-show path.
    SetPendingResourceSelection(gfprkNone, QString());
    ConfigureAndShowBrowser(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
}

void TfrmResourceBrowser::ConfigureAndShowBrowser(const QString& ARootDirectoryName,
                                                  const QStringList& AEditPackageNames, const QString& AGameIniFileName)
{
    mSoundsTab->SetSoundSelectionMode(false);
    ConfigureBrowserContext(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
    if (!bPlacedOnOwner && parentWidget()) {
        // The first time centred on the owner window; later where the user left it.
        bPlacedOnOwner = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    QNShowWindowInFront(*this);
    repaint();
    // Not forced: StartFontScan returns early when this context is already loaded or already being
    // scanned.
    ScheduleFontScan(false);
}

// ---------------------------------------------------------------------------------------------
// Scan control

void TfrmResourceBrowser::ScheduleFontScan(bool bForce)
{
    // A force request sticks even when a start is already queued. For example, Schedule(false)
    // followed by Schedule(true) before the queue runs gives one forced start.
    if (bForce)
        bDeferredFontScanForce = true;
    if (bDeferredFontScanPending)
        return;
    bDeferredFontScanPending = true;
    // Started from the message queue, after the window is on screen; schedules in between
    // collapse into one start.
    QMetaObject::invokeMethod(this, &TfrmResourceBrowser::HandleDeferredStart, Qt::QueuedConnection);
}

void TfrmResourceBrowser::HandleDeferredStart()
{
    // StopFontScan clears the pending flag, so a queued call that arrives after a stop does
    // nothing.
    if (!bDeferredFontScanPending)
        return;
    // The flags are cleared before StartFontScan, so a schedule made during the start queues a new
    // start instead of being lost.
    const bool bForce = bDeferredFontScanForce;
    bDeferredFontScanPending = false;
    bDeferredFontScanForce = false;
    StartFontScan(bForce);
    TryApplyPendingResourceSelection(); // the lists may be current already
}

void TfrmResourceBrowser::ClearAllItems()
{
    // Cleared first because it may point into the caches cleared below.
    mSelectedFont = nullptr; // may be the provider's or the direct cache's
    ClearFontItems();
    mDirectFontPreviewCache.clear();
    if (mPreviewControl)
        mPreviewControl->ClearResourceCache(); // its textures are of bitmaps about to go
    ClearTextureItems();
    ClearSoundItems();
    ClearConversationItems();
    // No provider exists until a scan completes without error or a takeover creates one.
    mTextureProvider.reset();
}

void TfrmResourceBrowser::StartFontScan(bool bForce)
{
    const QString signature = BuildContextSignature();
    // Without force, two cases skip the start: the lists already hold this signature, or a scan
    // with this signature is running. Force bypasses both.
    if (!bForce) {
        if (bFontListLoaded && signature.compare(mLoadedContextSignature, Qt::CaseInsensitive) == 0)
            return;
        if (bFontScanActive && signature.compare(mScanContextSignature, Qt::CaseInsensitive) == 0)
            return;
    }
    // The old scan is stopped before the lists are cleared so that its rows cannot mix into the
    // new ones.
    StopFontScan();
    ClearAllItems();
    ResetTextureLoaders();
    mLastResourceError.clear();
    mLastTextureResourceError.clear();
    mLastSoundResourceError.clear();
    SetStatusHints(QString());
    bFontListLoaded = false;
    // The published counters are offsets into the new scan's result lists, so they restart at 0.
    mPublishedScanItemCount = mPublishedTextureScanItemCount = mPublishedSoundScanItemCount =
        mPublishedConversationScanItemCount = 0;
    mScanContextSignature = signature;
    // Without an existing root directory, the refresh buttons are enabled so the user can retry
    // once the root exists.
    if (!mRootDirectoryName.isEmpty() && QFileInfo(mRootDirectoryName).isDir()) {
        SetStatusTexts(kScanning);
        pnlResourceScanProgress->show();
        lblResourceScanProgress->setText(kCollecting);
        lblResourceScanProgress->setToolTip(QString());
        prgResourceScanProgress->setRange(0, 100);
        prgResourceScanProgress->setValue(0);
        // The refresh buttons stay disabled until completion or a missing root enables them again.
        for (int tab = 0; tab < 4; ++tab)
            RefreshButton(tab)->setEnabled(false);
        lstFonts->setEnabled(true);
        bFontScanActive = true;
        // Each start increments the serial, and IsCurrentScan compares a thread's serial with it.
        mFontScanThread = std::make_unique<TQNResourceScanThread>(mRootDirectoryName, mGameIniFileName, ++mScanSerial);
        mFontScanThread->SetProcessorCount(mScanProcessorCount);
        mFontScanThread->SetProgressHandler([this](TQNResourceScanThread* AScan) { HandleFontScanProgress(AScan); });
        mFontScanThread->SetCompletedHandler([this](TQNResourceScanThread* AScan) { HandleFontScanCompleted(AScan); });
        mFontScanThread->start();
    } else {
        lblStatus->setText(kNoRoot);
        lblTextureStatus->setText(kNoRoot);
        pnlResourceScanProgress->hide();
        SetListsEnabled(true);
        mSoundsTab->UpdateSoundInformation();
        tsConversations->UpdateConversationInformation();
    }
}

void TfrmResourceBrowser::StopFontScan()
{
    bDeferredFontScanPending = false;
    bDeferredFontScanForce = false;
    // bFontScanActive is cleared even when there was no thread, along with any queued start.
    if (mFontScanThread) {
        mFontScanThread->Stop();
        mFontScanThread.reset();
        pnlResourceScanProgress->hide();
    }
    bFontScanActive = false;
}

bool TfrmResourceBrowser::IsCurrentScan(TQNResourceScanThread* AScanThread) const
{
    // Progress or completion from a replaced or stopped scan fails this check and is dropped by
    // both handlers.
    return AScanThread && AScanThread == mFontScanThread.get() && AScanThread->Serial() == mScanSerial &&
           !AScanThread->IsStopped();
}

void TfrmResourceBrowser::SetStatusTexts(const QString& AText)
{
    for (int tab = 0; tab < 4; ++tab)
        StatusLabel(tab)->setText(AText);
}

void TfrmResourceBrowser::SetStatusHints(const QString& AHint)
{
    for (int tab = 0; tab < 4; ++tab)
        StatusLabel(tab)->setToolTip(AHint);
}

// The flag only sets the refresh buttons; the font list is enabled either way.
void TfrmResourceBrowser::SetListsEnabled(bool bRefreshEnabled)
{
    for (int tab = 0; tab < 4; ++tab)
        RefreshButton(tab)->setEnabled(bRefreshEnabled);
    lstFonts->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Publishing

void TfrmResourceBrowser::AddFontRow(const QString& AReference, const QString& APackageFileName)
{
    TQNGameFontListItem item;
    item.Reference = AReference;
    item.PackageFileName = APackageFileName;
    // The row's data is the index the item gets in mFontItems, taken before the append, so the
    // third row added stores 2. The full reference is the tooltip.
    auto* row = new QStandardItem(FontReferenceToDisplayName(AReference));
    row->setData(int(mFontItems.size()), Qt::UserRole);
    row->setToolTip(AReference);
    mFontItems.append(item);
    mFontModel->appendRow(row);
}

void TfrmResourceBrowser::PublishScanRows(TQNResourceScanThread* AScanThread)
{
    QList<TQNGameFontScanItem> fonts;
    // Only rows after the published count are copied. With 10 published and 25 found, 15 are added
    // and the count becomes 25.
    AScanThread->CopyItems(mPublishedScanItemCount, &fonts);
    if (!fonts.isEmpty()) {
        // Repaints are held off while the batch is appended.
        lstFonts->setUpdatesEnabled(false);
        for (const TQNGameFontScanItem& row : std::as_const(fonts))
            AddFontRow(row.Reference, row.PackageFileName);
        lstFonts->setUpdatesEnabled(true);
        mPublishedScanItemCount += int(fonts.size());
        // The first batch selects the first sorted row when nothing is selected. Later batches
        // only refresh the font information and preview size.
        if (!lstFonts->currentIndex().isValid() && mFontSortModel->rowCount() > 0) {
            SelectFontRow(0);
        } else {
            UpdateFontInformation();
            UpdatePreviewSize();
        }
    }

    QList<TQNGameFontScanItem> textures;
    AScanThread->CopyTextureItems(mPublishedTextureScanItemCount, &textures);
    for (const TQNGameFontScanItem& row : std::as_const(textures)) {
        TQNGameFontListItem item;
        item.Reference = row.Reference;
        item.PackageFileName = row.PackageFileName;
        item.TextureClassName = row.TextureClassName;
        item.TextureFormat = row.TextureFormat;
        item.Width = row.Width;
        item.Height = row.Height;
        // Package, group and object names are parsed from the reference and its package file.
        SetNames(item, ParseTextureReference(row.Reference, row.PackageFileName));
        mTextureItems.append(item);
    }
    mPublishedTextureScanItemCount += int(textures.size());
    // The gallery is rebuilt only when new textures arrived in this report.
    if (!textures.isEmpty())
        HandleTexturesPublished(false);

    QList<TQNGameSoundScanItem> sounds;
    AScanThread->CopySoundItems(mPublishedSoundScanItemCount, &sounds);
    for (const TQNGameSoundScanItem& row : std::as_const(sounds)) {
        TQNGameSoundListItem item;
        item.Reference = row.Reference;
        item.PackageFileName = row.PackageFileName;
        item.SoundClassName = row.SoundClassName;
        item.FileType = row.FileType;
        item.SoundFormat = row.SoundFormat;
        item.DataSize = row.DataSize;
        item.AudioInfo = row.AudioInfo;
        SetNames(item, ParseSoundReference(row.Reference, row.PackageFileName));
        mSoundItems.append(item);
    }
    mPublishedSoundScanItemCount += int(sounds.size());
    if (!sounds.isEmpty()) {
        mSoundsTab->RebuildSoundTree();
        mSoundsTab->UpdateSoundInformation();
    }

    const qsizetype conversationsBefore = mConversationItems.size();
    // Conversations are appended straight into mConversationItems, and the count's growth advances
    // the offset. Detail caches are moved over on every report.
    AScanThread->CopyConversationItems(mPublishedConversationScanItemCount, &mConversationItems);
    AScanThread->MoveConversationDetailCaches(&mConversationDetailCaches);
    if (mConversationItems.size() > conversationsBefore) {
        mPublishedConversationScanItemCount += int(mConversationItems.size() - conversationsBefore);
        tsConversations->RebuildConversationTree();
        tsConversations->RebuildConversationEventList();
        tsConversations->UpdateConversationInformation();
    }
}

void TfrmResourceBrowser::HandleFontScanProgress(TQNResourceScanThread* AScanThread)
{
    if (!IsCurrentScan(AScanThread))
        return;
    PublishScanRows(AScanThread);
    TryApplyPendingResourceSelection();
    pnlResourceScanProgress->show();
    const int n = AScanThread->GetPackageCount();
    const int c = AScanThread->GetCompletedPackageCount();
    QString hint;
    lblResourceScanProgress->setText(QNResourceScanProgressCaption(n, c, AScanThread->GetActivePackageCount() - 1,
                                                                   AScanThread->GetCurrentPackageFileName(),
                                                                   AScanThread->GetWorkerCount(), &hint));
    lblResourceScanProgress->setToolTip(hint);
    // With no package count yet, the bar shows 0 of 100 and the status lines are left as they
    // were.
    if (n <= 0) {
        prgResourceScanProgress->setRange(0, 100);
        prgResourceScanProgress->setValue(0);
        return;
    }
    // The bar counts packages: with n = 40 and c = 10 it is a quarter full.
    prgResourceScanProgress->setRange(0, n);
    prgResourceScanProgress->setValue(c);
    SetStatusHints(AScanThread->GetLastPackageErrorText());
    SetStatusTexts(QNResourceScanRunningStatus(int(mFontItems.size()), int(mTextureItems.size()),
                                               int(mSoundItems.size()), int(mConversationItems.size()),
                                               AScanThread->GetSkippedPackageCount()));
}

void TfrmResourceBrowser::HandleFontScanCompleted(TQNResourceScanThread* AScanThread)
{
    if (!IsCurrentScan(AScanThread))
        return;
    PublishScanRows(AScanThread);
    bFontScanActive = false;
    SetListsEnabled(true);
    pnlResourceScanProgress->hide();
    SetStatusHints(AScanThread->GetLastPackageErrorText());
    for (const QString& line : QNResourceScanCompletionLogLines(*AScanThread))
        WriteLog(line);
    const QString errorText = AScanThread->ErrorText();
    // After an error the published rows remain, but the list is not marked loaded and no provider
    // is created, so the next non-forced start scans again.
    if (!errorText.isEmpty()) {
        const QString text = QStringLiteral("Unable to scan Unreal packages: ") + errorText;
        mLastResourceError = mLastTextureResourceError = mLastSoundResourceError = text;
        SetStatusTexts(text);
        return;
    }
    // The provider is created only after a scan without error.
    CreateTextureProvider();
    mLoadedContextSignature = mScanContextSignature;
    bFontListLoaded = true;
    const QString status = QNResourceScanCompletedStatus(
        int(mFontItems.size()), int(mTextureItems.size()), int(mSoundItems.size()), int(mConversationItems.size()),
        AScanThread->GetLoadedPackageCount(), AScanThread->GetSkippedPackageCount());
    // The Textures label is left to the gallery, which HandleTexturesPublished updates below.
    lblStatus->setText(status);
    lblSoundStatus->setText(status);
    lblConversationInfo->setText(status);
    // With no fonts the information is refreshed; otherwise the current row is selected again, or
    // row 0 when none is current.
    if (mFontSortModel->rowCount() == 0) {
        UpdateFontInformation();
        UpdatePreviewSize();
    } else {
        // The provider is there now: a font it failed to give before may load.
        SelectFontRow(lstFonts->currentIndex().isValid() ? lstFonts->currentIndex().row() : 0);
    }
    mSoundsTab->UpdateSoundInformation();
    tsConversations->UpdateConversationInformation();
    HandleTexturesPublished(true);
    // Last: a resource not found writes its text over the tab's status.
    TryApplyPendingResourceSelection();
}

void TfrmResourceBrowser::HandleTexturesPublished(bool bScanCompleted)
{
    mTextureGallery->RebuildTexturePackageList();
    // The kept texture index is applied again after each rebuild. It survives partial batches and
    // is dropped only once the scan completes.
    if (mKeptPendingTextureIndex >= 0) {
        const int kept = mKeptPendingTextureIndex;
        SelectTextureItem(kept);
        mKeptPendingTextureIndex = bScanCompleted ? -1 : kept;
    }
    mTextureGallery->UpdateTextureInformation();
    // At completion the gallery's preview size is always updated. During a scan the gallery also
    // loads, but only while its tab is shown.
    if (bScanCompleted)
        mTextureGallery->UpdateTexturePreviewSize();
    else if (pcBrowser->currentWidget() && pcBrowser->currentWidget()->isAncestorOf(mTextureGallery)) {
        mTextureGallery->UpdateTexturePreviewSize();
        mTextureGallery->StartTextureBrowserLoad(false);
    }
}

void TfrmResourceBrowser::CreateTextureProvider()
{
    // Provider diagnostics are routed to HandleResourceDiagnostic, which logs them and shows them
    // on the Fonts tab.
    mTextureProvider = std::make_unique<TQNUnrealTextureProvider>(mRootDirectoryName, mEditPackageNames, 0);
    mTextureProvider->SetOnDiagnostic(
        [this](const QString& AResourceType, const QString& AReference, const QString& AMessageText) {
            HandleResourceDiagnostic(AResourceType, AReference, AMessageText);
        });
}

// ---------------------------------------------------------------------------------------------
// Reuse of a finished scan

bool TfrmResourceBrowser::CanReuseLoadedResourceScan(const QString& ARootDirectoryName,
                                                     const QStringList& AEditPackageNames,
                                                     const QString& AGameIniFileName) const
{
    // Only a finished scan can be reused: not while one runs or while a start is queued.
    if (!bFontListLoaded || bFontScanActive || bDeferredFontScanPending)
        return false;
    // The signature is built from the arguments with the INI normalized and its rate read, as
    // ConfigureBrowserContext does, then compared with the loaded signature ignoring case.
    const QString ini = QNNormalizeResourceIni(AGameIniFileName);
    const QString signature =
        QNBuildResourceContextSignature(ARootDirectoryName, AEditPackageNames, ini, QNReadAnimTexFrameRate(ini));
    return signature.compare(mLoadedContextSignature, Qt::CaseInsensitive) == 0;
}

bool TfrmResourceBrowser::TryReuseLoadedResourceScanFrom(TfrmResourceBrowser* ASource,
                                                         const QString& ARootDirectoryName,
                                                         const QStringList& AEditPackageNames,
                                                         const QString& AGameIniFileName)
{
    // When this browser already holds that context, it returns true without copying anything.
    if (!ASource || ASource == this)
        return false;
    if (CanReuseLoadedResourceScan(ARootDirectoryName, AEditPackageNames, AGameIniFileName))
        return true;
    if (!ASource->CanReuseLoadedResourceScan(ARootDirectoryName, AEditPackageNames, AGameIniFileName))
        return false;
    // Fonts are added again through AddFontRow so this browser builds its own model rows and
    // indices. The other lists are copied whole.
    StopFontScan();
    ClearAllItems();
    mRootDirectoryName = ASource->mRootDirectoryName;
    mGameIniFileName = ASource->mGameIniFileName;
    mAnimTexFrameRate = ASource->mAnimTexFrameRate;
    mEditPackageNames = ASource->mEditPackageNames;
    ResetTextureLoaders(); // their caches belong to the context taken over from
    mLastResourceError = ASource->mLastResourceError;
    mLastTextureResourceError = ASource->mLastTextureResourceError;
    mLastSoundResourceError = ASource->mLastSoundResourceError;
    for (const TQNGameFontListItem& item : ASource->mFontItems)
        AddFontRow(item.Reference, item.PackageFileName);
    mTextureItems = ASource->mTextureItems;
    mTextureGallery->RebuildTexturePackageList();
    mSoundItems = ASource->mSoundItems;
    mConversationItems = ASource->mConversationItems; // detail caches are opened again when needed
    if (QFileInfo(mRootDirectoryName).isDir())
        CreateTextureProvider();
    // Both signatures take the source's, so a later non-forced start for the same context returns
    // early.
    mLoadedContextSignature = mScanContextSignature = ASource->mLoadedContextSignature;
    bFontListLoaded = true;
    bFontScanActive = bDeferredFontScanPending = bDeferredFontScanForce = false;
    // No scan runs here; the counters simply match the list sizes.
    mPublishedScanItemCount = int(mFontItems.size());
    mPublishedTextureScanItemCount = int(mTextureItems.size());
    mPublishedSoundScanItemCount = int(mSoundItems.size());
    mPublishedConversationScanItemCount = int(mConversationItems.size());
    SetStatusTexts(QNResourceScanReusedStatus(int(mFontItems.size()), int(mTextureItems.size()),
                                              int(mSoundItems.size()), int(mConversationItems.size())));
    // Each tab's status tooltip, which holds the last package error, is copied from the same tab
    // of the source.
    for (int tab = 0; tab < 4; ++tab)
        StatusLabel(tab)->setToolTip(ASource->StatusLabel(tab)->toolTip());
    mSoundsTab->RebuildSoundTree();
    tsConversations->RebuildConversationTree();
    tsConversations->RebuildConversationEventList();
    // Each tab then states its own lists, as after a scan.
    UpdateFontInformation();
    mTextureGallery->UpdateTextureInformation();
    mSoundsTab->UpdateSoundInformation();
    tsConversations->UpdateConversationInformation();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TfrmResourceBrowser::ClearFontItems()
{
    // Cleared before the model and list that the selection may refer to.
    mSelectedFont = nullptr;
    mFontModel->clear();
    mFontItems.clear();
}

void TfrmResourceBrowser::ClearTextureItems()
{
    mTextureItems.clear();
    // A kept texture selection cannot outlive the list it indexes.
    mKeptPendingTextureIndex = -1;
    mTextureGallery->ClearTextures();
}

void TfrmResourceBrowser::ClearSoundItems()
{
    mSoundsTab->ClearSoundTree();
    mSoundItems.clear();
}

void TfrmResourceBrowser::ClearConversationItems()
{
    tsConversations->ClearConversationItems();
    mConversationItems.clear();
    mConversationDetailCaches.clear();
}

// ---------------------------------------------------------------------------------------------
// Texture display settings

void TfrmResourceBrowser::LoadTextureBrowserSettings()
{
    // The loaded flag is false while the signal is emitted, so UpdateTextureBrowserSettings calls
    // made in response are ignored. Nothing is marked dirty by the load.
    bTextureBrowserSettingsLoaded = false;
    QNMergeResourceBrowserTextureSettings(mTextureSettings, mSettingsStore.Get());
    emit TextureBrowserSettingsLoaded();
    bTextureBrowserSettingsLoaded = true;
    bTextureBrowserSettingsDirty = false;
}

void TfrmResourceBrowser::UpdateTextureBrowserSettings(const TQNResourceBrowserTextureSettings& ASettings)
{
    if (!bTextureBrowserSettingsLoaded)
        return;
    // The store is written and marked dirty only when the merged settings differ from it. The save
    // happens in FlushTextureBrowserSettings on close or destruction.
    QNMergeResourceBrowserTextureSettings(mTextureSettings, ASettings);
    if (mTextureSettings == mSettingsStore.Get())
        return;
    mSettingsStore.Set(mTextureSettings);
    bTextureBrowserSettingsDirty = true;
}

void TfrmResourceBrowser::FlushTextureBrowserSettings()
{
    // A failed write stays due, so the next close tries again.
    if (bTextureBrowserSettingsDirty && mSettingsStore.Save())
        bTextureBrowserSettingsDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Texture loaders

void TfrmResourceBrowser::StartTextureLoader(TQNGameFontTextureLoaderKind AKind)
{
    TTextureLoader& loader = Loader(AKind);
    loader.Thread = std::make_unique<TQNTextureLoadThread>();
    // The completed handler is set before start() so the thread has it before its first batch.
    loader.Thread->SetCompletedHandler(
        [this](TQNTextureLoadThread* ALoadThread, std::shared_ptr<TQNGameFontTextureLoadBatch> ABatch) {
            HandlePreviewTextureLoadCompleted(ALoadThread, ABatch);
        });
    loader.Thread->start();
}

void TfrmResourceBrowser::ShutdownTextureLoader(TQNGameFontTextureLoaderKind AKind)
{
    TTextureLoader& loader = Loader(AKind);
    if (loader.Thread)
        loader.Thread->Shutdown();
    loader.Thread.reset(); // a batch still queued for it goes with it
    // After shutdown, the loader's state, cache and failures are reset as well.
    loader.bLoading = false;
    loader.Cache.clear();
    loader.Failed.clear();
}

bool TfrmResourceBrowser::QueueTextureLoad(TQNGameFontTextureLoaderKind AKind, const QStringList& AReferences,
                                           bool bMaskedVariant, const QStringList& APackageFileNames)
{
    TTextureLoader& loader = Loader(AKind);
    QStringList references;
    QStringList packageFiles;
    QSet<QString> keys;
    // References whose normalized key is empty, already cached, already failed or repeated in this
    // request are skipped, and each package file stays paired with its reference by index. For
    // ["X", "X", "Y"] with Y cached, only "X" is queued, once.
    for (qsizetype i = 0; i < AReferences.size(); ++i) {
        const QString& reference = AReferences[i];
        const QString key = QNNormalizeTextureReference(reference);
        if (key.isEmpty() || loader.Cache.count(key) || loader.Failed.contains(key) || keys.contains(key))
            continue;
        keys.insert(key);
        references.append(reference.trimmed());
        packageFiles.append(APackageFileNames.value(i));
    }
    // The generation increases even when nothing is queued, so any batch from an older request is
    // dropped on arrival.
    ++loader.Generation;
    loader.bLoading = !references.isEmpty();
    if (loader.Thread)
        loader.Thread->QueueLoad(mRootDirectoryName, mEditPackageNames, references, bMaskedVariant, mAnimTexFrameRate,
                                 loader.Generation, packageFiles);
    return loader.bLoading;
}

void TfrmResourceBrowser::CancelTextureLoad(TQNGameFontTextureLoaderKind AKind)
{
    // Cancelling is an empty request. Glyph pages always ask for the masked variant; the gallery
    // does only when the setting forces it.
    QueueTextureLoad(AKind, {}, AKind == gftlGlyphPages || mTextureSettings.bForceMasked);
}

void TfrmResourceBrowser::ClearTextureCache(TQNGameFontTextureLoaderKind AKind)
{
    Loader(AKind).Cache.clear();
    Loader(AKind).Failed.clear();
}

void TfrmResourceBrowser::ResetTextureLoaders()
{
    // Each loader is cancelled before its cache is cleared, so a batch still on its way cannot
    // refill the cache.
    for (TQNGameFontTextureLoaderKind kind : {gftlGlyphPages, gftlGallery}) {
        CancelTextureLoad(kind);
        ClearTextureCache(kind);
    }
}

TQNGameFontTextureCacheItem* TfrmResourceBrowser::FindCachedTexture(TQNGameFontTextureLoaderKind AKind,
                                                                    const QString& AReference) const
{
    // Lookups use the same normalized key that the completion handler stores under.
    const auto& cache = Loader(AKind).Cache;
    const auto found = cache.find(QNNormalizeTextureReference(AReference));
    return found != cache.end() ? found->second.get() : nullptr;
}

QString TfrmResourceBrowser::FailedTextureMessage(TQNGameFontTextureLoaderKind AKind, const QString& AReference) const
{
    return Loader(AKind).Failed.value(QNNormalizeTextureReference(AReference));
}

bool TfrmResourceBrowser::IsTextureFailed(TQNGameFontTextureLoaderKind AKind, const QString& AReference) const
{
    return Loader(AKind).Failed.contains(QNNormalizeTextureReference(AReference));
}

void TfrmResourceBrowser::HandlePreviewTextureLoadCompleted(TQNTextureLoadThread* ALoadThread,
                                                            const std::shared_ptr<TQNGameFontTextureLoadBatch>& ABatch)
{
    // The loader is identified by its thread pointer, and batches from a thread neither loader
    // owns are ignored.
    const bool bGallery = ALoadThread == mGalleryLoader.Thread.get();
    if (!ABatch || !ALoadThread || (!bGallery && ALoadThread != mGlyphPageLoader.Thread.get()))
        return;
    TTextureLoader& loader = bGallery ? mGalleryLoader : mGlyphPageLoader;
    // A batch of a superseded request changes nothing.
    if (ABatch->Generation != loader.Generation)
        return;
    // bSizeChanged goes out with GalleryTexturesLoaded so the gallery can react to corrected
    // sizes.
    bool bSizeChanged = false;
    for (std::unique_ptr<TQNGameFontTextureCacheItem>& item : ABatch->Results) {
        if (!item)
            continue;
        const QString key = QNNormalizeTextureReference(item->Reference);
        if (!item->ProceduralErrorText.isEmpty())
            WriteLog(QStringLiteral("Warning: procedural preview for %1 is unavailable: %2 A serialized static "
                                    "mipmap is shown instead.")
                         .arg(QNMessageName(item->Reference), item->ProceduralErrorText));
        if (key.isEmpty())
            continue;
        // A gallery result corrects the size of the first list item whose reference matches
        // ignoring case, using the decoded bitmap's size.
        if (bGallery) {
            for (TQNGameFontListItem& listItem : mTextureItems) {
                if (listItem.Reference.compare(item->Reference, Qt::CaseInsensitive) != 0)
                    continue;
                if (listItem.Width != item->Bitmap.Width() || listItem.Height != item->Bitmap.Height()) {
                    listItem.Width = item->Bitmap.Width();
                    listItem.Height = item->Bitmap.Height();
                    bSizeChanged = true;
                }
                break;
            }
        }
        // Storing the result replaces any earlier entry, and a success removes an earlier failure
        // for the same key.
        loader.Cache[key] = std::move(item);
        loader.Failed.remove(key);
    }
    for (const TQNGameFontTextureLoadError& error : std::as_const(ABatch->Errors)) {
        const QString key = QNNormalizeTextureReference(error.Reference);
        // Errors without a reference are only logged and shown; they are not recorded as failures.
        if (!key.isEmpty())
            loader.Failed.insert(key, error.MessageText);
        const QString text =
            error.Reference.isEmpty()
                ? QStringLiteral("Texture loader: ") + error.MessageText
                : QStringLiteral("Texture %1: %2").arg(QNMessageName(error.Reference), error.MessageText);
        WriteLog(QStringLiteral("Error: Game Font/Texture/Sound Browser resource: ") + text);
        (bGallery ? mLastTextureResourceError : mLastResourceError) = text;
    }
    // The whole batch is handled, so the loader is idle until its next request.
    loader.bLoading = false;
    if (bGallery)
        emit GalleryTexturesLoaded(bSizeChanged);
    else
        emit GlyphPagesLoaded();
}

// ---------------------------------------------------------------------------------------------
// Conversations tab

void TfrmResourceBrowser::ConfigureConversationsTab()
{
    tsConversations->SetInfoLabel(lblConversationInfo);
    // The lambda reads mStyleSourceEditor when it is called, so the tab sees the current editor
    // rather than the one at setup.
    tsConversations->SetStyleSource([this] { return mStyleSourceEditor; });
    // The tab looks sounds up and plays them through this browser's own sound list and player.
    tsConversations->SetSoundAccess([this](const QString& AReference) { return FindConversationSoundItem(AReference); },
                                    [this](const TQNGameSoundListItem& AItem) { PlaySoundItem(&AItem); });
    // This is a second currentChanged connection: showing the Conversations tab refreshes its
    // information.
    connect(pcBrowser, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (pcBrowser->widget(AIndex) && pcBrowser->widget(AIndex)->isAncestorOf(tsConversations))
            tsConversations->UpdateConversationInformation();
    });
}

const TQNGameSoundListItem* TfrmResourceBrowser::FindConversationSoundItem(const QString& AReference) const
{
    // Speech is found as any other sound reference: full or short paths, in EditPackages order.
    int index = -1;
    // The returned pointer points into mSoundItems and stays valid only until that list changes.
    if (!TryResolveSoundItem(ExtractResourceObjectPath(AReference.trimmed()), index))
        return nullptr;
    return &mSoundItems.at(index);
}
