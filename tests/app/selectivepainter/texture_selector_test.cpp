// The selective painter's texture selector offscreen, as a user meets it: picking a texture
// from the grid, loading a picture into an empty slot with the questions of texture
// creation, saving it as a picture and deleting it again through the thumbnail's overlay
// buttons, the set buttons with their questions, the controls of an
// empty set, the dimming while the pointer is on the create button, and a grid over broken
// texture files.

#include "selectivepainter/texture_selector.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"
#include "app/files/file_test_support.h"

#include "addons/painter_textures.h"
#include "core/engine_buffers.h"
#include "foundation/GUI/hide_capsules.h"
#include "selectivepainter/thumbnails.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHoverEvent>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace texture_selector_test
{

using namespace PainterTextures;

// Writes a uniform texture into the set and loads its slot.
void PutTexture(int id, quint16 red, quint16 green, quint16 blue)
{
    std::vector<quint16> values(size_t(kTexturePixels * 3));
    for (size_t i = 0; i < values.size(); i += 3) {
        values[i] = red;
        values[i + 1] = green;
        values[i + 2] = blue;
    }
    ASSERT_TRUE(WriteTextureFile(FilePath(id), values));
    Load(id);
}

QStringList SetFiles()
{
    return QDir(Folder()).entryList({QStringLiteral("sp_*.dat")}, QDir::Files);
}

class TextureSelector : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        QDir(Folder()).removeRecursively();
        Reload();
    }
    void TearDown() override
    {
        m_Selector.reset();
        QDir(Folder()).removeRecursively();
        Reload();
    }

    void ShowSelector()
    {
        m_Selector = std::make_unique<CSePa_Selector>();
        m_Selector->resize(900, 900);
        m_Selector->move(50, 50);
        m_Selector->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Selector.get()));
    }
    QPushButton *Button(const char *name) const
    {
        return m_Selector->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    CSePa_TextureDatabaseControls *DatabaseControls() const
    {
        return m_Selector->findChild<CSePa_TextureDatabaseControls *>();
    }
    void ShowSetControls() { QTest::mouseClick(Button("TextureDatabaseButton"), Qt::LeftButton); }

    // Rests the pointer on the thumbnail, opens its extra buttons and clicks one of them.
    void ClickOverlayButton(CSePa_TextureThumbnail *thumbnail, int button)
    {
        using B = CSePa_TextureThumbnail;
        auto moveTo = [thumbnail](const QPoint &position) {
            QCursor::setPos(thumbnail->mapToGlobal(position));
            QTest::mouseMove(thumbnail, position);
        };
        auto click = [&](const QPoint &position) {
            moveTo(position);
            QTest::mousePress(thumbnail, Qt::LeftButton, {}, position);
            QTest::mouseRelease(thumbnail, Qt::LeftButton, {}, position);
        };
        const QPoint middle = thumbnail->rect().center();
        moveTo(middle + QPoint(1, 0));
        moveTo(middle);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail->Button(B::eB_OPEN)->IsShown(); }, 3000));
        click(thumbnail->Button(B::eB_OPEN)->Rect().center());
        ASSERT_TRUE(thumbnail->Button(button)->IsShown());
        click(thumbnail->Button(button)->Rect().center());
    }

    QTemporaryDir m_Folder;
    qm_test::FakeMainWindow m_MainWindow;
    std::unique_ptr<CSePa_Selector> m_Selector;
};

