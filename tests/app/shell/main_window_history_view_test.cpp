// The history viewer in the real main window: the entries recorded by loading pictures and
// saving a project show in its two lists, the navigation keys move within them, the age and
// search filters narrow them, a double click on a thumbnail loads that entry without
// recording it again, and clearing empties the history. The gallery is checked on one
// plain thumbnail whose blend with the background is worked out by hand.

#include "shipped_shortcuts.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "stack_editing.h"
#include "support/window_input.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "projects/history_view.h"

#include "core/engine_state.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/shortcut_manager.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

#include <cmath>

namespace main_window_history_view_test {

// Drives the main window's history viewer against entries on disk, made either by real loads and a
// project save or by WriteEntry, which writes the settings file and thumbnail by hand. The fixture
// opens a window, finds the viewer inside it and offers helpers that step its animation with
// calcView, send mouse events to the gallery and read back the drawn frame. Entries must exist
// before the viewer is shown. Movement sets a target position which the shown position approaches
// frame by frame, so pixel checks have to settle first. A last test needs no window and checks the
// static layout functions by their numbers.
constexpr int W = 320, H = 240;

class MainWindowHistoryView : public qm_test::MainWindowFixture
{
protected:
    // The options are changed only after Open, and the history folder and viewer are read from the
    // opened window. The pictures folder is made first because Picture and WriteEntry put files in
    // it without creating it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetHistoryReady(1);
        MP_UI_SetAskSaveProject(0);
        QDir().mkpath(QStringLiteral("pictures"));
        m_Window = Open();
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
        m_sFolder = m_Window->GetHistoryFolder();
        m_pViewer = m_Window->findChild<HDRHistoryView *>(QStringLiteral("history_window"));
        ASSERT_NE(m_pViewer, nullptr);
    }
    // The window goes first, while the result buffers still exist, and only then are the buffers
    // released. The save question, switched off in SetUp, is global state and is switched on again
    // for the tests that follow.
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetAskSaveProject(1);
    }

    // Returns an absolute path, so that it can be compared directly with the path the loaded
    // exposure reports.
    QString Picture(const QString &name) const
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("pictures/") + name);
        qm_test::writePng16(path, qm_test::gradientImage(W, H), W, H);
        return path;
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // An image entry written by hand, with a thumbnail of one colour when one is given.
    void WriteEntry(int number, const QString &image, int dayNumber, const QColor &thumbnail = QColor()) const
    {
        // The folder need not exist yet when nothing has been recorded through the program.
        QDir().mkpath(m_sFolder);
        QFile touch(image);
        // An empty file is enough where only the path is listed. A picture already there is left
        // as it is.
        if (!touch.exists()) {
            EXPECT_TRUE(touch.open(QIODevice::WriteOnly));
        }
        // The settings object writes its values out at the latest when it is destroyed at the end
        // of this method, so the entry is complete once WriteEntry returns.
        QSettings entry(m_Window->GetHistoryEntryPath(number), QSettings::IniFormat);
        entry.setValue(QStringLiteral("IsProject"), false);
        entry.setValue(QStringLiteral("ProductFamily"), 2);
        entry.setValue(QStringLiteral("Images"), 1);
        entry.setValue(QStringLiteral("ImagePath_00000"), image);
        // Day 0 leaves the key out altogether, which gives an entry without a day rather than a
        // very old one.
        if (dayNumber)
            entry.setValue(QStringLiteral("NumberOfDay"), dayNumber);
        if (thumbnail.isValid()) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(thumbnail);
            // The number is padded to nine digits: entry 1 gets image_000000001.png, the same name
            // the first test reads for a recorded entry.
            picture.save(m_sFolder + QStringLiteral("image_%1.png").arg(number, 9, 10, QLatin1Char('0')));
        }
        // The index is only ever raised, so entries can be written in any order without hiding a
        // higher one.
        if (m_Window->GetHistoryIndex() < number)
            m_Window->SetHistoryIndex(number);
    }

    QPushButton *Button(const char *name) const
    {
        return m_pViewer->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Frames until the gallery stands at its target.
    void Settle() const
    {
        // The cap of 2000 frames keeps a gallery that never arrives from hanging the test; the
        // checks after it then fail. When the gallery already stands at its target no frame is
        // drawn at all.
        for (int i = 0; i < 2000 && std::fabs(m_pViewer->ShownPosition() - m_pViewer->TargetPosition()) > 1e-3f; ++i)
            m_pViewer->calcView();
    }

    // Mouse events must go to the viewport, whose coordinates are those of the drawn frame, and
    // not to the scroll area around it.
    QWidget *Gallery() const
    {
        auto *area = m_pViewer->findChild<QAbstractScrollArea *>(QStringLiteral("historyGallery"));
        return area ? area->viewport() : nullptr;
    }
    void Mouse(QEvent::Type type, QPoint at) const
    {
        // A move carries no button, so it counts as hovering and not as dragging; other types
        // carry the left button. The event is delivered synchronously, so its effects are there
        // when Mouse returns.
        QMouseEvent event(type, QPointF(at), QPointF(Gallery()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Gallery(), &event);
    }
    // Converted to RGB32 so that pixels can be compared as plain colour values, whatever format
    // the pixmap holds.
    QImage Frame() const
    {
        auto *label = m_pViewer->findChild<QLabel *>(QStringLiteral("historyGalleryLabel"));
        return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    // Belongs to the window, so it dangles once m_Window is reset and has to be looked up again
    // after a reopen.
    HDRHistoryView *m_pViewer = nullptr;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sFolder;
};

TEST_F(MainWindowHistoryView, RecordedEntriesShowAndAChosenOneLoadsWithoutANewEntry)
{
    const QString first = Picture(QStringLiteral("IMG_0001.png"));
    const QString second = Picture(QStringLiteral("IMG_0002.png"));
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(first, true); }));
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(second, true); }));
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/walk.quillmereProject"));
    QDir().mkpath(QStringLiteral("work"));
    {
        // The answer is set up before the command is triggered, because the file dialog is modal
        // and the trigger returns only after it has closed.
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(project);
            // QFileDialog makes accept protected; through the QDialog base it is public, and the
            // virtual call still reaches the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        });
        qm_test::Quietly([&] { Command("Projekt speichern unter...")->trigger(); });
    }
    // Two pictures and one project share one numbering, so the images are entries 1 and 2 and the
    // project is entry 3.
    ASSERT_EQ(m_Window->GetHistoryIndex(), 3);
    const QString firstEntry = m_Window->GetHistoryEntryPath(1);

    bool shown = false;
    {
        auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, m_pViewer);
            shown = true;
            EXPECT_EQ(Button("historyImageButton")->text(), HDRHistoryView::tr("Bilder") + QStringLiteral(" (2)"));
            EXPECT_EQ(Button("historyProjectButton")->text(), HDRHistoryView::tr("Projekte") + QStringLiteral(" (1)"));
            // A new entry opens the gallery at the newest one.
            EXPECT_EQ(m_pViewer->CurrentList(), (QStringList{firstEntry, m_Window->GetHistoryEntryPath(2)}));
            // Positions count from 0 at the oldest entry, so 1 is the newer of the two pictures.
            EXPECT_EQ(m_pViewer->TargetPosition(), 1.0f);
            QTest::mouseClick(Button("historyProjectButton"), Qt::LeftButton);
            EXPECT_EQ(m_pViewer->CurrentList(), QStringList{m_Window->GetHistoryEntryPath(3)});
            QTest::mouseClick(Button("historyImageButton"), Qt::LeftButton);

            // The oldest picture brought to the centre, hovered and double-clicked.
            m_pViewer->toStart();
            Settle();
            const QImage thumbnail(m_sFolder + QStringLiteral("image_000000001.png"));
            ASSERT_FALSE(thumbnail.isNull());
            const QSize size = Gallery()->size();
            // Index 0 with the gallery at position 0 is the centre place. The size comes from the
            // real thumbnail file, since its aspect affects the scale.
            const auto place = HDRHistoryView::PlaceThumbnail(0, 0.0f, size.width(), size.height(), thumbnail.width(),
                                                              thumbnail.height());
            const int sh = int(float(thumbnail.height()) * place.scale);
            // place.x is the middle of the thumbnail and place.baseline its lower edge, so half
            // the drawn height above the baseline hits its centre.
            Mouse(QEvent::MouseMove, QPoint(int(place.x), int(place.baseline) - sh / 2));
            // One frame is run between the move and the check, so that the hover is seen as the
            // gallery draws it.
            m_pViewer->calcView();
            EXPECT_EQ(m_pViewer->HoveredEntryPath(), firstEntry);
            Mouse(QEvent::MouseButtonDblClick, QPoint(int(place.x), int(place.baseline) - sh / 2));
        });
        qm_test::Quietly([&] { Command("History anzeigen...")->trigger(); });
    }
    ASSERT_TRUE(shown);
    // The double click has closed the viewer, which is what let the modal command return.
    EXPECT_FALSE(m_pViewer->isVisible());
    EXPECT_EQ(m_pViewer->chosenEntryPath(), firstEntry);
    ASSERT_NE(g_pCurrentExposureSeries, nullptr);
    ASSERT_EQ(g_pCurrentExposureSeries->m_Exposures.size(), 1u);
    EXPECT_EQ(g_pCurrentExposureSeries->m_Exposures.front()->GetFilePath(), first);
    EXPECT_EQ(m_Window->GetHistoryIndex(), 3) << "loading from the history records nothing";
    EXPECT_EQ(MP_UI_GetHistoryReady(), 1);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iHistoryBrowserOpened")), 1);
}

