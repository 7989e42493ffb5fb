// Painter textures made from pictures with their edges matched, and a whole set blended
// from the slots that hold the user's own textures.

#include "painter_textures.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/texture_seams.h"
#include "files/image_file_reading.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/main_window_hooks.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace PainterTextures
{

namespace
{

// Texture creation and set creation report to step 1, as texture loading does.
constexpr uint32_t kCreationStep = 1;

void creationProgress(float fraction)
{
    HDRProgressThread::SetProgress(kCreationStep, fraction);
}

QString creationText(const char *text)
{
    return QCoreApplication::translate("CExposureSeries", text);
}

// One question of texture creation: action buttons in the order given, then the red
// "Abbrechen". Returns the index of the clicked action button, -1 for "Abbrechen" and -2
// for any other way out (the window closed).
int creationAsk(const char *text, const QStringList &informative, const std::vector<const char *> &buttons)
{
    QMessageBox box(QMessageBox::Question, QString(), creationText(text));
    box.setInformativeText(informative.join(QString()));
    std::vector<QAbstractButton *> actions;
    for (const char *caption : buttons)
        actions.push_back(box.addButton(creationText(caption), QMessageBox::ActionRole));
    QPushButton *cancel =
        box.addButton(QCoreApplication::translate("CExposureSeries", "Abbrechen"), QMessageBox::RejectRole);
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetRedButtonStyle(cancel);
    const QString height =
        MP_UI_GetScreenWidth() < 3840 ? QStringLiteral("min-height: 30px;") : QStringLiteral("min-height: 40px;");
    box.setStyleSheet(GUI::ReplaceStyleTags(
        QStringLiteral("QLabel { color: #STYLE_TEXTCOLOR; } QMessageBox { background-color: #STYLE_BACKGROUND; } "
                       "QPushButton { min-width:190px; %1  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
                       "y2: 1, stop: 0 #STYLE_BACKGROUND+3, stop: 1 #STYLE_BACKGROUND+2); border: 1px solid "
                       "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BORDERCOLOR+1, stop: 1 "
                       "#STYLE_BORDERCOLOR+3); border-radius: STYLE_BORDERRADIUS-1; color: #STYLE_TEXTCOLOR+1; } "
                       "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                       "#STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-2); border-radius: STYLE_BORDERRADIUS-1; "
                       "border: 1px solid #STYLE_MAINCOLOR+3; }")
            .arg(height)));
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == cancel)
        return -1;
    for (size_t i = 0; i < actions.size(); ++i)
        if (clicked && clicked == actions[i])
            return int(i);
    return -2;
}

// Five soft-contrast passes of falling smoothing even out the brightness; the engine's
// panorama mode lets their neighbourhoods wrap around the edges as the texture will.
void creationEvenBrightness(std::vector<quint16> &image)
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    const int panorama = MP_UI_GetPanoramaMode();
    MP_UI_SetPanoramaMode(1);
    for (int i = 0; i < 5; ++i) {
        params->loopstep = MP_UI_GetLoopstep();
        MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
        params->previewscalingfactor = 1.0f;
        params->kernel_exponent = MP_UI_GetKernelExponent();
        params->p[0][0] = 1.0f - float(i) / 5.0f;
        params->p[1][0] = 0.46f;
        // A flat masking curve at 1: the whole range takes the contrast.
        for (int point = 0; point < 6; ++point) {
            params->p[2][2 * point] = float(point) * 0.2f;
            params->p[2][2 * point + 1] = 1.0f;
        }
        params->p[3][0] = 0.0f;
        params->p[3][1] = 100.0f;
        std::fill(std::begin(params->p[4]), std::end(params->p[4]), 0.0f);
        OpenCLManager::instance()->runKernel("MP_calcPixelSoftContrast", kSide, kSide, image.data(), image.data(), 6, 6,
                                             params.get(), -1, 0.0f, 0.0f, true, true);
    }
    MP_UI_SetPanoramaMode(panorama);
}

float creationGridDistance(int a, int b)
{
    const float rows = float(a / kGridSide - b / kGridSide);
    const float columns = float(a % kGridSide - b % kGridSide);
    return std::clamp(std::sqrt(rows * rows + columns * columns) / float(kGridSide - 1), 0.0f, 1.0f);
}

