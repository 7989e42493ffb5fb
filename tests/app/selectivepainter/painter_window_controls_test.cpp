// The selective painter's controls as a user meets them in the window opened from the real
// main window: every standard mask changes the result the way its name says, the gradients
// show their pictures and fill the mask, the paint bar's sliders return to the mask's own
// defaults, the perspective pick and its help lines, the mask colour, and the controls that
// are usable only where they act.

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "selectivepainter/central_controls.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/texture_selector.h"
#include "selectivepainter/thumbnails.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/main_window_hooks.h"
#include "support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace painter_window_controls_test
{

// A picture of the result as the canvas shows it, and the unprocessed picture, as planes of
// channel values 0..1.
struct SPicture {
    int width = 0, height = 0;
    std::vector<double> rgb; // r, g, b per pixel

    static SPicture FromImage(const QImage &image)
    {
        SPicture p;
        p.width = image.width();
        p.height = image.height();
        p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const QRgb v = image.pixel(x, y);
                double *d = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
                d[0] = qRed(v) / 255.0, d[1] = qGreen(v) / 255.0, d[2] = qBlue(v) / 255.0;
            }
        return p;
    }
    static SPicture FromRGB16(const uint16_t *data, int width, int height)
    {
        SPicture p;
        p.width = width;
        p.height = height;
        p.rgb.resize(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < p.rgb.size(); ++i)
            p.rgb[i] = data[i] / 65535.0;
        return p;
    }
    const double *At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    double Luminance(int x, int y) const
    {
        const double *c = At(x, y);
        return (c[0] + c[1] + c[2]) / 3.0;
    }
};

// What the effects change, each averaged over the picture.
double meanLuminance(const SPicture &p, const SPicture &)
{
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += p.Luminance(x, y);
    return sum / (p.width * p.height);
}

double meanColourfulness(const SPicture &p, const SPicture &)
{
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double *c = p.At(x, y);
            sum += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
        }
    return sum / (p.width * p.height);
}

double luminanceSpread(const SPicture &p, const SPicture &unprocessed)
{
    const double mean = meanLuminance(p, unprocessed);
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += std::pow(p.Luminance(x, y) - mean, 2);
    return std::sqrt(sum / (p.width * p.height));
}

// How far each pixel stands out from the mean of its 9 x 9 surroundings.
double localDetail(const SPicture &p, const SPicture &)
{
    double sum = 0;
    int count = 0;
    for (int y = 4; y < p.height - 4; y += 2)
        for (int x = 4; x < p.width - 4; x += 2) {
            double around = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    around += p.Luminance(x + dx, y + dy);
            sum += std::fabs(p.Luminance(x, y) - around / 81.0);
            ++count;
        }
    return sum / count;
}

double distanceToUnprocessed(const SPicture &p, const SPicture &unprocessed)
{
    double sum = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i)
        sum += std::fabs(p.rgb[i] - unprocessed.rgb[i]);
    return sum / double(p.rgb.size());
}

// How far each pixel's colour (its channels over their sum) is from the unprocessed one's.
double hueDistanceToUnprocessed(const SPicture &p, const SPicture &unprocessed)
{
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double *a = p.At(x, y), *b = unprocessed.At(x, y);
            const double sa = a[0] + a[1] + a[2] + 1e-6, sb = b[0] + b[1] + b[2] + 1e-6;
            for (int c = 0; c < 3; ++c)
                sum += std::fabs(a[c] / sa - b[c] / sb);
        }
    return sum / (p.width * p.height);
}

