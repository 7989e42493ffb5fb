#include "postprocessing/position_picker.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/application_cursors.h"
#include "views/color_wheel.h"
#include "views/position_picker_rendering.h"
#include "views/preview_label.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

struct SCurvePreset {
    const char *text;
    float points[12];
};

// Index 0 of each group is "custom" and loads nothing.
const SCurvePreset g_GradationPresets[12] = {
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation custom"), {}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation linear"), {0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation over exposed"), {0, 0, 0.2f, 0.27f, 0.4f, 0.52f, 0.6f, 0.74f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation under exposed"), {0, 0, 0.2f, 0.08f, 0.4f, 0.2f, 0.6f, 0.39f, 0.8f, 0.7f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation compress"), {0, 0, 0.2f, 0.26f, 0.4f, 0.45f, 0.6f, 0.55f, 0.8f, 0.75f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation expand"), {0, 0, 0.2f, 0.1f, 0.4f, 0.35f, 0.6f, 0.65f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation compress intense"), {0, 0, 0.2f, 0.4f, 0.4f, 0.49f, 0.6f, 0.51f, 0.8f, 0.6f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation overexpand"), {0, 0.2f, 0.2f, 0, 0.4f, 0.3f, 0.6f, 0.7f, 0.8f, 1, 1, 0.8f}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation bright light"), {0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.65f, 0.8f, 0.88f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation deep shadow"), {0, 0, 0.2f, 0.12f, 0.4f, 0.35f, 0.6f, 0.6f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation Artwork"), {0, 0, 0.2f, 0.16f, 0.27f, 0.33f, 0.73f, 0.67f, 0.8f, 0.84f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation inverted"), {0, 1, 0.2f, 0.8f, 0.4f, 0.6f, 0.6f, 0.4f, 0.8f, 0.2f, 1, 0}},
};

const SCurvePreset g_EffectPresets[12] = {
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect custom"), {}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect flat"), {0, 1, 0.2f, 1, 0.4f, 1, 0.6f, 1, 0.8f, 1, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect lights"), {0, 0, 0.2f, 0.02f, 0.4f, 0.04f, 0.6f, 0.2f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect midtones"), {0, 0, 0.2f, 0.15f, 0.4f, 0.85f, 0.6f, 0.85f, 0.8f, 0.15f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect shadows"), {0, 1, 0.2f, 0.8f, 0.4f, 0.2f, 0.6f, 0.04f, 0.8f, 0.02f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect extremes"), {0, 1, 0.15f, 0.8f, 0.3f, 0.3f, 0.7f, 0.3f, 0.85f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect constant low"), {0, 0, 0.2f, 0.1f, 0.4f, 0.35f, 0.6f, 0.65f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect cut extremes"), {0, 1, 0.2f, 0.9f, 0.4f, 0.65f, 0.6f, 0.35f, 0.8f, 0.1f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect light"), {0, 1, 0.2f, 1, 0.4f, 1, 0.6f, 1, 0.8f, 0.8f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect shadow"), {0, 0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 1, 0.8f, 1, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect light&shadow"), {0, 0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 1, 0.8f, 0.8f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect centered"), {0, 0.5f, 0.2f, 0.9f, 0.4f, 1, 0.6f, 1, 0.8f, 0.9f, 1, 0.5f}},
};

const SCurvePreset *PresetsOf(int group)
{
    return group == 0 ? g_GradationPresets : g_EffectPresets;
}

// E + 233: 293, 373 or 483 pixels by screen class.
int PictureWidth()
{
    const int screenWidth = MP_UI_GetScreenWidth();
    return (screenWidth < 2560 ? 60 : (screenWidth < 3840 ? 140 : 250)) + 233;
}

} // namespace

