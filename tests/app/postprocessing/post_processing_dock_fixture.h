/*
 * The fixture builds the main window anew for each test, then hands its dock the fixture's own
 * settings object and presets recorder in place of the window's. A test works the controls by
 * object name, the dock notes the changes in those settings, and Run sends the small picture
 * through them and returns a copy of the result. The free helpers serve tests of the dock's lists:
 * they write catalogue entries, compute points in a viewport, send mouse and menu events and read
 * back rows. Setup must write the catalogue before the window exists, and teardown must destroy
 * the window before the members it was given.
 */
#pragma once
// The post-processing dock in the real main window, offscreen, with a film type file in
// the working folder, the options' questions switched off, a recording presets dock and
// a small test picture; helpers to drive the dock's controls and to run the pipeline.

#include "shell/main_window.h"

#include "app/foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"
#include "pipeline/pipeline_fakes.h"
#include "support/engine_fixtures.h"

#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/collapsible.h"
#include "foundation/hdr_slider.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/operator_lists.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock_link.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

struct RecordingPresets : IPresetsDockLink {
    int stops = 0;
    int restarts = 0;
    std::vector<std::pair<float, float>> filters;
    std::vector<int> filmTypes;
    void stopPreviews() override { ++stops; }
    // A restart without the timer is not counted, so restarts stays as it was after
    // restartPreviews(false).
    void restartPreviews(bool restartTimer) override { restarts += restartTimer ? 1 : 0; }
    // Pauses held now; each pause also counts as a stop.
    int pauses = 0;
    void pausePreviews() override
    {
        ++stops;
        ++pauses;
    }
    // Leaves stops alone and has no lower bound: balanced pauses and resumes end at 0, a surplus
    // resume shows as a negative count.
    void resumePreviews() override { --pauses; }
    void setColorFilterParameters(float hue, float strength) override { filters.emplace_back(hue, strength); }
    void setFilmType(int filmType) override { filmTypes.push_back(filmType); }
    // The structure assistant's eleven values, as one text.
    std::vector<std::string> structures;
    void setStructureParameters(int type, float smoothing, float value1, float value2, float value3, float value4,
                                bool active, int colour1, int colour2, int colour3, int colour4) override
    {
        // One text lets a test compare a whole call at once. Colours are padded to six hexadecimal
        // digits, so 255 reads 0000ff, and the flag reads 1 or 0.
        structures.push_back(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                                 .arg(type)
                                 .arg(smoothing)
                                 .arg(value1)
                                 .arg(value2)
                                 .arg(value3)
                                 .arg(value4)
                                 .arg(active)
                                 .arg(colour1, 6, 16, QLatin1Char('0'))
                                 .arg(colour2, 6, 16, QLatin1Char('0'))
                                 .arg(colour3, 6, 16, QLatin1Char('0'))
                                 .arg(colour4, 6, 16, QLatin1Char('0'))
                                 .toStdString());
    }
};

// A film type of neutral values but those given.
inline QString FilmType(const char *name, const QMap<QString, QString> &values = {})
{
    QMap<QString, QString> attributes = {{"brightness", "0.5"},
                                         {"contrast", "0.5"},
                                         {"saturation", "0.5"},
                                         {"temperature", "0.36"},
                                         {"whitepoint", "1"}};
    for (const char *palette : {"pal_red", "pal_ora", "pal_yel", "pal_grn", "pal_cya", "pal_blu", "pal_pur", "pal_mag"})
        attributes.insert(QLatin1String(palette), QStringLiteral("0.5"));
    // Must follow the defaults, because inserting an existing key replaces its value: brightness
    // 0.8 overrides 0.5, while a new key such as grainstrength is added to the thirteen defaults.
    attributes.insert(values);
    QString element = QStringLiteral("<operator visible=\"1\" name=\"%1\"").arg(QLatin1String(name));
    // The map yields its keys in sorted order, whatever the order of the caller's list. Values go
    // in unescaped, so they must not hold quotes or other XML markup.
    for (auto a = attributes.cbegin(); a != attributes.cend(); ++a)
        element += QStringLiteral(" %1=\"%2\"").arg(a.key(), a.value());
    return element + QStringLiteral("/>\n");
}

// (value - minimum) / (maximum - minimum), as a slider reports its position.
inline float Relative(int value, int minimum, int maximum)
{
    // The division is done in double and narrowed last; 25 in 0..100 gives 0.25. The range must
    // not be empty, since the divisor would be zero.
    return float(double(value - minimum) / double(maximum - minimum));
}

// A place in the list's viewport below its last row.
inline QPoint BelowTheRows(QListWidget *list)
{
    int bottom = 0;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            bottom = std::max(bottom, list->visualItemRect(list->item(row)).bottom());
    // Four pixels below the lowest shown row: a bottom of 59 gives y = 63. With no shown row,
    // bottom stays 0 and the point is (5, 4).
    const QPoint place(5, bottom + 4);
    EXPECT_LT(place.y(), list->viewport()->height());
    return place;
}

// The entries of the menu that the list opens at pos (none: no menu); with a choice,
// that entry is triggered. Separators read "-".
inline QStringList ContextMenu(QListWidget *list, QPoint pos, const QString &choice = QString())
{
    QStringList entries;
    // A menu run with its own event loop holds up sendEvent below, so it has to be read from a
    // timer firing inside that loop. The timer is local and ends with the function, so it cannot
    // catch a later menu.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before anything else, so that an event loop started by the chosen action does
        // not enter this code again.
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator() && action->text() == choice)
                chosen = action;
        }
        // Closed before the action is triggered, so the popup is no longer open when the action's
        // own work begins. That work still runs inside the timer call.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start(5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    return entries;
}