TEST_F(TextureSelector, PickingATextureOrClosingReportsTheSlotAndCloses)
{
    ShowSelector();
    const struct {
        const char *what;
        int selectedBefore;
        std::function<void(CSePa_Selector &)> act;
        QList<int> selected;
    } cases[] = {
        {"click on thumbnail 5",
         -1,
         [](CSePa_Selector &s) { QTest::mouseClick(s.Thumbnail(5), Qt::LeftButton); },
         {805}},
        {"close without a texture",
         -1,
         [this](CSePa_Selector &) { QTest::mouseClick(Button("TextureSelectorCloseButton"), Qt::LeftButton); },
         {}},
        {"close keeps the mask's texture",
         810,
         [this](CSePa_Selector &) { QTest::mouseClick(Button("TextureSelectorCloseButton"), Qt::LeftButton); },
         {810}},
        {"position past the grid", -1, [](CSePa_Selector &s) { s.OnTextureSelect(64); }, {}},
        {"negative position", 803, [](CSePa_Selector &s) { s.OnTextureSelect(-1); }, {}},
    };
    for (const auto &c : cases) {
        m_Selector->SetSelectedSlot(c.selectedBefore);
        QSignalSpy select(m_Selector.get(), &CSePa_Selector::SigTextureSelect);
        QSignalSpy close(m_Selector.get(), &CSePa_Selector::SigClose);
        c.act(*m_Selector);
        QList<int> selected;
        for (const QList<QVariant> &arguments : select)
            selected.append(arguments.at(0).toInt());
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(close.count(), 1) << c.what;
    }
}

TEST_F(TextureSelector, PictureLoadedIntoAnEmptySlotSavedAsAPictureThenDeleted)
{
    const QString picture = QDir(m_Folder.path()).filePath(QStringLiteral("orange.png"));
    QImage orange(40, 30, QImage::Format_RGB32);
    orange.fill(qRgb(240, 120, 16));
    ASSERT_TRUE(orange.save(picture));
    ShowSelector();
    CSePa_TextureThumbnail *thumbnail = m_Selector->Thumbnail(3);
    ASSERT_FALSE(thumbnail->HasTexture());

    // Chooses the picture in the file dialog and answers the questions with the captions.
    auto load = [&](const QStringList &answers) {
        QStringList asked;
        {
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal)) {
                    qm_test::AnswerFileDialogOrMessageBox(modal, QFileInfo(picture).absolutePath(),
                                                          QFileInfo(picture).fileName(), QString(), nullptr);
                    return;
                }
                const QString caption = answers.value(int(asked.size()));
                asked << qm_test::MessageBoxText(modal);
                for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                    if (button->text() == caption)
                        button->click();
            });
            ClickOverlayButton(thumbnail, CSePa_TextureThumbnail::eB_LOAD);
        }
        return asked;
    };
    // "Abbrechen" in the last question leaves the slot as it was, without a message.
    const QStringList cancelled = load({QStringLiteral("Symmetrie"), QStringLiteral("Abbrechen")});
    ASSERT_EQ(cancelled.size(), 2);
    EXPECT_TRUE(cancelled[0].startsWith(QStringLiteral("Automatischer Kantenangleich"))) << cancelled[0].toStdString();
    EXPECT_TRUE(cancelled[1].startsWith(QStringLiteral("Helligkeitsangleich"))) << cancelled[1].toStdString();
    EXPECT_TRUE(SetFiles().isEmpty());
    EXPECT_EQ(MP_UI_GetTextureData(803), nullptr);

    // Without edge matching the picture is only scaled.
    EXPECT_EQ(load({QStringLiteral("Kein Kantenangleich"), QStringLiteral("nicht angleichen")}).size(), 2);
    EXPECT_EQ(SetFiles(), QStringList({QStringLiteral("sp_003.dat")}));
    QFile file(FilePath(803));
    EXPECT_EQ(file.size(), kFileBytes);
    const uint8_t *pixels = MP_UI_GetTextureData(803);
    ASSERT_NE(pixels, nullptr);
    const qint64 middle = (qint64(kSide / 2) * kSide + kSide / 2) * 3;
    EXPECT_NEAR(pixels[middle], 240, 1);
    EXPECT_NEAR(pixels[middle + 1], 120, 1);
    EXPECT_NEAR(pixels[middle + 2], 16, 1);
    EXPECT_TRUE(thumbnail->HasTexture());
    EXPECT_TRUE(m_Selector->HasTextures());
    // Loading closes the overlay buttons of the grid again.
    EXPECT_FALSE(thumbnail->Button(CSePa_TextureThumbnail::eB_LOAD)->IsShown());

    // Saving proposes "Texture_003" with JPEG chosen; a name typed without an ending takes
    // the chosen filter's, and the picture of that name is replaced only when the user says
    // so. Each byte v of the slot is written as v x 256 into 16 bits.
    QString proposed;
    QString filter;
    const qm_test::OverwriteQuestionAnswer replace;
    {
        const auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filter = dialog->selectedNameFilter();
            dialog->selectNameFilter(QStringLiteral("PNG 16-Bit (*.png)"));
            dialog->setDirectory(m_Folder.path());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("orange"));
            static_cast<QDialog *>(dialog)->accept();
        });
        ClickOverlayButton(thumbnail, CSePa_TextureThumbnail::eB_SAVE);
    }
    EXPECT_EQ(proposed, QStringLiteral("Texture_003"));
    EXPECT_EQ(filter, QStringLiteral("Jpeg 8-Bit (*.jpg)"));
    ASSERT_EQ(replace.Questions().size(), 1);
    EXPECT_TRUE(replace.Questions()[0].contains(picture)) << replace.Questions()[0].toStdString();
    const QImage saved(QDir(m_Folder.path()).filePath(QStringLiteral("orange.png")));
    ASSERT_EQ(saved.size(), QSize(kSide, kSide));
    const QRgba64 colour = saved.pixelColor(kSide / 2, kSide / 2).rgba64();
    EXPECT_EQ(colour.red(), pixels[middle] << 8);
    EXPECT_EQ(colour.green(), pixels[middle + 1] << 8);
    EXPECT_EQ(colour.blue(), pixels[middle + 2] << 8);

    // The extra buttons stay open after saving; deleting asks nothing.
    ASSERT_TRUE(thumbnail->Button(CSePa_TextureThumbnail::eB_DELETE)->IsShown());
    const QPoint remove = thumbnail->Button(CSePa_TextureThumbnail::eB_DELETE)->Rect().center();
    QTest::mouseMove(thumbnail, remove);
    QTest::mousePress(thumbnail, Qt::LeftButton, {}, remove);
    QTest::mouseRelease(thumbnail, Qt::LeftButton, {}, remove);
    EXPECT_TRUE(SetFiles().isEmpty());
    EXPECT_EQ(MP_UI_GetTextureData(803), nullptr);
    EXPECT_FALSE(thumbnail->HasTexture());
    EXPECT_FALSE(m_Selector->HasTextures());
}

