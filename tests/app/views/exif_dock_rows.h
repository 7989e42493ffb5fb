#pragma once
// What the EXIF dock shows: the key and value of every row of its open sections, and
// whether a row's value ends inside the part of the dock that is on show (a value cut at
// the dock's edge, "18:42:0", is not).

#include "views/info_docks.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <map>

namespace qm_test
{

inline QString CellText(const QTextTableCell &cell)
{
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

struct SExifDockRow {
    QString value;
    bool whole = false; // the value's end lies within the dock's visible width
};

// The rows of the dock's visible sections by key.
inline std::map<QString, SExifDockRow> ExifDockRows(const HDRExifDockwidget &dock)
{
    std::map<QString, SExifDockRow> rows;
    QWidget *visible = dock.ScrollArea()->viewport();
    for (QTextBrowser *browser : dock.findChildren<QTextBrowser *>()) {
        if (!browser->isVisible())
            continue;
        const bool noSideways = browser->horizontalScrollBar()->maximum() == 0;
        for (QTextFrame *frame : browser->document()->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || table->columns() < 2)
                continue;
            for (int row = 0; row < table->rows(); ++row) {
                const QTextTableCell valueCell = table->cellAt(row, 1);
                const QRect end = browser->cursorRect(valueCell.lastCursorPosition());
                const QPoint endInDock = browser->viewport()->mapTo(visible, QPoint(end.right(), end.center().y()));
                rows[CellText(table->cellAt(row, 0))] = {CellText(valueCell),
                                                         noSideways && endInDock.x() >= 0 &&
                                                             endInDock.x() <= visible->width()};
            }
        }
    }
    return rows;
}

} // namespace qm_test