HDRPositionPicker::HDRPositionPicker(int mode, const QString &title, QWidget *parent, int presetGroup)
    : QWidget(parent), m_iMode(mode), m_iPresetGroup(presetGroup)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!title.isEmpty())
        layout->addWidget(new QLabel(title, this));
    if (mode == eGeometry)
        return; // the geometry painter shows the shapes
    m_pPicture = new QLabel(this);
    m_pPicture->setFixedSize(PictureWidth(), PictureWidth() * 3 / 4);
    m_pPicture->installEventFilter(this);
    m_pPicture->setMouseTracking(true);
    layout->addWidget(m_pPicture);
    if (mode == eCurve) {
        m_pPresetCombo = new QComboBox(this);
        for (int k = 0; k < 12; ++k)
            m_pPresetCombo->addItem(tr(PresetsOf(presetGroup)[k].text));
        m_pPresetCombo->setCurrentIndex(-1);
        connect(m_pPresetCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
            LoadCurvePreset(index);
            updateLabel();
            emit valueUpdated();
        });
        layout->addWidget(m_pPresetCombo);
        // Clipboard, mirrors and curve files.
        auto *buttons = new QHBoxLayout();
        layout->addLayout(buttons);
        const struct {
            const char *icon;
            const char *toolTip;
            const char *name;
            void (HDRPositionPicker::*slot)();
        } curveButtons[] = {
            {"Spline_toClipboard", QT_TR_NOOP("tooltip SplineToClipboard"), "toClipboardButton",
             &HDRPositionPicker::toClipboardButtonClicked},
            {"Spline_fromClipboard", QT_TR_NOOP("tooltip SplineFromClipboard"), "fromClipboardButton",
             &HDRPositionPicker::fromClipboardButtonClicked},
            {"Spline_MirrorHir", QT_TR_NOOP("tooltip HorMirror Button"), "horMirrorButton",
             &HDRPositionPicker::horMirrorButtonClicked},
            {"Spline_MirrorVer", QT_TR_NOOP("tooltip VerMirror Button"), "verMirrorButton",
             &HDRPositionPicker::verMirrorButtonClicked},
            {"Spline_save", QT_TR_NOOP("tooltip SaveSpline"), "saveButton", &HDRPositionPicker::saveButtonClicked},
            {"Spline_load", QT_TR_NOOP("tooltip LoadSpline"), "loadButton", &HDRPositionPicker::loadButtonClicked},
        };
        const bool large = MP_UI_GetScreenWidth() >= 3840;
        for (const auto &b : curveButtons) {
            auto *button = new QPushButton(this);
            button->setObjectName(QLatin1String(b.name));
            button->setIcon(QIcon::fromTheme(QLatin1String(b.icon), QIcon()));
            button->setToolTip(QStringLiteral("<H4><p>") + tr(b.toolTip) + QStringLiteral("</p></H4><p></p>"));
            button->setFixedSize(large ? QSize(40, 34) : QSize(30, 24));
            connect(button, &QPushButton::clicked, this, b.slot);
            buttons->addWidget(button);
        }
    } else if (mode == ePoint || mode == eColor) {
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        // The pick from the image view: a position in point mode, a colour in colour mode.
        const bool large = MP_UI_GetScreenWidth() >= 3840;
        const auto captureButton = [&](const char *icon, const QString &toolTip, const char *name) {
            auto *button = new QPushButton(this);
            button->setObjectName(QLatin1String(name));
            button->setCheckable(true);
            button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
            button->setToolTip(QStringLiteral("<H4><p>") + toolTip + QStringLiteral("</p></H4><p></p>"));
            button->setFixedSize(large ? QSize(30, 30) : QSize(22, 22));
            row->addWidget(button);
            return button;
        };
        if (mode == eColor) {
            m_pPipetteButton = captureButton("Pipette", tr("Pipette"), "pipetteButton");
            connect(m_pPipetteButton, &QPushButton::clicked, this, &HDRPositionPicker::pipetteButtonClicked);
        } else {
            m_pPositionButton = captureButton("PositionPicker", tr("tooltip Position Picker Position Pick Button"),
                                              "positionButton");
            connect(m_pPositionButton, &QPushButton::clicked, this, &HDRPositionPicker::OnPositionButtonClicked);
        }
        const int boxes = mode == ePoint ? 2 : 3;
        for (int i = 0; i < boxes; ++i) {
            m_pSpinBoxes[i] = new QSpinBox(this);
            m_pSpinBoxes[i]->setRange(0, 255);
            m_pSpinBoxes[i]->setKeyboardTracking(false);
            row->addWidget(m_pSpinBoxes[i]);
            connect(m_pSpinBoxes[i], &QSpinBox::valueChanged, this, [this, i] {
                if (m_iMode == ePoint)
                    PointSpinBoxChanged(i);
                else
                    ColorSpinBoxChanged();
            });
        }
    }
}

