// The geometry painter opened from the post-processing dock of the real main window: shapes
// added, dragged by the body and by a handle, moved and deleted by keys, written back to
// the operator, whose result follows; then the display keys and strength menu, keys with
// the mouse outside, reset and the close box; the colours a chosen shape is drawn in, and
// a drag that a key's change of selection ends.

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/shell/stack_editing.h"
#include "app/shell/window_fixture.h"
#include "support/window_input.h"

#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/position_picker.h"
#include "postprocessing/post_processing_dock.h"
#include "tools/geometry_label.h"
#include "tools/geometry_painter.h"
#include "tools/geometry_shapes.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "support/quietly.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <vector>

namespace geometry_painter_test
{

constexpr int W = 48, H = 32;

void gePaMouse(QWidget *label, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), label->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(label, &event);
}

// Hover, press, drag in two moves and release with the left button.
void gePaDrag(QWidget *label, QPoint from, QPoint to)
{
    gePaMouse(label, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    gePaMouse(label, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    gePaMouse(label, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    gePaMouse(label, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    gePaMouse(label, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Right-clicks the widget and gives back the entries of the menu that opened ("*" before a
// checked one), after choosing the entry named choose; empty when no menu opened.
QStringList gePaContextMenu(QWidget *widget, const QString &choose)
{
    QStringList seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            seen << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
            if (action->text() == choose)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    return seen;
}

class GeometryPainterWindow : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        // The program folder's keys (the working folder's), read as the window starts.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("settings")));
        QFile keys(QStringLiteral("settings/shortcuts.ini"));
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly | QIODevice::Truncate));
        keys.write("[GeometryPainter]\nmoveLeft=Qt::Key_Left\nmoveRight=Qt::Key_Right\nmoveUp=Qt::Key_Up\n"
                   "moveDown=Qt::Key_Down\ndeleteSelected=Del\nselectPrevious=PgUp\nselectNext=PgDown\n"
                   "displayNone=1\ndisplaySelected=2\ndisplayAll=3\n");
        keys.close();
        const QString image = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG_0105.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(image, qm_test::gradientImage(W, H), W, H);
        m_Window = Open();
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
        // The smallest preview the engine keeps: the result is calculated on every change.
        MP_UI_SetPreviewSize(0.1f);
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(image, true); }));
        bool built = false;
        qm_test::EditBrightnessOfStack(m_Window.get(), built, 80);
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    std::vector<uint16_t> Result() const
    {
        const uint16_t *result = m_Window->GetPostProcessingResult(&m_iWidth, &m_iHeight);
        return result ? std::vector<uint16_t>(result, result + size_t(m_iWidth) * m_iHeight * 3)
                      : std::vector<uint16_t>();
    }
    QWidget *Page() const
    {
        return m_Window->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"))->currentWidget();
    }
    HDRPositionPicker *Picker() const
    {
        for (auto *picker : Page()->findChildren<HDRPositionPicker *>())
            if (picker->Mode() == HDRPositionPicker::eGeometry)
                return picker;
        return nullptr;
    }
    std::vector<float> Shape(unsigned n) const
    {
        std::vector<float> values(8);
        Picker()->getGeometry(values.data(), n);
        return values;
    }
    // Opens the painter from the page's edit button, runs act on it and gives back what
    // Show logged.
    QString RunPainter(const std::function<void(CGeometryPainter *)> &act)
    {
        bool ran = false;
        const auto action = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *painter = qobject_cast<CGeometryPainter *>(modal);
            ASSERT_NE(painter, nullptr);
            const auto close = qScopeGuard([painter] {
                if (painter->isVisible())
                    painter->reject();
            });
            painter->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(painter));
            act(painter);
            ran = true;
        });
        auto *edit = Page()->findChild<QPushButton *>(QStringLiteral("GeometryEdit"));
        EXPECT_NE(edit, nullptr);
        testing::internal::CaptureStdout();
        if (edit)
            QTest::mouseClick(edit, Qt::LeftButton);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_TRUE(ran);
        // The failures inside the window were written while its lines were captured.
        if (HasFailure())
            std::fputs(log.toLocal8Bit().constData(), stderr);
        return log;
    }
    static void Click(CGeometryPainter *painter, const char *name)
    {
        auto *button = painter->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The painter's keys are window shortcuts. A window shown by a slow recalculation (the
    // progress window) takes the activation, and the offscreen platform gives it back to no
    // window when that one goes, where a desktop gives it back to the painter: before each
    // key (each may recalculate) the test activates the painter again if need be, as the
    // user's click into it would. (Qt's wait for an active window counts the main window's
    // activation for its dialogs.)
    static void Activate(CGeometryPainter *painter)
    {
        if (QApplication::activeWindow() == painter)
            return;
        painter->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([painter] { return QApplication::activeWindow() == painter; }));
    }
    static void Key(CGeometryPainter *painter, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Activate(painter);
        QTest::keyClick(painter, key, modifiers);
    }
    static void ClickThroughWindow(CGeometryPainter *painter, const char *name)
    {
        auto *button = painter->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        qm_test::ClickInWindow(button);
    }
    static void Enter(CGeometryPainter *painter)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), painter->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(painter, &enter);
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    mutable int m_iWidth = 0;
    mutable int m_iHeight = 0;
};