class SePaWindowControls : public qm_test::PainterWindowFixture
{
protected:
    // A sky band over darker ground, bluish, with a fine texture: mid-tones throughout, so
    // that every effect has room in both directions.
    static std::vector<uint16_t> SkyPicture(int width, int height)
    {
        std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int base = 42000 - 24000 * y / height;
                const int texture = ((x * 37 + y * 91) % 17 - 8) * 500;
                const int channels[3] = {base + texture - 6000, base + texture, base + texture + 7000};
                for (int c = 0; c < 3; ++c)
                    image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint16_t(channels[c]);
            }
        return image;
    }

    // The painter opened on the sky picture (with the first preset applied, as the fixture
    // does), body run in it with its mask panel.
    void InPainter(const std::function<void(QWidget *, CSePa_MaskControls *)> &body, int width = 160, int height = 120)
    {
        m_Window = Open();
        m_Window->show();
        const QString path = m_Folder.filePath(QStringLiteral("sky.png"));
        qm_test::writePng16(path, SkyPicture(width, height), width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
        auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        ASSERT_NE(options, nullptr);
        options->Values().autoSafeBox = false;
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        testing::internal::CaptureStdout();
        QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();

        bool ran = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            m_pModal = modal;
            m_pPanel = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            m_pCanvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
            ASSERT_NE(m_pPanel, nullptr);
            ASSERT_NE(m_pCanvas, nullptr);
            body(modal, m_pPanel);
            ran = true;
            if (modal->isVisible())
                static_cast<QDialog *>(modal)->accept();
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        m_Log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ran);
        if (HasFailure())
            std::printf("%s", m_Log.c_str());
    }

    static CSePa_MaskContainer &Masks() { return g_pSelectivePainter->GetMaskContainer(); }
    static TSePa_MaskBuffer &Selected() { return Masks().GetMask(Masks().GetSelectedMask()); }

    // The control of that name; of several (the composite and the texture page both have
    // a "Luminance"), the one shown.
    template <class T = QPushButton> T *Child(const char *name) const
    {
        const QList<T *> found = m_pModal->findChildren<T *>(QString::fromLatin1(name));
        EXPECT_FALSE(found.isEmpty()) << name;
        for (T *child : found)
            if (child->isVisible())
                return child;
        return found.isEmpty() ? nullptr : found.front();
    }
    bool Enabled(const char *name) const
    {
        if (auto *slider = qobject_cast<GUI::CSlider *>(Child<QWidget>(name)))
            return slider->IsEnabled();
        return Child<QWidget>(name)->isEnabled();
    }
    void Click(const char *name) const
    {
        QPushButton *button = Child(name);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void SwitchOn() const
    {
        if (!Child("SP_MaskActivate")->isChecked())
            Click("SP_MaskActivate");
    }
    GUI::CComboBox *Selector() const { return Child<GUI::CComboBox>("SePaSubTypeSelector"); }
    SPicture Shown() const { return SPicture::FromImage(m_pCanvas->GetImage()); }
    static SPicture Unprocessed()
    {
        int width = 0, height = 0;
        const uint16_t *series = g_MainWindowHooks->GetSeriesImage(&width, &height);
        return SPicture::FromRGB16(series, width, height);
    }

    // Acts on each window that opens over the painter while body runs.
    void WithDialogs(const std::function<void(QWidget *)> &onDialog, const std::function<void()> &body)
    {
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (modal != m_pModal)
                onDialog(modal);
        });
        body();
    }
    // A pointer move straight to the canvas, as the window system delivers it over it.
    void Move(const QPoint &at) const
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(m_pCanvas->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pCanvas, &move);
    }
    QColor CanvasPixel(const QPoint &at) const { return m_pCanvas->grab().toImage().pixelColor(at); }
    static void DoubleClickHandle(GUI::CSlider *slider)
    {
        const QPoint handle = slider->Slider()->HandleRect().center();
        QTest::mousePress(slider->Slider(), Qt::LeftButton, {}, handle);
        QTest::mouseRelease(slider->Slider(), Qt::LeftButton, {}, handle);
        QTest::mouseDClick(slider->Slider(), Qt::LeftButton, {}, handle);
        QTest::mouseRelease(slider->Slider(), Qt::LeftButton, {}, handle);
    }

    QWidget *m_pModal = nullptr;
    CSePa_MaskControls *m_pPanel = nullptr;
    CSePa_Image *m_pCanvas = nullptr;
};

