// The mask panel's type pages in the selective painter opened from the real main window:
// a texture chosen in the texture selector, a composite picture loaded from a file and
// mirrored, the dialog both ask for a picture in, the colorize colour from the colour wheel
// and its reset, the defaults question, one repaint for a change, and the texture set saved
// to a database and loaded back (a damaged database is refused). Every change reaches the
// selected mask's record and the painter's result.

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "support/window_input.h"

#include "addons/painter_textures.h"
#include "core/engine_buffers.h"
#include "selectivepainter/central_controls.h"
#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/texture_selector.h"
#include "selectivepainter/thumbnails.h"

#include "foundation/GUI/sliders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <vector>

namespace mask_type_pages_test
{

// Acts on every modal window other than `outer` (the painter) that shows while it is
// alive, once each, in the order they come: the dialogs that the painter itself opens. A
// window still open two seconds after it was acted on is rejected, so a test can fail but
// never hang.
class CTypePagesDialogAnswer
{
public:
    CTypePagesDialogAnswer(QWidget *outer, std::function<void(QWidget *)> action)
        : m_pOuter(outer), m_Action(std::move(action))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }
    int Count() const { return m_iCount; }

private:
    void Poll()
    {
        QWidget *modal = qm_test::ActiveModalToActOn();
        if (!modal || modal == m_pOuter)
            return;
        // A window of the same address after the last one was destroyed is a new one.
        if (modal != m_Target.data()) {
            m_Target = modal;
            m_Clock.start();
            ++m_iCount;
            m_Action(modal);
            return;
        }
        if (m_Clock.elapsed() > 2000)
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                dialog->reject();
    }

    QWidget *m_pOuter;
    std::function<void(QWidget *)> m_Action;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    int m_iCount = 0;
    QPointer<QWidget> m_Target;
};

void typePagesChooseFile(QWidget *modal, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
}

// Clicks the message box button with this text; returns the box's text.
QString typePagesAnswer(QWidget *modal, const QString &button)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return QString();
    const QString text = box->text();
    for (QAbstractButton *candidate : box->buttons())
        if (candidate->text() == button) {
            candidate->click();
            break;
        }
    return text;
}

void typePagesPutTexture(int id, quint16 red, quint16 green, quint16 blue)
{
    std::vector<quint16> values(size_t(PainterTextures::kTexturePixels * 3));
    for (size_t i = 0; i < values.size(); i += 3) {
        values[i] = red;
        values[i + 1] = green;
        values[i + 2] = blue;
    }
    ASSERT_TRUE(PainterTextures::WriteTextureFile(PainterTextures::FilePath(id), values));
    PainterTextures::Load(id);
}

class SePaMaskTypePages : public qm_test::PainterWindowFixture
{
protected:
    void SetUp() override
    {
        qm_test::PainterWindowFixture::SetUp();
        QDir(PainterTextures::Folder()).removeRecursively();
        PainterTextures::Reload();
    }
    void TearDown() override
    {
        QDir(PainterTextures::Folder()).removeRecursively();
        PainterTextures::Reload();
        qm_test::PainterWindowFixture::TearDown();
    }

    // Opens the painter and runs body in it with the mask panel on the page of `type`,
    // whose first mask is filled (inverted from empty) and active, so that its layer
    // shows everywhere in the result.
    void InPainterOnType(int type, const std::function<void(QWidget *)> &body)
    {
        RunInPainterWindow(64, 48, [&](QWidget *modal) {
            m_pPanel = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            m_pCentral = modal->findChild<CSePa_CentralControls *>();
            ASSERT_NE(m_pPanel, nullptr);
            ASSERT_NE(m_pCentral, nullptr);
            static const char *const typeButtons[] = {"SP_ModeEffects", "SP_ModeComposite",   "SP_ModeTexture",
                                                      "SP_Mode3D",      "SP_ModeColorFilter", "SP_ModeColorize"};
            Click(typeButtons[type]);
            ASSERT_EQ(m_pPanel->CurrentType(), type);
            // Invert works on an active mask only.
            if (!Masks().GetMask(Masks().GetSelectedMask()).GetParam()->bActive)
                Click("SP_MaskActivate");
            ASSERT_TRUE(Masks().GetMask(Masks().GetSelectedMask()).GetParam()->bActive);
            Click("SP_MaskInvert");
            body(modal);
        });
    }

