/*
 * Implements the Sounds tab as a widget that works on the browser's state: its sound list, status
 * label, error text and player. The browser's own sound methods forward to it. A tree model
 * filtered by the search settings shows the sounds, and tree mouse events are routed through the
 * tab. The tab records a pressed action button in the paint state it shares with the delegate, and
 * runs the action only when the release lands on that same button of the same sound. Playback
 * loads the sound from its package into the browser's player, applies loop, volume and pitch, and
 * polls progress on a timer. A modal picker mode returns the chosen sound once the window closes.
 */
#include "uFrmResourceBrowserSounds.h"

#include "QNSoundPlayer.h"
#include "QNException.h"
#include "QNFileDialog.h"
#include "QNGameSoundFormat.h"
#include "QNGameSoundTreeModel.h"
#include "QNMessageName.h"
#include "QNModalRunner.h"
#include "QNPaintBox.h"
#include "QNPrompt.h"
#include "QNUnrealPackageReader.h"
#include "QNClassicListStyle.h"
#include "uFrmResourceBrowser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each tick calls UpdateSoundPlaybackProgress, which also detects the end of playback.
constexpr int kPlaybackIntervalMs = 50;
// With no playback, the bar shows 0 of this maximum.
constexpr int kIdleProgressMax = 1000;
const QString kNoPlayback = QStringLiteral("No sound playback active.");

} // namespace

// The tree of the tab: mouse presses, releases and double-clicks go to the tab first.
class TQNGameSoundTreeView : public QTreeView {
public:
    // The owner receives the tree's mouse events and must outlive the view.
    explicit TQNGameSoundTreeView(TfrmResourceBrowserSounds* AOwner) : mOwner(AOwner) {}
    // These let the tab run QTreeView's default handling, which the overrides below otherwise
    // replace.
    void BaseMousePress(QMouseEvent* AEvent) { QTreeView::mousePressEvent(AEvent); }
    void BaseMouseRelease(QMouseEvent* AEvent) { QTreeView::mouseReleaseEvent(AEvent); }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override { mOwner->HandleTreeMousePress(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { mOwner->HandleTreeMouseRelease(AEvent); }
    // The base handler is never called for double-clicks, so expansion on a double-click is done
    // only by HandleTreeDoubleClick.
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override { mOwner->HandleTreeDoubleClick(AEvent); }

private:
    TfrmResourceBrowserSounds* mOwner;
};

// The widgets and the timer are all created before BindEvents, which connects to each of them. The
// value labels are filled last, from the sliders' initial values.
TfrmResourceBrowserSounds::TfrmResourceBrowserSounds(TfrmResourceBrowser* ABrowser) : mBrowser(ABrowser)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(CreateSearchRow());
    layout->addLayout(CreatePlaybackRow());
    layout->addWidget(CreateSoundTree(), 1);
    CreatePlaybackProgressPanel();
    tmrSoundPlayback = new QTimer(this);
    tmrSoundPlayback->setInterval(kPlaybackIntervalMs);
    BindEvents();
    UpdateSoundPlaybackControlLabels();
}

QLayout* TfrmResourceBrowserSounds::CreateSearchRow()
{
    auto* search = new QHBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("Find:"));
    QFont bold = findLabel->font();
    bold.setBold(true);
    findLabel->setFont(bold);
    edtSoundSearch = new QLineEdit;
    edtSoundSearch->setPlaceholderText(QStringLiteral("Search sounds"));
    // eventFilter turns Enter and Escape in this box into search navigation.
    edtSoundSearch->installEventFilter(this);
    chkSoundSearchMatchCase = new QCheckBox(QStringLiteral("Match case"));
    chkSoundSearchWholeWord = new QCheckBox(QStringLiteral("Whole word"));
    btnSoundSearchPrevious = new QPushButton(QStringLiteral("Prev"));
    btnSoundSearchNext = new QPushButton(QStringLiteral("Next"));
    for (QPushButton* button : {btnSoundSearchPrevious, btnSoundSearchNext}) {
        button->setFlat(true);
        button->setFixedSize(60, 24);
    }
    search->addWidget(findLabel);
    search->addWidget(edtSoundSearch, 1);
    search->addWidget(chkSoundSearchMatchCase);
    search->addWidget(chkSoundSearchWholeWord);
    search->addWidget(btnSoundSearchPrevious);
    search->addWidget(btnSoundSearchNext);
    return search;
}