TEST_F(SePaWindowControls, EveryStandardMaskChangesTheResultAsItsNameSays)
{
    double resultBefore = 0;
    InPainter([&](QWidget *, CSePa_MaskControls *) {
        int width = 0, height = 0;
        const uint16_t *current = g_MainWindowHooks->GetCurrentImage(&width, &height);
        resultBefore = meanLuminance(SPicture::FromRGB16(current, width, height), SPicture());
        const SPicture unprocessed = Unprocessed();
        // The whole of a mask painted (an empty mask inverted), or switched off again.
        const auto paint = [this](const char *name, bool on) {
            const int row = Selector()->findText(QString::fromLatin1(name));
            ASSERT_GE(row, 0) << name;
            Selector()->setCurrentIndex(row);
            if (Child("SP_MaskActivate")->isChecked() != on)
                Click("SP_MaskActivate");
            if (on && !Selected().GetParam()->bOccupied)
                Click("SP_MaskInvert");
        };
        using Measure = double (*)(const SPicture &, const SPicture &);
        const struct {
            const char *name; // the list's text (no translator is installed)
            Measure measure;
            int direction; // +1 rises, -1 falls under the full mask
            // The first preset turns the picture grey: the colour of the unprocessed picture
            // is brought back under the effect, so that it has colour to change.
            bool onColour = false;
        } effects[] = {
            {"mask_standard_expose_pos", meanLuminance, +1},
            {"mask_standard_expose_neg", meanLuminance, -1},
            {"mask_standard_colorize_pos", meanColourfulness, +1, true},
            {"mask_standard_colorize_neg", meanColourfulness, -1, true},
            {"mask_standard_contrast_pos", luminanceSpread, +1},
            {"mask_standard_contrast_neg", luminanceSpread, -1},
            {"mask_standard_details_pos", localDetail, +1},
            {"mask_standard_details_neg", localDetail, -1},
            {"mask_standard_sharpen", localDetail, +1},
            {"mask_standard_beauty", localDetail, -1},
            {"mask_standard_originalblend", distanceToUnprocessed, -1},
            {"mask_standard_hueshift", hueDistanceToUnprocessed, -1},
        };
        ASSERT_EQ(Selector()->count(), int(std::size(effects)));
        for (const auto &effect : effects) {
            SCOPED_TRACE(effect.name);
            if (effect.onColour)
                paint("mask_standard_hueshift", true);
            const SPicture before = Shown();
            paint(effect.name, true);
            const SPicture painted = Shown();
            const double was = effect.measure(before, unprocessed), is = effect.measure(painted, unprocessed);
            EXPECT_EQ(is > was ? +1 : is < was ? -1 : 0, effect.direction) << was << " -> " << is;
            paint(effect.name, false);
            if (effect.onColour)
                paint("mask_standard_hueshift", false);
        }
        // The result the window closes with carries the brightening.
        paint("mask_standard_expose_pos", true);
    });
    int width = 0, height = 0;
    const uint16_t *current = m_Window->GetCurrentImage(&width, &height);
    ASSERT_NE(current, nullptr);
    EXPECT_GT(meanLuminance(SPicture::FromRGB16(current, width, height), SPicture()), resultBefore + 0.1);
}

