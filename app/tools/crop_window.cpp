// The crop window: a selection on the current series' picture, handed back as fractions.

#include "tools/crop_window.h"

#include "model/exposure_series.h"

#include "foundation/shortcut_manager.h"
#include "pipeline/post_processing.h"
#include "views/label_renderers.h"
#include "views/letterbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int kAreaWidth = 640;
constexpr int kAreaHeight = 480;

// The fraction whose single-precision product with size, truncated, gives pixel back, as
// the writer's crop rule reads it.
float Fraction(int pixel, int size)
{
    if (size <= 0)
        return 0.0f;
    float fraction = float(pixel) / float(size);
    while (int(float(size) * fraction) < pixel)
        fraction = std::nextafter(fraction, 2.0f);
    return fraction;
}

// The pixel rectangle (right and bottom exclusive) as a QRect of the same pixels.
QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

// ---- The selection area

CCropSelectionArea::CCropSelectionArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cropSelectionArea"));
    setMinimumSize(kAreaWidth, kAreaHeight);
    setCursor(Qt::CrossCursor);
}

void CCropSelectionArea::SetPicture(const QPixmap &picture, QSize imageSize)
{
    // The engine draws from 16-bit RGB: each 8-bit channel becomes its high byte.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    m_PictureSize = image.size();
    m_Pixels.assign(size_t(image.width()) * size_t(image.height()) * 3, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint16_t *out = m_Pixels.data() + size_t(y) * size_t(image.width()) * 3;
        for (int x = 0; x < image.width(); ++x) {
            out[3 * x] = uint16_t(qRed(row[x]) << 8);
            out[3 * x + 1] = uint16_t(qGreen(row[x]) << 8);
            out[3 * x + 2] = uint16_t(qBlue(row[x]) << 8);
        }
    }
    m_ImageSize = imageSize;
    update();
}

void CCropSelectionArea::SetSelection(const QRect &selection)
{
    m_Selection = selection;
    update();
}

QRect CCropSelectionArea::PictureRect() const
{
    if (!m_ImageSize.isValid() || m_ImageSize.isEmpty())
        return {};
    // Without a picture the image's own proportions place it.
    const QSize placed = m_Pixels.empty() ? m_ImageSize : m_PictureSize;
    int left = 0, top = 0, right = 0, bottom = 0;
    MP_UI_CalcLabelImageRectPixels(width(), height(), placed.width(), placed.height(), &left, &top, &right, &bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPoint CCropSelectionArea::ToImage(QPoint point) const
{
    const QRect picture = PictureRect();
    if (picture.isEmpty())
        return {};
    const int x = int(double(point.x() - picture.left()) * m_ImageSize.width() / picture.width());
    const int y = int(double(point.y() - picture.top()) * m_ImageSize.height() / picture.height());
    return QPoint(std::clamp(x, 0, m_ImageSize.width()), std::clamp(y, 0, m_ImageSize.height()));
}

void CCropSelectionArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect picture = PictureRect();
    if (picture.isEmpty() || m_Pixels.empty()) {
        painter.fillRect(rect(), QColor(30, 30, 30));
        return;
    }
    // What the crop drops is shown dimmed grey, the selection in colour, with a frame.
    const float w = float(m_ImageSize.width()), h = float(m_ImageSize.height());
    QImage label(width(), height(), QImage::Format_ARGB32);
    MP_UI_RenderCropLabel(width(), height(), reinterpret_cast<uint32_t *>(label.bits()), m_PictureSize.width(),
                          m_PictureSize.height(), m_Pixels.data(), float(m_Selection.left()) / w,
                          float(m_Selection.top()) / h, float(m_Selection.right() + 1) / w,
                          float(m_Selection.bottom() + 1) / h, nullptr, nullptr, nullptr, nullptr);
    painter.drawImage(0, 0, label);
    const double sx = double(picture.width()) / m_ImageSize.width();
    const double sy = double(picture.height()) / m_ImageSize.height();
    const QRectF kept(picture.left() + m_Selection.left() * sx, picture.top() + m_Selection.top() * sy,
                      (m_Selection.width()) * sx, (m_Selection.height()) * sy);
    painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
    painter.drawRect(kept.adjusted(0, 0, -1, -1));
}

void CCropSelectionArea::mousePressEvent(QMouseEvent *event)
{
    m_DragStart = ToImage(event->position().toPoint());
}

void CCropSelectionArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint end = ToImage(event->position().toPoint());
    const int left = std::min(m_DragStart.x(), end.x()), right = std::max(m_DragStart.x(), end.x());
    const int top = std::min(m_DragStart.y(), end.y()), bottom = std::max(m_DragStart.y(), end.y());
    if (right > left && bottom > top)
        emit selectionDragged(FromEdges(left, top, right, bottom));
}

// ---- The window