    void Click(const char *name)
    {
        auto *button = m_pPanel->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static CSelectivePainter &Painter() { return *g_pSelectivePainter; }
    static CSePa_MaskContainer &Masks() { return Painter().GetMaskContainer(); }
    static SSePa_TypeParam &Record() { return Masks().GetTypeParam(Masks().GetSelectedMask()); }

    static std::vector<quint16> ResultPixels()
    {
        Helper::CRGB48Buffer &result = Painter().GetPainter().GetResultImage();
        const quint16 *data = result.HandleClearPolicy();
        const size_t count = size_t(result.Size().width()) * size_t(result.Size().height()) * 3;
        return data ? std::vector<quint16>(data, data + count) : std::vector<quint16>();
    }

    CSePa_MaskControls *m_pPanel = nullptr;
    CSePa_CentralControls *m_pCentral = nullptr;
};

TEST_F(SePaMaskTypePages, ATextureChosenInTheSelectorReachesTheMaskAndTheResult)
{
    typePagesPutTexture(805, 0x1000, 0xE000, 0x3000);
    InPainterOnType(CSePa_MaskDescription::eTexture, [&](QWidget *) {
        ASSERT_EQ(Record().iTXT_TextureIdx, -1);
        const std::vector<quint16> before = ResultPixels();
        ASSERT_FALSE(before.empty());

        // The texture thumbnail opens the selector with no slot framed.
        Click("SePaTextureSelector");
        ASSERT_EQ(m_pCentral->GetCurrentPage(), CSePa_CentralControls::ePageSelector);
        CSePa_Selector *selector = m_pCentral->GetSelector();
        for (int i = 0; i < selector->ThumbnailCount(); ++i)
            EXPECT_FALSE(selector->Thumbnail(i)->IsSelected()) << i;

        QTest::mouseClick(selector->Thumbnail(5), Qt::LeftButton);
        EXPECT_EQ(m_pCentral->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
        EXPECT_EQ(Record().iTXT_TextureIdx, 805);
        const std::vector<quint16> textured = ResultPixels();
        EXPECT_NE(textured, before) << "the texture layer shows in the result";
        auto *thumbnail = m_pPanel->findChild<CSePa_Thumbnail *>(QStringLiteral("SePaTextureSelector"));
        EXPECT_EQ(thumbnail->TextureSlot(), 805);

        // Opened again, the selector frames the mask's texture; closing confirms it.
        Click("SePaTextureSelector");
        EXPECT_TRUE(selector->Thumbnail(5)->IsSelected());
        QTest::mouseClick(selector->findChild<QPushButton *>(QStringLiteral("TextureSelectorCloseButton")),
                          Qt::LeftButton);
        EXPECT_EQ(Record().iTXT_TextureIdx, 805);

        // The defaults question: "Nein" keeps the settings, "Ja" resets the sliders but
        // keeps the chosen texture.
        // Choosing "Texture quality 3" stores 3 and makes the settings differ from the defaults.
        auto *quality = m_pPanel->findChild<QComboBox *>(QStringLiteral("SePaTextureQuality"));
        ASSERT_NE(quality, nullptr);
        quality->setCurrentIndex(3);
        EXPECT_EQ(Record().iTXT_TextureQuality, 3);
        Record().fTXT_ScaleRel = 0.75f;
        auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        ASSERT_NE(options, nullptr);
        options->Values().autoSafeBox = true; // the options show the questions
        for (const char *answer : {"Nein", "Ja"}) {
            CTypePagesDialogAnswer reply(m_pPanel->window(),
                                         [&](QWidget *modal) { typePagesAnswer(modal, QString::fromLatin1(answer)); });
            const auto defaults = m_pPanel->findChildren<QPushButton *>(QStringLiteral("SP_ToDefault"));
            for (QPushButton *button : defaults)
                if (button->isVisible())
                    QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(reply.Count() == 1) << answer;
            const bool reset = QByteArray(answer) == "Ja";
            EXPECT_EQ(Record().fTXT_ScaleRel, reset ? 0.0f : 0.75f) << answer;
            EXPECT_EQ(Record().iTXT_TextureQuality, reset ? 0 : 3) << answer;
            EXPECT_EQ(Record().iTXT_TextureIdx, 805) << answer;
        }
        options->Values().autoSafeBox = false;
    });
}

// The preview records are re-read only on a refresh with flag 16; the refresh then hands a
// record to its thumbnail once, clears a thumbnail whose record is empty, and the
// selection reset forgets both.
TEST_F(SePaMaskTypePages, PreviewRecordsFollowTheSelectedMaskOnlyWhenAskedTo)
{
    typePagesPutTexture(803, 0x2000, 0x4000, 0x6000);
    InPainterOnType(CSePa_MaskDescription::eTexture, [&](QWidget *) {
        auto *thumbnail = m_pPanel->findChild<CSePa_Thumbnail *>(QStringLiteral("SePaTextureSelector"));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(m_pPanel->GetTexturePreview().iTextureIdx, -1) << "no texture chosen";
        EXPECT_EQ(thumbnail->TextureSlot(), -1);

        Record().iTXT_TextureIdx = 803;
        m_pPanel->Update(1);
        EXPECT_EQ(m_pPanel->GetTexturePreview().iTextureIdx, -1) << "flag 16 re-reads the records";
        m_pPanel->Update(16);
        EXPECT_EQ(m_pPanel->GetTexturePreview().iTextureIdx, 803);
        EXPECT_FALSE(m_pPanel->GetTexturePreview().HasImage());
        EXPECT_EQ(thumbnail->TextureSlot(), 803);

        // A composite mask without a picture path has an empty image record.
        Click("SP_ModeComposite");
        m_pPanel->Update(16);
        EXPECT_FALSE(m_pPanel->GetImagePreview().HasImage());
        EXPECT_EQ(m_pPanel->GetTexturePreview().iTextureIdx, -1) << "the selected mask is no texture mask";

        m_pPanel->ResetSelectionState();
        EXPECT_EQ(m_pPanel->GetTexturePreview().iTextureIdx, -1);
        EXPECT_EQ(thumbnail->TextureSlot(), -1);
    });
}

TEST_F(SePaMaskTypePages, TheCompositePageLoadsAPictureMirrorsItAndRefusesAnUnreadableFile)
{
    // A picture whose left half is red and right half blue, at the painter's own size's
    // aspect, so that mirroring shows.
    const QString picture = m_Folder.filePath(QStringLiteral("halves.png"));
    QImage halves(64, 48, QImage::Format_RGB32);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(halves.save(picture));
    const QString broken = m_Folder.filePath(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }

    InPainterOnType(CSePa_MaskDescription::eComposite, [&](QWidget *modal) {
        const int slot = Masks().GetSelectedMask().GetSubTypeIndex();
        TSePa_ImageBuffer &image = Painter().GetImageContainer().GetImage(slot);
        ASSERT_FALSE(image.GetParam()->bOccupied);
        const std::vector<quint16> before = ResultPixels();

        {
            CTypePagesDialogAnswer choose(modal, [&](QWidget *dialog) { typePagesChooseFile(dialog, picture); });
            Click("SePaCompositeImage");
            EXPECT_TRUE(choose.Count() == 1);
        }
        EXPECT_EQ(Record().strCOM_ImagePath, picture);
        EXPECT_EQ(Record().iCOM_OriginalWidth, 64);
        EXPECT_EQ(Record().iCOM_OriginalHeight, 48);
        EXPECT_TRUE(image.GetParam()->bOccupied);
        const size_t right = size_t(image.Width() - 1) * 3;
        // Red and blue at the left and right ends of the first row of the stored picture.
        const auto ends = [&] {
            const quint16 *pixels = image.GetDataAccess();
            return pixels ? std::vector<quint16>{pixels[0], pixels[2], pixels[right], pixels[right + 2]}
                          : std::vector<quint16>();
        };
        const auto isRedBlue = [](const std::vector<quint16> &e) {
            return e.size() == 4 && e[0] > 0xF000 && e[1] < 0x1000 && e[2] < 0x1000 && e[3] > 0xF000;
        };
        const auto isBlueRed = [](const std::vector<quint16> &e) {
            return e.size() == 4 && e[0] < 0x1000 && e[1] > 0xF000 && e[2] > 0xF000 && e[3] < 0x1000;
        };
        EXPECT_TRUE(isRedBlue(ends()));
        EXPECT_NE(ResultPixels(), before) << "the picture shows in the result";
        auto *thumbnail = m_pPanel->findChild<CSePa_Thumbnail *>(QStringLiteral("SePaCompositeImage"));
        EXPECT_EQ(thumbnail->AppliedIconMode(), CSePa_Thumbnail::eIM_IMAGE);

        // Mirroring turns the stored picture left for right, and the result with it.
        const std::vector<quint16> loaded = ResultPixels();
        Click("SP_ComposingMirror");
        EXPECT_TRUE(isBlueRed(ends()));
        EXPECT_NE(ResultPixels(), loaded);

        // An unreadable file is refused with a message: the picture and its size stay,
        // only the path names what was tried.
        const std::vector<quint16> mirrored = ResultPixels();
        QString message;
        {
            CTypePagesDialogAnswer answer(modal, [&](QWidget *dialog) {
                if (qobject_cast<QFileDialog *>(dialog))
                    typePagesChooseFile(dialog, broken);
                else
                    message = typePagesAnswer(dialog, QStringLiteral("Ok"));
            });
            Click("SePaCompositeImage");
            EXPECT_EQ(answer.Count(), 2);
        }
        EXPECT_TRUE(message.contains(broken)) << message.toStdString();
        EXPECT_EQ(Record().strCOM_ImagePath, broken);
        EXPECT_EQ(Record().iCOM_OriginalWidth, 64);
        EXPECT_TRUE(isBlueRed(ends()));
        EXPECT_EQ(ResultPixels(), mirrored);
    });
}

// A texture slot asks for its picture in the dialog the composite page and the mask panel
// use, with the program's image file types.
TEST_F(SePaMaskTypePages, ATexturePictureIsAskedForInTheProgramsImageDialog)
{
    InPainterOnType(CSePa_MaskDescription::eTexture, [&](QWidget *modal) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        Click("SePaTextureSelector");
        CSePa_TextureThumbnail *slot = m_pCentral->GetSelector()->Thumbnail(2);
        QString title, types;
        {
            CTypePagesDialogAnswer cancel(modal, [&](QWidget *dialog) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                ASSERT_NE(files, nullptr);
                title = files->windowTitle();
                types = files->nameFilters().join(QStringLiteral(";;"));
                files->reject();
            });
            // The pointer rests on the thumbnail, opens its buttons and takes "load".
            const QPoint middle = slot->rect().center();
            qm_test::PointAt(slot, middle + QPoint(1, 0));
            qm_test::PointAt(slot, middle);
            ASSERT_TRUE(QTest::qWaitFor([&] { return slot->Button(CSePa_TextureThumbnail::eB_OPEN)->IsShown(); }));
            qm_test::PointAt(slot, slot->Button(CSePa_TextureThumbnail::eB_OPEN)->Rect().center());
            qm_test::ClickInWindow(slot, slot->Button(CSePa_TextureThumbnail::eB_OPEN)->Rect().center());
            ASSERT_TRUE(slot->Button(CSePa_TextureThumbnail::eB_LOAD)->IsShown());
            qm_test::PointAt(slot, slot->Button(CSePa_TextureThumbnail::eB_LOAD)->Rect().center());
            qm_test::ClickInWindow(slot, slot->Button(CSePa_TextureThumbnail::eB_LOAD)->Rect().center());
            EXPECT_EQ(cancel.Count(), 1);
        }
        ASSERT_TRUE(m_Window->ImageFileFilter().contains(QLatin1String(";;")));
        EXPECT_EQ(title.toStdString(), QCoreApplication::translate("HDRMainWindow", "Bild einladen").toStdString());
        EXPECT_EQ(types.toStdString(), m_Window->ImageFileFilter().toStdString());
    });
}