TEST_F(GeometryPainterWindow, ShapesDrawnWithTheMouseAndKeysReachTheOperatorsResult)
{
    const std::vector<uint16_t> before = Result();
    ASSERT_FALSE(before.empty());
    ASSERT_NE(Picker(), nullptr);

    QPoint moved;
    const QString log = RunPainter([&](CGeometryPainter *painter) {
        Enter(painter);
        CGeometryLabel *label = painter->Label();
        ASSERT_TRUE(label->HasPicture());

        // A negative shape, centred and selected; the operator sees it at once.
        Click(painter, "geometryAddNegButton");
        EXPECT_EQ(Shape(0), std::vector<float>({2.0f, 0.25f, 0.25f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f}));
        CGeometry *shape = label->Geometry(0);
        EXPECT_EQ(shape->State(), CGeometry::eSTATE_SELECTED);

        // Dragged by its body 40 view pixels to the right, then 1 and 5 back and 1 up by
        // keys.
        const QPoint centre = shape->GetCenterPixel();
        gePaDrag(label, centre + QPoint(5, 5), centre + QPoint(45, 5));
        EXPECT_EQ(shape->GetCenterPixel(), centre + QPoint(40, 0));
        EXPECT_GT(Shape(0)[6], 0.5f);
        Key(painter, Qt::Key_Left);
        Key(painter, Qt::Key_Left, Qt::ShiftModifier);
        Key(painter, Qt::Key_Up);
        moved = centre + QPoint(34, -1);
        EXPECT_EQ(shape->GetCenterPixel(), moved);

        // A copy at the centre shrinks by its bottom-right handle dragged past the centre
        // to 11 pixels each way, and the delete key removes it again.
        Click(painter, "geometryDuplicateButton");
        CGeometry *copy = label->Geometry(1);
        ASSERT_EQ(label->SelectedIndex(), 1);
        label->UpdatePreview();
        const SGeometryHandle &corner = copy->Handles()[2];
        ASSERT_TRUE(corner.bVisible);
        gePaDrag(label, corner.Position, copy->GetCenterPixel() - QPoint(30, 30));
        EXPECT_EQ(copy->GetHalfSizePixel(), QPoint(11, 11));
        EXPECT_EQ(Shape(1)[0], 2.0f);
        Key(painter, Qt::Key_Delete);
        EXPECT_EQ(Shape(1)[0], 0.0f);
        EXPECT_EQ(label->SelectedIndex(), 0);

        // A press away from the shape and every centre deselects without a signal.
        QSignalSpy selection(shape, &CGeometry::SigSelectionChanged);
        const Helper::CBoundedRect &image = label->ImageRect();
        gePaMouse(label, QEvent::MouseButtonPress, QPoint(image.Left() + 2, image.Top() + 2), Qt::LeftButton,
                  Qt::LeftButton);
        EXPECT_EQ(label->SelectedIndex(), -1);
        EXPECT_EQ(selection.count(), 0);
        Click(painter, "geometryFinishButton");
    });
    EXPECT_TRUE(log.contains(QLatin1String("CGeometryPainter::Show() -> Return value: 1"))) << log.toStdString();

    // Where the negative shape lies the brightening is gone; the corner keeps it.
    const std::vector<uint16_t> after = Result();
    ASSERT_EQ(after.size(), before.size());
    const int cx = int(Shape(0)[6] * float(m_iWidth)), cy = int(Shape(0)[7] * float(m_iHeight));
    const size_t centrePixel = (size_t(cy) * m_iWidth + cx) * 3, cornerPixel = 0;
    EXPECT_LT(after[centrePixel], before[centrePixel]);
    EXPECT_EQ(after[cornerPixel], before[cornerPixel]);

    // Opened again: the shape is back, unselected; keys do nothing with the mouse outside;
    // reset (no question asked) removes every shape, and the close box ends with true.
    const std::vector<float> kept = Shape(0);
    const QString again = RunPainter([&](CGeometryPainter *painter) {
        CGeometryLabel *label = painter->Label();
        EXPECT_EQ(label->UsedCount(), 1);
        EXPECT_EQ(label->SelectedIndex(), -1);
        Enter(painter);
        label->SelectGeometry(0);

        // The strength menu belongs to the checked display button only.
        const auto text = [](const char *source) {
            return QCoreApplication::translate("CGePaBottomControls", source);
        };
        auto *all = painter->findChild<QWidget *>(QStringLiteral("geometryDisplayAllButton"));
        ASSERT_NE(all, nullptr);
        EXPECT_TRUE(gePaContextMenu(all, QString()).isEmpty());
        Key(painter, Qt::Key_3);
        EXPECT_EQ(painter->DisplayMode(), 2);
        EXPECT_EQ(gePaContextMenu(all, text("Darstellung stark")),
                  QStringList({text("Darstellung stark"), QStringLiteral("*") + text("Darstellung normal"),
                               text("Darstellung schwach")}));
        EXPECT_FLOAT_EQ(painter->DisplayStrength(), 0.7f);

        QCursor::setPos(painter->frameGeometry().bottomRight() + QPoint(40, 40));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(painter, &leave);
        EXPECT_FALSE(painter->IsMouseInside());
        Key(painter, Qt::Key_Right);
        EXPECT_EQ(Shape(0), kept);
        Click(painter, "geometryResetButton");
        EXPECT_EQ(label->UsedCount(), 0);
        painter->close();
    });
    EXPECT_TRUE(again.contains(QLatin1String("CGeometryPainter::Show() -> Return value: 1"))) << again.toStdString();
    EXPECT_EQ(Shape(0)[0], 0.0f);
    EXPECT_EQ(Result(), before);
}

