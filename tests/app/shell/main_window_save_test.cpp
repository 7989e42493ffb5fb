// Saving in the real main window over a loaded photograph, as a user does it: the question
// before a file is replaced, asked about the final name (the photograph itself named as
// such), the crop window's scale-and-save step after an earlier crop, a picture larger
// than its preview read and saved at its own size, and a project reset that comes while
// the scale-and-save window is open.

#include "box_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/shell/send_to_support.h"
#include "app/tools/crop_test_support.h"
#include "support/quietly.h"
#include "support/window_input.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "tools/crop_label.h"
#include "tools/crop_window.h"
#include "tools/scale_save_window.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <functional>

namespace main_window_save_test
{

constexpr int kPhotoWidth = 400, kPhotoHeight = 300;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

QString SaveQuestionText(const char *text)
{
    return QCoreApplication::translate("GUI", text);
}

// A colour photograph as a camera would leave it: an 8-bit JPEG.
void WriteColourJpeg(const QString &path)
{
    const qm_test::Bitmap wide =
        qm_test::rgb16Bitmap(qm_test::gradientImage(kPhotoWidth, kPhotoHeight), kPhotoWidth, kPhotoHeight);
    const qm_test::Bitmap narrow(FreeImage_ConvertTo24Bits(wide.get()));
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, narrow.get(), QFile::encodeName(path).constData(), 90));
}

QSize PictureSize(const QString &path)
{
    const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
    return bitmap ? QSize(int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get()))) : QSize();
}

class MainWindowSave : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        MP_UI_SetPreviewScalingFactor(1.0f);
        m_sFolder = QDir::current().absoluteFilePath(QStringLiteral("photos"));
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        m_sPhoto = m_sFolder + QStringLiteral("/small3.jpg");
        WriteColourJpeg(m_sPhoto);
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        m_Window->resize(1600, 1000);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(m_sPhoto, true); }));
        // The program takes a small photograph to 500 pixels on its short side.
        const CExposureSeries *series = m_Window->GetExposureSeries();
        ASSERT_NE(series, nullptr);
        m_Size = QSize(int(series->m_iWidth), int(series->m_iHeight));
        ASSERT_EQ(m_Size.height(), 500);
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    static COptionsModel &Options() { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text, true); }

    // Runs the command; its file dialog is answered with the name in the photographs'
    // folder and the filter, and cancelled when it shows again (after "Nein"). The
    // question before a file is replaced is answered with replace; the questions asked.
    QStringList Save(const char *command, const QString &name, const QString &filter, bool replace,
                     int *dialogs = nullptr)
    {
        const qm_test::OverwriteQuestionAnswer answer(replace);
        int shown = 0;
        {
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
                if (shown++ > 0) {
                    static_cast<QDialog *>(dialog)->reject();
                    return;
                }
                if (!filter.isEmpty())
                    dialog->selectNameFilter(filter);
                dialog->selectFile(m_sFolder + QLatin1Char('/') + name);
                static_cast<QDialog *>(dialog)->accept();
            });
            qm_test::Quietly([&] { Command(command)->trigger(); });
        }
        if (dialogs)
            *dialogs = shown;
        return answer.Questions();
    }

    QString Path(const char *name) const { return m_sFolder + QLatin1Char('/') + QLatin1String(name); }

    // Saves the result as a 16-bit TIFF of the name in the photographs' folder; the crop
    // window is handled by inCrop, the scale-and-save window by inScale. The number of
    // file dialogs shown.
    int SaveThroughCropWindow(const std::function<void()> &inCrop, const std::function<void()> &inScale,
                              const QString &name)
    {
        auto *crop = m_Window->findChild<CCropWindow *>();
        int dialogs = 0;
        {
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (modal == crop) {
                    inCrop();
                } else if (modal == crop->ScaleAndSaveWindow()) {
                    inScale();
                } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                    ++dialogs;
                    dialog->selectNameFilter(QStringLiteral("TIFF 16-Bit (*.tiff)"));
                    dialog->selectFile(m_sFolder + QLatin1Char('/') + name);
                    static_cast<QDialog *>(dialog)->accept();
                }
            });
            qm_test::Quietly([&] { Command("Ergebnisbild speichern...")->trigger(); });
        }
        return dialogs;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sFolder;
    QString m_sPhoto;
    QSize m_Size;
};