QLayout* TfrmResourceBrowserSounds::CreatePlaybackRow()
{
    // Playback settings and export.
    auto* controls = new QHBoxLayout;
    btnUseThisSound = new QPushButton(QStringLiteral("Use this sound"));
    btnUseThisSound->setToolTip(QStringLiteral("Use the selected sound as the Curve Editor preview sound."));
    // Hidden and disabled until picker mode; UpdateSoundSelectionModeControls keeps it in step.
    btnUseThisSound->hide();
    btnUseThisSound->setEnabled(false);
    // Both sliders span 0..255 with a page step of 16.
    auto makeSlider = [](int APosition, const QString& AHint) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 255);
        slider->setPageStep(16);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setValue(APosition);
        slider->setToolTip(AHint);
        slider->setMinimumWidth(110);
        return slider;
    };
    trkSoundVolume = makeSlider(255, QStringLiteral("Playback volume for Sound Browser previews, 0..255."));
    trkSoundPitch =
        makeSlider(64, QStringLiteral("Playback pitch for Sound Browser previews, 0..255. 64 means original pitch."));
    lblSoundVolumeValue = new QLabel;
    lblSoundPitchValue = new QLabel;
    for (QLabel* label : {lblSoundVolumeValue, lblSoundPitchValue}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The width of "0000" keeps the labels from changing size as the values change.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    }
    chkSoundLoop = new QCheckBox(QStringLiteral("Loop?"));
    chkSoundLoop->setToolTip(QStringLiteral("Repeat the currently playing sound when it reaches the end."));
    btnExportSound = new QPushButton(QStringLiteral("Export..."));
    btnExportSound->setToolTip(
        QStringLiteral("Export the selected serialized Sound payload as WAV, MP3, OGG, or raw data."));
    // Enabled by UpdateSoundInformation whenever a sound row is selected.
    btnExportSound->setEnabled(false);
    controls->addWidget(btnUseThisSound);
    controls->addWidget(new QLabel(QStringLiteral("Volume:")));
    controls->addWidget(trkSoundVolume);
    controls->addWidget(lblSoundVolumeValue);
    controls->addSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("Pitch:")));
    controls->addWidget(trkSoundPitch);
    controls->addWidget(lblSoundPitchValue);
    controls->addSpacing(8);
    controls->addWidget(chkSoundLoop);
    controls->addStretch(1);
    controls->addWidget(btnExportSound);
    return controls;
}

QTreeView* TfrmResourceBrowserSounds::CreateSoundTree()
{
    // The model holds a pointer to the browser's list rather than a copy, and reads it when
    // rebuilt.
    mModel = new TQNGameSoundTreeModel(&mBrowser->mSoundItems, this);
    auto* tree = new TQNGameSoundTreeView(this);
    tvSounds = tree;
    tree->setModel(mModel);
    QNClassicListSetupTree(tree, true);
    // The delegate reads mPaint (pressed button, playing reference, progress and search) to draw
    // rows and action buttons.
    tree->setItemDelegate(new TQNGameSoundTreeDelegate(mModel, &mPaint, tree));
    tree->setIndentation(18);
    tree->setRootIsDecorated(false);
    // Off because HandleTreeDoubleClick toggles group rows itself.
    tree->setExpandsOnDoubleClick(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One width per column. gscColumnCount must match the six values here.
    const int widths[gscColumnCount] = {270, 58, 130, 70, 90, 170};
    for (int column = 0; column < gscColumnCount; ++column)
        tree->header()->resizeSection(column, widths[column]);
    tree->header()->setStretchLastSection(true);
    return tree;
}

void TfrmResourceBrowserSounds::CreatePlaybackProgressPanel()
{
    // The progress panel is kept current but never shown: the row's bar shows the progress.
    pnlSoundPlaybackProgress = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(pnlSoundPlaybackProgress);
    lblSoundPlaybackProgress = new QLabel(kNoPlayback);
    prgSoundPlaybackProgress = new TQNPaintBox;
    prgSoundPlaybackProgress->setFixedHeight(18);
    progressLayout->addWidget(lblSoundPlaybackProgress);
    progressLayout->addWidget(prgSoundPlaybackProgress);
    pnlSoundPlaybackProgress->hide();
    // The filled width is in proportion to position over maximum. For example, an inner width of
    // 200 with position 250 of 1000 gives 50 pixels. The qint64 product keeps long sounds from
    // overflowing int.
    prgSoundPlaybackProgress->OnPaint = [this](TQNPaintBox& ABox, QPainter& ACanvas) {
        const QRect rect = ABox.rect();
        ACanvas.fillRect(rect, palette().color(QPalette::Button));
        ACanvas.setPen(palette().color(QPalette::Dark));
        ACanvas.drawRect(rect.adjusted(0, 0, -1, -1));
        const QRect inner = rect.adjusted(2, 2, -2, -2);
        if (inner.isEmpty())
            return;
        ACanvas.fillRect(inner, palette().color(QPalette::Base));
        // A maximum of at least 1 avoids division by zero.
        const int maximum = std::max(mPaint.ProgressMax, 1);
        const int position = std::clamp(mPaint.ProgressPosition, 0, maximum);
        const int width = int(qint64(inner.width()) * position / maximum);
        // Nothing is filled at position 0 or when the width rounds down to 0.
        if (position >= 1 && width >= 1)
            ACanvas.fillRect(QRect(inner.left(), inner.top(), std::min(width, inner.width()), inner.height()),
                             palette().color(QPalette::Highlight));
    };
}

void TfrmResourceBrowserSounds::BindEvents()
{
    connect(tmrSoundPlayback, &QTimer::timeout, this, [this] { UpdateSoundPlaybackProgress(); });

    // Each search change rebuilds the filtered tree and the status line; the two checkboxes below
    // do the same.
    connect(edtSoundSearch, &QLineEdit::textChanged, this, [this] {
        RebuildSoundTree();
        UpdateSoundInformation();
    });
    for (QCheckBox* box : {chkSoundSearchMatchCase, chkSoundSearchWholeWord})
        connect(box, &QCheckBox::toggled, this, [this] {
            RebuildSoundTree();
            UpdateSoundInformation();
        });
    connect(btnSoundSearchPrevious, &QPushButton::clicked, this, [this] { SelectNextSoundSearchMatch(true); });
    connect(btnSoundSearchNext, &QPushButton::clicked, this, [this] { SelectNextSoundSearchMatch(false); });
    connect(btnExportSound, &QPushButton::clicked, this, [this] { ExportSelectedSound(); });
    connect(btnUseThisSound, &QPushButton::clicked, this, [this] { UseThisSound(); });
    connect(trkSoundVolume, &QSlider::valueChanged, this, [this] { ApplySoundPlaybackVolume(); });
    connect(trkSoundPitch, &QSlider::valueChanged, this, [this] { ApplySoundPlaybackPitch(); });
    // The loop setting is applied at once to any open player, and also at the next play.
    connect(chkSoundLoop, &QCheckBox::toggled, this, [this](bool bChecked) {
        ApplyPlayerSetting(
            [bChecked](TQNSoundPlayer& APlayer, QString& AError) { return APlayer.SetLoop(bChecked, AError); });
        UpdateSoundPlaybackProgress();
        UpdateSoundInformation();
    });
    connect(tvSounds->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateSoundInformation(); });
}