TEST_F(TextureSelector, SetButtonsActOnlyOnYes)
{
    // A database holding slot 801 only, to load.
    const QString database = QDir(m_Folder.path()).filePath(QStringLiteral("other.tdb"));
    PutTexture(801, 0x2000, 0x4000, 0x6000);
    ASSERT_EQ(SaveDatabase(database), 0);
    QDir(Folder()).removeRecursively();
    Reload();

    const struct {
        const char *what;
        const char *button;
        const char *answer;
        QStringList filesAfter;
    } cases[] = {
        {"reset, no", "TextureResetSetButton", "Nein", {"sp_005.dat"}},
        {"reset, yes", "TextureResetSetButton", "Ja", {}},
        {"create, no", "TextureCreateSetButton", "Nein", {"sp_005.dat"}},
        {"load, no", "TextureLoadSetButton", "Nein", {"sp_005.dat"}},
        {"load, yes", "TextureLoadSetButton", "Ja", {"sp_001.dat"}},
    };
    for (const auto &c : cases) {
        QDir(Folder()).removeRecursively();
        PutTexture(805, 0x8000, 0x8000, 0x8000);
        ShowSelector();
        ShowSetControls();
        QStringList asked;
        {
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal)) {
                    qm_test::AnswerFileDialogOrMessageBox(modal, QFileInfo(database).absolutePath(),
                                                          QFileInfo(database).fileName(), QString(), nullptr);
                    return;
                }
                asked.append(qm_test::MessageBoxText(modal));
                for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                    if (button->text() == QString::fromLatin1(c.answer))
                        button->click();
            });
            QTest::mouseClick(Button(c.button), Qt::LeftButton);
        }
        EXPECT_EQ(asked.size(), 1) << c.what;
        EXPECT_EQ(SetFiles(), c.filesAfter) << c.what;
        EXPECT_EQ(m_Selector->HasTextures(), !c.filesAfter.isEmpty()) << c.what;
        EXPECT_EQ(MP_UI_GetTextureData(805) != nullptr, c.filesAfter.contains(QStringLiteral("sp_005.dat"))) << c.what;
        EXPECT_EQ(MP_UI_GetTextureData(801) != nullptr, c.filesAfter.contains(QStringLiteral("sp_001.dat"))) << c.what;
    }

    // A full disk while the database's textures are written is said as such, not as an
    // unreadable database; the set shows what it holds.
    QDir(Folder()).removeRecursively();
    PutTexture(805, 0x8000, 0x8000, 0x8000);
    ShowSelector();
    ShowSetControls();
    QStringList told;
    {
        const qm_test::ScopedFileSizeLimit limit(1 << 20);
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (qobject_cast<QFileDialog *>(modal)) {
                qm_test::AnswerFileDialogOrMessageBox(modal, QFileInfo(database).absolutePath(),
                                                      QFileInfo(database).fileName(), QString(), nullptr);
                return;
            }
            told.append(qm_test::MessageBoxText(modal));
            const QList<QAbstractButton *> buttons = qobject_cast<QMessageBox *>(modal)->buttons();
            const auto yes = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton *button) {
                return button->text() == QStringLiteral("Ja");
            });
            (yes != buttons.end() ? *yes : buttons.constFirst())->click();
        });
        QTest::mouseClick(Button("TextureLoadSetButton"), Qt::LeftButton);
    }
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].startsWith(QCoreApplication::translate(
        "CSePa_Selector",
        "Die Texturen der Datenbank konnten nicht alle gespeichert werden; die Texturdatenbank wurde nur teilweise "
        "übernommen.")))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("sp_001.dat")));
    EXPECT_EQ(SetFiles(), QStringList{QStringLiteral("sp_005.dat")});
    EXPECT_TRUE(m_Selector->HasTextures());

    // Saving asks for the file only and writes the one texture.
    const QString saved = QDir(m_Folder.path()).filePath(QStringLiteral("mine"));
    {
        // Each file dialog gets its name typed into its name field in its folder: a whole
        // path handed to selectFile() was now and then lost while the dialog still read its
        // start folder.
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_NE(qobject_cast<QFileDialog *>(modal), nullptr);
            qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), QStringLiteral("mine"), QString(), nullptr);
        });
        QTest::mouseClick(Button("TextureSaveSetButton"), Qt::LeftButton);
    }
    EXPECT_EQ(QFile(saved + QStringLiteral(".tdb")).size(), 68 + kSlotBytes);
}