// The entries are chosen for the filters: entry 1 is from yesterday, entry 2 has no day and the
// rest are from today. The pictures are named img_0041 to img_0052, so a search for 0042 finds
// entry 2 alone.
TEST_F(MainWindowHistoryView, KeysMoveWithinTheListAndFiltersNarrowIt)
{
    const int today = int(QDate::currentDate().toJulianDay());
    for (int n = 1; n <= 12; ++n)
        WriteEntry(n,
                   QDir::current().absoluteFilePath(
                       QStringLiteral("pictures/img_%1.jpg").arg(n + 40, 4, 10, QLatin1Char('0'))),
                   n == 1 ? today - 1 : (n == 2 ? 0 : today));
    qm_test::Quietly([&] { m_pViewer->show(); });
    EXPECT_EQ(m_pViewer->CurrentList().size(), 12);

    const struct {
        float drag; // the target first set by a drag from the oldest entry, in entries
        const char *key; // the viewer's slot the key is connected to
        float expected;
    } moves[] = {
        {1.0f, "previousPage", 0.0f}, {5.4f, "nextPage", 8.0f}, {5.7f, "toPrev", 5.0f}, {5.7f, "toNext", 6.0f},
        {9.0f, "nextPage", 11.0f},    {3.0f, "toEnd", 11.0f},   {3.0f, "toStart", 0.0f},
    };
    for (const auto &move : moves) {
        m_pViewer->toStart();
        // One entry is 350 / 1.25 = 280 pixels of drag, so 5.4 entries are 1512 pixels. Starting
        // between entries shows the rounding: from 5.7 toPrev lands on 5 and toNext on 6, the
        // whole entries on either side. A page is three entries and stops at the ends, so 9 goes
        // to 11, the last of twelve.
        m_pViewer->cursorDrag(qint32(std::lround(move.drag * 350.0f / 1.25f)), 0);
        // The slot is looked up by name at run time, so renaming it in the viewer fails here and
        // not at compile time.
        ASSERT_TRUE(QMetaObject::invokeMethod(m_pViewer, move.key, Qt::DirectConnection)) << move.key;
        EXPECT_FLOAT_EQ(m_pViewer->TargetPosition(), move.expected) << "from " << move.drag;
    }

    auto *days = m_pViewer->findChild<QComboBox *>(QStringLiteral("historyDaysBackCombo"));
    auto *search = m_pViewer->findChild<QLineEdit *>(QStringLiteral("historySearchEdit"));
    ASSERT_TRUE(days && search);
    const struct {
        int days;
        const char *search;
        qsizetype count;
    } filters[] = {
        {0, "", 11},        // yesterday's entry hidden; one without a day passes every choice
        {1, "", 12},        // a week back
        {5, "IMG_0042", 1}, // the search ignores case
        {5, "nothing", 0},
    };
    for (const auto &filter : filters) {
        days->setCurrentIndex(filter.days);
        search->setText(QString::fromLatin1(filter.search));
        EXPECT_EQ(m_pViewer->CurrentList().size(), filter.count) << filter.days << " " << filter.search;
        // The button counts the entries left by the filters, not those stored.
        EXPECT_EQ(Button("historyImageButton")->text(),
                  HDRHistoryView::tr("Bilder") + QStringLiteral(" (%1)").arg(filter.count));
    }

    // Without the safety question the history goes at once and the viewer closes.
    QTest::mouseClick(Button("historyClearButton"), Qt::LeftButton);
    EXPECT_FALSE(m_pViewer->isVisible());
    EXPECT_TRUE(QDir(m_sFolder).entryList(QDir::Files).isEmpty());
}