CCropWindow::CCropWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cropWindow"));
    setModal(true);
    m_pArea = new CCropSelectionArea(this);
    m_pArea->setObjectName(QStringLiteral("cropSelectionArea"));
    connect(m_pArea, &CCropSelectionArea::selectionDragged, this, &CCropWindow::SetSelection);

    auto *fields = new QGridLayout;
    const auto field = [&](const char *name, const QString &label, int row, int column) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 0);
        connect(box, &QSpinBox::valueChanged, this, &CCropWindow::FieldsChanged);
        fields->addWidget(new QLabel(label, this), row, column * 2);
        fields->addWidget(box, row, column * 2 + 1);
        return box;
    };
    m_pLeft = field("cropLeft", tr("Links:"), 0, 0);
    m_pTop = field("cropTop", tr("Oben:"), 0, 1);
    m_pRight = field("cropRight", tr("Rechts:"), 1, 0);
    m_pBottom = field("cropBottom", tr("Unten:"), 1, 1);
    m_pSizeLabel = new QLabel(this);
    m_pSizeLabel->setObjectName(QStringLiteral("cropSizeLabel"));
    fields->addWidget(m_pSizeLabel, 0, 4, 2, 1);

    m_pOkButton = new QPushButton(tr("Ok"), this);
    m_pOkButton->setObjectName(QStringLiteral("cropOkButton"));
    m_pOkButton->setDefault(true);
    m_pCancelButton = new QPushButton(tr("Abbrechen"), this);
    m_pCancelButton->setObjectName(QStringLiteral("cropCancelButton"));
    connect(m_pOkButton, &QPushButton::clicked, this, &CCropWindow::Accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOkButton);
    buttons->addWidget(m_pCancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pArea, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    Reset(true, true);
}

void CCropWindow::Reset(bool resetData, bool creation)
{
    std::printf("CCropWindow::Reset() - Window mode: %d - Reset data: %d - Creation: %d\n", m_iMode, int(resetData),
                int(creation));
    std::fflush(stdout);
    if (resetData)
        m_CropData = SCropData();
    // The selection is kept as fractions, so it fits whatever size the image now has.
    if (!creation && g_pCurrentExposureSeries)
        m_ImageSize = QSize(int(g_pCurrentExposureSeries->m_iWidth), int(g_pCurrentExposureSeries->m_iHeight));
}

SCropWindowResult CCropWindow::Show(int mode)
{
    m_iMode = mode;
    SCropWindowResult result;
    CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series || series->m_iWidth == 0 || series->m_iHeight == 0)
        return result;
    setWindowTitle(mode == eModeCrop ? tr("Belichtungsreihe zuschneiden") : tr("Ausschnitt wählen"));
    m_ImageSize = QSize(int(series->m_iWidth), int(series->m_iHeight));
    m_pArea->SetPicture(series->GetPixmap(kAreaWidth, kAreaHeight), m_ImageSize);
    m_bUpdating = true;
    for (QSpinBox *box : {m_pLeft, m_pRight})
        box->setRange(0, m_ImageSize.width());
    for (QSpinBox *box : {m_pTop, m_pBottom})
        box->setRange(0, m_ImageSize.height());
    m_bUpdating = false;
    const SCropRect kept = CalcCropRect(m_CropData, m_ImageSize.width(), m_ImageSize.height());
    SetSelection(FromEdges(kept.left, kept.top, kept.right, kept.bottom));

    result.iDialogResult = exec() == QDialog::Accepted ? SCropWindowResult::eAccepted : SCropWindowResult::eRejected;
    result.CropData = m_CropData;
    return result;
}

void CCropWindow::SetSelection(const QRect &selection)
{
    m_bUpdating = true;
    m_pLeft->setValue(selection.left());
    m_pTop->setValue(selection.top());
    m_pRight->setValue(selection.right() + 1);
    m_pBottom->setValue(selection.bottom() + 1);
    m_bUpdating = false;
    FieldsChanged();
}

void CCropWindow::FieldsChanged()
{
    if (m_bUpdating)
        return;
    const int left = m_pLeft->value(), top = m_pTop->value();
    const int right = std::max(m_pRight->value(), left + 1), bottom = std::max(m_pBottom->value(), top + 1);
    m_pArea->SetSelection(FromEdges(left, top, right, bottom));
    m_pSizeLabel->setText(QStringLiteral("%1 x %2").arg(right - left).arg(bottom - top));
}

void CCropWindow::MoveSelection(int dx, int dy)
{
    const QRect selection = m_pArea->Selection();
    const int x = std::clamp(selection.left() + dx, 0, std::max(0, m_ImageSize.width() - selection.width()));
    const int y = std::clamp(selection.top() + dy, 0, std::max(0, m_ImageSize.height() - selection.height()));
    SetSelection(QRect(QPoint(x, y), selection.size()));
}

void CCropWindow::ReadShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    manager->SetCategory(QStringLiteral("CropWindow"));
    static const struct {
        const char *key;
        int dx, dy;
    } kMoves[] = {{"moveLeft", -1, 0}, {"moveRight", 1, 0}, {"moveUp", 0, -1}, {"moveDown", 0, 1}};
    static const int kSteps[3] = {1, 10, 100};
    for (const auto &move : kMoves)
        for (int variant = 0; variant < 3; ++variant)
            if (QShortcut *shortcut = manager->CreateShortcut(m_pArea, QString::fromLatin1(move.key), variant)) {
                shortcut->setAutoRepeat(false);
                const int step = kSteps[variant];
                connect(shortcut, &QShortcut::activated, this,
                        [this, move, step] { MoveSelection(move.dx * step, move.dy * step); });
            }
}

void CCropWindow::Accept()
{
    const QRect selection = m_pArea->Selection();
    const int width = m_ImageSize.width(), height = m_ImageSize.height();
    m_CropData.left = Fraction(selection.left(), width);
    m_CropData.top = Fraction(selection.top(), height);
    m_CropData.right = Fraction(selection.right() + 1, width);
    m_CropData.bottom = Fraction(selection.bottom() + 1, height);
    m_CropData.bCropUsed = selection != QRect(QPoint(0, 0), m_ImageSize);
    accept();
}