TEST_F(MainWindowSave, AFileIsReplacedOnlyWhenTheUserSaysSoAndThePhotographIsNamedAsSuch)
{
    Options().Values().autoSaveImageCropWindow = false;
    const QString jpeg = QStringLiteral("Jpeg 8-Bit (*.jpg)");
    const QByteArray photo = qm_test::FileBytes(m_sPhoto);
    const QString yourPicture = SaveQuestionText("Dies ist das Bild, an dem Sie gerade arbeiten:");

    // "small3" with the JPEG filter is the photograph: the question says so, and "Nein"
    // leaves it as it was and offers the dialog again for another name.
    int dialogs = 0;
    QStringList questions = Save("Ergebnisbild speichern...", QStringLiteral("small3"), jpeg, false, &dialogs);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(yourPicture)) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(m_sPhoto)) << questions[0].toStdString();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(qm_test::FileBytes(m_sPhoto), photo);
    // Typed with its ending, it is asked about once, not by the file dialog as well.
    questions = Save("Ergebnisbild speichern...", QStringLiteral("small3.jpg"), jpeg, false);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(qm_test::folderEntries(m_sFolder), QStringList{QStringLiteral("small3.jpg")});
    EXPECT_EQ(qm_test::FileBytes(m_sPhoto), photo);

    // "Ja" replaces it with the result.
    questions = Save("Ergebnisbild speichern...", QStringLiteral("small3"), jpeg, true, &dialogs);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(qm_test::FileBytes(m_sPhoto), photo);
    EXPECT_EQ(PictureSize(m_sPhoto), m_Size);

    // Another file of the folder is asked about without being called the photograph; a new
    // name asks nothing.
    const QString other = Path("other.tif");
    qm_test::writeBytes(other, "someone else's");
    questions = Save("Ergebnisbild speichern...", QStringLiteral("other"), QStringLiteral("TIF 8-Bit (*.tif)"), false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(questions[0].contains(yourPicture));
    EXPECT_TRUE(questions[0].contains(other)) << questions[0].toStdString();
    EXPECT_EQ(qm_test::FileBytes(other), QByteArray("someone else's"));
    questions = Save("Ergebnisbild speichern...", QStringLiteral("other"), QStringLiteral("TIF 8-Bit (*.tif)"), true);
    EXPECT_EQ(PictureSize(other), m_Size);
    EXPECT_TRUE(Save("Ergebnisbild speichern...", QStringLiteral("new"), QStringLiteral("TIFF 16-Bit (*.tiff)"), false)
                    .isEmpty());
    EXPECT_EQ(PictureSize(Path("new.tiff")), m_Size);

    // A project saved under a name it has already: "Nein" keeps the earlier project file.
    EXPECT_TRUE(Save("Projekt speichern unter...", QStringLiteral("work"), QString(), false).isEmpty());
    const QString project = Path("work.quillmereProject");
    const QByteArray saved = qm_test::FileBytes(project);
    ASSERT_FALSE(saved.isEmpty());
    qm_test::writeBytes(project, "the earlier project");
    questions = Save("Projekt speichern unter...", QStringLiteral("work"), QString(), false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(project)) << questions[0].toStdString();
    EXPECT_EQ(qm_test::FileBytes(project), QByteArray("the earlier project"));
}