// A change on a page recalculates the result once and shows it with one repaint.
TEST_F(SePaMaskTypePages, ASettingChangedOnAPageRepaintsTheCanvasOnce)
{
    InPainterOnType(CSePa_MaskDescription::eColorize, [&](QWidget *modal) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        // The brightness slider taken by the keyboard, one step to the right.
        auto *brightness = m_pPanel->findChild<GUI::CSlider *>(QStringLiteral("Helligkeit"));
        ASSERT_TRUE(brightness && brightness->isVisible());
        modal->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        brightness->Slider()->setFocus(Qt::TabFocusReason);
        const float before = Record().fCOLORIZE_Brightness;
        struct SPaints : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
        } paints;
        CSePa_Image *canvas = m_pCentral->GetCanvas();
        canvas->installEventFilter(&paints);
        QTest::keyClick(modal->windowHandle(), Qt::Key_Right);
        canvas->removeEventFilter(&paints);
        EXPECT_GT(Record().fCOLORIZE_Brightness, before);
        EXPECT_EQ(paints.count, 1);
    });
}

TEST_F(SePaMaskTypePages, TheColourWheelSetsTheColorizeColourAndTheResetTakesItBackToGrey)
{
    InPainterOnType(CSePa_MaskDescription::eColorize, [&](QWidget *) {
        EXPECT_EQ(Record().ColCOLORIZE_DstColor, QColor(128, 128, 128));
        const std::vector<quint16> grey = ResultPixels();

        Click("SP_3D_ColorPick");
        ASSERT_EQ(m_pCentral->GetCurrentPage(), CSePa_CentralControls::ePageColorWheel);
        // The wheel hands the colour under the pointer on, for the target it was opened for.
        m_pCentral->GetColorWheel()->OnColorSelect(QColor(200, 40, 10));
        EXPECT_EQ(Record().ColCOLORIZE_DstColor, QColor(200, 40, 10));
        EXPECT_NE(ResultPixels(), grey);

        // A colour picked for another target leaves the colorize colour alone.
        m_pPanel->COLORIZE_OnDstColorPicked(1, QColor(0, 255, 0));
        EXPECT_EQ(Record().ColCOLORIZE_DstColor, QColor(200, 40, 10));

        Record().fCOLORIZE_Brightness = 0.8f;
        Click("SePaColorizeReset");
        EXPECT_EQ(Record().ColCOLORIZE_DstColor, QColor(128, 128, 128, 255));
        EXPECT_EQ(Record().fCOLORIZE_Brightness, 0.8f) << "the reset touches the colour only";
    });
}

