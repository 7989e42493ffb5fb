// A second session, end to end, with the local corrections and the user's own settings:
// a photograph gets a painted effect mask in the selective painter (undone and done
// again), a square crop, two stencil corrections; the cropped result is saved and the
// work kept as a project that a restarted program opens with the same result, and a folder
// of photographs goes through the batch with a shipped preset. An addon
// package is imported and removed across restarts, and the interface style and an export
// default chosen in their windows survive a restart.

#include "program_session.h"

#include "app/batch/batch_test_support.h"
#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/shell/modal_script.h"
#include "app/tools/crop_test_support.h"

#include "files/crop_data.h"
#include "foundation/hdr_slider.h"
#include "foundation/interface_style.h"
#include "options/options_model.h"
#include "options/options_window.h"
#include "options/style_select_window.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/paint_param.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "tools/crop_window.h"
#include "tools/stencil_label.h"
#include "tools/stencil_painter.h"

#include "foundation/main_window_hooks.h"
#include "masks/sp_effects.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <vector>

namespace local_corrections_session_test
{

using e2e_session::FilePixels;
using e2e_session::Photograph;
using e2e_session::UserAtTheScreen;

constexpr int kSessionWidth = 600, kSessionHeight = 500;

// What a painted mask holds, to compare across a restart.
struct SSessionMask {
    int subType = -1;
    int active = 0;
    std::vector<uint16_t> pixels;
};

class LocalCorrectionsSession : public e2e_session::ProgramSession
{
protected:
    HDRPostProcessingDockWidget *Dock() const { return PostProcessingDock(); }

    void ClickDockButton(const char *name)
    {
        auto *button = Dock()->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        qm_test::Quietly([&] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    // The standard effect masks the painter hands to the calculation.
    static std::vector<SSessionMask> EffectMasks()
    {
        std::vector<SSessionMask> masks;
        if (!g_pSelectivePainter)
            return masks;
        const SPEffectParams &block = *g_pSelectivePainter->GetCalcParameters();
        const size_t pixels = size_t(block.mask_width) * block.mask_height;
        for (int sub = 0; sub < SPEffectParams::kEffectMasks; ++sub)
            if (block.effect_mask[sub] && block.effect_active[sub])
                masks.push_back({sub, block.effect_active[sub],
                                 std::vector<uint16_t>(block.effect_mask[sub], block.effect_mask[sub] + pixels)});
        return masks;
    }

    // A pointer move straight to the canvas, as the window system delivers it while the
    // pointer stays over it.
    static void MoveOver(QWidget *canvas, const QPoint &at, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }

    // Paints a horizontal stroke across the middle of the picture, from 30 % to 60 % of
    // its width, on the standard mask of the given effect, and closes the painter with
    // its close button.
    void PaintAStroke(int effect)
    {
        bool painted = false;
        const auto paint = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            auto *effects = modal->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector"));
            ASSERT_NE(effects, nullptr);
            ASSERT_GT(effects->count(), effect);
            effects->setCurrentIndex(effect);
            auto *add = modal->findChild<QPushButton *>(QStringLiteral("PaintMode0"));
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
            auto *brush = modal->findChild<CSePa_PaintControls *>();
            ASSERT_NE(brush, nullptr);
            brush->GetCurrentParam().Values().m_fBrushSizeRel = 0.1f;

            auto *canvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
            ASSERT_NE(canvas, nullptr);
            const QRect shown = canvas->GetDisplayRect();
            ASSERT_FALSE(shown.isEmpty());
            const QPoint from(shown.left() + shown.width() * 3 / 10, shown.center().y());
            const QPoint to(shown.left() + shown.width() * 6 / 10, shown.center().y());
            MoveOver(canvas, from, Qt::NoButton);
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
            for (int step = 1; step <= 10; ++step)
                MoveOver(canvas, from + (to - from) * step / 10, Qt::LeftButton);
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
            painted = true;
            e2e_session::SessionScreenshot(modal, "selective_painter");
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton")), Qt::LeftButton);
        });
        ClickDockButton("m_pSelectivePainterOpenButton");
        EXPECT_TRUE(painted);
    }