// The crop window opens on the picture's own ratio; with a ratio chosen, a fast drag of
// an edge at the window leaves the frame in that ratio, and the file has the frame's
// pixels.
TEST_F(MainWindowSave, AFrameInAChosenRatioIsWhatIsSaved)
{
    auto *crop = m_Window->findChild<CCropWindow *>();
    ASSERT_NE(crop, nullptr);
    const CCropLabel::CSelection &selection = *crop->Label()->Selection();
    std::vector<int> frame;
    QString status, valueText, fill;
    int openedOn = -1;
    float openedAspect = 0.0f;
    int dialogs = 0;
    {
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                ++dialogs;
                dialog->selectNameFilter(QStringLiteral("TIFF 16-Bit (*.tiff)"));
                dialog->selectFile(m_sFolder + QStringLiteral("/square"));
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
            ASSERT_EQ(modal, crop);
            auto *combo = crop->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
            openedOn = combo->currentData().value<CAspectRatio::ERatios>();
            openedAspect = crop->CropData().fAspect;
            valueText = crop->findChild<QDoubleSpinBox *>(QStringLiteral("CropAspectValueA"))->text();
            combo->setCurrentIndex(combo->findData(QVariant::fromValue(CAspectRatio::eMEDIUM_CLASSIC)));
            // The right edge pulled far to the left in one move, as a fast hand does.
            QWindow *window = crop->windowHandle();
            const QPoint grip = crop->Label()->mapTo(crop, selection.m_apHandles[7]->m_ptPosition);
            QTest::mouseMove(window, grip);
            QTest::mousePress(window, Qt::LeftButton, {}, grip);
            QTest::mouseMove(window, grip - QPoint(120, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, grip - QPoint(120, 0));
            const Helper::CBoundedRect &r = selection.m_rectSelection;
            frame = {r.Left(), r.Top(), r.Right(), r.Bottom()};
            status = crop->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
            qm_test::ClickInWindow(crop->findChild<QPushButton *>(QStringLiteral("CropSaveButton")));
        });
        qm_test::Quietly([&] { Command("Ergebnisbild speichern...")->trigger(); });
    }
    EXPECT_EQ(openedOn, CAspectRatio::eFREE_AB_FIXED);
    EXPECT_NEAR(openedAspect, float(m_Size.width()) / float(m_Size.height()), 1e-5f);
    EXPECT_EQ(valueText, QStringLiteral("----"));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_NEAR(frame[2] - frame[0], frame[3] - frame[1], 1) << "square when the button is let go";
    const QSize saved = PictureSize(Path("square.tiff"));
    EXPECT_NEAR(saved.width(), saved.height(), 1);
    EXPECT_TRUE(status.startsWith(QStringLiteral("%1 x %2 ").arg(saved.width()).arg(saved.height())))
        << status.toStdString() << " saved " << saved.width() << " x " << saved.height();
}

