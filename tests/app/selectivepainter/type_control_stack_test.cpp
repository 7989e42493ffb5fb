// The mask panel's column offscreen: the type stack's page switching and the height only
// the shown page gives it, the enter and leave signals over the 3D page, the page
// background continuing the panel's gradient, the hidden nested container, and the scroll
// area finding its position again after a disable.

#include "selectivepainter/type_control_stack.h"

#include "../foundation/fake_main_window.h"

#include "foundation/GUI/style_tags.h"
#include "foundation/interface_style.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace type_control_stack_test
{

using CPage = CSePa_TypeControlStack::CNestedTypeControl;

class SePaTypeControlStack : public testing::Test
{
protected:
    // A stack with the empty page and one page per type 0..5, as the panel builds it; the
    // page of type t holds a label t x 10 pixels high.
    std::unique_ptr<CSePa_TypeControlStack> MakeStack()
    {
        auto stack = std::make_unique<CSePa_TypeControlStack>();
        for (int type = 0; type < 6; ++type) {
            auto *page = new CPage(nullptr);
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *label = new QLabel(page);
            label->setFixedHeight(10 * (type + 1));
            layout->addWidget(label);
            stack->addWidget(page);
        }
        return stack;
    }
};

TEST_F(SePaTypeControlStack, ShowsTheCurrentTypesPageOrTheEmptyOne)
{
    auto stack = MakeStack();
    ASSERT_EQ(stack->count(), 7);
    EXPECT_EQ(stack->CurrentType(), -1);
    EXPECT_EQ(stack->widget(0)->objectName(), QStringLiteral("TypeControl"));

    const struct {
        int type;
        bool show;
        int page;
    } cases[] = {
        {4, true, 5},  {4, false, 0}, {0, true, 1}, {-1, true, 0}, {5, true, 6},  {3, true, 4},
        {2, false, 0}, {2, true, 3},  {9, true, 0}, {2, true, 3},  {-7, true, 0},
    };
    for (const auto &c : cases) {
        stack->SetCurrentType(c.type);
        stack->ShowCurrentType(c.show);
        EXPECT_EQ(stack->currentIndex(), c.page) << c.type << " " << c.show;
        // Only the shown page counts for the stack's height.
        for (int page = 0; page < stack->count(); ++page) {
            const QSizePolicy policy = stack->widget(page)->sizePolicy();
            EXPECT_EQ(policy.horizontalPolicy(), QSizePolicy::MinimumExpanding);
            EXPECT_EQ(policy.verticalPolicy(), page == c.page ? QSizePolicy::Maximum : QSizePolicy::Ignored)
                << c.type << " " << c.show << " page " << page;
        }
    }
}

TEST_F(SePaTypeControlStack, TakesTheHeightOfTheShownPage)
{
    QWidget panel;
    auto stack = MakeStack();
    stack->setParent(&panel);
    stack->SetCurrentType(5);
    stack->ShowCurrentType(true);
    EXPECT_EQ(stack->height(), 60);
    stack->SetCurrentType(1);
    stack->ShowCurrentType(true);
    EXPECT_EQ(stack->height(), 20);
    stack.release(); // the panel owns it now
}

TEST_F(SePaTypeControlStack, ReportsEnterAndLeaveOnlyOverTheDepthMapPage)
{
    auto stack = MakeStack();
    stack->resize(100, 50);
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    QSignalSpy entered(stack.get(), &CSePa_TypeControlStack::SigEnter);
    QSignalSpy left(stack.get(), &CSePa_TypeControlStack::SigLeave);

    for (int type = -1; type < 6; ++type) {
        stack->SetCurrentType(type);
        stack->ShowCurrentType(true);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), stack->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(stack.get(), &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(stack.get(), &leave);
        const int expected = type == 3 ? 1 : 0;
        EXPECT_EQ(entered.count(), expected) << type;
        EXPECT_EQ(left.count(), expected) << type;
        entered.clear();
        left.clear();
    }
}

TEST_F(SePaTypeControlStack, NestedContainerStartsHiddenAndSeeThrough)
{
    QWidget page;
    auto *nested = new CSePa_NestedControlWidget(&page);
    page.show();
    EXPECT_FALSE(nested->isVisible());
    EXPECT_TRUE(nested->testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_NE(qobject_cast<QVBoxLayout *>(nested->layout()), nullptr);
    nested->show();
    EXPECT_TRUE(nested->isVisible());
}

// The page background: the slice of the reference's gradient from "STYLE_BOXCOLOR+1" at
// its top to "STYLE_BOXCOLOR" at its bottom, 15 % darker.
class SePaTypeControlBackground : public SePaTypeControlStack
{
protected:
    static QString Hex(const char *placeholder)
    {
        bool ok = false;
        const uint rgb = GUI::ReplaceStyleTags(QLatin1String(placeholder)).toUInt(&ok, 16);
        EXPECT_TRUE(ok) << placeholder;
        const QColor darker = QColor(QRgb(rgb)).darker(115);
        return CInterfaceStyle::ColorToHex(darker.red(), darker.green(), darker.blue(), 1.0f);
    }
    static QString Gradient(const QString &start, const QString &end)
    {
        return QStringLiteral("#TypeControl { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #%1, "
                              "stop: 1 #%2); }")
            .arg(start, end);
    }
};

TEST_F(SePaTypeControlBackground, PageContinuesTheReferenceGradient)
{
    qm_test::StartEngineWithScreenWidth(1920);
    qm_test::FakeMainWindow mainWindow;
    const QString top = Hex("STYLE_BOXCOLOR+1");
    const QString bottom = Hex("STYLE_BOXCOLOR");
    ASSERT_NE(top, bottom);

    // A reference 200 pixels high with a filler above a page of 150 pixels at its bottom.
    QGroupBox reference;
    reference.setFixedSize(120, 200);
    auto *filler = new QWidget(&reference);
    filler->setGeometry(0, 0, 120, 50);
    auto *page = new CPage(&reference, &reference);
    page->setGeometry(0, 50, 120, 150);
    auto *atTop = new CPage(&reference, &reference);
    atTop->setGeometry(0, 0, 120, 0);
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));

    page->UpdateBackground();
    EXPECT_TRUE(page->styleSheet().endsWith(QStringLiteral("stop: 1 #%1); }").arg(bottom)))
        << page->styleSheet().toStdString();

    // A page of no height at the top shows the top colour at both stops.
    atTop->UpdateBackground();
    EXPECT_EQ(atTop->styleSheet(), Gradient(top, top));

    // A resize recomputes the slice: the whole reference gives the whole gradient.
    page->setGeometry(0, 0, 120, 200);
    EXPECT_EQ(page->styleSheet(), Gradient(top, bottom));
}