TfrmResourceBrowserSounds::~TfrmResourceBrowserSounds()
{
    // The timer is stopped so no timeout reaches a tab that is being destroyed.
    tmrSoundPlayback->stop();
}

// Null until the first play creates the player, or until SetSoundPlayer supplies one.
TQNSoundPlayer* TfrmResourceBrowserSounds::Player()
{
    return mBrowser->mSoundPlayer.get();
}

QString TfrmResourceBrowserSounds::SearchText() const
{
    return edtSoundSearch->text().trimmed();
}

void TfrmResourceBrowserSounds::SetStatus(const QString& AText)
{
    mBrowser->lblSoundStatus->setText(AText);
}

// The error is stored on the browser first so the status line shows it, then a modal error prompt
// is shown.
void TfrmResourceBrowserSounds::ShowSoundError(const QString& AText)
{
    mBrowser->mLastSoundResourceError = AText;
    UpdateSoundInformation();
    QNPrompt(TQNPromptKind::Error, AText);
}

// ---------------------------------------------------------------------------------------------
// Tree, search and status

void TfrmResourceBrowserSounds::RebuildSoundTree()
{
    // The search is kept in mPaint so the delegate sees the same settings the model was filtered
    // with.
    mPaint.Search = TQNSoundSearch(edtSoundSearch->text(), chkSoundSearchMatchCase->isChecked(),
                                   chkSoundSearchWholeWord->isChecked());
    // Repainting is held off during the rebuild and expandAll, so the tree is not repainted row by
    // row.
    tvSounds->setUpdatesEnabled(false);
    mModel->Rebuild(mPaint.Search);
    tvSounds->expandAll();
    tvSounds->setUpdatesEnabled(true);
}

void TfrmResourceBrowserSounds::ClearSoundTree()
{
    // Playback is stopped before the model is emptied, so no playing or pressed reference points
    // at a row that no longer exists.
    ClearPressedSoundAction();
    StopSoundPlayback();
    mModel->Clear();
    btnExportSound->setEnabled(false);
}

// The current index is tried first, then the first selected row. Null when neither is a sound row,
// for example a group row.
const TQNGameSoundListItem* TfrmResourceBrowserSounds::SelectedSoundItem() const
{
    if (const TQNGameSoundListItem* item = mModel->SoundItemAt(tvSounds->currentIndex()))
        return item;
    const QModelIndexList rows = tvSounds->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : mModel->SoundItemAt(rows.first());
}

bool TfrmResourceBrowserSounds::SelectSoundItem(const TQNGameSoundListItem* AItem)
{
    const QModelIndex index = mModel->IndexOfItem(AItem);
    // The index is invalid when the search has filtered the item out, and then nothing is
    // selected.
    if (!index.isValid())
        return false;
    tvSounds->selectionModel()->clearSelection();
    tvSounds->setCurrentIndex(index);
    tvSounds->scrollTo(index, QAbstractItemView::EnsureVisible);
    UpdateSoundInformation();
    return true;
}

