// A bracketed series written from the shown image of the real main window: the user's
// three choices in their boxes, the files' names, their exposure values or gamma
// curves, and the hand-over to the external editor.

#include "window_fixture.h"

#include "box_script.h"
#include "send_to_support.h"

#include "app/foundation/modal_helpers.h"
#include "support/quietly.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"

#include <cmath>

namespace main_window_series_from_image_test {

// The captions of the three choice boxes belong to the CExposureSeries context. Looked up through
// T, they could come back untranslated and match no button.
QString S(const char *text)
{
    return QCoreApplication::translate("CExposureSeries", text);
}

// Serves the texts of the window itself: the menu command and the answers to the question about
// the editor.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// SetUp already opens the window with a single exposure, since the series is made from the shown
// image and not from several photographs. Each test then passes a path and the box answers to
// Create.
class MainWindowSeriesFromImage : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set before Open(), so the window starts without the preview. The test that needs the
        // preview has to open a second window.
        CProgramState::Instance()->m_bPreviewMode = false;
        m_sFolder = m_Temp.Path(QStringLiteral("series"));
        QDir().mkpath(m_sFolder);
        SetOptions({{QStringLiteral("external/editor"), m_Editor.Program()}});
        m_Window = Open();
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, m_Temp.Path(QStringLiteral("IMG_0101.tif"))));
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // The answers are used in the order of the boxes: number of images, range, kind, then whether
    // to start the editor. The script lives through the whole call, and the returned list tells a
    // test how many boxes appeared.
    QStringList Create(const QString &path, const QStringList &answers)
    {
        qm_test::BoxScript script(answers);
        testing::internal::CaptureStdout();
        m_Window->createExposureSeries(path);
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return script.Shown();
    }

    qm_test::TemporaryFolderOfTheTest m_Temp;
    qm_test::RecordingEditor m_Editor{QDir::currentPath(), QStringLiteral("series editor")};
    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sFolder;
};

TEST_F(MainWindowSeriesFromImage, ExposureValuesRunFromMinusToPlusTheRange)
{
    int width = 0, height = 0;
    const uint16_t *source = m_Window->GetSeriesImage(&width, &height);
    ASSERT_NE(source, nullptr);
    // Copied before Create, so the comparison does not depend on what the window does with its own
    // buffer meanwhile.
    const std::vector<uint16_t> original(source, source + size_t(width) * height * 3);

    const QStringList shown = Create(m_sFolder + QStringLiteral("/photo.tiff"),
                                     {S("Drei"), S("(-2 .. 0 EV .. +2)"), S("Belichtung (EV)"), T("Nein")});
    // Three choices plus the question about the editor.
    ASSERT_EQ(shown.size(), 4);
    // The expected pairs lie on param = 0.5 + EV / 20: -2 gives 0.4, 0 gives 0.5 and 2 gives 0.6.
    for (const char *line : {"Creating EV: -2.000000 -> param: 0.400000", "Creating EV: 0.000000 -> param: 0.500000",
                             "Creating EV: 2.000000 -> param: 0.600000"})
        EXPECT_TRUE(m_sOutput.contains(QLatin1String(line))) << line << "\n" << m_sOutput.toStdString();

    // Darkest first; the middle one is the image itself.
    double means[3] = {};
    for (int n = 0; n < 3; ++n) {
        const QString file = m_sFolder + QStringLiteral("/photo_0%1.tiff").arg(n + 1);
        const qm_test::Bitmap bitmap = qm_test::loadByContent(file);
        ASSERT_TRUE(bitmap) << file.toStdString();
        ASSERT_EQ(FreeImage_GetWidth(bitmap.get()), unsigned(width));
        // These are sums that are never divided. All three images have the same number of pixels,
        // so the sums rank them just as the means would.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                means[n] += qm_test::bitmapChannel(bitmap.get(), x, y, 1);
        if (n == 1) {
            // 0 EV has to leave the 16-bit values untouched, hence exact equality on every seventh
            // pixel of row 10.
            for (int x = 0; x < width; x += 7) {
                EXPECT_EQ(qm_test::bitmapChannel(bitmap.get(), x, 10, 0), original[(size_t(10) * width + x) * 3]);
            }
        }
    }
    EXPECT_LT(means[0], means[1]);
    EXPECT_LT(means[1], means[2]);
    EXPECT_TRUE(m_Editor.NotStarted()) << "answered no";
}

