#pragma once
// The Sounds tab of the resource browser: the browser's sound list as a tree Package > Group >
// Sound with a search (match case, whole word, Prev/Next), a status line, export of a sound's
// raw payload, the "Use this sound" action of the sound picker, and playback through the
// browser's player: Play/Pause and Stop buttons in every row, a progress bar behind the
// playing sound, loop, volume and pitch, polled every 50 ms.
//
// The page belongs to the browser and works on its lists and status label; the browser calls
// RebuildSoundTree after publishing sounds, UpdateSoundInformation when its state changes and
// ClearSoundTree before it empties its sound list. UI thread only.

#include "QNGameSoundTreeDelegate.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QTreeView;
class TfrmResourceBrowser;
class TQNSoundPlayer;
class TQNGameSoundTreeModel;
class TQNPaintBox;
struct TQNGameSoundListItem;

class TfrmResourceBrowserSounds : public QWidget {
    Q_OBJECT
public:
    using TContextMenuEvent = std::function<void(QWidget* ASourceControl, const QPoint& AScreenPoint)>;

    explicit TfrmResourceBrowserSounds(TfrmResourceBrowser* ABrowser);
    ~TfrmResourceBrowserSounds() override;

    // Called by the browser.
    void RebuildSoundTree();
    void UpdateSoundInformation();
    // Stops playback and empties the tree; the browser empties its list next.
    void ClearSoundTree();

    // The sound of the focused row, else of the first selected row; null when none.
    const TQNGameSoundListItem* SelectedSoundItem() const;
    // Selects, focuses and scrolls to the first row showing AItem; false when no row shows it.
    bool SelectSoundItem(const TQNGameSoundListItem* AItem);
    // Opened on a right-button release over a sound row, after the row was selected: the
    // resource context menu asks SelectedSoundItem which sound that is.
    void SetOnContextMenu(TContextMenuEvent AHandler) { mOnContextMenu = std::move(AHandler); }

    // Picker mode: "Use this sound" is shown, and enabled while a sound is selected; using it
    // stops playback, keeps the sound's reference and package file and closes the browser.
    void SetSoundSelectionMode(bool bValue);
    bool SoundSelectionMode() const { return bSoundSelectionMode; }
    bool HasChosenSound() const { return !mSelectedSoundReference.isEmpty(); }
    const QString& ChosenSoundReference() const { return mSelectedSoundReference; }
    const QString& ChosenSoundPackageFileName() const { return mSelectedSoundPackageFileName; }
    void ClearChosenSound();
    int VolumePosition() const;

    // Playback.
    void PlaySoundItem(const TQNGameSoundListItem* AItem);
    void PauseSoundPlayback();
    void StopSoundPlayback();
    void ExecuteSoundAction(const TQNGameSoundListItem* AItem, TQNGameSoundActionButton AButton);
    void UpdateSoundPlaybackProgress();
    void ClearPressedSoundAction();

    void SelectNextSoundSearchMatch(bool bBackward);
    void ExportSelectedSound();
    void UseThisSound();

    // State and controls, for the browser and tests.
    const TQNGameSoundPaintState& PaintState() const { return mPaint; }
    const QString& PlayingSoundReference() const { return mPaint.PlayingReference; }
    bool IsSoundPlaybackPaused() const { return mPaint.bPaused; }
    int PlaybackLengthMs() const { return mSoundPlaybackLengthMs; }
    int PlaybackPositionMs() const { return mSoundPlaybackPositionMs; }
    TQNGameSoundTreeModel* Model() const { return mModel; }
    QTreeView* SoundTree() const { return tvSounds; }
    QLineEdit* SearchEdit() const { return edtSoundSearch; }
    QCheckBox* MatchCaseBox() const { return chkSoundSearchMatchCase; }
    QCheckBox* WholeWordBox() const { return chkSoundSearchWholeWord; }
    QCheckBox* LoopBox() const { return chkSoundLoop; }
    QSlider* VolumeSlider() const { return trkSoundVolume; }
    QSlider* PitchSlider() const { return trkSoundPitch; }
    QPushButton* ExportButton() const { return btnExportSound; }
    QPushButton* UseThisSoundButton() const { return btnUseThisSound; }
    QLabel* PlaybackLabel() const { return lblSoundPlaybackProgress; }
    QTimer* PlaybackTimer() const { return tmrSoundPlayback; }
    // The full cell rectangle of a row's "Actions" column, in viewport coordinates.
    QRect ActionCellRect(const QModelIndex& AIndex) const;

private:
    friend class TQNGameSoundTreeView;
    void HandleTreeMousePress(class QMouseEvent* AEvent);
    void HandleTreeMouseRelease(class QMouseEvent* AEvent);
    void HandleTreeDoubleClick(class QMouseEvent* AEvent);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // The page top to bottom: search, playback settings and export, the tree; the hidden
    // progress panel; then the signals.
    QLayout* CreateSearchRow();
    QLayout* CreatePlaybackRow();
    QTreeView* CreateSoundTree();
    void CreatePlaybackProgressPanel();
    void BindEvents();
    TQNSoundPlayer* Player();
    QString SearchText() const;
    void ShowSoundError(const QString& AText);
    void SetSoundPlaybackProgress(int AMaximum, int APosition);
    void InvalidateSoundNodeByReference(const QString& AReference);
    void ApplyPlayerSetting(const std::function<bool(TQNSoundPlayer&, QString&)>& ASet);
    void ApplySoundPlaybackVolume();
    void ApplySoundPlaybackPitch();
    void UpdateSoundPlaybackControlLabels();
    void UpdateSoundSelectionModeControls();
    void SetStatus(const QString& AText);

    TfrmResourceBrowser* mBrowser;
    TQNGameSoundTreeModel* mModel = nullptr;
    TQNGameSoundPaintState mPaint;
    TContextMenuEvent mOnContextMenu;

    QLineEdit* edtSoundSearch = nullptr;
    QCheckBox* chkSoundSearchMatchCase = nullptr;
    QCheckBox* chkSoundSearchWholeWord = nullptr;
    QPushButton* btnSoundSearchPrevious = nullptr;
    QPushButton* btnSoundSearchNext = nullptr;
    QPushButton* btnUseThisSound = nullptr;
    QSlider* trkSoundVolume = nullptr;
    QLabel* lblSoundVolumeValue = nullptr;
    QSlider* trkSoundPitch = nullptr;
    QLabel* lblSoundPitchValue = nullptr;
    QCheckBox* chkSoundLoop = nullptr;
    QPushButton* btnExportSound = nullptr;
    QTreeView* tvSounds = nullptr;
    QWidget* pnlSoundPlaybackProgress = nullptr;
    QLabel* lblSoundPlaybackProgress = nullptr;
    TQNPaintBox* prgSoundPlaybackProgress = nullptr;
    QTimer* tmrSoundPlayback = nullptr;

    bool bSoundSelectionMode = false;
    QString mSelectedSoundReference;
    QString mSelectedSoundPackageFileName;
    int mSoundPlaybackLengthMs = 0;
    int mSoundPlaybackPositionMs = 0;
};
