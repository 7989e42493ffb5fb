// The scale-and-save step of the crop window: the presets listed for a cropped size, the
// size each preset or typed value gives, and the lower limit of 32 pixels a side.

#include "tools/scale_save_window.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/quietly.h"

#include "core/engine_init.h"
#include "foundation/main_window_hooks.h"
#include "tools/crop_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace scale_save_window_test
{

class ScaleSaveFakeImage : public IMainWindowHooks
{
public:
    ScaleSaveFakeImage() : m_Pixels(qm_test::gradientImage(200, 150)) { g_MainWindowHooks = this; }
    ~ScaleSaveFakeImage() override { g_MainWindowHooks = nullptr; }
    QWidget *MainWindowWidget() override { return nullptr; }
    QAction *InfoAction() override { return nullptr; }
    uint16_t *GetCurrentImage(int *width, int *height) const override
    {
        *width = 200;
        *height = 150;
        return const_cast<uint16_t *>(m_Pixels.data());
    }

private:
    std::vector<uint16_t> m_Pixels;
};

class ScaleAndSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::Quietly([] { MP_UI_Init("", 2, 1440, 900); });
        m_Crop = qm_test::Quietly([] { return std::make_unique<CCropWindow>(nullptr); });
        m_Scale = m_Crop->findChild<CScaleAndSaveWindow *>(QStringLiteral("scale_save_window"));
        ASSERT_NE(m_Scale, nullptr);
        m_Presets = m_Scale->findChild<QComboBox *>(QStringLiteral("ScalePresets"));
    }

    // The crop window's status refresh for a new cropped size.
    void SetSource(int width, int height)
    {
        qm_test::Quietly([&] {
            m_Scale->Reset();
            SCropData &crop = m_Crop->EditableCropData();
            crop.iSourceWidth = crop.iTargetWidth = width;
            crop.iSourceHeight = crop.iTargetHeight = height;
            m_Scale->FillPresets();
        });
    }
    int IndexOf(int preset) const
    {
        return m_Presets->findData(QVariant::fromValue(CScaleAndSaveWindow::EScalePreset(preset)));
    }
    void Choose(int preset)
    {
        const int index = IndexOf(preset);
        ASSERT_GE(index, 0) << preset;
        qm_test::Quietly([&] { m_Presets->setCurrentIndex(index); });
    }
    // Types a number into a field and confirms it with Return.
    void Type(const char *field, int value)
    {
        auto *box = m_Scale->findChild<QSpinBox *>(QString::fromLatin1(field));
        ASSERT_NE(box, nullptr);
        qm_test::Quietly([&] {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::number(value));
            QTest::keyClick(box, Qt::Key_Return);
        });
    }
    std::vector<int> Target() const
    {
        const SCropData &crop = m_Crop->CropData();
        return {crop.iTargetWidth, crop.iTargetHeight, int(crop.bScaleUsed)};
    }

    ScaleSaveFakeImage m_Image;
    std::unique_ptr<CCropWindow> m_Crop;
    CScaleAndSaveWindow *m_Scale = nullptr;
    QComboBox *m_Presets = nullptr;
};

TEST_F(ScaleAndSave, PresetsAreListedOnlyWhenTheyShrinkTheCroppedImage)
{
    SetSource(4000, 3000);
    EXPECT_EQ(m_Presets->itemData(0).value<CScaleAndSaveWindow::EScalePreset>(), CScaleAndSaveWindow::ePRESET_NONE);
    EXPECT_EQ(m_Crop->CropData().iScalePreset, 0);
    for (int listed : {1, 2, 14, 21, 22, 29, 37, 42, 45, 48})
        EXPECT_GE(IndexOf(listed), 0) << listed;
    // 50 and 20 megapixels would enlarge a 12-megapixel picture.
    for (int missing : {43, 44})
        EXPECT_LT(IndexOf(missing), 0) << missing;
    // Every group that has an entry opens with one separator; the list ends with an entry.
    int separators = 0;
    for (int i = 0; i < m_Presets->count(); ++i)
        separators += m_Presets->itemText(i).isEmpty() && !m_Presets->itemData(i).isValid();
    EXPECT_EQ(separators, 12);
    EXPECT_TRUE(m_Presets->itemData(m_Presets->count() - 1).isValid());

    // Without a source size only "none" and "user" are offered.
    SetSource(-1, -1);
    EXPECT_EQ(m_Presets->count(), 2);
}