    // Crops the series to the aspect preset through the crop button over the view.
    void CropTo(CAspectRatio::ERatios ratio)
    {
        auto *cropButton = m_Window->findChild<QAbstractButton *>(QStringLiteral("cropButton"));
        ASSERT_NE(cropButton, nullptr);
        // The tools over the view are unfolded first. (The offscreen window is narrow, so
        // the view's tool bar keeps some of them in its overflow: clicked directly.)
        auto *tools = m_Window->findChild<QAbstractButton *>(QStringLiteral("toolsButton"));
        ASSERT_NE(tools, nullptr);
        if (!tools->isChecked())
            tools->click();
        bool chosen = false;
        const auto crop = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *window = qobject_cast<CCropWindow *>(modal);
            ASSERT_NE(window, nullptr) << modal->metaObject()->className();
            auto *aspects = window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
            ASSERT_NE(aspects, nullptr);
            const int entry = aspects->findData(QVariant::fromValue(ratio));
            ASSERT_GE(entry, 0);
            aspects->setCurrentIndex(entry);
            chosen = true;
            e2e_session::SessionScreenshot(window, "crop_window");
            window->findChild<QAbstractButton *>(QStringLiteral("CropApplyButton"))->click();
        });
        UserAtTheScreen user;
        qm_test::Quietly([&] { cropButton->click(); });
        EXPECT_TRUE(chosen);
    }

    // Places a correction at each of the points (fractions of the picture) in the stencil
    // painter and finishes it.
    void PlaceStencils(const std::vector<QPointF> &points)
    {
        CStencilPainter *painter = g_MainWindowHooks->StencilPainter();
        ASSERT_NE(painter, nullptr);
        const auto place = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, painter);
            CStencilLabel *label = painter->Label();
            for (const QPointF &point : points) {
                QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pNewStencilButton")),
                                  Qt::LeftButton);
                const QPoint at = label->ToLabelPos(point).toPoint();
                qm_test::CropMouse(label, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
                qm_test::CropMouse(label, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                qm_test::CropMouse(label, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            }
            QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pFinishButton")), Qt::LeftButton);
        });
        ClickDockButton("m_pStencilOpenButton");
    }

    static std::vector<SStencil> Stencils()
    {
        std::vector<SStencil> stencils;
        const CStencilPainter *painter = g_MainWindowHooks->StencilPainter();
        for (unsigned index = 0; painter && index < painter->GetStencilCount(); ++index)
            stencils.push_back(painter->GetStencil(int(index)));
        return stencils;
    }

    // Answers the next file dialog with the file in the folder.
    static qm_test::ModalScript::Step ChooseFile(const QString &folder, const QString &name)
    {
        return [folder, name](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_TRUE(dialog);
            dialog->setDirectory(folder);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog *>(dialog)->accept();
        };
    }
    static qm_test::ModalScript::Step Click(const char *caption)
    {
        return [caption](QWidget *modal) { qm_test::ClickButton(modal, e2e_session::T(caption)); };
    }

    // Quits as the program's quit command does and starts again without files.
    void Restart()
    {
        {
            UserAtTheScreen user;
            Trigger("Beenden");
        }
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        Start();
    }

    bool PresetsDockShows(const QString &title) const
    {
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        for (int index = 0; presets && index < presets->boxCount(); ++index)
            if (presets->boxAt(index)->title().contains(title))
                return true;
        return false;
    }
};