TEST_F(SePaTypeControlBackground, LeavesTheLookWithoutReferenceOrStyleColours)
{
    // No main window: the style placeholders cannot be read.
    QGroupBox reference;
    reference.setFixedSize(120, 200);
    auto *page = new CPage(&reference, &reference);
    page->setGeometry(0, 20, 120, 60);
    page->setStyleSheet(QStringLiteral("#TypeControl { background: red; }"));
    reference.show();
    page->UpdateBackground();
    EXPECT_EQ(page->styleSheet(), QStringLiteral("#TypeControl { background: red; }"));

    qm_test::FakeMainWindow mainWindow;
    CPage alone(nullptr);
    alone.resize(50, 50);
    alone.show();
    alone.UpdateBackground();
    EXPECT_TRUE(alone.styleSheet().isEmpty());
}

// ---- Scroll area

class SePaScrollArea : public SePaTypeControlStack
{
protected:
    // A shown area 200 pixels high over content of contentHeight.
    void Open(int contentHeight)
    {
        m_Area = std::make_unique<CSePa_ScrollArea>();
        m_Area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_Content = new QWidget;
        m_Content->setFixedSize(150, contentHeight);
        m_Area->setWidget(m_Content);
        m_Area->resize(200, 200);
        m_Area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Area.get()));
        QCoreApplication::processEvents();
    }
    QScrollBar *Bar() const { return m_Area->verticalScrollBar(); }

    std::unique_ptr<CSePa_ScrollArea> m_Area;
    QWidget *m_Content = nullptr;
};

TEST_F(SePaScrollArea, KeepsItsPositionAcrossADisable)
{
    Open(1000);
    ASSERT_GT(Bar()->maximum(), 500);
    Bar()->setValue(400);

    // What the panel does: remember when disabling, restore after each change of state.
    m_Area->SetRememberedPosition(Bar()->value());
    m_Area->setEnabled(false);
    Bar()->setValue(0); // the view jumped while disabled
    m_Area->RestoreVisibleRegion();
    EXPECT_EQ(Bar()->value(), 400);
    Bar()->setValue(0);
    m_Area->setEnabled(true);
    testing::internal::CaptureStdout();
    m_Area->RestoreVisibleRegion();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSePa_ScrollArea::RestoreVisibleRegion()\n"
              "CSePa_ScrollArea::RestoreVisibleRegion() -> Vertical scroll position restored.\n");
    EXPECT_EQ(Bar()->value(), 400);
    EXPECT_EQ(m_Area->RememberedPosition(), 400);
}

TEST_F(SePaScrollArea, LeavesTheBarAloneOutsideItsRangeOrAfterARangeChange)
{
    Open(1000);
    const struct {
        const char *what;
        int remembered;
    } cases[] = {{"above the maximum", 5000}, {"none", -1}};
    for (const auto &c : cases) {
        Bar()->setValue(100);
        m_Area->SetRememberedPosition(c.remembered);
        m_Area->RestoreVisibleRegion();
        EXPECT_EQ(Bar()->value(), 100) << c.what;
    }

    m_Area->SetRememberedPosition(300);
    m_Content->setFixedSize(150, 800); // the content changed: the range follows
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Area->RememberedPosition(), -1);
    Bar()->setValue(100);
    m_Area->RestoreVisibleRegion();
    EXPECT_EQ(Bar()->value(), 100);
}

} // namespace type_control_stack_test