HDRPositionPicker::~HDRPositionPicker()
{
    // A running capture must not outlive its receiver.
    if (g_GlobalState && g_GlobalState->Receiver() == this) {
        CGlobalState::Release();
        EndCapture();
    }
}

int HDRPositionPicker::ValuePoints() const
{
    switch (m_iMode) {
    case eLine:
        return 2;
    case eThreePoints:
        return 3;
    case eCurve:
        return 6;
    case eGeometry:
        return 128;
    default:
        return 1;
    }
}

void HDRPositionPicker::setPosition(float x, float y, unsigned n)
{
    if (m_iMode == eColor) {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        MP_UI_ColorWheelToRGB(x, y, &r, &g, &b);
        Point(0)[0] = x;
        Point(0)[1] = y;
        const int channels[3] = {int(255.0f * r), int(255.0f * g), int(255.0f * b)};
        for (int c = 0; c < 3; ++c) {
            m_Positions[2 + c] = float(channels[c]) / 255.0f;
            const QSignalBlocker blocker(m_pSpinBoxes[c]);
            m_pSpinBoxes[c]->setValue(channels[c]);
        }
        return;
    }
    if (n >= 256)
        return;
    Point(n)[0] = x;
    Point(n)[1] = y;
    if (m_iMode == ePoint && n == 0) {
        for (int c = 0; c < 2; ++c) {
            const QSignalBlocker blocker(m_pSpinBoxes[c]);
            m_pSpinBoxes[c]->setValue(int(float(m_pSpinBoxes[c]->maximum() + 1) * (c == 0 ? x : y)));
        }
    }
}

void HDRPositionPicker::setDefaultPosition(float x, float y, unsigned n)
{
    if (n < 128) {
        Point(128 + n)[0] = x;
        Point(128 + n)[1] = y;
    }
}

void HDRPositionPicker::applyPositions(bool redraw)
{
    if (m_iMode == eCurve) {
        setCurvePreset(m_iPresetGroup, m_iPresetIndex);
        return;
    }
    if (m_iMode == eColor) {
        setPosition(Point(128)[0], Point(128)[1], 0);
        // The default colour itself, not the wheel's rendering of it.
        std::copy(m_Positions + 258, m_Positions + 261, m_Positions + 2);
    } else {
        for (int n = 0; n < ValuePoints(); ++n)
            setPosition(Point(128 + n)[0], Point(128 + n)[1], unsigned(n));
    }
    if (redraw)
        updateLabel();
}

void HDRPositionPicker::LoadCurvePreset(int index)
{
    if (index < 1 || index > 11)
        return;
    const SCurvePreset &preset = PresetsOf(m_iPresetGroup)[index];
    for (unsigned n = 0; n < 128; ++n)
        setPosition(n < 6 ? preset.points[2 * n] : 0.0f, n < 6 ? preset.points[2 * n + 1] : 0.0f, n);
}

