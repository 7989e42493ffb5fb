#pragma once
// The geometry painter: edits the 32 shapes of an operator's geometry picker, which limit
// where the operator acts. Each shape is one row of eight values (direction 0 unused,
// 1 adds, 2 takes away; horizontal and vertical extent; edge sharpness; outline exponent;
// strength; centre x and y, all as fractions). Accepting writes the rows into the picker
// and announces the change; cancelling leaves the picker as it was. A picture beside the
// table shows the current result with the shapes lit over it, as they stand in the table.

#include <QDialog>

class HDRPositionPicker;
class QLabel;
class QTableWidget;

class CGeometryPainter : public QDialog
{
    Q_OBJECT
public:
    explicit CGeometryPainter(QWidget *parent = nullptr);

    // Runs the painter modally on the picker's shapes with the caption as title. True
    // when it was accepted or cancelled; false without a picker.
    bool Show(HDRPositionPicker *picker, const QString &caption);

    QTableWidget *ShapeTable() const { return m_pTable; }
    QLabel *Preview() const { return m_pPreview; }

private:
    // The table's values, row after row, 0 for what does not read as a number.
    void TableValues(float *values) const;
    void UpdatePreview();

    QTableWidget *m_pTable = nullptr;
    QLabel *m_pPreview = nullptr;
};