TEST_F(MainWindowSeriesFromImage, GammaCurvesAndElevenNames)
{
    int width = 0, height = 0;
    const uint16_t *source = m_Window->GetSeriesImage(&width, &height);
    ASSERT_NE(source, nullptr);
    const std::vector<uint16_t> original(source, source + size_t(width) * height * 3);

    Create(m_sFolder + QStringLiteral("/curve.tiff"),
           {S("Drei"), S("(-1 .. 0 EV .. +1)"), S("Gamma Korrektur"), T("Nein")});
    // s = sqrt(t): the gammas 2, (1 - sqrt 0.5) x 2 + sqrt 0.5 x 0.5 and 0.5.
    const float middle = (1.0f - std::sqrt(0.5f)) * 2.0f + std::sqrt(0.5f) * 0.5f;
    // The values are scaled to 0..1 before the power, so a gamma above 1 darkens: 0.5 becomes 0.25
    // with gamma 2 and about 0.71 with gamma 0.5. That puts the darkest file first.
    const float gammas[3] = {2.0f, middle, 0.5f};
    // Checks the test's own formula: 0.293 * 2 + 0.707 * 0.5 is about 0.939.
    EXPECT_NEAR(middle, 0.939f, 0.001f);
    for (int n = 0; n < 3; ++n) {
        const qm_test::Bitmap bitmap = qm_test::loadByContent(m_sFolder + QStringLiteral("/curve_0%1.tiff").arg(n + 1));
        ASSERT_TRUE(bitmap);
        for (int x = 0; x < width; x += 5) {
            const uint16_t v = original[(size_t(20) * width + x) * 3 + 2];
            // The cast cuts off the fraction, and the comparison is exact, so the program must not
            // round. For v = 16384, gamma 0.5 gives 32767.75 and therefore 32767, where rounding
            // would give 32768.
            const uint16_t expected = uint16_t(std::pow(float(v) / 65535.0f, gammas[n]) * 65535.0f);
            EXPECT_EQ(qm_test::bitmapChannel(bitmap.get(), x, 20, 2), expected) << n << " at " << x;
        }
    }

    Create(m_sFolder + QStringLiteral("/many.jpg"), {S("Elf"), S("(-6 .. 0 EV .. +6)"), S("Gamma Korrektur"), T("Ja")});
    QStringList expected;
    for (int n = 1; n <= 11; ++n) {
        // Padding to two digits gives 01 to 11. The "_0%1" pattern used for three files would turn
        // the eleventh into 011.
        const QString file = m_sFolder + QStringLiteral("/many_%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        // The editor is expected to receive native separators, which differ from Qt's slashes on
        // Windows.
        expected << QDir::toNativeSeparators(file);
    }
    EXPECT_EQ(m_Editor.ArgumentList(), expected) << "the editor gets every file, darkest first";
}

TEST_F(MainWindowSeriesFromImage, CancelInAnyBoxWritesNothing)
{
    // Each script cancels one box later than the one before: at the number, at the range, at the
    // kind.
    const QStringList scripts[] = {
        {S("Abbrechen")},
        {S("Fünf"), S("Abbrechen")},
        {S("Fünf"), S("(-4 .. 0 EV .. +4)"), S("Abbrechen")},
    };
    for (const QStringList &answers : scripts) {
        SCOPED_TRACE(answers.join(QLatin1Char(',')).toStdString());
        // As many boxes as answers means that no further box followed the cancelled one.
        EXPECT_EQ(Create(m_sFolder + QStringLiteral("/none.tiff"), answers).size(), answers.size());
        EXPECT_TRUE(QDir(m_sFolder).entryList(QDir::Files).isEmpty());
    }
}

// The first series of all is offered beside the photograph, never in the program's folder;
// later ones where the user last saved.
TEST_F(MainWindowSeriesFromImage, TheFileDialogOpensBesideThePictureFirst)
{
    QAction *command = nullptr;
    // The command is found by its translated menu text, so rewording the menu entry requires the
    // same change here.
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == T("Belichtungsreihe erzeugen..."))
            command = action;
    ASSERT_NE(command, nullptr);
    // Triggers the menu command and returns the folder in which the file dialog opened, or an
    // empty string if none appeared. With choose false the dialog is cancelled once its folder is
    // noted.
    const auto create = [&](bool choose) {
        QStringList answers{S("Drei"), S("(-1 .. 0 EV .. +1)"), S("Belichtung (EV)"), T("Nein")};
        QString folder;
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // Read before selectFile, which moves the dialog to the folder of the path it is
                // given.
                folder = dialog->directory().absolutePath();
                if (!choose) {
                    static_cast<QDialog *>(dialog)->reject();
                    return;
                }
                dialog->selectFile(m_sFolder + QStringLiteral("/chosen.tiff"));
                static_cast<QDialog *>(dialog)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // Each message box uses up one answer. A box whose caption matches no button is
                // rejected below, so that the command can return instead of waiting.
                const QString caption = answers.isEmpty() ? QString() : answers.takeFirst();
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == caption) {
                        button->click();
                        return;
                    }
                box->reject();
            }
        });
        qm_test::Quietly([&] { command->trigger(); });
        return folder.toStdString();
    };
    EXPECT_EQ(create(true), QFileInfo(m_Temp.Path(QStringLiteral("IMG_0101.tif"))).absolutePath().toStdString());
    EXPECT_TRUE(QFile::exists(m_sFolder + QStringLiteral("/chosen_01.tiff")));
    // Relies on the save above, which made m_sFolder the last folder used. Only the proposed
    // folder matters now, so nothing is chosen.
    EXPECT_EQ(create(false), m_sFolder.toStdString());
}