void HDRPositionPicker::setCurvePreset(int group, int index)
{
    if (m_pPresetCombo && group == m_iPresetGroup && m_pPresetCombo->currentIndex() != index) {
        const QSignalBlocker blocker(m_pPresetCombo);
        m_pPresetCombo->setCurrentIndex(index);
        LoadCurvePreset(index);
    }
    m_iPresetGroup = group;
    m_iPresetIndex = index;
    std::copy(m_Positions, m_Positions + 256, m_Positions + 256);
}

void HDRPositionPicker::syncPresetComboBox()
{
    if (m_iMode != eCurve || !m_pPresetCombo)
        return;
    int match = 0;
    for (int k = 1; k <= 11 && match == 0; ++k) {
        const SCurvePreset &preset = PresetsOf(m_iPresetGroup)[k];
        bool equal = true;
        for (int i = 0; i < 256 && equal; ++i)
            equal = std::fabs((i < 12 ? preset.points[i] : 0.0f) - m_Positions[i]) <= 0.05f;
        match = equal ? k : 0;
    }
    const QSignalBlocker blocker(m_pPresetCombo);
    m_pPresetCombo->setCurrentIndex(match);
}

void HDRPositionPicker::ColorWheelFindRGB(float r, float g, float b, float *x, float *y)
{
    MP_UI_ColorWheelFindRGB(r, g, b, x, y);
}

void HDRPositionPicker::setColorRGB(int r, int g, int b)
{
    if (m_iMode != eColor)
        return;
    ColorWheelFindRGB(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, &Point(0)[0], &Point(0)[1]);
    const int channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        m_Positions[2 + c] = float(channels[c]) / 255.0f;
        const QSignalBlocker blocker(m_pSpinBoxes[c]);
        m_pSpinBoxes[c]->setValue(channels[c]);
    }
}

void HDRPositionPicker::setColor(float r, float g, float b)
{
    setColorRGB(int(r * 255.0f), int(g * 255.0f), int(b * 255.0f));
}

void HDRPositionPicker::setDefaultColor(float r, float g, float b)
{
    if (m_iMode != eColor)
        return;
    const int channels[3] = {int(r * 255.0f), int(g * 255.0f), int(b * 255.0f)};
    ColorWheelFindRGB(float(channels[0]) / 255.0f, float(channels[1]) / 255.0f, float(channels[2]) / 255.0f,
                      &Point(128)[0], &Point(128)[1]);
    for (int c = 0; c < 3; ++c)
        m_Positions[258 + c] = float(channels[c]) / 255.0f;
}

void HDRPositionPicker::copyCurrentPositions(float *out) const
{
    std::copy(m_Positions, m_Positions + 256, out);
}

void HDRPositionPicker::copyPositions(float *out) const
{
    std::copy(m_Positions + 256, m_Positions + 512, out);
}

void HDRPositionPicker::getGeometry(float out[8], unsigned n) const
{
    std::copy(m_Positions + 8 * n, m_Positions + 8 * n + 8, out);
}

void HDRPositionPicker::setGeometry(const float values[8], unsigned n)
{
    for (unsigned k = 0; k < 4; ++k)
        if (4 * n + k < 256)
            setPosition(values[2 * k], values[2 * k + 1], 4 * n + k);
}

void HDRPositionPicker::constrainPosition(float *x, float *y, unsigned n) const
{
    const auto near = [&](unsigned other) {
        return std::hypot(*x - Point(other)[0], *y - Point(other)[1]) <= 0.05f;
    };
    switch (m_iMode) {
    case eColor: {
        const float dx = *x - 0.5f, dy = *y - 0.5f, d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.5f)
            *x = 0.5f + 0.5f * dx / d, *y = 0.5f + 0.5f * dy / d;
        break;
    }
    case eLine:
    case eThreePoints: {
        bool refused = false;
        for (unsigned other = 0; other < unsigned(ValuePoints()); ++other)
            refused = refused || (other != n && near(other));
        if (refused)
            *x = Point(n)[0], *y = Point(n)[1];
        break;
    }
    case eCurve:
        if (n > 0 && *x < Point(n - 1)[0] + 0.05f)
            *x = Point(n)[0];
        if (n < 5 && *x > Point(n + 1)[0] - 0.05f)
            *x = Point(n)[0];
        if (n == 0)
            *x = 0.0f;
        if (n == 5)
            *x = 1.0f;
        break;
    default:
        break;
    }
}