TEST_F(LocalCorrectionsSession, PaintedMaskCropAndStencilsSurviveSavingAndAProjectRestart)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Markt.jpg"));
    ASSERT_TRUE(Photograph(kSessionWidth, kSessionHeight).save(photo, "JPEG", 95));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    const std::vector<uint16_t> opened = Result();
    ASSERT_EQ(opened.size(), size_t(kSessionWidth) * kSessionHeight * 3);

    // 1. A stroke on an effect mask changes the result under it only.
    Trigger("Undopunkt setzen");
    PaintAStroke(2);
    const std::vector<SSessionMask> masks = EffectMasks();
    ASSERT_EQ(masks.size(), 1u) << "one painted, active effect mask";
    ASSERT_EQ(masks[0].pixels.size(), opened.size() / 3);
    const std::vector<uint16_t> painted = Result();
    ASSERT_EQ(painted.size(), opened.size());
    int changedUnderTheStroke = 0, changedElsewhere = 0;
    for (size_t pixel = 0; pixel < masks[0].pixels.size(); ++pixel) {
        const bool differs = painted[pixel * 3] != opened[pixel * 3] ||
                             painted[pixel * 3 + 1] != opened[pixel * 3 + 1] ||
                             painted[pixel * 3 + 2] != opened[pixel * 3 + 2];
        (masks[0].pixels[pixel] ? changedUnderTheStroke : changedElsewhere) += differs;
    }
    EXPECT_GT(changedUnderTheStroke, 100);
    EXPECT_EQ(changedElsewhere, 0);
    ExpectViewShowsTheCurrentImage();

    // Undone: the earlier pixels; painted again for the rest of the walk.
    Trigger("Undopunkt holen");
    EXPECT_EQ(Result(), opened) << "undo";
    EXPECT_TRUE(EffectMasks().empty()) << "the painter's masks went back with the pixels";
    ExpectViewShowsTheCurrentImage();
    PaintAStroke(2);
    ASSERT_EQ(Result(), painted);

    // 2. Cropped square (undone once: picture and mask come back whole), and the saved
    // result is square.
    Trigger("Undopunkt setzen");
    CropTo(CAspectRatio::eMEDIUM_CLASSIC);
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(kSessionHeight, kSessionHeight));
    Trigger("Undopunkt holen");
    series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(kSessionWidth, kSessionHeight));
    const std::vector<SSessionMask> uncropped = EffectMasks();
    ASSERT_EQ(uncropped.size(), 1u);
    EXPECT_TRUE(uncropped[0].pixels == masks[0].pixels) << "the mask as painted";
    EXPECT_TRUE(Result() == painted);
    CropTo(CAspectRatio::eMEDIUM_CLASSIC);
    series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    const QSize cropped(int(series->m_iWidth), int(series->m_iHeight));
    EXPECT_EQ(cropped, QSize(kSessionHeight, kSessionHeight));
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("results/Markt.tiff"));
    TriggerWithFile("Ergebnisbild speichern...", saved);
    QSize savedSize;
    EXPECT_FALSE(FilePixels(saved, &savedSize).empty());
    EXPECT_EQ(savedSize, cropped);
    // An aspect chosen in the crop window that saving shows cuts the saved file only.
    const QString landscape = QDir::current().absoluteFilePath(QStringLiteral("results/Markt 15x10.tiff"));
    {
        const auto choose = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *window = qobject_cast<CCropWindow *>(modal)) {
                auto *aspects = window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
                aspects->setCurrentIndex(aspects->findData(QVariant::fromValue(CAspectRatio::eFOTO_15x10)));
                window->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->selectFile(landscape);
            static_cast<QDialog *>(dialog)->accept();
        });
        Trigger("Ergebnisbild speichern...");
    }
    EXPECT_FALSE(FilePixels(landscape, &savedSize).empty());
    // The crop window places its rectangle in screen pixels: at some window sizes (under
    // a real X server) the saved width is a pixel short of the picture's.
    EXPECT_NEAR(savedSize.width(), cropped.width(), 1);
    EXPECT_NEAR(savedSize.height(), savedSize.width() * 10 / 15, 1);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), cropped);

    // 3. Two stencil corrections, then a project, a quit and a restart that opens it.
    PlaceStencils({QPointF(0.45, 0.5), QPointF(0.55, 0.5)});
    const std::vector<SStencil> stencils = Stencils();
    ASSERT_EQ(stencils.size(), 2u);
    const std::vector<SSessionMask> croppedMasks = EffectMasks();
    ASSERT_EQ(croppedMasks.size(), 1u);
    EXPECT_EQ(croppedMasks[0].pixels.size(), size_t(cropped.width()) * cropped.height()) << "cut with the picture";
    const std::vector<uint16_t> corrected = Result();
    EXPECT_EQ(corrected.size(), size_t(cropped.width()) * cropped.height() * 3);

    QDir().mkpath(QStringLiteral("projects"));
    SaveQuitAndReopen(QDir::current().absoluteFilePath(QStringLiteral("projects/Markt.quillmereProject")));
    series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), cropped) << "the crop";
    const std::vector<SSessionMask> reopenedMasks = EffectMasks();
    ASSERT_EQ(reopenedMasks.size(), 1u) << "the mask";
    EXPECT_EQ(reopenedMasks[0].subType, croppedMasks[0].subType);
    EXPECT_TRUE(reopenedMasks[0].pixels == croppedMasks[0].pixels);
    const std::vector<SStencil> reopenedStencils = Stencils();
    ASSERT_EQ(reopenedStencils.size(), stencils.size()) << "the stencil corrections";
    for (size_t index = 0; index < stencils.size(); ++index) {
        EXPECT_EQ(reopenedStencils[index].fPntDstPosRel, stencils[index].fPntDstPosRel) << index;
        EXPECT_EQ(reopenedStencils[index].fPntSrcPosRel, stencils[index].fPntSrcPosRel) << index;
        EXPECT_EQ(reopenedStencils[index].fRadiusRel, stencils[index].fRadiusRel) << index;
    }
    EXPECT_TRUE(Result() == corrected) << "the same result, byte for byte";
    ExpectViewShowsTheCurrentImage();

    // The painters, opened on the reopened work and closed untouched, change nothing.
    {
        const auto close = qm_test::WhenModalShows([](QWidget *modal) {
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton")), Qt::LeftButton);
        });
        ClickDockButton("m_pSelectivePainterOpenButton");
    }
    EXPECT_TRUE(Result() == corrected) << "after the selective painter";
    PlaceStencils({});
    EXPECT_EQ(Stencils().size(), stencils.size());
    EXPECT_TRUE(Result() == corrected) << "after the stencil painter";

    // 4. A batch over a folder of three photographs and a file that is no picture, with a
    // shipped preset: a result per photograph, the bad file named, the inputs untouched.
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("batch_shots"));
    const QString outputs = QDir::current().absoluteFilePath(QStringLiteral("batch_results"));
    QDir(shots).removeRecursively();
    QDir(outputs).removeRecursively();
    QDir().mkpath(outputs);
    for (int index = 1; index <= 3; ++index)
        qm_test::WriteBatchPicture(shots + QStringLiteral("/DSC_%1.jpg").arg(index), FIF_JPEG, index);
    qm_test::writeBytes(shots + QStringLiteral("/broken.jpg"), "no picture");
    const auto inputs = qm_test::FolderSnapshot(shots);
    HDRBatchWindow *batch = m_Window->BatchWindow();
    ASSERT_NE(batch, nullptr);
    QString status;
    qm_test::CBatchDriver driver(batch, [&] {
        auto *statusLabel = batch->findChild<QLabel *>(QStringLiteral("batch_status"));
        batch->findChild<QLineEdit *>(QStringLiteral("batch_source"))->setText(shots);
        ASSERT_TRUE(qm_test::WaitFor([&] {
            return statusLabel->text().startsWith(HDRBatchWindow::tr("Bilder anpassen oder Berechnung starten"));
        })) << statusLabel->text().toStdString();
        status = statusLabel->text();
        batch->findChild<QLineEdit *>(QStringLiteral("batch_target"))->setText(outputs);
        auto *presets = batch->findChild<QComboBox *>(QStringLiteral("batch_preset"));
        ASSERT_GT(presets->count(), 1);
        presets->setCurrentIndex(1);
        // The window with the series it found, as the run is started.
        e2e_session::SessionScreenshot(batch, "batch_window");
        QTest::mouseClick(batch->findChild<QPushButton *>(QStringLiteral("batch_start")), Qt::LeftButton);
        ASSERT_TRUE(qm_test::WaitFor([&] { return !batch->m_bStartRequested && !batch->IsProcessing(); }));
        QTest::mouseClick(batch->findChild<QPushButton *>(QStringLiteral("batch_cancel")), Qt::LeftButton);
    });
    // A batch ends on a new, empty document; the work is saved already, so the program is
    // told not to ask about it.
    MP_UI_SetAskSaveProject(0);
    Trigger("Stapelverarbeitung...");
    MP_UI_SetAskSaveProject(1);
    ASSERT_EQ(driver.m_iWalks, 1);
    EXPECT_TRUE(status.contains(QLatin1String("broken.jpg"))) << status.toStdString();
    const QStringList results = QDir(outputs).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(results, (QStringList{"DSC_1_jpg.jpg", "DSC_2_jpg.jpg", "DSC_3_jpg.jpg"}));
    EXPECT_EQ(qm_test::FolderSnapshot(shots), inputs) << "the inputs are untouched";
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr) << "the batch leaves an empty document";
}