// The chosen shape's outline and cross-hair are drawn by difference, so that they show on
// any picture; its centre marker and handles are drawn in their own colours.
TEST_F(GeometryPainterWindow, TheChosenShapesMarkerAndHandlesShowTheirOwnColours)
{
    RunPainter([&](CGeometryPainter *painter) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(painter));
        CGeometryLabel *label = painter->Label();
        qm_test::PointAt(label, QPoint(2, 2));
        ASSERT_TRUE(painter->IsMouseInside());
        ClickThroughWindow(painter, "geometryAddPosButton");
        CGeometry *shape = label->Geometry(0);
        ASSERT_EQ(shape->State(), CGeometry::eSTATE_SELECTED);
        qm_test::PointAt(label, QPoint(2, 2));
        const SGeometryHandle &corner = shape->Handles()[0];
        ASSERT_TRUE(corner.bVisible);
        ASSERT_FALSE(corner.bHovered);

        const QImage shown = label->grab().toImage();
        const QPoint c = shape->GetCenterPixel();
        // The picture beside the marker is light enough for black to stand out.
        ASSERT_GT(shown.pixelColor(c + QPoint(9, 9)).lightness(), 40);
        for (const QPoint ring : {c + QPoint(6, 0), c + QPoint(-6, 0)}) {
            const QColor colour = shown.pixelColor(ring);
            EXPECT_LE(std::max({colour.red(), colour.green(), colour.blue()}), 16) << colour.name().toStdString();
        }
        // Inside the top-left handle's bracket, away from its outline.
        EXPECT_EQ(shown.pixelColor(corner.Position + QPoint(1, 0)).name().toStdString(), "#a0a0a0");
        Click(painter, "geometryFinishButton");
    });
}

// A shape dragged by the mouse while a key selects another shape: the drag ends there, and
// where the shape was moved to reaches the operator.
TEST_F(GeometryPainterWindow, SelectingAnotherShapeDuringADragHandsTheMoveToTheOperator)
{
    RunPainter([&](CGeometryPainter *painter) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(painter));
        CGeometryLabel *label = painter->Label();
        QWindow *window = painter->windowHandle();
        qm_test::PointAt(label, QPoint(2, 2));
        ClickThroughWindow(painter, "geometryAddPosButton");
        ClickThroughWindow(painter, "geometryAddPosButton");
        ASSERT_EQ(label->UsedCount(), 2);

        // Both lie at the centre: the pointer on it takes the first, which is dragged.
        const QPoint centre = label->Geometry(0)->GetCenterPixel();
        qm_test::PointAt(label, centre + QPoint(5, 5));
        QTest::mousePress(window, Qt::LeftButton, {}, label->mapTo(painter, centre + QPoint(5, 5)));
        QTest::mouseMove(window, label->mapTo(painter, centre + QPoint(25, 5)));
        QTest::mouseMove(window, label->mapTo(painter, centre + QPoint(45, 5)));
        ASSERT_EQ(label->Geometry(0)->State(), CGeometry::eSTATE_MOVING);
        ASSERT_EQ(label->Geometry(0)->GetCenterPixel(), centre + QPoint(40, 0));
        Activate(painter);
        QTest::keyClick(window, Qt::Key_PageDown);
        QTest::mouseRelease(window, Qt::LeftButton, {}, label->mapTo(painter, centre + QPoint(45, 5)));

        EXPECT_EQ(label->SelectedIndex(), 1);
        EXPECT_EQ(label->Geometry(0)->GetCenterPixel(), centre + QPoint(40, 0));
        EXPECT_GT(Shape(0)[6], 0.5f) << "the operator has the shape where it was dragged to";
        ClickThroughWindow(painter, "geometryFinishButton");
    });
    EXPECT_GT(Shape(0)[6], 0.5f);
    EXPECT_EQ(Shape(1)[6], 0.5f);
}

} // namespace geometry_painter_test