void HDRPositionPicker::movePosition(float x, float y, unsigned n)
{
    constrainPosition(&x, &y, n);
    setPosition(x, y, n);
    updateLabel();
}

void HDRPositionPicker::PointSpinBoxChanged(int box)
{
    // The boxes count image pixels: the maximum is the image's width or height.
    if (box == 0) {
        float x = float(m_pSpinBoxes[0]->value()) / float(std::max(1, m_pSpinBoxes[0]->maximum()));
        float y = Point(0)[1];
        constrainPosition(&x, &y, 0);
        setPosition(x, y, 0);
        updateLabel();
    } else {
        movePosition(Point(0)[0], float(m_pSpinBoxes[1]->value()) / float(std::max(1, m_pSpinBoxes[1]->maximum())), 0);
    }
    emit valueUpdated();
}

void HDRPositionPicker::ColorSpinBoxChanged()
{
    setColorRGB(m_pSpinBoxes[0]->value(), m_pSpinBoxes[1]->value(), m_pSpinBoxes[2]->value());
    updateLabel();
    emit valueUpdated();
}

bool HDRPositionPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pPicture || !isEnabled())
        return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    // Fractions of the picture, y from the top.
    const float fx = std::clamp(float(mouse->position().x()) / float(m_pPicture->width()), 0.0f, 1.0f);
    const float fy = std::clamp(float(mouse->position().y()) / float(m_pPicture->height()), 0.0f, 1.0f);
    // The point is chosen by hovering, so that it stays the same for a whole drag.
    const auto hover = [&] {
        m_iSelectedPoint = -1;
        const float reach = 2.0f * float(MP_UI_GetPickerRadius());
        const float rx = reach / float(m_pPicture->width()), ry = reach / float(m_pPicture->height());
        for (int n = 0; n < ValuePoints(); ++n) {
            const float px = Point(unsigned(n))[0];
            const float py = m_iMode == eCurve ? 1.0f - Point(unsigned(n))[1] : Point(unsigned(n))[1];
            if (px - rx < fx && fx < px + rx && py - ry < fy && fy < py + ry) {
                m_iSelectedPoint = n;
                m_pPicture->unsetCursor();
                return;
            }
        }
    };
    switch (type) {
    case QEvent::MouseButtonPress:
        // A point or a colour goes where the user clicks; other modes move only by dragging.
        if (m_iMode == ePoint || m_iMode == eColor) {
            float x = fx, y = fy;
            constrainPosition(&x, &y, 0);
            setPosition(x, y, 0);
            updateLabel();
            hover();
            if (m_iMode == eColor)
                m_iSelectedPoint = 0;
        }
        break;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton)) {
            hover();
        } else if (m_iSelectedPoint >= 0) {
            const unsigned n = unsigned(m_iSelectedPoint);
            float x = fx, y = m_iMode == eCurve ? 1.0f - fy : fy;
            constrainPosition(&x, &y, n);
            const bool moved = x != Point(n)[0] || y != Point(n)[1];
            setPosition(x, y, n);
            updateLabel();
            if (m_iMode == eCurve && moved)
                SetPresetToCustom();
        }
        break;
    default:
        if (m_iSelectedPoint >= 0)
            emit valueUpdated();
        break;
    }
    return true;
}