// The gradient dialog shows the gradients' pictures, a chosen one fills the mask, and one
// that cannot be made is reported and changes nothing; another mask colour shows at once;
// the 1:1 button is usable only away from 1:1.
TEST_F(SePaWindowControls, GradientsMaskColourAndTheZoomButton)
{
    InPainter([&](QWidget *, CSePa_MaskControls *) {
        const CSePa_MaskDescription mask = Masks().GetSelectedMask();
        ASSERT_TRUE(mask.IsValid());
        ASSERT_FALSE(Selected().GetParam()->bActive);
        std::vector<QImage> pictures;
        WithDialogs(
            [&](QWidget *dialog) {
                for (int k = 1; k <= 56; ++k) {
                    auto *button =
                        dialog->findChild<QPushButton *>(QStringLiteral("Gradient%1").arg(k, 2, 10, QChar('0')));
                    ASSERT_NE(button, nullptr) << k;
                    pictures.push_back(button->icon().pixmap(button->iconSize()).toImage());
                }
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Gradient49")), Qt::LeftButton);
            },
            [&] { Click("SP_AddGradient"); });
        // 56 pictures of their own, each from black to white, shown at 80 pixels.
        ASSERT_EQ(pictures.size(), 56u);
        for (size_t k = 0; k < pictures.size(); ++k) {
            ASSERT_EQ(pictures[k].size(), QSize(80, 80)) << k + 1;
            int darkest = 255, lightest = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x) {
                    darkest = std::min(darkest, qGreen(pictures[k].pixel(x, y)));
                    lightest = std::max(lightest, qGreen(pictures[k].pixel(x, y)));
                }
            EXPECT_GT(lightest - darkest, 200) << k + 1;
            for (size_t other = 0; other < k; ++other)
                EXPECT_TRUE(pictures[k] != pictures[other]) << k + 1 << " and " << other + 1;
        }
        // Gradient 49, the largest centred ellipse: full in the middle, empty in the corners.
        TSePa_MaskBuffer &plane = Selected();
        const int width = plane.Width(), height = plane.Height();
        const quint16 *values = plane.GetDataAccess();
        EXPECT_GT(values[size_t(height / 2) * size_t(width) + size_t(width / 2)], 60000);
        EXPECT_LT(values[0], 10000);
        EXPECT_TRUE(plane.GetParam()->bActive);
        EXPECT_TRUE(plane.GetParam()->bOccupied);
        EXPECT_EQ(Masks().UndoCount(), 1);
        const std::vector<quint16> filled(values, values + size_t(width) * size_t(height));

        // Without the pictures no gradient can be made: the user is told, and the mask and
        // its history stay as they were.
        const QString theme = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("none"));
        QStringList told;
        WithDialogs(
            [&](QWidget *dialog) {
                if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                    told << box->text();
                    box->accept();
                } else if (auto *button = dialog->findChild<QPushButton *>(QStringLiteral("Gradient01"))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            },
            [&] { Click("SP_AddGradient"); });
        QIcon::setThemeName(theme);
        EXPECT_EQ(told, QStringList{QStringLiteral("Der Verlauf 1 konnte nicht erzeugt werden.")});
        values = Selected().GetDataAccess();
        EXPECT_EQ(std::vector<quint16>(values, values + filled.size()), filled);
        EXPECT_EQ(Masks().UndoCount(), 1);

        // Another mask colour recolours the mask over the picture at once.
        const QRect shown = m_pCanvas->GetDisplayRect();
        const QPoint middle = shown.center();
        const QColor yellow = CanvasPixel(middle);
        Click("SePa_MaskColorButton1");
        const QColor red = CanvasPixel(middle);
        EXPECT_GT(yellow.green(), red.green() + 40)
            << "yellow " << yellow.name().toStdString() << ", red " << red.name().toStdString();

        // The picture fitted into the view is smaller than 1:1; at 1:1 the button rests until
        // the zoom changes again.
        ASSERT_GT(m_pCanvas->GetZoomForMagnification(1.0f), m_pCanvas->GetZoom());
        EXPECT_TRUE(Enabled("SePa_Zoom1To1Button"));
        Click("SePa_Zoom1To1Button");
        EXPECT_FALSE(Enabled("SePa_Zoom1To1Button"));
        QWheelEvent wheel(QPointF(middle), QPointF(m_pCanvas->mapToGlobal(middle)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pCanvas, &wheel);
        EXPECT_TRUE(Enabled("SePa_Zoom1To1Button"));
    });
}

