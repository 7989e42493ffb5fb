#include "tools/geometry_painter.h"

#include "postprocessing/position_picker.h"
#include "foundation/main_window_hooks.h"
#include "views/label_renderers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace
{
constexpr int kShapes = 32;
constexpr int kValues = 8;
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
// How far the shapes light the picture: half, so that the image still shows beneath.
constexpr float kPreviewStrength = 0.5f;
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
    m_pPreview = new QLabel(this);
    m_pPreview->setObjectName(QStringLiteral("geometryPreview"));
    m_pPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    layout->addWidget(m_pPreview, 0, Qt::AlignHCenter);
    connect(m_pTable, &QTableWidget::itemChanged, this, [this] { UpdatePreview(); });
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
        UpdatePreview();
        if (exec() == QDialog::Accepted) {
            float values[kShapes * kValues];
            TableValues(values);
            for (int n = 0; n < kShapes; ++n)
                picker->setGeometry(values + n * kValues, unsigned(n));
            picker->emitValueUpdated();
        }
        shown = true;
    }
    std::printf("CGeometryPainter::Show() -> Return value: %d\n", shown ? 1 : 0);
    std::fflush(stdout);
    return shown;
}

void CGeometryPainter::TableValues(float *values) const
{
    for (int n = 0; n < kShapes; ++n)
        for (int v = 0; v < kValues; ++v) {
            const QTableWidgetItem *item = m_pTable->item(n, v);
            bool ok = false;
            const float value = item ? item->text().toFloat(&ok) : 0.0f;
            values[n * kValues + v] = ok ? value : 0.0f;
        }
}

void CGeometryPainter::UpdatePreview()
{
    int width = 0, height = 0;
    const uint16_t *image = g_MainWindowHooks ? g_MainWindowHooks->GetPostProcessingResult(&width, &height) : nullptr;
    if (!image || width < 1 || height < 1) {
        m_pPreview->clear();
        return;
    }
    float values[kShapes * kValues];
    TableValues(values);
    QImage picture(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32);
    // While the pipeline runs the engine's shape tables are taken: the last picture stays.
    if (MP_UI_RenderGeometryLabel(kPreviewWidth, kPreviewHeight, reinterpret_cast<uint32_t *>(picture.bits()), width,
                                  height, image, values, kShapes * kValues, kPreviewStrength))
        m_pPreview->setPixmap(QPixmap::fromImage(picture));
}