void HDRPositionPicker::updateLabel()
{
    if (!m_pPicture)
        return;
    const int w = m_pPicture->width(), h = m_pPicture->height();
    if (w < 1 || h < 1)
        return;
    // Behind the marks the result shows in grey; the colour wheel and a picker without a
    // result get the plain fill.
    int imageWidth = 0, imageHeight = 0;
    const uint16_t *image = nullptr;
    if (m_iMode != eColor && g_MainWindowHooks)
        image = g_MainWindowHooks->GetPostProcessingResult(&imageWidth, &imageHeight);
    if (imageWidth < 1 || imageHeight < 1)
        image = nullptr;
    constexpr int kFill = 0x2E00;
    QImage picture(w, h, QImage::Format_ARGB32);
    auto *dst = reinterpret_cast<uint32_t *>(picture.bits());
    const int result = MP_UI_RenderPositionPicker(
        imageWidth, imageHeight, image, w, h, dst, m_Positions, kFill, kFill, kFill, image ? 0 : 1, image ? 1 : 0,
        m_iMode == ePoint, m_iMode == eLine, m_iMode == eThreePoints, m_iMode == eCurve, m_iMode == eColor,
        m_iMarkerStyle, m_iCurveColor, 1);
    if (result != 0)
        picture.fill(QColor(46, 46, 46));
    m_pPicture->setPixmap(QPixmap::fromImage(picture));
}

void HDRPositionPicker::fitToImage()
{
    const QSize image = g_MainWindowHooks ? g_MainWindowHooks->CurrentSeriesSize(true) : QSize();
    if (image.width() <= 0 || image.height() <= 0)
        return;
    if (m_iMode == ePoint) {
        m_pSpinBoxes[0]->setMaximum(image.width());
        m_pSpinBoxes[1]->setMaximum(image.height());
    }
    if (m_pPicture) {
        const float width = float(PictureWidth());
        const float height = std::clamp(float(int(float(image.height()) / float(image.width()) * width)),
                                        0.75f * width, width);
        m_pPicture->setFixedHeight(int(height));
    }
}

// ---- Curve files, the clipboard file and the mirrors

bool HDRPositionPicker::savePositions(const QString &file) const
{
    const bool written = GUI::UpdateSettingsFile(file, [&](QSettings &settings) {
        for (int k = 1; k <= 6; ++k) {
            const float x = Point(unsigned(k - 1))[0], y = Point(unsigned(k - 1))[1];
            settings.setValue(QStringLiteral("x%1").arg(k), x);
            settings.setValue(QStringLiteral("y%1").arg(k), y);
            std::printf("x%d: %f - y%d: %f\n", k, double(x), k, double(y));
        }
    });
    std::fflush(stdout);
    return written;
}

void HDRPositionPicker::loadPositions(const QString &file)
{
    if (QFile::exists(file)) {
        const QSettings settings(file, QSettings::IniFormat);
        for (int k = 1; k <= 6; ++k) {
            const QString xKey = QStringLiteral("x%1").arg(k), yKey = QStringLiteral("y%1").arg(k);
            if (!settings.contains(xKey) || !settings.contains(yKey))
                continue;
            setPosition(settings.value(xKey).toFloat(), settings.value(yKey).toFloat(), unsigned(k - 1));
        }
    }
    SetPresetToCustom();
}

void HDRPositionPicker::SetPresetToCustom()
{
    if (!m_pPresetCombo)
        return;
    const QSignalBlocker blocker(m_pPresetCombo);
    m_pPresetCombo->setCurrentIndex(0);
}

void HDRPositionPicker::toClipboardButtonClicked()
{
    savePositions(Helper::UserFilePath(QStringLiteral("spline.ini")));
}