void TfrmResourceBrowserSounds::UpdateSoundInformation()
{
    const TQNGameSoundListItem* selected = SelectedSoundItem();
    btnExportSound->setEnabled(selected != nullptr);
    UpdateSoundSelectionModeControls();
    const QList<TQNGameSoundListItem>& items = mBrowser->mSoundItems;
    // With no sounds, the status shows the last error. If there is none, it shows a message that
    // depends on whether a scan is running.
    if (items.isEmpty()) {
        QString text = mBrowser->mLastSoundResourceError;
        if (text.isEmpty())
            text = mBrowser->bFontScanActive ? QStringLiteral("Scanning Unreal packages for serialized sounds...")
                                             : QStringLiteral("No serialized game sounds are available.");
        SetStatus(text);
        return;
    }
    // Items are joined with "  |  ": the total, the filter with its visible count, the playing or
    // paused sound, then either the selected sound's details or a hint.
    QString text = QStringLiteral("%1 serialized sound(s)").arg(items.size());
    const QString search = SearchText();
    if (!search.isEmpty())
        text += QStringLiteral("  |  Filter: \"%1\" -> %2 visible").arg(search).arg(mModel->Tree().SoundCount());
    if (!mPaint.PlayingReference.isEmpty())
        text += (mPaint.bPaused ? QStringLiteral("  |  Paused: ") : QStringLiteral("  |  Playing: ")) +
                mPaint.PlayingReference;
    if (selected) {
        QString audio = QNFormatSoundAudioInfo(selected->AudioInfo);
        if (audio.isEmpty())
            audio = QStringLiteral("Audio metadata unavailable");
        QLocale locale;
        // Group separators are forced on, so 1234567 bytes shows as 1,234,567 in an English
        // locale.
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        text += QStringLiteral("  |  Selected: %1  |  %2  |  %3  |  %4 bytes")
                    .arg(selected->Reference, UnrealSoundFormatName(selected->SoundFormat), audio,
                         locale.toString(selected->DataSize));
    } else if (!search.isEmpty() && mModel->Tree().SoundCount() == 0) {
        text += QStringLiteral("  |  No matching sounds.");
    } else {
        text += QStringLiteral("  |  Double-click a sound to play it.");
    }
    SetStatus(text);
    mBrowser->lblSoundStatus->setToolTip(text);
}

void TfrmResourceBrowserSounds::SelectNextSoundSearchMatch(bool bBackward)
{
    // Works over the visible sound nodes in tree order. When the focused node is not among them,
    // current stays -1 and QNNextSoundMatchIndex chooses the starting match.
    const std::vector<const TQNGameSoundTreeNode*> sounds = mModel->Tree().SoundNodes();
    if (sounds.empty())
        return;
    const TQNGameSoundTreeNode* focused = mModel->NodeAt(tvSounds->currentIndex());
    int current = -1;
    for (size_t i = 0; i < sounds.size() && focused; ++i)
        if (sounds[i] == focused)
            current = int(i);
    const int next = QNNextSoundMatchIndex(int(sounds.size()), current, bBackward);
    const QModelIndex target = mModel->IndexOfNode(sounds[size_t(next)]);
    tvSounds->selectionModel()->clearSelection();
    tvSounds->setCurrentIndex(target);
    tvSounds->scrollTo(target, QAbstractItemView::EnsureVisible);
    UpdateSoundInformation();
    tvSounds->setFocus();
}