TEST_F(MainWindowSave, AKeptCropIsScaledInItsOwnShapeAndAResetClosesTheScaleWindow)
{
    auto *crop = m_Window->findChild<CCropWindow *>();
    ASSERT_NE(crop, nullptr);
    CScaleAndSaveWindow *scale = crop->ScaleAndSaveWindow();
    CCropLabel::CSelection &selection = *crop->Label()->Selection();
    const auto click = [&](const char *button) { crop->findChild<QPushButton *>(QLatin1String(button))->click(); };
    // The scale-and-save window runs inside the crop window's run: opened once this
    // action has returned.
    const auto openScale = [&] { QTimer::singleShot(0, crop, [&] { click("CropScaleAndSaveButton"); }); };

    // 1. The left half kept.
    SaveThroughCropWindow(
        [&] {
            // A free selection, away from the image's own ratio the window opens on.
            crop->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"))->setCurrentIndex(0);
            const Helper::CBoundedRect &bounds = selection.m_rectBounds;
            qm_test::CropDragHandle(crop, 6, QPoint((bounds.Right() - bounds.Left()) / 2, 0));
            click("CropSaveButton");
        },
        [] {}, QStringLiteral("half"));
    const QSize half = PictureSize(Path("half.tiff"));
    ASSERT_NEAR(half.width(), m_Size.width() / 2, 2);
    ASSERT_EQ(half.height(), m_Size.height());

    // 2. The whole picture chosen again: the crop taken over before stays, the status and
    // the scale-and-save window go by it, and a quarter of the area is that crop at half
    // its sides, not squeezed into the whole picture's shape.
    QString status;
    SaveThroughCropWindow(
        [&] {
            QTest::mouseDClick(crop->Label(), Qt::LeftButton, Qt::NoModifier, selection.m_apHandles[8]->m_ptPosition);
            crop->OnUpdate(CCropWindow::eUPDATE_CONTROLS);
            EXPECT_FALSE(selection.HasCrop());
            status = crop->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
            openScale();
        },
        [&] {
            auto *presets = scale->findChild<QComboBox *>(QStringLiteral("ScalePresets"));
            presets->setCurrentIndex(presets->findData(QVariant::fromValue(CScaleAndSaveWindow::EScalePreset(38))));
            scale->findChild<QPushButton *>(QStringLiteral("ScaleSaveButton"))->click();
        },
        QStringLiteral("quarter"));
    EXPECT_TRUE(status.startsWith(QStringLiteral("%1 x %2 ").arg(half.width()).arg(half.height())))
        << status.toStdString();
    EXPECT_EQ(PictureSize(Path("quarter.tiff")), QSize((half.width() + 1) / 2, half.height() / 2));

    // 3. A project reset while the scale-and-save window is open closes it before the crop
    // window, and nothing is saved.
    const QStringList before = qm_test::folderEntries(m_sFolder);
    bool scaleOpenAfterReset = true, cropOpenAfterReset = true;
    const int dialogs = SaveThroughCropWindow([&] { openScale(); },
                                              [&] {
                                                  const qm_test::BoxScript keep({T("Nein")});
                                                  Command("Startseite")->trigger();
                                                  scaleOpenAfterReset = scale->isVisible();
                                                  cropOpenAfterReset = crop->isVisible();
                                              },
                                              QStringLiteral("after reset"));
    EXPECT_FALSE(scaleOpenAfterReset);
    EXPECT_FALSE(cropOpenAfterReset);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(qm_test::folderEntries(m_sFolder), before);
}

