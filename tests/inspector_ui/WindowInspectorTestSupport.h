#pragma once
// Reading the inspector window the way a test states it: a view's rows as "cell | cell" texts,
// the hierarchy as indented lines, the navigation requests as "file:line:column", and small
// builders of hand-made models. S and the analysis game come from WindowGame.h.

#include "QNQtPrinters.h"
#include "WindowGame.h"
#include "uFrmWindowInspector.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

// Every row of a flat view, its cells joined by " | ".
inline QStringList Rows(const QTreeView* View)
{
    QStringList rows;
    const QAbstractItemModel* model = View->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(S(" | ")));
    }
    return rows;
}

// The hierarchy in pre-order, two blanks of indentation per level; a collapsed row with
// children ends in " (collapsed)".
inline void AppendHierarchyRows(const QTreeView* View, const QModelIndex& Parent, int Depth, QStringList& Rows)
{
    const QAbstractItemModel* model = View->model();
    for (int row = 0; row < model->rowCount(Parent); ++row) {
        const QModelIndex index = model->index(row, 0, Parent);
        QString text = QString(Depth * 2, QLatin1Char(' ')) + index.data().toString();
        if (model->rowCount(index) > 0 && !View->isExpanded(index))
            text += S(" (collapsed)");
        Rows.append(text);
        AppendHierarchyRows(View, index, Depth + 1, Rows);
    }
}

inline QStringList HierarchyRows(const QTreeView* View)
{
    QStringList rows;
    AppendHierarchyRows(View, QModelIndex(), 0, rows);
    return rows;
}

// The header's captions.
inline QStringList Captions(const QTreeView* View)
{
    QStringList captions;
    for (int column = 0; column < View->model()->columnCount(); ++column)
        captions.append(View->model()->headerData(column, Qt::Horizontal).toString());
    return captions;
}

// The hierarchy row whose text is Text (first in pre-order); invalid when none.
inline QModelIndex HierarchyIndex(const QTreeView* View, const QString& Text, const QModelIndex& Parent = {})
{
    const QAbstractItemModel* model = View->model();
    for (int row = 0; row < model->rowCount(Parent); ++row) {
        const QModelIndex index = model->index(row, 0, Parent);
        if (index.data().toString() == Text)
            return index;
        const QModelIndex found = HierarchyIndex(View, Text, index);
        if (found.isValid())
            return found;
    }
    return {};
}

// A double click on the row as the user makes it (the form must be showing).
inline void DoubleClick(QTreeView* View, const QModelIndex& Index)
{
    ASSERT_TRUE(Index.isValid());
    QApplication::processEvents();
    View->scrollTo(Index);
    // The press of the click makes the row the pressed one, which the double click must hit.
    const QPoint point = View->visualRect(Index).center();
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, point);
}

// Collects the form's navigation requests as "file:line:column".
class TNavigationLog {
public:
    explicit TNavigationLog(TfrmWindowInspector& Form)
    {
        Form.SetOnNavigate(
            [this, &Form](TfrmWindowInspector& Sender, const QString& AFileName, int ALine, int AColumn) {
                EXPECT_EQ(&Sender, &Form);
                mEntries.append(QStringLiteral("%1:%2:%3").arg(AFileName).arg(ALine).arg(AColumn));
            });
    }
    // The requests since the last call.
    QStringList Take()
    {
        QStringList entries = mEntries;
        mEntries.clear();
        return entries;
    }

private:
    QStringList mEntries;
};

inline std::unique_ptr<TQNWindowSourceBinding> MakeBinding(TQNWindowSourceBindingKind Kind, const QString& File,
                                                           int Line, int Column, const QString& Description,
                                                           const QString& Condition = QString())
{
    auto binding = std::make_unique<TQNWindowSourceBinding>();
    binding->Kind = Kind;
    binding->AssignLocation(File, Line, Column, 0, 0);
    binding->Description = Description;
    binding->ConditionText = Condition;
    return binding;
}