// Checks that each action in the file is bound to its own slot. With eight entries the last
// position is 7, which both nextPage from 4 and toEnd reach.
TEST_F(MainWindowHistoryView, KeysComeFromTheShortcutFile)
{
    for (int n = 1; n <= 8; ++n)
        WriteEntry(n, QDir::current().absoluteFilePath(QStringLiteral("pictures/%1.jpg").arg(n)), 0);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("keys.ini"));
    const struct {
        const char *action;
        const char *key;
        float expected; // the target after the key, from entry 4
    } keys[] = {
        {"previousPage", "PgUp", 1.0f}, {"nextPage", "PgDown", 7.0f}, {"toStart", "Home", 0.0f},
        {"toEnd", "End", 7.0f},         {"toPrev", "Left", 3.0f},     {"toNext", "Right", 5.0f},
    };
    {
        // The inner scope destroys the settings object, so the file is written before the manager
        // reads it.
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("HistoryViewer"));
        for (const auto &k : keys)
            file.setValue(QString::fromLatin1(k.action), QString::fromLatin1(k.key));
    }
    // The shortcuts made when the window opened are removed first; otherwise the count of six and
    // the key search below would also meet the old ones.
    qDeleteAll(m_pViewer->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly));
    CShortcutManager manager(path);
    m_pViewer->createShortcuts(&manager);
    const QList<QShortcut *> shortcuts = m_pViewer->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(shortcuts.size(), 6);

    qm_test::Quietly([&] { m_pViewer->show(); });
    for (const auto &k : keys) {
        m_pViewer->toStart();
        // Four entries at 280 pixels each, far enough from both ends for a step or page to show
        // its full length.
        m_pViewer->cursorDrag(qint32(4 * 280), 0);
        ASSERT_FLOAT_EQ(m_pViewer->TargetPosition(), 4.0f);
        // The signal is emitted directly, so this checks the binding without needing keyboard
        // focus; real key presses are sent in the next test.
        for (QShortcut *shortcut : shortcuts)
            if (shortcut->key() == QKeySequence(QString::fromLatin1(k.key)))
                emit shortcut->activated();
        EXPECT_FLOAT_EQ(m_pViewer->TargetPosition(), k.expected) << k.action;
    }
    m_pViewer->reject();
}