// A picture larger than its preview, whose preview's sides are rounded: the crop window
// opens on the picture's own ratio and reads the whole picture as its own size, the
// scale-and-save step at 100 % saves it at that size, and a part cut in that ratio is
// saved as the size the status gives, with the picture's pixels there.
TEST_F(MainWindowSave, AWholePictureReadsAndSavesAsItsOwnSizeAndAPartAsTheSizeShown)
{
    constexpr int W = 2400, H = 1800;
    Options().Values().autoSaveImagePreviewMode = true;
    const QString photo = Path("large.png");
    qm_test::writePng16(photo, qm_test::gradientImage(W, H), W, H);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(photo, true); }));
    const CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(W, H));
    ASSERT_NE(series->m_iWidthPrev * H, series->m_iHeightPrev * W) << "a preview of another shape";

    auto *crop = m_Window->findChild<CCropWindow *>();
    ASSERT_NE(crop, nullptr);
    CScaleAndSaveWindow *scale = crop->ScaleAndSaveWindow();
    const CCropLabel::CSelection &selection = *crop->Label()->Selection();
    const auto statusText = [crop] { return crop->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text(); };
    const auto field = [scale](const char *name) { return scale->findChild<QSpinBox *>(QLatin1String(name)); };

    QString wholeStatus;
    QSize sourceShown;
    SaveThroughCropWindow(
        [&] {
            wholeStatus = statusText();
            // The scale-and-save window runs inside the crop window's run.
            QTimer::singleShot(0, crop, [crop] {
                qm_test::ClickInWindow(crop->findChild<QPushButton *>(QStringLiteral("CropScaleAndSaveButton")));
            });
        },
        [&] {
            sourceShown = QSize(field("ScaleWidth")->value(), field("ScaleHeight")->value());
            qm_test::ClickInWindow(field("ScalePercent"));
            qm_test::KeyInWindow(scale, Qt::Key_A, Qt::ControlModifier);
            qm_test::TypeInWindow(scale, QStringLiteral("100"));
            qm_test::KeyInWindow(scale, Qt::Key_Return);
            qm_test::ClickInWindow(scale->findChild<QPushButton *>(QStringLiteral("ScaleSaveButton")));
        },
        QStringLiteral("whole"));
    EXPECT_EQ(wholeStatus, QStringLiteral("2400 x 1800  Pixel  (4.32 Megapixel)"));
    EXPECT_EQ(sourceShown, QSize(W, H));
    const qm_test::Bitmap whole = qm_test::loadByContent(Path("whole.tiff"));
    ASSERT_TRUE(whole);
    ASSERT_EQ(QSize(int(FreeImage_GetWidth(whole.get())), int(FreeImage_GetHeight(whole.get()))), QSize(W, H));

    // The right edge pulled to the left at the window: the frame keeps the picture's ratio.
    QString partStatus;
    SCropData shown;
    SaveThroughCropWindow(
        [&] {
            QWindow *window = crop->windowHandle();
            const QPoint grip = crop->Label()->mapTo(crop, selection.m_apHandles[7]->m_ptPosition);
            const QPoint to = grip - QPoint((selection.m_rectBounds.Right() - selection.m_rectBounds.Left()) / 3, 0);
            QTest::mouseMove(window, grip);
            QTest::mousePress(window, Qt::LeftButton, {}, grip);
            QTest::mouseMove(window, grip - QPoint(10, 0));
            QTest::mouseMove(window, to);
            QTest::mouseRelease(window, Qt::LeftButton, {}, to);
            partStatus = statusText();
            shown.bCropUsed = true;
            shown.rectCrop = selection.GetRelativeSelection();
            shown.fAspect = crop->CropData().fAspect;
            shown.aspectRatio = crop->CropData().aspectRatio;
            qm_test::ClickInWindow(crop->findChild<QPushButton *>(QStringLiteral("CropSaveButton")));
        },
        [] {}, QStringLiteral("part"));
    const SCropRect kept = CalcCropRect(shown, W, H);
    ASSERT_LT(kept.Width(), W * 3 / 4);
    EXPECT_NEAR(kept.Width() * H, kept.Height() * W, W) << "in the picture's ratio to a pixel";
    EXPECT_TRUE(partStatus.startsWith(QStringLiteral("%1 x %2 ").arg(kept.Width()).arg(kept.Height())))
        << partStatus.toStdString();
    const qm_test::Bitmap part = qm_test::loadByContent(Path("part.tiff"));
    ASSERT_TRUE(part);
    ASSERT_EQ(QSize(int(FreeImage_GetWidth(part.get())), int(FreeImage_GetHeight(part.get()))),
              QSize(kept.Width(), kept.Height()));
    int rowsDiffering = 0;
    for (int y = 0; y < kept.Height(); ++y) {
        const BYTE *partRow = FreeImage_GetScanLine(part.get(), unsigned(kept.Height() - 1 - y));
        const BYTE *wholeRow = FreeImage_GetScanLine(whole.get(), unsigned(H - 1 - (kept.top + y)));
        rowsDiffering += std::memcmp(partRow, wholeRow + size_t(kept.left) * 6, size_t(kept.Width()) * 6) != 0;
    }
    EXPECT_EQ(rowsDiffering, 0) << "the pixels of the rectangle, from " << kept.left << ", " << kept.top;
}