// The 8-bit pixels of a painter slot, or null when it holds no 1024 x 1024 8-bit RGB picture.
const uint8_t *creationSlotPixels(int id)
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(id);
    if (!slot || !slot->pixels || slot->width != kSide || slot->height != kSide || slot->channels != 3)
        return nullptr;
    return slot->pixels;
}

} // namespace

int AskTextureCreation(STextureCreation *choice)
{
    if (!choice)
        return -11;
    *choice = STextureCreation();
    const int method = creationAsk(
        QT_TRANSLATE_NOOP("CExposureSeries", "Automatischer Kantenangleich"),
        {QCoreApplication::translate("CExposureSeries",
                                     "Welches Verfahren zum automatischen Kantenangleich soll angewandt werden?"),
         QCoreApplication::translate("CExposureSeries", "Kantenngleich StencilCopy"),
         QCoreApplication::translate("CExposureSeries", "Kantenngleich Radial"),
         QCoreApplication::translate("CExposureSeries", "Kantenngleich Symmetrie"),
         QCoreApplication::translate("CExposureSeries", "Kantenngleich Kein")},
        {QT_TRANSLATE_NOOP("CExposureSeries", "StencilCopy"), QT_TRANSLATE_NOOP("CExposureSeries", "Radial"),
         QT_TRANSLATE_NOOP("CExposureSeries", "Symmetrie"),
         QT_TRANSLATE_NOOP("CExposureSeries", "Kein Kantenangleich")});
    if (method == -1)
        return -11;
    const int methods[] = {eEdgeStencilCopy, eEdgeRadial, eEdgeSymmetrie, eEdgeNone};
    choice->method = method >= 0 ? methods[method] : eEdgeNone;

    if (choice->method == eEdgeStencilCopy) {
        const int size = creationAsk(
            QT_TRANSLATE_NOOP("CExposureSeries", "Strukturgröße"),
            {QCoreApplication::translate("CExposureSeries", "Welche Art von Strukturen wollen Sie angleichen?"),
             QCoreApplication::translate("CExposureSeries", "Infotext sehr feine Strukturen"),
             QCoreApplication::translate("CExposureSeries", "Infotext feine Strukturen"),
             QCoreApplication::translate("CExposureSeries", "Infotext grobe Strukturen")},
            {QT_TRANSLATE_NOOP("CExposureSeries", "sehr feine Strukturen"),
             QT_TRANSLATE_NOOP("CExposureSeries", "feine Strukturen"),
             QT_TRANSLATE_NOOP("CExposureSeries", "grobe Strukturen")});
        if (size == -1)
            return -11;
        const float radii[] = {0.03f, 0.06f, 0.1f};
        choice->radius = size >= 0 ? radii[size] : 0.05f;
    }

    const int brightness =
        creationAsk(QT_TRANSLATE_NOOP("CExposureSeries", "Helligkeitsangleich"),
                    {QCoreApplication::translate("CExposureSeries",
                                                 "Soll ein automatischer Helligkeitsangleich durchgeführt werden?"),
                     QCoreApplication::translate("CExposureSeries", "Infotext automatischer Helligkeitsangleich")},
                    {QT_TRANSLATE_NOOP("CExposureSeries", "Helligkeit angleichen"),
                     QT_TRANSLATE_NOOP("CExposureSeries", "nicht angleichen")});
    if (brightness == -1)
        return -11;
    choice->brightness = brightness == 0;
    return 0;
}

int CreateFromImageAsking(const QString &imagePath, int id)
{
    if (id < kFirstId || id >= kFirstId + kCount)
        return -10;
    if (imagePath.isEmpty())
        return -8;
    STextureCreation choice;
    if (AskTextureCreation(&choice) != 0)
        return -11;
    return CreateFromImage(imagePath, id, choice);
}