TEST_F(SePaMaskTypePages, TheTextureSetGoesIntoADatabaseAndComesBackAndADamagedOneIsRefused)
{
    typePagesPutTexture(801, 0x2000, 0x4000, 0x6000);
    typePagesPutTexture(862, 0x8000, 0x9000, 0xA000);
    const QString database = m_Folder.filePath(QStringLiteral("mine"));
    const QString damaged = m_Folder.filePath(QStringLiteral("damaged.tdb"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const char header[] = {64, 0, 0, 0, 1, 1, 1};
        file.write(header, sizeof header); // announces textures it does not hold
    }
    const auto setFiles = [] {
        return QDir(PainterTextures::Folder()).entryList({QStringLiteral("sp_*.dat")}, QDir::Files);
    };
    const QStringList original = {QStringLiteral("sp_001.dat"), QStringLiteral("sp_062.dat")};
    ASSERT_EQ(setFiles(), original);

    InPainterOnType(CSePa_MaskDescription::eTexture, [&](QWidget *modal) {
        Click("SePaTextureSelector");
        CSePa_Selector *selector = m_pCentral->GetSelector();
        const auto setButton = [&](const char *name) {
            QTest::mouseClick(selector->findChild<QPushButton *>(QStringLiteral("TextureDatabaseButton")),
                              Qt::LeftButton);
            auto *button = selector->findChild<QPushButton *>(QString::fromLatin1(name));
            EXPECT_TRUE(button && button->isEnabled()) << name;
            return button;
        };

        {
            CTypePagesDialogAnswer choose(modal, [&](QWidget *dialog) { typePagesChooseFile(dialog, database); });
            QTest::mouseClick(setButton("TextureSaveSetButton"), Qt::LeftButton);
        }
        EXPECT_TRUE(QFile::exists(database + QStringLiteral(".tdb")));

        {
            CTypePagesDialogAnswer yes(modal, [&](QWidget *dialog) { typePagesAnswer(dialog, QStringLiteral("Ja")); });
            QTest::mouseClick(setButton("TextureResetSetButton"), Qt::LeftButton);
        }
        EXPECT_TRUE(setFiles().isEmpty());
        EXPECT_FALSE(selector->HasTextures());

        // Loading into an empty set asks no question, only for the file.
        {
            CTypePagesDialogAnswer choose(
                modal, [&](QWidget *dialog) { typePagesChooseFile(dialog, database + QStringLiteral(".tdb")); });
            QTest::mouseClick(setButton("TextureLoadSetButton"), Qt::LeftButton);
        }
        EXPECT_EQ(setFiles(), original);
        EXPECT_TRUE(selector->HasTextures());
        EXPECT_TRUE(selector->Thumbnail(1)->HasTexture());
        EXPECT_TRUE(selector->Thumbnail(62)->HasTexture());
        const uint8_t *pixels = MP_UI_GetTextureData(862);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 0x80);

        // The damaged database: "Ja" to replacing the set, the file, then the refusal; the
        // set stays whole.
        QStringList texts;
        {
            CTypePagesDialogAnswer answers(modal, [&](QWidget *dialog) {
                if (qobject_cast<QFileDialog *>(dialog)) {
                    typePagesChooseFile(dialog, damaged);
                    return;
                }
                texts.append(typePagesAnswer(dialog, texts.isEmpty() ? QStringLiteral("Ja") : QStringLiteral("Ok")));
            });
            QTest::mouseClick(setButton("TextureLoadSetButton"), Qt::LeftButton);
        }
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[1].contains(damaged)) << texts[1].toStdString();
        EXPECT_EQ(setFiles(), original);
        EXPECT_NE(MP_UI_GetTextureData(801), nullptr);
        EXPECT_NE(MP_UI_GetTextureData(862), nullptr);
    });
}

} // namespace mask_type_pages_test