TEST_F(MainWindowHistoryView, TheShippedKeysPageThroughTheGallery)
{
    // A window with the keys the program ships, over eight entries of eight colours.
    const qm_test::ShippedShortcuts shipped;
    m_Window.reset();
    m_Window = Open();
    m_pViewer = m_Window->findChild<HDRHistoryView *>(QStringLiteral("history_window"));
    ASSERT_NE(m_pViewer, nullptr);
    // Red rises by 30 and green falls by 20 per entry: index 0 is (20, 200, 90) and index 7 is
    // (230, 60, 90).
    const auto colour = [](int index) { return QColor(30 * index + 20, 200 - 20 * index, 90); };
    for (int n = 1; n <= 8; ++n)
        WriteEntry(n, QDir::current().absoluteFilePath(QStringLiteral("pictures/%1.jpg").arg(n)), 0, colour(n - 1));
    qm_test::Quietly([&] { m_pViewer->show(); });
    ASSERT_EQ(m_pViewer->CurrentList().size(), 8);
    Settle();

    // The thumbnail standing in the middle of the gallery, drawn at 0.75 over the background.
    const auto middle = [&] {
        Settle();
        // Settle draws nothing when the gallery is already at rest, so this makes sure that the
        // frame read next is a fresh one.
        m_pViewer->calcView();
        const QImage frame = Frame();
        const float scale = 2.59f * float(frame.width()) / 3000.0f;
        // The middle column, two pixels below the upper edge of a thumbnail 300 pixels high that
        // stands on 0.65 of the frame height.
        return frame.pixel(frame.width() / 2, int(float(frame.height()) * 0.65f) - int(300.0f * scale) + 2);
    };
    const auto shows = [&](QRgb pixel, int index) {
        // Three parts thumbnail and one part background, taken as 0x30 per channel. For index 7
        // the red is (230 * 3 + 48) / 4 = 184 and for index 6 it is 162, so a neighbour lies
        // outside the tolerance of 12.
        const QColor drawn(pixel), expected = colour(index);
        return std::abs(drawn.red() - (expected.red() * 3 + 0x30) / 4) <= 12 &&
               std::abs(drawn.green() - (expected.green() * 3 + 0x30) / 4) <= 12;
    };
    EXPECT_TRUE(shows(middle(), 7)) << "opens at the newest";
    const struct {
        Qt::Key key;
        int index; // the entry in the middle afterwards
    } steps[] = {
        {Qt::Key_Home, 0}, {Qt::Key_PageDown, 3}, {Qt::Key_Right, 4},  {Qt::Key_PageUp, 1},
        {Qt::Key_End, 7},  {Qt::Key_Left, 6},     {Qt::Key_PageUp, 3},
    };
    // Each key continues from where the one before left the gallery, so the order of the steps
    // matters.
    for (const auto &step : steps) {
        qm_test::KeyInWindow(m_pViewer, step.key);
        EXPECT_FLOAT_EQ(m_pViewer->TargetPosition(), float(step.index))
            << QKeySequence(step.key).toString().toStdString();
        const QRgb pixel = middle();
        EXPECT_TRUE(shows(pixel, step.index))
            << QKeySequence(step.key).toString().toStdString() << ": " << std::hex << pixel;
    }
    m_pViewer->reject();
}