bool TfrmResourceBrowserSounds::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == edtSoundSearch && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Enter moves to the next match and Shift+Enter to the previous one.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SelectNextSoundSearchMatch(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        // Escape is consumed even when the box is already empty.
        if (key->key() == Qt::Key_Escape) {
            if (!edtSoundSearch->text().isEmpty())
                edtSoundSearch->clear();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Mouse

QRect TfrmResourceBrowserSounds::ActionCellRect(const QModelIndex& AIndex) const
{
    // This is the actions cell of the row, whichever column was clicked.
    return AIndex.isValid() ? tvSounds->visualRect(AIndex.siblingAtColumn(gscActions)) : QRect();
}

void TfrmResourceBrowserSounds::HandleTreeMousePress(QMouseEvent* AEvent)
{
    // Any pressed action left from an earlier press is dropped first, so only this press can start
    // an action.
    ClearPressedSoundAction();
    if (AEvent->button() != Qt::LeftButton && AEvent->button() != Qt::RightButton)
        return;
    const QPoint point = AEvent->position().toPoint();
    const QModelIndex index = tvSounds->indexAt(point);
    if (!index.isValid())
        return;
    auto* tree = static_cast<TQNGameSoundTreeView*>(tvSounds);
    if (AEvent->button() == Qt::LeftButton) {
        tree->BaseMousePress(AEvent); // selection, and the expand buttons of group rows
    } else {
        // A right press sets the current row without the base handler, so the context menu on
        // release acts on that row.
        tvSounds->selectionModel()->clearSelection();
        tvSounds->setCurrentIndex(index);
    }
    tvSounds->setFocus();
    if (AEvent->button() == Qt::LeftButton && index.column() == gscActions) {
        const TQNGameSoundListItem* item = mModel->SoundItemAt(index);
        const TQNGameSoundActionButton button = QNSoundActionButtonAtPoint(ActionCellRect(index), point);
        // The press is recorded only for an enabled button. The delegate draws it as pressed after
        // the repaint.
        if (QNSoundActionButtonEnabled(mPaint, item, button)) {
            mPaint.PressedReference = item->Reference;
            mPaint.PressedButton = button;
            tvSounds->viewport()->update();
        }
    }
    UpdateSoundInformation();
}

void TfrmResourceBrowserSounds::HandleTreeMouseRelease(QMouseEvent* AEvent)
{
    const QPoint point = AEvent->position().toPoint();
    const QModelIndex index = tvSounds->indexAt(point);
    if (AEvent->button() == Qt::RightButton) {
        ClearPressedSoundAction();
        // The menu opens only over a sound row and only when a handler is set. Otherwise the
        // status is just refreshed.
        if (mModel->SoundItemAt(index) && mOnContextMenu) {
            tvSounds->selectionModel()->clearSelection();
            tvSounds->setCurrentIndex(index);
            UpdateSoundInformation();
            mOnContextMenu(tvSounds, AEvent->globalPosition().toPoint());
        } else {
            UpdateSoundInformation();
        }
        return;
    }
    if (AEvent->button() != Qt::LeftButton) {
        ClearPressedSoundAction();
        return;
    }
    static_cast<TQNGameSoundTreeView*>(tvSounds)->BaseMouseRelease(AEvent);
    // No action button was pressed, so a release does nothing more than the base handler did.
    if (mPaint.PressedButton == ugsabNone)
        return;
    const QString pressedReference = mPaint.PressedReference;
    const TQNGameSoundActionButton pressedButton = mPaint.PressedButton;
    const TQNGameSoundActionButton button = index.isValid() && index.column() == gscActions
                                                ? QNSoundActionButtonAtPoint(ActionCellRect(index), point)
                                                : ugsabNone;
    ClearPressedSoundAction();
    const TQNGameSoundListItem* item = mModel->SoundItemAt(index);
    // The action runs only if the release is on the same button of the same sound, compared
    // case-insensitively. Dragging off the button cancels it.
    if (item && button == pressedButton && item->Reference.compare(pressedReference, Qt::CaseInsensitive) == 0)
        ExecuteSoundAction(item, button);
    else
        UpdateSoundInformation();
}

void TfrmResourceBrowserSounds::HandleTreeDoubleClick(QMouseEvent* AEvent)
{
    const QModelIndex index = tvSounds->indexAt(AEvent->position().toPoint());
    // Double-clicks on the actions column are ignored, so fast clicks on play or stop do not also
    // start playback.
    if (!index.isValid() || index.column() == gscActions)
        return;
    tvSounds->selectionModel()->clearSelection();
    tvSounds->setCurrentIndex(index);
    const TQNGameSoundTreeNode* node = mModel->NodeAt(index);
    // Group rows toggle their column-0 expansion instead of playing.
    if (node->Kind != ugstnkSound) {
        const QModelIndex first = index.siblingAtColumn(0);
        tvSounds->setExpanded(first, !tvSounds->isExpanded(first));
        UpdateSoundInformation();
        return;
    }
    PlaySoundItem(mModel->SoundItemAt(index));
}

void TfrmResourceBrowserSounds::ClearPressedSoundAction()
{
    // Returns early when nothing is pressed, which avoids a needless repaint.
    if (mPaint.PressedReference.isEmpty() && mPaint.PressedButton == ugsabNone)
        return;
    mPaint.PressedReference.clear();
    mPaint.PressedButton = ugsabNone;
    tvSounds->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Playback

void TfrmResourceBrowserSounds::PlaySoundItem(const TQNGameSoundListItem* AItem)
{
    if (!AItem)
        return;
    // A copy: stopping and the message box below must not depend on the list staying as it is.
    const TQNGameSoundListItem item = *AItem;
    // Any current sound is stopped and closed before the new one is loaded.
    StopSoundPlayback();
    try {
        TQNUnrealPackageReader reader(item.PackageFileName);
        std::unique_ptr<TQNUnrealSoundSourceData> sound;
        QString error;
        if (!reader.TryLoadSoundSource(item.Reference, sound, error)) {
            ShowSoundError(error);
            return;
        }
        // The player is created on first use and then kept on the browser for later plays.
        if (!mBrowser->mSoundPlayer)
            mBrowser->mSoundPlayer = std::make_unique<TQNSoundPlayer>();
        TQNSoundPlayer* player = Player();
        if (!player->OpenMemory(sound->AudioData(), error)) {
            ShowSoundError(error);
            return;
        }
        // A loop error is ignored here; the other settings go through ApplyPlayerSetting.
        QString ignored;
        player->SetLoop(chkSoundLoop->isChecked(), ignored);
        ApplySoundPlaybackVolume();
        ApplySoundPlaybackPitch();
        if (!player->Play(true, error)) {
            StopSoundPlayback();
            ShowSoundError(error);
            return;
        }
        mBrowser->mLastSoundResourceError.clear();
        mPaint.PlayingReference = item.Reference;
        mPaint.bPaused = false;
        // Length and position are taken right away, so the first progress update has values before
        // the timer fires.
        mSoundPlaybackLengthMs = QNPlaybackSecondsToMilliseconds(player->LengthSeconds());
        mSoundPlaybackPositionMs = QNPlaybackSecondsToMilliseconds(player->PositionSeconds());
        tmrSoundPlayback->start();
        UpdateSoundPlaybackProgress();
        UpdateSoundInformation();
        tvSounds->viewport()->update();
    } catch (const std::exception& AException) {
        StopSoundPlayback();
        ShowSoundError(QNExceptionText(AException));
    }
}

void TfrmResourceBrowserSounds::PauseSoundPlayback()
{
    TQNSoundPlayer* player = Player();
    if (!player || !player->IsOpen())
        return;
    QString error;
    // A player that has stopped without being paused has reached the end. It is cleaned up rather
    // than resumed.
    if (!mPaint.bPaused && player->IsStopped()) {
        StopSoundPlayback();
        UpdateSoundInformation();
        return;
    }
    if (mPaint.bPaused) {
        if (!player->Play(false, error)) {
            ShowSoundError(error);
            return;
        }
        mPaint.bPaused = false;
        tmrSoundPlayback->start();
    } else {
        // The position is saved before pausing, so the bar stays where the sound stopped.
        mSoundPlaybackPositionMs = QNPlaybackSecondsToMilliseconds(player->PositionSeconds());
        if (!player->Pause(error)) {
            ShowSoundError(error);
            return;
        }
        mPaint.bPaused = true;
        tmrSoundPlayback->stop();
    }
    UpdateSoundPlaybackProgress();
    UpdateSoundInformation();
    tvSounds->viewport()->update();
}

void TfrmResourceBrowserSounds::StopSoundPlayback()
{
    // The player is stopped and closed but kept, so the next play reuses it.
    if (TQNSoundPlayer* player = Player()) {
        QString ignored;
        player->Stop(ignored);
        player->Close();
    }
    mPaint.PlayingReference.clear();
    mPaint.bPaused = false;
    mSoundPlaybackLengthMs = 0;
    mSoundPlaybackPositionMs = 0;
    mPaint.PressedReference.clear();
    mPaint.PressedButton = ugsabNone;
    tmrSoundPlayback->stop();
    // The bar is set to idle, and the label is reset to the no-playback text.
    SetSoundPlaybackProgress(kIdleProgressMax, 0);
    lblSoundPlaybackProgress->setText(kNoPlayback);
    tvSounds->viewport()->update();
}

void TfrmResourceBrowserSounds::ExecuteSoundAction(const TQNGameSoundListItem* AItem, TQNGameSoundActionButton AButton)
{
    if (!AItem)
        return;
    // An empty playing reference never counts as the playing row.
    const bool bPlayingRow = AItem->Reference.compare(mPaint.PlayingReference, Qt::CaseInsensitive) == 0 &&
                             !mPaint.PlayingReference.isEmpty();
    if (AButton == ugsabPlayPause) {
        TQNSoundPlayer* player = Player();
        // Plays from the start when the row is not the playing one, when there is no player, or
        // when the sound has finished. Otherwise it toggles pause.
        if (!bPlayingRow || !player || (player->IsStopped() && !mPaint.bPaused))
            PlaySoundItem(AItem);
        else
            PauseSoundPlayback();
    } else if (AButton == ugsabStop && bPlayingRow) {
        StopSoundPlayback();
        UpdateSoundInformation();
    }
}

void TfrmResourceBrowserSounds::SetSoundPlaybackProgress(int AMaximum, int APosition)
{
    // Values are normalised as in the bar's painter. Unchanged values return early, so timer ticks
    // do not repaint for nothing.
    const int maximum = std::max(AMaximum, 1);
    const int position = std::clamp(APosition, 0, maximum);
    if (maximum == mPaint.ProgressMax && position == mPaint.ProgressPosition)
        return;
    mPaint.ProgressMax = maximum;
    mPaint.ProgressPosition = position;
    prgSoundPlaybackProgress->update();
    // Repaints the playing row, where the delegate draws the row's progress bar.
    InvalidateSoundNodeByReference(mPaint.PlayingReference);
}

void TfrmResourceBrowserSounds::InvalidateSoundNodeByReference(const QString& AReference)
{
    const QModelIndex index = mModel->IndexOfReference(AReference);
    if (index.isValid())
        tvSounds->update(index);
}

void TfrmResourceBrowserSounds::UpdateSoundPlaybackProgress()
{
    TQNSoundPlayer* player = Player();
    if (!player || !player->IsOpen()) {
        mSoundPlaybackLengthMs = mSoundPlaybackPositionMs = 0;
        SetSoundPlaybackProgress(kIdleProgressMax, 0);
        lblSoundPlaybackProgress->setText(kNoPlayback);
        return;
    }
    // A stopped player with a playing reference that is not paused means the end was reached.
    if (player->IsStopped() && !mPaint.PlayingReference.isEmpty() && !mPaint.bPaused) {
        // The end was reached (a looping stream never stops).
        const QString reference = mPaint.PlayingReference;
        StopSoundPlayback();
        lblSoundPlaybackProgress->setText(QStringLiteral("Finished: ") + reference);
        UpdateSoundInformation();
        return;
    }
    // The paused flag follows the player, not only the tab's own buttons.
    mPaint.bPaused = player->IsPaused();
    mSoundPlaybackLengthMs = QNPlaybackSecondsToMilliseconds(player->LengthSeconds());
    const int maximum = std::max(mSoundPlaybackLengthMs, 1);
    // The position is clamped, so a player reporting past the length still draws a full bar.
    mSoundPlaybackPositionMs = std::clamp(QNPlaybackSecondsToMilliseconds(player->PositionSeconds()), 0, maximum);
    SetSoundPlaybackProgress(maximum, mSoundPlaybackPositionMs);
    lblSoundPlaybackProgress->setText((mPaint.bPaused ? QStringLiteral("Paused: ") : QStringLiteral("Playing: ")) +
                                      mPaint.PlayingReference + QStringLiteral("  |  ") +
                                      QNFormatPlaybackTime(mSoundPlaybackPositionMs) + QStringLiteral(" / ") +
                                      QNFormatPlaybackTime(mSoundPlaybackLengthMs));
}

void TfrmResourceBrowserSounds::UpdateSoundPlaybackControlLabels()
{
    lblSoundVolumeValue->setText(QString::number(trkSoundVolume->value()));
    lblSoundPitchValue->setText(QString::number(trkSoundPitch->value()));
}

// Without a player nothing is applied. The slider and checkbox values are applied by PlaySoundItem
// at the next play.
void TfrmResourceBrowserSounds::ApplyPlayerSetting(const std::function<bool(TQNSoundPlayer&, QString&)>& ASet)
{
    TQNSoundPlayer* player = Player();
    QString error;
    if (player && !ASet(*player, error)) {
        // Kept for the status line only; the player still remembers the setting.
        mBrowser->mLastSoundResourceError = error;
        UpdateSoundInformation();
    }
}

void TfrmResourceBrowserSounds::ApplySoundPlaybackVolume()
{
    UpdateSoundPlaybackControlLabels();
    const int value = trkSoundVolume->value();
    ApplyPlayerSetting(
        [value](TQNSoundPlayer& APlayer, QString& AError) { return APlayer.SetVolumePosition(value, AError); });
}

void TfrmResourceBrowserSounds::ApplySoundPlaybackPitch()
{
    UpdateSoundPlaybackControlLabels();
    const int value = trkSoundPitch->value();
    ApplyPlayerSetting(
        [value](TQNSoundPlayer& APlayer, QString& AError) { return APlayer.SetPitchPosition(value, AError); });
}

// Read by SelectSoundForPreview after the picker closes.
int TfrmResourceBrowserSounds::VolumePosition() const
{
    return trkSoundVolume->value();
}

// ---------------------------------------------------------------------------------------------
// Export and picker

void TfrmResourceBrowserSounds::ExportSelectedSound()
{
    const TQNGameSoundListItem* selected = SelectedSoundItem();
    if (!selected)
        return;
    // A copy, so the export works even if the list changes while the save dialog is open.
    const TQNGameSoundListItem item = *selected;
    try {
        TQNUnrealPackageReader reader(item.PackageFileName);
        std::unique_ptr<TQNUnrealSoundSourceData> sound;
        QString error;
        if (!reader.TryLoadSoundSource(item.Reference, sound, error)) {
            ShowSoundError(error);
            return;
        }
        // The extension as the package area limits it: the file type is the package's text.
        const QString extension = sound->SuggestedFileExtension();
        TQNFileDialogRequest request;
        request.Kind = TQNFileDialogKind::Save;
        request.Parent = this;
        request.Caption = QStringLiteral("Export Unreal Sound");
        request.FileName = BuildSoundExportFileName(&item, extension);
        // The filter offers only the detected extension, besides all files.
        request.Filter = QStringLiteral("Detected audio (*%1);;All files (*.*)").arg(extension);
        QString fileName;
        if (!QNRunFileDialog(request, fileName))
            return;
        // A save failure throws and ends up in the catch below; the status is only updated on
        // success.
        sound->SaveToFile(fileName);
        SetStatus(QStringLiteral("Exported %1 to %2.").arg(QNMessageName(item.Reference), fileName));
    } catch (const std::exception& AException) {
        ShowSoundError(QNExceptionText(AException));
    }
}

void TfrmResourceBrowserSounds::SetSoundSelectionMode(bool bValue)
{
    bSoundSelectionMode = bValue;
    UpdateSoundSelectionModeControls();
}

void TfrmResourceBrowserSounds::UpdateSoundSelectionModeControls()
{
    btnUseThisSound->setVisible(bSoundSelectionMode);
    // The button is visible only in picker mode and enabled only while a sound is selected.
    btnUseThisSound->setEnabled(bSoundSelectionMode && SelectedSoundItem());
}

void TfrmResourceBrowserSounds::ClearChosenSound()
{
    mSelectedSoundReference.clear();
    mSelectedSoundPackageFileName.clear();
}

void TfrmResourceBrowserSounds::UseThisSound()
{
    const TQNGameSoundListItem* item = SelectedSoundItem();
    // Does nothing outside picker mode or without a selected sound.
    if (!bSoundSelectionMode || !item)
        return;
    StopSoundPlayback();
    mSelectedSoundReference = item->Reference;
    mSelectedSoundPackageFileName = item->PackageFileName;
    // Closing the browser ends QNRunModalWindow in SelectSoundForPreview, which then reads the
    // chosen sound.
    mBrowser->close();
}

// ---------------------------------------------------------------------------------------------
// The browser's side of the tab

const TQNGameSoundListItem* TfrmResourceBrowser::SelectedSoundItem() const
{
    // These browser methods only forward to the tab, so callers need no access to it.
    return mSoundsTab->SelectedSoundItem();
}

bool TfrmResourceBrowser::SelectSoundItem(const TQNGameSoundListItem* AItem)
{
    return mSoundsTab->SelectSoundItem(AItem);
}

void TfrmResourceBrowser::PlaySoundItem(const TQNGameSoundListItem* AItem)
{
    mSoundsTab->PlaySoundItem(AItem);
}

void TfrmResourceBrowser::StopSoundPlayback()
{
    mSoundsTab->StopSoundPlayback();
}

void TfrmResourceBrowser::SetSoundPlayer(std::unique_ptr<TQNSoundPlayer> APlayer)
{
    // Playback is stopped and closed before the old player is released; the new player is used at
    // the next play.
    mSoundsTab->StopSoundPlayback();
    mSoundPlayer = std::move(APlayer);
}

// Runs the browser as a modal picker. Returns true only when a sound was chosen with Use this
// sound. On cancel the outputs stay empty and the volume stays 255.
bool TfrmResourceBrowser::SelectSoundForPreview(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                                const QString& AGameIniFileName, QString& ASoundReference,
                                                QString& APackageFileName, int& AVolumePosition)
{
    ASoundReference.clear();
    APackageFileName.clear();
    AVolumePosition = 255;
    // The previous choice is cleared, so HasChosenSound reflects only this run.
    mSoundsTab->ClearChosenSound();
    // The picker chooses a sound itself; a selection pending from Ctrl+click would fight it.
    SetPendingResourceSelection(gfprkNone, QString());
    const QString caption = windowTitle();
    mSoundsTab->SetSoundSelectionMode(true);
    setWindowTitle(QStringLiteral("Select Preview Sound"));
    // The tab's page is the parent widget of mSoundsTab, and its index is looked up, not fixed.
    pcBrowser->setCurrentIndex(pcBrowser->indexOf(mSoundsTab->parentWidget()));
    ConfigureBrowserContext(ARootDirectoryName, AEditPackageNames, AGameIniFileName);
    mSoundsTab->UpdateSoundInformation();
    ScheduleFontScan(false);

    // Blocks until the window closes, either through UseThisSound or by the user.
    QNRunModalWindow(*this);

    const bool bChosen = mSoundsTab->HasChosenSound();
    if (bChosen) {
        ASoundReference = mSoundsTab->ChosenSoundReference();
        APackageFileName = mSoundsTab->ChosenSoundPackageFileName();
        // The volume is read from the slider as it was when the window closed.
        AVolumePosition = mSoundsTab->VolumePosition();
    }
    // Playback is stopped and the title, mode and choice are restored, so the browser behaves
    // normally on its next use.
    mSoundsTab->StopSoundPlayback();
    setWindowTitle(caption);
    mSoundsTab->SetSoundSelectionMode(false);
    mSoundsTab->ClearChosenSound();
    return bChosen;
}