TEST_F(TextureSelector, EmptySetOffersOnlyLoadingAndHidesTheSetButtonsAgain)
{
    ShowSelector();
    ASSERT_FALSE(m_Selector->HasTextures());
    for (int i = 0; i < m_Selector->ThumbnailCount(); ++i)
        EXPECT_FALSE(m_Selector->Thumbnail(i)->HasTexture()) << i;
    const char *setButtons[] = {"TextureLoadSetButton", "TextureSaveSetButton", "TextureResetSetButton",
                                "TextureCreateSetButton"};
    EXPECT_TRUE(Button("TextureDatabaseButton")->isEnabled());
    for (const char *name : setButtons)
        EXPECT_FALSE(Button(name)->isVisible()) << name;

    ShowSetControls();
    EXPECT_FALSE(Button("TextureDatabaseButton")->isEnabled());
    for (const char *name : setButtons) {
        EXPECT_TRUE(Button(name)->isVisible()) << name;
        EXPECT_EQ(Button(name)->isEnabled(), name == setButtons[0]) << name;
    }

    // Leaving and coming back within the delay keeps them; staying away hides them.
    QEvent leave(QEvent::Leave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(60, 60));
    // (No wait between the two: a loaded machine could stretch any wait past the delay.)
    QCoreApplication::sendEvent(DatabaseControls(), &leave);
    QCoreApplication::sendEvent(DatabaseControls(), &enter);
    QTest::qWait(700);
    EXPECT_TRUE(DatabaseControls()->SetControlsShown());
    QCoreApplication::sendEvent(DatabaseControls(), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !DatabaseControls()->SetControlsShown(); }, 3000));
    EXPECT_TRUE(Button("TextureDatabaseButton")->isEnabled());
    EXPECT_FALSE(Button("TextureLoadSetButton")->isVisible());

    // Loading into an empty set asks no question: the first window is the file dialog.
    ShowSetControls();
    bool fileDialogFirst = false;
    {
        const auto cancel = qm_test::WhenModalShows([&](QWidget *modal) {
            fileDialogFirst = qobject_cast<QFileDialog *>(modal) != nullptr;
            static_cast<QDialog *>(modal)->reject();
        });
        QTest::mouseClick(Button("TextureLoadSetButton"), Qt::LeftButton);
    }
    EXPECT_TRUE(fileDialogFirst);
}

