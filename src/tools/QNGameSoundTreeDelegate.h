#pragma once
// Painting of the Sounds tab's rows in the classic list look: bold package and group rows and
// size column, navy group names, the search matches highlighted, the Play/Pause and Stop
// buttons drawn in every sound row's "Actions" cell, and the playing sound's progress bar
// behind its name. The button geometry and hit test are free functions, so that the mouse
// handling and the tests share them. UI thread only.

#include "QNGameSoundTree.h"

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class TQNGameSoundTreeModel;
struct TQNGameSoundListItem;

enum TQNGameSoundActionButton { ugsabNone, ugsabPlayPause, ugsabStop };

// What the painting shows of the tab's state; owned by the tab, read by the delegate.
struct TQNGameSoundPaintState {
    TQNSoundSearch Search;
    QString PlayingReference; // playing or paused; empty when idle
    bool bPaused = false;
    int ProgressMax = 1000;   // at least 1
    int ProgressPosition = 0; // 0..ProgressMax
    QString PressedReference; // the row whose button is held down
    TQNGameSoundActionButton PressedButton = ugsabNone;
};

// Both buttons 20 x 20 with a 4-pixel gap, centred in the cell (margins at least 2 and 1);
// empty for ugsabNone.
QRect QNSoundActionButtonRect(const QRect& ACellRect, TQNGameSoundActionButton AButton);
// Play/Pause first, then Stop; ugsabNone outside both.
TQNGameSoundActionButton QNSoundActionButtonAtPoint(const QRect& ACellRect, const QPoint& APoint);
// Play/Pause on every sound; Stop only on the playing one.
bool QNSoundActionButtonEnabled(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                TQNGameSoundActionButton AButton);
// The playing sound's bar inside its text rectangle (the cell less 4 pixels each side): as
// long as position / maximum of the width, one pixel less at top and bottom; empty for another
// row or at position 0.
QRect QNSoundPlaybackProgressRect(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                  const QRect& ATextRect);
// The glyph of a button: "▶", "⏸" on the row that plays unpaused, "■" for Stop.
QString QNSoundActionButtonGlyph(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                 TQNGameSoundActionButton AButton);

class TQNGameSoundTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TQNGameSoundTreeDelegate(const TQNGameSoundTreeModel* AModel, const TQNGameSoundPaintState* AState,
                             QObject* AParent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // A cell's text as tool tip, only when it is cut.
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

    // The matches of the search in AText marked inside ATextRect, measured with the painter's font.
    void DrawSearchHighlight(QPainter& Painter, const QString& AText, const QRect& ATextRect) const;

private:
    void DrawActionButtons(QPainter& Painter, const QAbstractItemView* Tree, const QRect& ACellRect,
                           const TQNGameSoundListItem* AItem) const;
    QFont CellFont(const QAbstractItemView* Tree, const QModelIndex& Index) const;

    const TQNGameSoundTreeModel* mModel;
    const TQNGameSoundPaintState* mState;
};
