#include "tools/geometry_painter.h"

#include "postprocessing/position_picker.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace
{
constexpr int kShapes = 32;
constexpr int kValues = 8;
} // namespace

CGeometryPainter::CGeometryPainter(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_pTable = new QTableWidget(kShapes, kValues, this);
    m_pTable->setObjectName(QStringLiteral("geometryShapeTable"));
    m_pTable->setHorizontalHeaderLabels({tr("Richtung"), tr("Breite"), tr("Höhe"), tr("Schärfe"), tr("Form"),
                                         tr("Stärke"), tr("Mitte X"), tr("Mitte Y")});
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_pTable);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 600);
}

bool CGeometryPainter::Show(HDRPositionPicker *picker, const QString &caption)
{
    bool shown = false;
    if (picker) {
        setWindowTitle(caption);
        for (int n = 0; n < kShapes; ++n) {
            float values[kValues];
            picker->getGeometry(values, unsigned(n));
            for (int v = 0; v < kValues; ++v)
                m_pTable->setItem(n, v, new QTableWidgetItem(QString::number(double(values[v]))));
        }
        if (exec() == QDialog::Accepted) {
            for (int n = 0; n < kShapes; ++n) {
                float values[kValues];
                for (int v = 0; v < kValues; ++v) {
                    const QTableWidgetItem *item = m_pTable->item(n, v);
                    bool ok = false;
                    const float value = item ? item->text().toFloat(&ok) : 0.0f;
                    values[v] = ok ? value : 0.0f;
                }
                picker->setGeometry(values, unsigned(n));
            }
            picker->emitValueUpdated();
        }
        shown = true;
    }
    std::printf("CGeometryPainter::Show() -> Return value: %d\n", shown ? 1 : 0);
    std::fflush(stdout);
    return shown;
}