TEST_F(TextureSelector, EmptySlotsFadeWhileThePointerIsOnTheCreateButton)
{
    PutTexture(805, 0x8000, 0x8000, 0x8000);
    ShowSelector();
    ShowSetControls();
    QPushButton *create = Button("TextureCreateSetButton");
    ASSERT_TRUE(create->isEnabled());
    auto opacities = [this] {
        std::vector<float> values;
        for (int i = 0; i < m_Selector->ThumbnailCount(); ++i)
            values.push_back(m_Selector->Thumbnail(i)->Opacity());
        return values;
    };
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));

    // Each tick steps 0.2 toward the target and lands on it exactly.
    const struct {
        QHoverEvent *event;
        std::vector<float> steps;
    } phases[] = {
        {&enter, {0.8f, 0.6f, 0.4f, 0.2f, 0.1f, 0.1f}},
        {&leave, {0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 1.0f}},
    };
    for (const auto &phase : phases) {
        QCoreApplication::sendEvent(create, phase.event);
        for (float step : phase.steps) {
            m_Selector->OnDimTimeot();
            const std::vector<float> values = opacities();
            for (int i = 0; i < int(values.size()); ++i) {
                const bool source = i == 0 || i == 5 || i == 7 || i == 56 || i == 63;
                EXPECT_NEAR(values[size_t(i)], source ? 1.0f : step, 1e-5f) << i;
            }
        }
    }

    // Through the timer as well; hiding stops it and showing starts undimmed.
    QCoreApplication::sendEvent(create, &enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_Selector->DimOpacity() < 0.15f; }, 3000));
    m_Selector->hide();
    m_Selector->show();
    EXPECT_EQ(m_Selector->DimOpacity(), 1.0f);
    EXPECT_EQ(m_Selector->Thumbnail(1)->Opacity(), 1.0f);
}

TEST_F(TextureSelector, BrokenTextureFilesLeaveTheirSlotsEmpty)
{
    QDir().mkpath(Folder());
    const struct {
        int id;
        QByteArray bytes;
    } files[] = {
        {810, QByteArray()},
        {811, QByteArray(100, '\x55')},
        {812, QByteArray(kFileBytes + 1, '\x55')},
    };
    for (const auto &f : files) {
        QFile file(FilePath(f.id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
    }
    Reload();
    ShowSelector();
    // Every thumbnail paints without a picture of its own.
    const QImage shot = m_Selector->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    for (const auto &f : files) {
        EXPECT_EQ(MP_UI_GetTextureData(f.id), nullptr) << f.id;
        // The file is there, so the user can delete it.
        EXPECT_TRUE(m_Selector->Thumbnail(f.id - kFirstId)->HasTexture()) << f.id;
    }
}

} // namespace texture_selector_test