void HDRPositionPicker::fromClipboardButtonClicked()
{
    loadPositions(Helper::UserFilePath(QStringLiteral("spline.ini")));
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::horMirrorButtonClicked()
{
    // Reversed, so that the ends stay at x 0 and 1.
    float old[12];
    std::copy(m_Positions, m_Positions + 12, old);
    for (int i = 0; i < 6; ++i)
        setPosition(1.0f - old[2 * (5 - i)], old[2 * (5 - i) + 1], unsigned(i));
    SetPresetToCustom();
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::verMirrorButtonClicked()
{
    for (unsigned i = 0; i < 6; ++i)
        setPosition(Point(i)[0], 1.0f - Point(i)[1], i);
    SetPresetToCustom();
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::saveButtonClicked()
{
    const QString file = g_MainWindowHooks ? g_MainWindowHooks->SelectCurveFileToSave() : QString();
    if (!file.isEmpty())
        savePositions(file);
}

void HDRPositionPicker::loadButtonClicked()
{
    const QString file = g_MainWindowHooks ? g_MainWindowHooks->SelectCurveFileToLoad() : QString();
    if (file.isEmpty())
        return;
    loadPositions(file);
    updateLabel();
    emit valueUpdated();
}

// ---- Picking from the image view

void HDRPositionPicker::pipetteButtonClicked()
{
    CaptureButtonClicked(m_pPipetteButton, &m_bPipetteUnderMouse);
}

void HDRPositionPicker::OnPositionButtonClicked()
{
    CaptureButtonClicked(m_pPositionButton, &m_bPositionUnderMouse);
}

void HDRPositionPicker::CaptureButtonClicked(QPushButton *button, bool *underMouseAtEnd)
{
    if (*underMouseAtEnd) {
        // This very click ended the capture.
        *underMouseAtEnd = false;
        button->setChecked(false);
        return;
    }
    if (button->isChecked())
        CGlobalState::Start(this);
}

void HDRPositionPicker::BeginCapture()
{
    m_bPressedInImage = false;
    if (m_pPipetteButton && m_pPipetteButton->isChecked()) {
        QApplication::setOverrideCursor(g_CursorPipette.Get());
        g_PickerPickMode = 4;
    } else if (m_pPositionButton && m_pPositionButton->isChecked()) {
        QApplication::setOverrideCursor(g_CursorCross.Get());
        g_PickerPickMode = 0;
    }
}

void HDRPositionPicker::EndCapture()
{
    // The event that ends a capture may be the press on the capture's own button.
    const auto under = [&](const QPushButton *button) {
        return button && (button->underMouse() || m_pEndingTarget == button);
    };
    m_bPipetteUnderMouse = under(m_pPipetteButton);
    m_bPositionUnderMouse = under(m_pPositionButton);
    m_pEndingTarget = nullptr;
    bool hadCursor = false;
    for (QPushButton *button : {m_pPipetteButton, m_pPositionButton})
        if (button && button->isChecked()) {
            button->setChecked(false);
            hadCursor = true;
        }
    g_PickerPickMode = -1;
    if (hadCursor && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool HDRPositionPicker::FilterEvent(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<_QPreviewLabel *>(watched);
    if (event->type() == QEvent::MouseButtonPress && view) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            m_bPressedInImage = true;
            const QPointF at = mouse->position();
            if (m_iMode == eColor) {
                const QPixmap picture = view->pixmap();
                if (!picture.isNull() && view->width() > 0) {
                    const float scale = float(picture.width()) / float(view->width());
                    const QImage image = picture.toImage();
                    const int px = std::clamp(int(float(at.x()) * scale), 0, image.width() - 1);
                    const int py = std::clamp(int(float(at.y()) * scale), 0, image.height() - 1);
                    const QRgb colour = image.pixel(px, py);
                    setColorRGB(qRed(colour), qGreen(colour), qBlue(colour));
                    updateLabel();
                    emit valueUpdated();
                }
            } else if (m_iMode == ePoint && view->width() > 0 && view->height() > 0) {
                const float fx = std::clamp(float(at.x()) / float(view->width()), 0.0f, 1.0f);
                const float fy = std::clamp(float(at.y()) / float(view->height()), 0.0f, 1.0f);
                movePosition(fx, fy, 0);
                emit valueUpdated();
            }
            return false;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && m_bPressedInImage) {
        m_bPressedInImage = false;
        return false;
    }
    m_pEndingTarget = watched;
    return true;
}