// The result's save dialog as an English reader meets it: each file type named in English
// ("Jpeg 16-Bit" is JPEG 2000), the patterns as the program writes them, so that a name
// typed without an ending gets the chosen type's and is written in that type.
TEST_F(MainWindowSave, TheFileTypesReadInEnglishAndAChosenOneDecidesTheFile)
{
    Options().Values().autoSaveImageCropWindow = false;
    QAction *save = Command("Ergebnisbild speichern...");
    ASSERT_NE(save, nullptr);
    struct SEnglish {
        SEnglish()
        {
            CProgramState::Destroy();
            QFile::remove(CProgramState::LanguageFilePath());
            qm_test::Quietly([] { CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB")); });
            QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
        }
        ~SEnglish()
        {
            QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
            CProgramState::Destroy();
        }
    } english;
    QStringList offered;
    {
        const auto act = qm_test::WhenModalOfTypeShows<QFileDialog>([&](QFileDialog *dialog) {
            offered = dialog->nameFilters();
            dialog->selectNameFilter(QStringLiteral("JPEG 2000 16-bit (*.jp2)"));
            dialog->selectFile(m_sFolder + QStringLiteral("/typed without ending"));
            static_cast<QDialog *>(dialog)->accept();
        });
        qm_test::Quietly([&] { save->trigger(); });
    }
    EXPECT_EQ(offered, (QStringList{QStringLiteral("TIFF 8-bit (*.tif)"), QStringLiteral("JPEG 8-bit (*.jpg)"),
                                    QStringLiteral("TIFF 16-bit (*.tiff)"), QStringLiteral("PNG 16-bit (*.png)"),
                                    QStringLiteral("PPM 16-bit (*.ppm)"), QStringLiteral("JPEG 2000 16-bit (*.jp2)")}));
    const QString written = Path("typed without ending.jp2");
    ASSERT_TRUE(QFile::exists(written)) << qm_test::folderEntries(m_sFolder).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(written).constData(), 0), FIF_JP2);
    EXPECT_EQ(PictureSize(written), m_Size);
}

// Numbers typed into the scale-and-save window and confirmed with Return, as a user
// does: the other side and the percentage follow at once, as when the field is left, the
// window stays open (Return saves nothing, there as in the crop window), a number past a
// field's range is its end, and the save writes the size shown.
TEST_F(MainWindowSave, ReturnInAScaleFieldSetsTheOthersAtOnce)
{
    ASSERT_EQ(m_Size, QSize(667, 500));
    auto *crop = m_Window->findChild<CCropWindow *>();
    ASSERT_NE(crop, nullptr);
    CScaleAndSaveWindow *scale = crop->ScaleAndSaveWindow();
    const struct {
        const char *field, *typed;
        QSize target; // width x height shown after Return
        int percent;
    } entries[] = {
        {"ScaleWidth", "400", QSize(400, 300), 60},  {"ScalePercent", "150", QSize(667, 500), 100},
        {"ScalePercent", "25", QSize(167, 125), 25}, {"ScaleHeight", "9999999", QSize(667, 500), 100},
        {"ScaleHeight", "250", QSize(334, 250), 50},
    };
    struct SShown {
        QSize target;
        int percent = -1;
        bool open = false;
    };
    std::vector<SShown> shown;
    {
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (modal == crop) {
                // The scale-and-save window runs inside the crop window's run.
                QTimer::singleShot(0, crop, [crop] {
                    qm_test::ClickInWindow(crop->findChild<QPushButton *>(QStringLiteral("CropScaleAndSaveButton")));
                });
            } else if (modal == scale) {
                const auto number = [scale](const char *name) {
                    return scale->findChild<QSpinBox *>(QLatin1String(name));
                };
                for (const auto &entry : entries) {
                    qm_test::ClickInWindow(number(entry.field));
                    qm_test::KeyInWindow(scale, Qt::Key_A, Qt::ControlModifier);
                    qm_test::TypeInWindow(scale, QLatin1String(entry.typed));
                    qm_test::KeyInWindow(scale, Qt::Key_Return);
                    shown.push_back({QSize(number("ScaleWidth")->value(), number("ScaleHeight")->value()),
                                     number("ScalePercent")->value(), scale->isVisible()});
                }
                qm_test::ClickInWindow(scale->findChild<QPushButton *>(QStringLiteral("ScaleSaveButton")));
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                dialog->selectNameFilter(QStringLiteral("TIFF 16-Bit (*.tiff)"));
                dialog->selectFile(m_sFolder + QStringLiteral("/typed"));
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        qm_test::Quietly([&] { Command("Ergebnisbild speichern...")->trigger(); });
    }
    ASSERT_EQ(shown.size(), std::size(entries));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(testing::Message() << entries[i].field << " " << entries[i].typed);
        EXPECT_EQ(shown[i].target, entries[i].target);
        EXPECT_EQ(shown[i].percent, entries[i].percent);
        EXPECT_TRUE(shown[i].open);
    }
    EXPECT_EQ(PictureSize(Path("typed.tiff")), QSize(334, 250));
}

} // namespace main_window_save_test

