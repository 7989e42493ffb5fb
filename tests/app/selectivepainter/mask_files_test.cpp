// Files in the selective painter opened from the real main window: the selected mask saved
// as a grey picture and loaded back (with its undo step), a composite mask's picture read
// from a file, the brush settings saved and loaded through the paint bar, and files that
// cannot be read refused with a message while nothing changes.

#include "painter_window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/mask_files.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace mask_files_test
{

// Drives the painter through its own buttons and then looks past them at the buffers, flags and
// undo counts. InPainter opens the window and runs a test body inside it. Click finds a button
// there, answers whatever dialogs it brings up and returns their titles and texts in order. The
// tests compare that list and a snapshot from MaskPixels with the state before the click, and some
// search the log once InPainter has returned. Click depends on the window pointer that InPainter
// stores, so it belongs inside a body.
class SePaMaskFiles : public qm_test::PainterWindowFixture
{
protected:
    void InPainter(const std::function<void(QWidget *)> &body)
    {
        RunInPainterWindow(96, 64, [&](QWidget *modal) {
            m_pPainterWindow = modal;
            body(modal);
        });
    }

    // Clicks the button of the painter window; a file dialog is answered with the file name in
    // the test folder (an empty name cancels it), a message box is recorded and closed. The
    // titles of the dialogs and the texts of the messages, in order.
    QStringList Click(const QString &button, const QString &fileName = QString(), const QString &answer = QString())
    {
        // Lives outside the inner block because the handler writes to it by reference; the block
        // ends the handler's life before the list is returned.
        QStringList seen;
        {
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                // The painter window is modal itself, so the handler must pass over it or it would
                // be recorded and answered like a dialog.
                if (modal == m_pPainterWindow)
                    return;
                // The title goes in before the helper answers, and the helper adds the text of a
                // message box. A file dialog therefore leaves one entry and a message box two,
                // title then text.
                seen << modal->windowTitle();
                qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), fileName, answer, &seen);
            });
            auto *target = m_pPainterWindow->findChild<QPushButton *>(button);
            EXPECT_NE(target, nullptr) << button.toStdString();
            // A missing or disabled button is not clicked and the list comes back empty, which is
            // why tests check the list before reading from it.
            if (target && target->isEnabled())
                QTest::mouseClick(target, Qt::LeftButton);
        }
        return seen;
    }

    static CSelectivePainter &Painter() { return *g_pSelectivePainter; }
    static CSePa_MaskContainer &Masks() { return Painter().GetMaskContainer(); }
    static TSePa_MaskBuffer &SelectedMask() { return Masks().GetMask(Masks().GetSelectedMask()); }
    // Returns a copy, so a snapshot keeps its values while the mask changes later. A mask without
    // data gives an empty vector.
    static std::vector<quint16> MaskPixels()
    {
        TSePa_MaskBuffer &mask = SelectedMask();
        const quint16 *data = mask.GetDataAccess();
        return data ? std::vector<quint16>(data, data + size_t(mask.Width()) * size_t(mask.Height()))
                    : std::vector<quint16>();
    }

    // A failed ASSERT_TRUE leaves only this helper; the calling test records the failure and
    // carries on.
    void WriteFile(const QString &name, const QByteArray &contents)
    {
        QFile file(m_Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A readable picture cut short and bytes that are no picture at all.
    void WriteBrokenPictures()
    {
        const std::vector<uint16_t> picture(24 * 16 * 3, 40000);
        qm_test::writePng16(m_Folder.filePath(QStringLiteral("whole.png")), picture, 24, 16);
        QFile whole(m_Folder.filePath(QStringLiteral("whole.png")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        // Sixty bytes still hold the PNG signature (8 bytes) and the header chunk (25 bytes), so
        // the file starts out as a proper picture and breaks off after that.
        WriteFile(QStringLiteral("truncated.png"), whole.readAll().left(60));
        // Begins with the mark of a little-endian TIFF. The length 23 is spelled out because the
        // text contains a zero byte; without it the array would end after "II*".
        WriteFile(QStringLiteral("garbage.tif"), QByteArray("II*\0garbage, no picture", 23));
        WriteFile(QStringLiteral("empty.png"), QByteArray());
    }

    QWidget *m_pPainterWindow = nullptr;
};

TEST_F(SePaMaskFiles, ASavedMaskComesBackByteForByteAndUndoTakesTheLoadBack)
{
    InPainter([&](QWidget *) {
        ASSERT_TRUE(Masks().IsMaskSelected());
        // A painted mask with values over the whole 16-bit range.
        TSePa_MaskBuffer &mask = SelectedMask();
        quint16 *data = mask.GetDataAccess();
        ASSERT_NE(data, nullptr);
        const size_t count = size_t(mask.Width()) * size_t(mask.Height());
        // The factor is odd, so no value repeats within 65536 pixels and a shifted row or a lost
        // low byte would show. Pixel 1 gets 7919; pixel 9 gets 71271 - 65536 = 5735.
        for (size_t i = 0; i < count; ++i)
            data[i] = quint16((i * 7919u) & 0xFFFFu);
        mask.GetParam()->bOccupied = true;
        mask.GetParam()->bActive = true; // saving wants an active mask with content
        // The pixels and flags were set behind the controls' back, so the controls are updated
        // before the click; Click passes over a button that is disabled.
        m_pPainterWindow->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"))->Update(0);
        const std::vector<quint16> painted = MaskPixels();

        const QStringList saving = Click(QStringLiteral("SP_save_mask"), QStringLiteral("maske.tiff"));
        ASSERT_FALSE(saving.isEmpty());
        EXPECT_EQ(saving.front(), QStringLiteral("Maske speichern"));
        ASSERT_TRUE(QFile::exists(m_Folder.filePath(QStringLiteral("maske.tiff"))));
        EXPECT_EQ(MaskPixels(), painted) << "saving leaves the mask as it was";

        // Clearing between saving and loading means that a later match with the painted pixels can
        // only come from the file.
        Click(QStringLiteral("SP_MaskClear"));
        const std::vector<quint16> cleared = MaskPixels();
        ASSERT_NE(cleared, painted);
        // Switched off so that the check after loading shows the load itself switching it on.
        mask.GetParam()->bActive = false;
        // Counted after the clear, so the one extra step expected below belongs to the load alone.
        const int undoSteps = Masks().UndoCount();

        // A cancelled dialog changes nothing, the history neither.
        Click(QStringLiteral("SP_load_mask"));
        EXPECT_EQ(MaskPixels(), cleared);
        EXPECT_EQ(Masks().UndoCount(), undoSteps);

        const QStringList loading = Click(QStringLiteral("SP_load_mask"), QStringLiteral("maske.tiff"));
        EXPECT_EQ(loading.size(), 1) << "only the file dialog: " << loading.join(" | ").toStdString();
        EXPECT_EQ(MaskPixels(), painted);
        EXPECT_TRUE(mask.GetParam()->bOccupied);
        EXPECT_TRUE(mask.GetParam()->bActive) << "a loaded mask takes part in the result at once";
        EXPECT_EQ(Masks().UndoCount(), undoSteps + 1);

        // One undo must lead to the cleared mask, not the painted one: it takes back the load and
        // nothing before it.
        Click(QStringLiteral("SP_Undo"));
        EXPECT_EQ(MaskPixels(), cleared);
    });
    EXPECT_NE(m_Log.find("CSePa_MaskContainer::SaveSelectedMask() -> Resolution: "), std::string::npos);
    EXPECT_NE(m_Log.find("CSePa_MaskContainer::LoadToSelectedMask() -> Resolution: "), std::string::npos);
    EXPECT_NE(m_Log.find("Result: MP_SUCCESS"), std::string::npos);
}

// The picture has one colour throughout, so stretching cannot alter the values and the result
// depends on the averaging alone. The sum 65535 + 0 + 1 = 65536 no longer fits in 16 bits; held in
// a quint16 it would wrap to 0 instead of giving 21845.
TEST_F(SePaMaskFiles, APictureOfAnotherSizeIsStretchedAndAveragedToGrey)
{
    InPainter([&](QWidget *) {
        // (65535, 0, 1) everywhere: the mean (65536 / 3) truncated, at the mask's size.
        std::vector<uint16_t> picture(10 * 3 * 3);
        for (size_t i = 0; i < picture.size(); i += 3) {
            picture[i] = 65535;
            picture[i + 1] = 0;
            picture[i + 2] = 1;
        }
        qm_test::writePng16(m_Folder.filePath(QStringLiteral("wide.png")), picture, 10, 3);
        Click(QStringLiteral("SP_load_mask"), QStringLiteral("wide.png"));
        const std::vector<quint16> loaded = MaskPixels();
        // Without this check an empty snapshot would equal the empty vector built below and the
        // test would pass on nothing.
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded, std::vector<quint16>(loaded.size(), 21845));
    });
}

TEST_F(SePaMaskFiles, AFileThatIsNoReadablePictureIsRefusedAndChangesNothing)
{
    InPainter([&](QWidget *) {
        WriteBrokenPictures();
        TSePa_MaskBuffer &mask = SelectedMask();
        quint16 *data = mask.GetDataAccess();
        ASSERT_NE(data, nullptr);
        // Marks one pixel so that the mask has content which a wiped or overwritten buffer would
        // lose.
        data[5] = 1234;
        const std::vector<quint16> before = MaskPixels();
        const bool occupied = mask.GetParam()->bOccupied, active = mask.GetParam()->bActive;
        // Taken once before the loop, so each file is held against the same state and changes
        // cannot add up unnoticed from one refusal to the next.
        const int undoSteps = Masks().UndoCount(), redoSteps = Masks().RedoCount();
        for (const char *name : {"truncated.png", "garbage.tif", "empty.png"}) {
            SCOPED_TRACE(name);
            const QStringList seen = Click(QStringLiteral("SP_load_mask"), QLatin1String(name));
            // The three entries are the file dialog's title, the notice's title and the notice's
            // text. The check is fatal because the lines below index all three.
            ASSERT_EQ(seen.size(), 3) << "file dialog and the notice: " << seen.join(" | ").toStdString();
            EXPECT_EQ(seen[0], QStringLiteral("Bild einladen")) << "the file dialog";
            EXPECT_EQ(seen[1], QStringLiteral("Bild einladen"));
            EXPECT_TRUE(seen[2].contains(QLatin1String(name)));
            EXPECT_EQ(MaskPixels(), before);
            EXPECT_EQ(mask.GetParam()->bOccupied, occupied);
            EXPECT_EQ(mask.GetParam()->bActive, active);
            EXPECT_EQ(Masks().UndoCount(), undoSteps);
            EXPECT_EQ(Masks().RedoCount(), redoSteps);
        }
    });
    EXPECT_NE(m_Log.find("Result: MP_OUTOFMEMORY"), std::string::npos);
}

TEST_F(SePaMaskFiles, ACompositePictureIsReadFromAFileStretchedToTheImagesSize)
{
    InPainter([&](QWidget *) {
        WriteBrokenPictures();
        // Only a composite mask's page reads a picture.
        ASSERT_EQ(Masks().GetSelectedMask().iType, CSePa_MaskDescription::eStandard);
        Click(QStringLiteral("SP_ModeComposite"));
        Click(QStringLiteral("SP_MaskActivate")); // the page shows, and acts, while the mask is on
        // Fetched after the mode click, since this copy carries the composite type and picks the
        // image buffer below.
        const CSePa_MaskDescription selected = Masks().GetSelectedMask();
        ASSERT_EQ(selected.iType, CSePa_MaskDescription::eComposite);
        TSePa_ImageBuffer &image = Painter().GetImageContainer().GetImage(selected.GetSubTypeIndex());
        // A reference, like the image above, so the checks after each click see the current record
        // without fetching it again.
        const SSePa_TypeParam &record = Masks().GetTypeParam(selected);
        ASSERT_FALSE(image.GetParam()->bOccupied);

        // A damaged file: the page keeps the path the user chose, the picture stays unread.
        const QStringList refused = Click(QStringLiteral("SePaCompositeImage"), QStringLiteral("truncated.png"));
        ASSERT_EQ(refused.size(), 3) << refused.join(" | ").toStdString();
        EXPECT_EQ(refused[0], QStringLiteral("Bild einladen")) << "the file dialog";
        EXPECT_EQ(refused[1], QStringLiteral("Bild einladen"));
        EXPECT_EQ(record.strCOM_ImagePath, m_Folder.filePath(QStringLiteral("truncated.png")));
        EXPECT_FALSE(image.GetParam()->bOccupied);
        EXPECT_EQ(record.iCOM_OriginalWidth, 0);

        // A 12 x 4 picture, left half dark, right half bright, stretched to the image.
        std::vector<uint16_t> picture(12 * 4 * 3);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x)
                for (int c = 0; c < 3; ++c)
                    picture[size_t((y * 12 + x) * 3 + c)] = x < 6 ? 1000 : 60000;
        qm_test::writePng16(m_Folder.filePath(QStringLiteral("picture.png")), picture, 12, 4);
        const QStringList loading = Click(QStringLiteral("SePaCompositeImage"), QStringLiteral("picture.png"));
        EXPECT_EQ(loading.size(), 1) << loading.join(" | ").toStdString();
        EXPECT_TRUE(image.GetParam()->bOccupied);
        EXPECT_EQ(record.strCOM_ImagePath, m_Folder.filePath(QStringLiteral("picture.png")));
        EXPECT_EQ(record.iCOM_OriginalWidth, 12);
        EXPECT_EQ(record.iCOM_OriginalHeight, 4);
        const quint16 *pixels = image.GetDataAccess();
        ASSERT_NE(pixels, nullptr);
        const int width = image.Width(), height = image.Height();
        EXPECT_EQ(image.Size(), SelectedMask().Size());
        // Three values per pixel, in the middle row, one column in from each edge and so well away
        // from the jump between dark and bright. In a 96 by 64 image the left pixel is 32 * 96 + 1
        // = 3073, starting at value 9219.
        const quint16 *left = pixels + size_t(height / 2 * width + 1) * 3;
        const quint16 *right = pixels + size_t(height / 2 * width + width - 2) * 3;
        EXPECT_EQ(left[0], 1000);
        EXPECT_EQ(right[1], 60000);
    });
    EXPECT_NE(m_Log.find("CSePa_MaskControls::LoadImage() -> Size: 12 / 4   File: "), std::string::npos);
    EXPECT_NE(m_Log.find("CSePa_MaskControls::LoadImage() -> MP_OUTOFMEMORY"), std::string::npos);
}

TEST_F(SePaMaskFiles, BrushSettingsGoToAFileAndComeBackThroughThePaintBar)
{
    InPainter([&](QWidget *modal) {
        auto *bar = modal->findChild<CSePa_PaintControls *>();
        ASSERT_NE(bar, nullptr);
        // A reference into the bar's current settings: writing here changes what the save button
        // stores, while the copy taken below stays fixed for the final comparison.
        SSePa_PaintValues &values = bar->GetCurrentParam().Values();
        values.m_fSoftnessRel = 0.25f;
        values.m_fOpacityRel = 0.75f;
        const SSePa_PaintValues saved = values;

        // The name is given without a suffix, yet the file is expected as pinsel.spb, so the
        // suffix has to be added on the way.
        const QStringList saving = Click(QStringLiteral("SaveBrushSettings"), QStringLiteral("pinsel"));
        ASSERT_FALSE(saving.isEmpty());
        EXPECT_EQ(saving.front(), QStringLiteral("Pinsel Einstellungen speichern"));
        const QString file = m_Folder.filePath(QStringLiteral("pinsel.spb"));
        ASSERT_TRUE(QFile::exists(file));

        // Both values move away from the saved ones, so the final match has to come from the file.
        values.m_fSoftnessRel = 0.5f;
        values.m_fOpacityRel = 0.1f;
        const QStringList loading =
            Click(QStringLiteral("LoadBrushSettings"), QStringLiteral("pinsel.spb"), QStringLiteral("Ja"));
        // The question comes first where the options ask it; the file dialog is the last window.
        ASSERT_FALSE(loading.isEmpty());
        // With the question the list holds its title, its text and the file dialog's title;
        // without it only the last.
        if (loading.size() == 3) {
            EXPECT_EQ(loading[1], QStringLiteral("Sollen bestehende Pinsel Einstellungen wirklich überschrieben werden?"));
        }
        EXPECT_EQ(loading.back(), QStringLiteral("Pinsel Einstellungen einladen"));
        EXPECT_EQ(bar->GetCurrentParam().Values(), saved);
    });
}

} // namespace mask_files_test