// The composite, texture and colorize controls are usable only where they act; the
// perspective pick sets the perspective and its button rises again; the help lines show
// during the pick as their buttons say.
TEST_F(SePaWindowControls, TypePagesAndThePerspectivePick)
{
    InPainter(
        [&](QWidget *, CSePa_MaskControls *) {
            // As on a screen of 1778 pixels, where the picture is shown large enough for the
            // perspective help lines.
            m_pModal->setFixedSize(1600, 1080);
            QApplication::processEvents();
            // Composite: nothing but the picture's thumbnail without a picture.
            Click("SP_ModeComposite");
            EXPECT_FALSE(Enabled("SePaCompositeImage")) << "its page is hidden while the mask is off";
            SwitchOn();
            EXPECT_TRUE(Enabled("SePaCompositeImage"));
            for (const char *control :
                 {"Zoom", "Aspect", "Luminance", "SP_Tiling", "SP_AspectLock", "SP_ComposingMirror"})
                EXPECT_FALSE(Enabled(control)) << control;
            CSePa_MaskParam &composite = Masks().GetTypeParam(Masks().GetSelectedMask());
            composite.strCOM_ImagePath = QStringLiteral("sky.png");
            m_pPanel->Update(0);
            for (const char *control :
                 {"Zoom", "Aspect", "Luminance", "SP_Tiling", "SP_AspectLock", "SP_ComposingMirror"})
                EXPECT_TRUE(Enabled(control)) << control;
            Click("SP_AspectLock");
            EXPECT_TRUE(composite.bCOM_AutoAspect);
            EXPECT_FALSE(Enabled("Aspect")) << "the aspect follows the picture";
            EXPECT_TRUE(Enabled("Zoom"));

            // Colorize: the colour reset only away from grey.
            Click("SP_ModeColorize");
            SwitchOn();
            EXPECT_FALSE(Enabled("SePaColorizeReset"));
            Masks().GetTypeParam(Masks().GetSelectedMask()).ColCOLORIZE_DstColor = QColor(200, 80, 40);
            m_pPanel->Update(0);
            EXPECT_TRUE(Enabled("SePaColorizeReset"));
            Click("SePaColorizeReset");
            EXPECT_FALSE(Enabled("SePaColorizeReset"));

            // Texture: the sliders and the pick buttons wait for a texture.
            Click("SP_ModeTexture");
            SwitchOn();
            for (const char *control : {"Scale", "PerspectiveH", "SP_PickVerHorizon", "SP_PickHorHorizon",
                                        "SP_ShowVerHorizon", "SePaTextureQuality"})
                EXPECT_FALSE(Enabled(control)) << control;
            auto *central = m_pModal->findChild<CSePa_CentralControls *>();
            Click("SePaTextureSelector");
            ASSERT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageSelector);
            QTest::mouseClick(central->GetSelector()->Thumbnail(5), Qt::LeftButton);
            CSePa_MaskParam &texture = Masks().GetTypeParam(Masks().GetSelectedMask());
            ASSERT_EQ(texture.iTXT_TextureIdx, 805);
            for (const char *control :
                 {"Scale", "PerspectiveH", "SP_PickVerHorizon", "SP_PickHorHorizon", "SePaTextureQuality"})
                EXPECT_TRUE(Enabled(control)) << control;
            // The help lines fit only a picture shown larger than 300 pixels on its short side.
            const QRect shown = m_pCanvas->GetDisplayRect();
            ASSERT_GT(std::min(shown.width(), shown.height()), 300);
            EXPECT_TRUE(Enabled("SP_ShowVerHorizon"));

            // A horizontal pick: the panel waits, a click on the picture sets the perspective
            // and the pick button rises.
            const QPoint target(shown.left() + shown.width() / 4, shown.center().y());
            const auto pick = [&](bool helpLines) {
                if (Child("SP_ShowVerHorizon")->isChecked() != helpLines)
                    Click("SP_ShowVerHorizon");
                EXPECT_EQ(Child("SP_ShowVerHorizon")->isChecked(), helpLines);
                Click("SP_PickVerHorizon");
                EXPECT_EQ(central->GetPerspectivePickMode(), 1);
                EXPECT_FALSE(m_pPanel->isEnabled());
                Move(target);
                const QImage drawn = m_pCanvas->grab().toImage();
                QTest::mouseClick(m_pCanvas, Qt::LeftButton, Qt::NoModifier, target);
                EXPECT_EQ(central->GetPerspectivePickMode(), 0);
                EXPECT_TRUE(m_pPanel->isEnabled());
                EXPECT_FALSE(Child("SP_PickVerHorizon")->isChecked()) << "the button rises after the pick";
                return drawn;
            };
            const QImage withLines = pick(true);
            // A click at a quarter of the width: a perspective a little below neutral.
            EXPECT_NEAR(texture.fTXT_PerspectiveHRel, 0.25f - 0.25f * 0.25f, 0.01f);
            const QImage withoutLines = pick(false);
            EXPECT_TRUE(withLines != withoutLines) << "the help lines are drawn while their button is down";
            // Away from the pick line and its help lines, both pictures agree.
            EXPECT_EQ(withLines.pixel(shown.right() - 2, shown.top() + 2),
                      withoutLines.pixel(shown.right() - 2, shown.top() + 2));
        },
        640, 480);
}