namespace main_window_save_test
{

// A result shown at preview size is saved at full size; the view then shows the picture as
// before the save, fitted to the window or at the user's own zoom, not at actual size.
TEST_F(MainWindowSave, APreviewSizeResultIsSavedAtFullSizeAndTheViewStaysAsItWas)
{
    Options().Values().autoSaveImageCropWindow = false;
    Options().Values().autoSaveImagePreviewMode = true;
    const int sizeMode = MP_UI_GetPreviewSizeMode();
    const float previewSize = MP_UI_GetPreviewSize();
    constexpr int W = 1600, H = 1200;
    MP_UI_SetPreviewScalingFactor(0.5f);
    MP_UI_SetPreviewSizeMode(0);
    MP_UI_SetPreviewSize(float(W / 2) * float(H / 2) / 1000000.0f);
    qm_test::Quietly([&] { m_Window->SetExposureSeries(qm_test::MakeSeries(1, W, H, 2, m_sPhoto)); });
    auto *view = m_Window->findChild<HDRImagePreview *>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(g_pPreviewLabel, nullptr);
    const QString tiff = QStringLiteral("TIFF 16-Bit (*.tiff)");

    // Fitted to the window as it is laid out now.
    QTest::qWait(50);
    if (view->fitButton()->isChecked())
        qm_test::ClickInWindow(view->fitButton());
    qm_test::ClickInWindow(view->fitButton());
    ASSERT_TRUE(view->fitButton()->isChecked());
    const QSize fitted = g_pPreviewLabel->size();
    EXPECT_TRUE(Save("Ergebnisbild speichern...", QStringLiteral("fitted"), tiff, false).isEmpty());
    EXPECT_EQ(PictureSize(Path("fitted.tiff")), QSize(W, H));
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    EXPECT_TRUE(view->fitButton()->isChecked());
    EXPECT_EQ(g_pPreviewLabel->size(), fitted);

    // At a zoom of the user's own.
    qm_test::ClickInWindow(view->fitButton());
    ASSERT_FALSE(view->fitButton()->isChecked());
    QWidget *zoom = view->zoomSlider()->SpinBox();
    qm_test::ClickInWindow(zoom);
    qm_test::KeyInWindow(zoom, Qt::Key_A, Qt::ControlModifier);
    qm_test::TypeInWindow(zoom, QStringLiteral("37"));
    qm_test::KeyInWindow(zoom, Qt::Key_Return);
    const QSize zoomed = g_pPreviewLabel->size();
    ASSERT_NE(zoomed, fitted);
    EXPECT_TRUE(Save("Ergebnisbild speichern...", QStringLiteral("zoomed"), tiff, false).isEmpty());
    EXPECT_EQ(PictureSize(Path("zoomed.tiff")), QSize(W, H));
    EXPECT_EQ(g_pPreviewLabel->size(), zoomed);

    MP_UI_SetPreviewScalingFactor(1.0f);
    MP_UI_SetPreviewSizeMode(sizeMode);
    MP_UI_SetPreviewSize(previewSize);
}

} // namespace main_window_save_test
