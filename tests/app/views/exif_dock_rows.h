#pragma once
// What the EXIF dock shows: the key and value of every row of its open sections, and
// whether each place in a row's value lies inside the part of the dock that is on show (a
// value cut at the dock's edge, "18:42:0", does not).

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
    bool whole = false; // every line of the value lies within the dock's visible width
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
                bool whole = noSideways;
                QTextCursor at = valueCell.firstCursorPosition();
                for (; at.position() <= valueCell.lastCursorPosition().position();
                     at.movePosition(QTextCursor::NextCharacter)) {
                    const QRect place = browser->cursorRect(at);
                    const QPoint inDock =
                        browser->viewport()->mapTo(visible, QPoint(place.right(), place.center().y()));
                    whole = whole && inDock.x() >= 0 && inDock.x() <= visible->width();
                    if (at.atEnd())
                        break;
                }
                rows[CellText(table->cellAt(row, 0))] = {CellText(valueCell), whole};
            }
        }
    }
    return rows;
}

} // namespace qm_test