TEST_F(LocalCorrectionsSession, AnAddonComesAndGoesAndTheUsersSettingsStay)
{
    // 4. A package with a preset and an operator catalogue.
    const QString package = QDir::current().absoluteFilePath(QStringLiteral("package")) + QLatin1Char('/');
    const QString addons = Helper::UserFolder() + QStringLiteral("Addons/");
    QDir(package).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("xml")));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("settings")));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(package + QStringLiteral("studio.praddon"),
                      "[Addon]\nname=Studio Addon\nfamily=2\nhash=290671\nmajorversion=7\nminorversion=23\n"
                      "buildversion=3822\nxml=xml\nppxml=studio.xml\nsettings=settings\npresets=studio_\n"));
    ASSERT_TRUE(write(package + QStringLiteral("xml/studio.xml"),
                      "<operators><operator visible=\"1\" version=\"1\" name=\"Studio Mean\" "
                      "kernel=\"MP_calcPixelTMmeandiff\" type=\"tonemapping\"/></operators>"));
    // A shipped preset under the addon's name.
    QFile shipped(QDir::currentPath() + QStringLiteral("/settings/velquinpp_v2_003_weiche_toene.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray preset = shipped.readAll();
    const qsizetype name = preset.indexOf("DisplayName=");
    ASSERT_GE(name, 0);
    preset.replace(name, preset.indexOf('\n', name) - name, "DisplayName=Studio Warm");
    ASSERT_TRUE(write(package + QStringLiteral("settings/studio_warm.ini"), preset));

    Start();
    EXPECT_FALSE(PresetsDockShows(QStringLiteral("Studio Warm")));
    {
        qm_test::ModalScript script({ChooseFile(package, QStringLiteral("studio.praddon")), Click("Ok")});
        Trigger("Addon importieren");
        ASSERT_EQ(script.m_Seen.size(), 2u);
        EXPECT_TRUE(script.m_Seen[1].startsWith(e2e_session::T("Das Addon wurde erfolgtreich importiert.")))
            << script.m_Seen[1].toStdString();
    }
    Restart();
    EXPECT_TRUE(PresetsDockShows(QStringLiteral("Studio Warm"))) << "the addon's preset";
    EXPECT_TRUE(Dock()->hasKernel(QStringLiteral("MP_calcPixelTMmeandiff"))) << "the addon's operator";

    {
        qm_test::ModalScript script({ChooseFile(addons, QStringLiteral("studio.praddon")), Click("Ja"), Click("Ok")});
        Trigger("Addon entfernen");
        ASSERT_EQ(script.m_Seen.size(), 3u);
        EXPECT_TRUE(script.m_Seen[2].startsWith(e2e_session::T("Das Addon wurde erfolgtreich entfernt.")))
            << script.m_Seen[2].toStdString();
    }
    Restart();
    EXPECT_FALSE(PresetsDockShows(QStringLiteral("Studio Warm")));
    EXPECT_FALSE(Dock()->hasKernel(QStringLiteral("MP_calcPixelTMmeandiff")));
    EXPECT_FALSE(QFileInfo::exists(addons));
    for (QDirIterator files(Helper::UserFolder(), QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        const QString file = files.next();
        EXPECT_FALSE(file.contains(QStringLiteral("studio"), Qt::CaseInsensitive)) << file.toStdString();
    }

    // 5. A colour of the interface style window and the JPEG quality in the options.
    QMenu *styles = nullptr;
    for (QMenu *menu : m_Window->findChildren<QMenu *>())
        if (menu->title().startsWith(e2e_session::T("Styles...")))
            styles = menu;
    ASSERT_NE(styles, nullptr);
    ASSERT_FALSE(styles->actions().isEmpty());
    int picked = -1;
    {
        const auto pick = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *window = qobject_cast<HDRStyleSelectWindow *>(modal);
            ASSERT_NE(window, nullptr) << modal->metaObject()->className();
            QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("styleColorField")), Qt::LeftButton, {},
                              QPoint(175, 30));
            picked = window->SelectedColor();
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("styleConfirmButton")), Qt::LeftButton);
        });
        qm_test::Quietly([&] { styles->actions().first()->trigger(); });
    }
    ASSERT_NE(picked, -1);
    EXPECT_EQ(m_Window->StyleColor(), picked);
    EXPECT_EQ(CInterfaceStyle::StyleColorFromFolderSettings(), picked);

    auto *options = m_Window->OptionsWindow();
    ASSERT_NE(options, nullptr);
    const int quality = options->Options()->Values().quality.value == 200 ? 150 : 200;
    {
        const auto change = qm_test::WhenModalShows([&](QWidget *window) {
            window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(2);
            window->findChild<HDRSlider *>(QStringLiteral("m_pQualitySlider"))->SpinBox()->setValue(quality);
            e2e_session::SessionScreenshot(window, "options_window");
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("options_ok")), Qt::LeftButton);
        });
        Trigger("Einstellungen...");
    }
    EXPECT_EQ(options->Options()->Values().quality.value, quality);

    Restart();
    EXPECT_EQ(m_Window->StyleColor(), picked) << "the interface colour";
    options = m_Window->OptionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Options()->Values().quality.value, quality) << "the export default";
}

} // namespace local_corrections_session_test
