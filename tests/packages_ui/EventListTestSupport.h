#pragma once
// Rows and a configured event list tree for the renderer tests.

#include "QNConversationEventListRenderer.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <memory>
#include <vector>
#include <ostream>

inline void PrintTo(const QColor& Color, std::ostream* Stream)
{
    *Stream << '(' << Color.red() << ", " << Color.green() << ", " << Color.blue() << ')';
}

inline TQNConversationScanItem EventRow(const QString& ACaption, const QString& ADetail = QString())
{
    TQNConversationScanItem row;
    row.Level = 1;
    row.Kind = ACaption == QStringLiteral("Speech") ? qncikSpeech : qncikEvent;
    row.Caption = ACaption;
    row.DetailText = ADetail;
    row.SoundID = -1;
    return row;
}

// A shown event list of the given client width with a model of ARowCount rows, the way the
// browser sets it up.
class TEventListTree {
public:
    explicit TEventListTree(int AWidth = 900, int ARowCount = 3) : mModel(ARowCount, 4)
    {
        TQNConversationEventListRenderer::ConfigureTree(&mTree);
        mTree.setModel(&mModel);
        mTree.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mTree.resize(AWidth, 400);
        mTree.show();
        QApplication::processEvents(); // the header lays its sections out
    }
    QTreeView& Tree() { return mTree; }
    const QTreeView& Tree() const { return mTree; }
    QStandardItemModel& Model() { return mModel; }
    QModelIndex Node(int ARow) const { return mModel.index(ARow, 0); }

private:
    QStandardItemModel mModel;
    QTreeView mTree;
};

inline QColor PixelAt(const QImage& Image, int X, int Y)
{
    return QColor(Image.pixel(X, Y));
}

// Channels within ATolerance of each other (gradients and blends round a little).
inline bool Near(const QColor& A, const QColor& B, int ATolerance = 2)
{
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

// The event list the way the browser wires it: the delegate's size hint is MeasureItem and the
// view draws each row with PaintItem. Row i of the model shows Rows()[i].
class TEventListView : public QTreeView {
public:
    explicit TEventListView(std::vector<TQNConversationScanItem> ARows, int APixelsPerInch = 96)
        : mRows(std::move(ARows)), mPixelsPerInch(APixelsPerInch), mModel(int(mRows.size()), 4)
    {
        TQNConversationEventListRenderer::ConfigureTree(this);
        setItemDelegate(new TDelegate(*this));
        setModel(&mModel);
    }
    const std::vector<TQNConversationScanItem>& Rows() const { return mRows; }
    int PixelsPerInch() const { return mPixelsPerInch; }
    int LinkedRow = -1;

protected:
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const int row = Index.row();
        const TQNEventRowState state{selectionModel()->isRowSelected(row, Index.parent()), row == LinkedRow};
        TQNConversationEventListRenderer::PaintItem(this, Painter, Index, Option.rect, mRows[size_t(row)], state, row,
                                                    mPixelsPerInch);
    }

private:
    class TDelegate : public QStyledItemDelegate {
    public:
        // The view deletes it with its children.
        explicit TDelegate(TEventListView& AView) : QStyledItemDelegate(&AView), mView(AView) {}
        QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const override
        {
            return QSize(1, TQNConversationEventListRenderer::MeasureItem(&mView, mView.mRows[size_t(Index.row())],
                                                                          mView.mPixelsPerInch));
        }

    private:
        const TEventListView& mView;
    };

    std::vector<TQNConversationScanItem> mRows;
    int mPixelsPerInch;
    QStandardItemModel mModel;
};