// The ending follows the number, so "plain" becomes plain_01.tiff and not plain.tiff_01.
TEST_F(MainWindowSeriesFromImage, ANameWithoutExtensionIsWrittenAsTiff)
{
    // A dot in a folder name is no extension either.
    const QString folder = m_sFolder + QStringLiteral("/v1.2");
    QDir().mkpath(folder);
    Create(folder + QStringLiteral("/plain"), {S("Drei"), S("(-1 .. 0 EV .. +1)"), S("Belichtung (EV)"), T("Nein")});
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/plain_0%1.tiff").arg(n))) << n;
}

TEST_F(MainWindowSeriesFromImage, InPreviewModeTheSeriesIsWrittenAtFullSize)
{
    // SetUp opened this window without the preview. It is closed before the mode and the factor
    // change, and the new one opens with both in place.
    m_Window.reset();
    CProgramState::Instance()->m_bPreviewMode = true;
    MP_UI_SetPreviewScalingFactor(0.5f);
    m_Window = Open();
    testing::internal::CaptureStdout();
    // The preview divisor 2 matches the factor 0.5 set above.
    m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 2, m_Temp.Path(QStringLiteral("IMG_0101.tif"))));
    testing::internal::GetCapturedStdout();

    Create(m_sFolder + QStringLiteral("/full.tif"),
           {S("Drei"), S("(-1 .. 0 EV .. +1)"), S("Gamma Korrektur"), T("Nein")});
    // Reset before the first assertion that can end the test, because this fixture's TearDown does
    // not restore the factor.
    MP_UI_SetPreviewScalingFactor(1.0f);
    const qm_test::Bitmap bitmap = qm_test::loadByContent(m_sFolder + QStringLiteral("/full_02.tif"));
    ASSERT_TRUE(bitmap);
    // At the preview's factor the width would be 48.
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 96u);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 64u);
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "back in preview mode";
}

} // namespace main_window_series_from_image_test