TEST_F(MainWindowHistoryView, TheGalleryDrawsTheCentreThumbnailOverTheBackground)
{
    const QColor red(255, 0, 0);
    WriteEntry(1, QDir::current().absoluteFilePath(QStringLiteral("pictures/one.jpg")), 0, red);
    qm_test::Quietly([&] { m_pViewer->show(); });
    m_pViewer->calcView();
    const QImage frame = Frame();
    const int w = frame.width(), h = frame.height();
    // Frame and viewport must match pixel for pixel, because the positions worked out below serve
    // both for reading pixels and for placing the mouse.
    ASSERT_EQ(QSize(w, h), Gallery()->size());

    // The style tag is replaced by a hexadecimal colour without alpha, which is why the
    // comparisons below mask the alpha byte.
    const QRgb c1 = GUI::ReplaceStyleTags(QStringLiteral("STYLE_BACKGROUND")).toUInt(nullptr, 16);
    const QRgb c2 = GUI::ReplaceStyleTags(QStringLiteral("STYLE_BACKGROUND+6")).toUInt(nullptr, 16);
    const auto blend = [](QRgb over, QRgb under, float opacity) {
        return qRgb(int(qRed(over) * opacity + qRed(under) * (1 - opacity) + 0.5f),
                    int(qGreen(over) * opacity + qGreen(under) * (1 - opacity) + 0.5f),
                    int(qBlue(over) * opacity + qBlue(under) * (1 - opacity) + 0.5f));
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    // The background at a row of the lower half, per channel in whole numbers.
    const auto background = [&](int y) {
        // The upper half is one flat colour and the lower half runs from c1 towards c2. With half
        // = 240 and channels 48 and 54, row 360 gets 48 + 120 * 6 / 240 = 51.
        const int half = h / 2;
        if (y < half)
            return c1 & 0xFFFFFFu;
        const auto mix = [&](int a, int b) { return a + (y - half) * (b - a) / half; };
        return qRgb(mix(qRed(c1), qRed(c2)), mix(qGreen(c1), qGreen(c2)), mix(qBlue(c1), qBlue(c2)));
    };

    // The 4:3 thumbnail at the centre: scale 2.59 x W / 3000, standing on 0.65 H.
    const float scale = 2.59f * float(w) / 3000.0f;
    // For a gallery of 1728 x 864 the scale is about 1.492, which gives sw = 596, sh = 447, left =
    // 566, baseline = 561 and mirrorTop = 601. The cuts to whole numbers decide which pixel is
    // inside an edge, so the samples keep two pixels away from it.
    const int sw = int(400.0f * scale), sh = int(300.0f * scale);
    const int left = int(float(w) * 0.5f - float(sw) * 0.5f);
    const int baseline = int(float(h) * 0.65f);
    const int mirrorTop = int(40.0f + float(h) * 0.65f);
    // The samples cover both sides of the thumbnail's left edge, the 40 pixel gap, the faint
    // reflection and the bar. In the 1728 x 864 example the gap is read at row 581, between 561
    // and 601.
    const struct {
        const char *where;
        QPoint at;
        QRgb expected;
    } pixels[] = {
        {"top row", {w / 2, 0}, background(0)},
        {"thumbnail", {left + 2, baseline - sh + 2}, blend(red.rgb(), background(baseline - sh + 2), 0.75f)},
        {"left of it", {left - 2, baseline - sh + 2}, background(baseline - sh + 2)},
        {"gap below it", {w / 2, baseline + 20}, background(baseline + 20)},
        {"mirror image", {left + 2, mirrorTop + 2}, blend(red.rgb(), background(mirrorTop + 2), 0.09f)},
        {"position bar",
         {w / 4, int(0.98f * float(h))},
         blend(0xFFFFFF, background(int(0.98f * float(h))), 0.5f * 240.0f / 255.0f)},
    };
    for (const auto &pixel : pixels)
        EXPECT_TRUE(near(frame.pixel(pixel.at) & 0xFFFFFFu, pixel.expected & 0xFFFFFFu))
            << pixel.where << ": " << std::hex << frame.pixel(pixel.at) << " expected " << pixel.expected;

    // Hovered, the thumbnail is drawn opaque.
    Mouse(QEvent::MouseMove, QPoint(w / 2, baseline - sh / 2));
    m_pViewer->calcView();
    // At full opacity nothing of the background is mixed in, so the colour has to match exactly,
    // without the tolerance used above.
    EXPECT_EQ(Frame().pixel(left + 2, baseline - sh + 2) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_FALSE(m_pViewer->HoveredEntryPath().isEmpty());
    m_pViewer->reject();
}

TEST(HistoryViewGeometry, GallerySizeThumbnailWeightAndTitles)
{
    const struct {
        int sw, sh, w, h;
    } screens[] = {{1920, 1080, 1728, 864}, {1280, 500, 959, 479}};
    // On the first screen the width is nine tenths of 1920 and the height half of that. On the
    // second the same rule would give 1152 x 576, taller than the screen, so the gallery shrinks
    // and stays about twice as wide as high.
    for (const auto &s : screens)
        EXPECT_EQ(HDRHistoryView::GallerySize(s.sw, s.sh), QSize(s.w, s.h)) << s.sw << " x " << s.sh;

    // The weight P of the aspect, read back from the scale at the centre.
    const struct {
        int width, height;
        float p;
    } aspects[] = {{400, 300, 1.0f}, {300, 300, 1.0746f}, {1600, 100, 0.537f}, {2200, 100, 0.5f}};
    for (const auto &a : aspects) {
        // A gallery width of 3000 turns the factor 2.59 * W / 3000 into 2.59 itself, so dividing
        // the scale by 2.59 leaves the weight alone.
        const auto place = HDRHistoryView::PlaceThumbnail(0, 0.0f, 3000, 1500, a.width, a.height);
        EXPECT_NEAR(place.scale / 2.59f, a.p, 5e-4f) << a.width << " x " << a.height;
        EXPECT_FLOAT_EQ(place.x, 1500.0f);
    }
    // Three places from the centre the weight reaches 0 and the scale its floor.
    EXPECT_FLOAT_EQ(HDRHistoryView::PlaceThumbnail(3, 0.0f, 1200, 600, 400, 300).scale, 0.001f);

    // The 200 characters are cut to 59 from each end around a five character separator, 123 in
    // total. A title of exactly 123 characters therefore still fits and comes back unchanged.
    const QString title = QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    EXPECT_EQ(HDRHistoryView::ShortTitle(title, 1728),
              QString(59, QLatin1Char('a')) + QStringLiteral(" ... ") + QString(59, QLatin1Char('b')));
    EXPECT_EQ(HDRHistoryView::ShortTitle(title.left(123), 1728), title.left(123));
}

} // namespace main_window_history_view_test