int CreateFromImage(const QString &imagePath, int id, const STextureCreation &choice)
{
    if (id < kFirstId || id >= kFirstId + kCount)
        return -10;
    if (imagePath.isEmpty())
        return -8;
    std::vector<quint16> a;
    std::vector<quint16> b;
    try {
        a.resize(size_t(kTexturePixels * 3));
        b.resize(size_t(kTexturePixels * 3));
    } catch (const std::bad_alloc &) {
        return -2;
    }

    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kCreationStep, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Textur erzeugen"));
    creationProgress(0.0f);
    // Any aspect ratio is scaled to the square texture.
    const int loaded = LoadImageToBuffer(imagePath, kSide, kSide, a.data());
    creationProgress(0.25f);
    if (loaded != eLOAD_OK) {
        creationProgress(1.0f);
        return -1;
    }
    creationProgress(0.4f);
    if (choice.brightness)
        creationEvenBrightness(a);
    creationProgress(0.45f);
    if (MP_UI_GetLogOutput()) {
        std::printf("TextureCreate Mode:%d\n", choice.method);
        std::fflush(stdout);
    }

    {
        // The engine reports the stencil searches as fractions of this creation.
        const MP_ProgressWindowScope scope;
        MP_SetProgressWindow({int32_t(kCreationStep), 0.0f, 1.0f});
        MP_TextureMatchEdges(choice.method, kSide, a.data(), b.data(), choice.radius);
    }

    // The new texture replaces the old one only once it is whole on disk.
    if (!WriteTextureFile(FilePath(id), a)) {
        creationProgress(1.0f);
        return -3;
    }
    creationProgress(0.8f);
    MP_UI_FreeTexture(id);
    creationProgress(0.85f);
    Load(id);
    creationProgress(1.0f);
    return 0;
}

int CreateSet()
{
    bool hasFile[kCount];
    std::vector<int> anchors;
    const int corners[] = {0, kGridSide - 1, kGridSide * (kGridSide - 1), kGridSide * kGridSide - 1};
    for (int n = 0; n < kCount; ++n) {
        hasFile[n] = Exists(kFirstId + n);
        if (hasFile[n] || std::find(std::begin(corners), std::end(corners), n) != std::end(corners))
            anchors.push_back(n);
    }
    std::vector<float> sums;
    std::vector<quint16> output;
    try {
        sums.resize(size_t(kSlotBytes));
        output.resize(size_t(kSlotBytes));
    } catch (const std::bad_alloc &) {
        return 0;
    }

    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kCreationStep, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Texturen erzeugen"));
    creationProgress(0.0f);

    // e: how close the nearest two anchors lie; with only the corners it is 1.
    float e = float(kGridSide - 1);
    for (int a : anchors)
        for (int b : anchors)
            if (a != b)
                e = std::min(e, creationGridDistance(a, b));

    // Every blend reads the slots as they were before: the engine slots change only at the end.
    int written = 0;
    bool failed = false;
    for (int n = 0; n < kCount; ++n) {
        if (!hasFile[n]) {
            std::fill(sums.begin(), sums.end(), 0.0f);
            float weight = 0.0f;
            float l = float(kGridSide - 1);
            for (int j : anchors)
                if (j != n)
                    l = std::min(l, creationGridDistance(n, j));
            const float q = (1.0f - ((1.0f - e) * l + e * e)) * 7.0f + 1.0f;
            for (int j : anchors) {
                // A corner without a texture of its own anchors the blend but may have no
                // pixels to give; an anchor 7 or more grid steps away gives nothing.
                const uint8_t *pixels = creationSlotPixels(kFirstId + j);
                const float u = std::pow(1.0f - creationGridDistance(n, j), q);
                if (!pixels || !(u > 0.0f))
                    continue;
                MP_TextureBlendAdd(kSide, kSide, pixels, u * 0.003921569f, sums.data());
                weight += u;
            }
            // Nothing with pixels reaches this slot: it stays as it is instead of 0 / 0.
            if (weight > 0.0f) {
                MP_TextureBlendStore(kSide, kSide, sums.data(), weight, output.data());
                if (WriteTextureFile(FilePath(kFirstId + n), output))
                    ++written;
                else
                    failed = true;
            }
        }
        creationProgress(float(n + 1) * (1.0f / 64.0f) * 0.8f);
    }
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        MP_UI_FreeTexture(id);
    creationProgress(0.9f);
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        Load(id);
    creationProgress(1.0f);
    return failed ? -3 : written;
}

} // namespace PainterTextures