// The paint bar's sliders return to the selected mask's own defaults on a double click, and
// a single dab of a soft brush leaves the result as a whole recalculation would.
TEST_F(SePaWindowControls, PaintBarDefaultsAndASingleSoftDab)
{
    InPainter(
        [&](QWidget *modal, CSePa_MaskControls *) {
            const int beauty = Selector()->findText(QStringLiteral("mask_standard_beauty"));
            ASSERT_GE(beauty, 0);
            Selector()->setCurrentIndex(beauty);
            auto *bar = modal->findChild<CSePa_PaintControls *>();
            ASSERT_NE(bar, nullptr);
            Click("PaintMode0"); // a brush mode shows the brush's sliders
            const struct {
                const char *slider;
                int value; // the beauty mask's default
            } sliders[] = {{"BrushSize", 750}, {"Opacity", 50}, {"EdgeDetect", 65}, {"Softness", 100}};
            for (const auto &c : sliders) {
                auto *slider = Child<GUI::CSlider>(c.slider);
                slider->SetValue(c.value == 50 ? 20 : 50);
                DoubleClickHandle(slider);
                EXPECT_EQ(slider->GetValue(), c.value) << c.slider;
            }
            EXPECT_FLOAT_EQ(bar->GetCurrentParam().Values().m_fSoftnessRel, 1.0f);

            // The brightening mask, switched on, under one dab of a soft brush.
            Selector()->setCurrentIndex(Selector()->findText(QStringLiteral("mask_standard_expose_pos")));
            SwitchOn();
            Click("PaintMode0");
            SSePa_PaintValues &brush = bar->GetCurrentParam().Values();
            brush.m_fBrushSizeRel = 1.0f;
            brush.m_fSoftnessRel = 1.0f;
            brush.m_fEdgeDetectRel = 0.0f;
            brush.m_fOpacityRel = 1.0f;
            const QRect shown = m_pCanvas->GetDisplayRect();
            const QPoint at = shown.center();
            Move(at);
            QTest::mousePress(m_pCanvas, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(m_pCanvas, Qt::LeftButton, Qt::NoModifier, at);
            CSePa_Painter &painter = g_pSelectivePainter->GetPainter();
            ASSERT_EQ(painter.GetDabCount(), 1u);
            const QImage afterDab = m_pCanvas->GetImage().copy();
            SSePa_BrushDab whole;
            painter.CalcResult(whole);
            m_pCanvas->UpdateImage();
            EXPECT_TRUE(afterDab == m_pCanvas->GetImage()) << "the dab's recalculation covers all it painted";
        },
        320, 240);
}

TEST_F(SePaWindowControls, WithoutABrushTheBarSaysHowToPaintAndAStrokeMovesOnlyTheView)
{
    InPainter([&](QWidget *modal, CSePa_MaskControls *) {
        auto *hint = Child<QLabel>("PaintModeHint");
        auto *size = Child<GUI::CSlider>("BrushSize");
        const auto tr = [](const char *text) { return QCoreApplication::translate("CSePa_PaintControls", text); };
        // The brightening mask chosen from the list, as a new user does, and no brush yet.
        Selector()->setCurrentIndex(Selector()->findText(QStringLiteral("mask_standard_expose_pos")));
        QApplication::processEvents();
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), tr("Zum Malen links einen Pinsel wählen"));
        EXPECT_FALSE(size->isVisible());
        // A stroke over the canvas paints nothing then.
        QWindow *window = modal->windowHandle();
        const QRect shown = m_pCanvas->GetDisplayRect();
        const QPoint from = m_pCanvas->mapTo(modal, shown.center() - QPoint(20, 0));
        const QPoint to = m_pCanvas->mapTo(modal, shown.center() + QPoint(20, 0));
        const auto stroke = [&] {
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            QTest::mouseMove(window, to);
            QTest::mouseRelease(window, Qt::LeftButton, {}, to);
            QApplication::processEvents();
        };
        stroke();
        EXPECT_FALSE(Selected().GetParam()->bOccupied);

        // The first brush: its sliders take the hint's place, and the stroke paints and
        // switches the mask on.
        qm_test::ClickInWindow(Child("PaintMode0"));
        EXPECT_FALSE(hint->isVisible());
        EXPECT_TRUE(size->isVisible());
        stroke();
        EXPECT_TRUE(Selected().GetParam()->bOccupied);
        EXPECT_TRUE(Selected().GetParam()->bActive);
        EXPECT_TRUE(Child("SP_MaskActivate")->isChecked());
    });
}

} // namespace painter_window_controls_test