// The dock scrolled so that the widget is in the window, as the user scrolls it.
inline void ScrollIntoView(QWidget *widget)
{
    // Only the nearest enclosing scroll area is moved; the walk starts at the parent, so the
    // widget itself is never taken for it.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            area->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    QApplication::processEvents();
}

inline QPoint RowPoint(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// A double click: a press, then the double-click event.
inline void DoubleClick(QListWidget *list, int row)
{
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, RowPoint(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, row));
}

inline QStringList VisibleTexts(QListWidget *list)
{
    // Hidden rows are skipped, so an index in the result equals the list row only while no row
    // above it is hidden.
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            texts << list->item(row)->text();
    return texts;
}

inline QStringList Kernels(const CPostProcessing &set)
{
    QStringList names;
    for (const SPPOperator &op : set.Operators())
        names << op.Kernel;
    return names;
}

inline SPPOperator CatalogueEntry(const SPPOperator &record, bool active = true)
{
    // Only kernel, id and name come from the record; every other field keeps what basicTools set,
    // apart from the active flag.
    SPPOperator entry = basicTools(0.8f);
    entry.Kernel = record.Kernel;
    entry.uiId = record.uiId;
    entry.Name = record.Name;
    entry.bActive = active;
    return entry;
}

class PostProcessingDockTest : public testing::Test
{
protected:
    static constexpr int W = 8, H = 6;

    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        // Removed before the window is built, so files left in the user folder by an earlier test
        // cannot influence this one.
        QDir(Helper::UserFolder()).removeRecursively();
        MP_UI_SetFilmTypePrePost(1);
        QDir().mkpath(QStringLiteral("settings"));
        QFile file(QStringLiteral("settings/filmtypes_velquin.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Beside ordinary entries there are a separator, an invisible entry, one with a version
        // number and a name that merely contains the word separator, so tests can see how the
        // dock's list treats each.
        const QString entries =
            FilmType("None") + QStringLiteral("<operator visible=\"1\" name=\"Separator\"/>\n") +
            FilmType("Bright", {{"brightness", "0.8"}}) +
            QStringLiteral("<operator visible=\"0\" name=\"Hidden\"/>\n<operator visible=\"1\" version=\"201\" "
                           "name=\"Too new\"/>\n") +
            FilmType("Grainy", {{"grainstrength", "0.35"}}) + FilmType("separator in lower case") +
            FilmType("Red-blind", {{"pal_red", "0.1"}, {"pal_ora", "0.2"}});
        file.write((QStringLiteral("<filmtypes>\n") + entries + QStringLiteral("</filmtypes>\n")).toUtf8());
        file.close();

        // The capture spans only the window's construction, whose output is kept in m_sOutput for
        // tests to inspect.
        testing::internal::CaptureStdout();
        m_Window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        m_Dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
        ASSERT_NE(m_Dock, nullptr);
        m_Options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        ASSERT_NE(m_Options, nullptr);
        // Questions and notices only where a test asks for them.
        m_Options->Values().autoInfoBox = false;
        m_Options->Values().autoSafeBox = false;
        // The dock receives the addresses of fixture members, so both must stay alive as long as
        // the window uses them.
        m_Dock->SetPresetsDock(&m_Presets);
        m_Dock->setCurrentPostProcessing(&m_Set);
        m_Window->show();
        m_Dock->show();
        m_Image = qm_test::patternImage(W, H);
        MP_UI_SetLogOutput(0);
    }

    void TearDown() override
    {
        // First, while m_Presets and m_Set still exist and the result buffers have not been
        // released.
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/filmtypes_velquin.xml"));
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetFilmTypePrePost(1);
    }

    // A wrong name or widget type is reported by name, but null is still returned; callers that
    // use the result directly rely on the name being right.
    template <class Widget> Widget *Find(const char *name) const
    {
        Widget *widget = m_Dock->findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void Click(const char *name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    void SetSlider(const char *name, int value) { Find<HDRSlider>(name)->SpinBox()->setValue(value); }
    void ChooseFilmType(const QString &name)
    {
        auto *combo = Find<GUI::CComboBox>("m_pFilmTypComboBox");
        // The match is exact and case sensitive. An unknown name gives -1, which clears the
        // selection instead of keeping the old one.
        combo->setCurrentIndex(combo->findText(name));
    }
    void ExpertMode()
    {
        Click("m_pExpertModeButton");
        QApplication::processEvents();
    }

    // The result of the current settings on the test picture; with a host, the pipeline
    // asks that host's dock instead of the real one.
    std::vector<uint16_t> Run(IPostProcessingHost *host = nullptr)
    {
        if (host)
            PP_SetHost(host);
        CPostProcessing::PrepareResultBuffer(m_Image.data(), QSize(W, H), QSize(-1, -1), false);
        m_Set.Process(W, H, false);
        // Restores the main window after every run, so a host passed in serves one call only.
        PP_SetHost(m_Window.get());
        const uint16_t *pixels = CPostProcessing::GetResultBuffer();
        // Copied, because the engine owns the buffer; results of several runs can thus be
        // compared. The size is 8 * 6 * 3 = 144 values.
        return std::vector<uint16_t>(pixels, pixels + W * H * 3);
    }

    QListWidget *List(const char *name) const { return Find<QListWidget>(name); }

    CPostProcessing m_Set;
    RecordingPresets m_Presets;
    std::unique_ptr<HDRMainWindow> m_Window;
    HDRPostProcessingDockWidget *m_Dock = nullptr;
    COptionsModel *m_Options = nullptr;
    QString m_sOutput;
    std::vector<uint16_t> m_Image;
};