TEST_F(ScaleAndSave, EachKindOfPresetKeepsTheAspectRatio)
{
    struct Case {
        int preset;
        std::vector<int> target;
    };
    const Case cases[] = {
        {2, {1200, 900, 1}},   // a width
        {14, {1500, 1125, 1}}, // the key says 600; the width is 1500
        {32, {1440, 1080, 1}}, // a height
        {38, {2000, 1500, 1}}, // a quarter of the area
        {48, {1155, 866, 1}},  // one megapixel
        {0, {4000, 3000, 0}},  // none
    };
    SetSource(4000, 3000);
    for (const Case &c : cases) {
        Choose(c.preset);
        EXPECT_EQ(Target(), c.target) << c.preset;
    }
    Choose(2);
    EXPECT_FLOAT_EQ(m_Crop->CropData().fScaleFactor, 0.3f);
    Choose(48);
    EXPECT_FLOAT_EQ(m_Crop->CropData().fScaleFactor, std::sqrt(1000000.0f / 12000000.0f));
}

TEST_F(ScaleAndSave, TypedValuesScaleByTheirSideAndStopAt32Pixels)
{
    SetSource(4000, 3000);
    // The user entry before anything was typed changes nothing.
    Choose(1);
    EXPECT_EQ(Target(), std::vector<int>({4000, 3000, 0}));

    Type("ScaleWidth", 1000);
    EXPECT_EQ(Target(), std::vector<int>({1000, 750, 1}));
    EXPECT_EQ(m_Scale->findChild<QSpinBox *>(QStringLiteral("ScalePercent"))->value(), 25);
    Type("ScaleHeight", 600);
    EXPECT_EQ(Target(), std::vector<int>({800, 600, 1}));
    // 1 percent would make the height 30: the height's minimum holds.
    Type("ScalePercent", 1);
    EXPECT_EQ(Target(), std::vector<int>({43, 32, 1}));
    Type("ScaleWidth", 5000);
    EXPECT_EQ(Target(), std::vector<int>({4000, 3000, 0}));

    // The user entry restores the last typed size by its longer side.
    Type("ScaleWidth", 2000);
    Choose(38);
    EXPECT_EQ(Target(), std::vector<int>({2000, 1500, 1}));
    Choose(48);
    Choose(1);
    EXPECT_EQ(Target(), std::vector<int>({2000, 1500, 1}));

    // A picture narrower than 32 pixels is enlarged until its short side has 32.
    SetSource(20, 100);
    Type("ScalePercent", 50);
    EXPECT_EQ(Target(), std::vector<int>({32, 160, 1}));
    EXPECT_EQ(m_Scale->findChild<QSpinBox *>(QStringLiteral("ScalePercent"))->value(), 100);
}

// A width preset on a picture far wider than high would leave its height no pixel: the
// user is told and the size stays what it was.
TEST_F(ScaleAndSave, APresetThatLeavesASideWithoutAPixelIsRefusedWithAMessage)
{
    SetSource(100000, 40);
    ASSERT_GE(IndexOf(12), 0) << "a width preset is tested on the width alone";
    const int before = m_Presets->currentIndex();
    QString message;
    {
        const auto read = qm_test::WhenModalShows([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                message = box->text();
                box->accept();
            }
        });
        Choose(12); // Pinterest 1000: 1000 x 0
    }
    EXPECT_EQ(message, CScaleAndSaveWindow::tr("Diese Größe ergibt ein Bild von %1 x %2 Pixeln: eine Seite hätte "
                                               "kein einziges Pixel. Die Größe bleibt, wie sie war.")
                           .arg(1000)
                           .arg(0));
    EXPECT_EQ(Target(), std::vector<int>({100000, 40, 0}));
    EXPECT_EQ(m_Presets->currentIndex(), before);
    EXPECT_EQ(m_Scale->findChild<QSpinBox *>(QStringLiteral("ScaleHeight"))->value(), 40);
    // A size with pixels on both sides goes on as before.
    Type("ScalePercent", 50);
    EXPECT_EQ(Target(), std::vector<int>({80000, 32, 1})) << "the short side stops at 32";
}

TEST_F(ScaleAndSave, SaveAcceptsAndBackRejects)
{
    SetSource(400, 300);
    for (const auto &[button, expected] : {std::pair{"ScaleSaveButton", GUI::CDialog::eACCEPTED},
                                           std::pair{"ScaleBackButton", GUI::CDialog::eREJECTED}}) {
        const QString name = QString::fromLatin1(button);
        QTimer::singleShot(0, m_Scale, [this, name] { m_Scale->findChild<QAbstractButton *>(name)->click(); });
        EXPECT_EQ(qm_test::Quietly([&] { return m_Scale->Show(); }), expected) << button;
    }
}

} // namespace scale_save_window_test
