// The value descriptors of the RAW adjustment module: the three tables, the conversion
// between control positions and the value block's relative values, the defaults they give
// the block, the activation of values and the texts in English.

#include "raw/raw_module_values.h"

#include "raw/raw_module_content.h"

#include "foundation/program_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <limits>
#include <map>
#include <set>

namespace raw_module_values_test
{

using D = SRawModuleData;

// The float descriptor (slider or spin box) of a value; null when none edits it.
const SRawModuleValueFloatDesc *FloatDescOfValue(const CRawModuleValueContainer &tables, int value)
{
    // Searches the sliders first, then the spin boxes, by value id and not by item id. The result
    // points to a descriptor that the container hands out by reference, so the container must
    // outlive it.
    for (int i = 0; i < tables.Sliders().GetCount(); ++i)
        if (tables.Sliders().GetDesc(i).eValue == value)
            return &tables.Sliders().GetDesc(i);
    for (int i = 0; i < tables.SpinBoxes().GetCount(); ++i)
        if (tables.SpinBoxes().GetDesc(i).eValue == value)
            return &tables.SpinBoxes().GetDesc(i);
    return nullptr;
}

// The numbers fit together: 98 sliders and 3 spin boxes edit the 101 float values, and with 2
// check boxes and 3 custom controls they make up 106 items, 0 to 105.
TEST(RawModuleValues, EveryValueHasOneDescriptorAndEveryItemOneTable)
{
    const CRawModuleValueContainer tables;
    ASSERT_EQ(tables.Sliders().GetCount(), 98);
    ASSERT_EQ(tables.SpinBoxes().GetCount(), 3);
    ASSERT_EQ(tables.CheckBoxes().GetCount(), 2);

    std::map<int, int> floatValues; // value id -> descriptors editing it
    std::map<int, QString> itemTable;
    // Checks that an item id is in range and not yet taken, then records its table. It tests with
    // count() because operator[] would itself insert the entry it asks about.
    auto noteItem = [&](int item, const char *table) {
        EXPECT_TRUE(item >= 0 && item < eITEM_COUNT) << table << " item " << item;
        EXPECT_EQ(itemTable.count(item), 0u)
            << "item " << item << " in " << table << " and " << itemTable[item].toStdString();
        itemTable[item] = QString::fromLatin1(table);
    };
    for (int i = 0; i < tables.Sliders().GetCount(); ++i) {
        noteItem(tables.Sliders().GetDesc(i).iItem, "sliders");
        // A new map entry starts at 0, so a value that two descriptors edit ends at 2 and fails
        // below.
        ++floatValues[tables.Sliders().GetDesc(i).eValue];
    }
    for (int i = 0; i < tables.SpinBoxes().GetCount(); ++i) {
        noteItem(tables.SpinBoxes().GetDesc(i).iItem, "spin boxes");
        ++floatValues[tables.SpinBoxes().GetDesc(i).eValue];
    }
    std::set<int> boolValues;
    for (int i = 0; i < tables.CheckBoxes().GetCount(); ++i) {
        noteItem(tables.CheckBoxes().GetDesc(i).iItem, "check boxes");
        // A set would hide a double entry, but the table has exactly two rows and two different
        // ids are expected, so each id must occur once.
        boolValues.insert(tables.CheckBoxes().GetDesc(i).eValue);
    }
    for (int value = 0; value < D::eVALUEFLOAT_COUNT; ++value)
        EXPECT_EQ(floatValues[value], 1) << "float value " << value;
    // The loop above has inserted any missing id with a count of 0 and reported it. What this size
    // check adds is an id outside the valid range, which would make the map larger.
    EXPECT_EQ(floatValues.size(), size_t(D::eVALUEFLOAT_COUNT));
    EXPECT_EQ(boolValues, (std::set<int>{D::eDISTORTION_AUTOFIT, D::ePANORAMA_MODE}));

    // Every item but the three custom controls stands in exactly one table.
    for (int item = 0; item < eITEM_COUNT; ++item) {
        // Items 4, 68 and 72 have a control of their own and must appear in none of the tables.
        const bool custom = item == 4 || item == 68 || item == 72;
        EXPECT_EQ(itemTable.count(item), custom ? 0u : 1u) << "item " << item;
    }
    const struct {
        int item;
        const char *table;
    } owners[] = {{1, "spin boxes"},   {2, "spin boxes"}, {3, "spin boxes"}, {83, "check boxes"},
                  {97, "check boxes"}, {0, "sliders"},    {105, "sliders"}};
    // Checks the lookup as well as the rows: FindByItem() must succeed in the owning table and
    // return null in the other two.
    for (const auto &owner : owners) {
        EXPECT_EQ(itemTable[owner.item], QString::fromLatin1(owner.table)) << "item " << owner.item;
        EXPECT_EQ(tables.Sliders().FindByItem(owner.item) != nullptr, owner.table == std::string("sliders"));
        EXPECT_EQ(tables.SpinBoxes().FindByItem(owner.item) != nullptr, owner.table == std::string("spin boxes"));
        EXPECT_EQ(tables.CheckBoxes().FindByItem(owner.item) != nullptr, owner.table == std::string("check boxes"));
    }
}

TEST(RawModuleValues, PositionsOutsideATableGiveTheEmptyDescriptor)
{
    const CRawModuleValueContainer tables;
    // The first position below the table, the first one past its end, and the two extremes of int.
    for (int position : {-1, tables.Sliders().GetCount(), INT_MAX, INT_MIN}) {
        // GetDesc() returns a reference even for a position outside the table, so a caller
        // recognises the empty descriptor by its item id of -1 and not by a null pointer.
        const SRawModuleSliderDesc &slider = tables.Sliders().GetDesc(position);
        EXPECT_EQ(slider.iItem, -1);
        EXPECT_EQ(slider.iMinImageSide, -1);
        EXPECT_EQ(int(slider.eValue), -1);
        EXPECT_EQ(slider.iMin, 0);
        EXPECT_EQ(slider.iMax, 0);
        EXPECT_EQ(slider.iDefault, 0);
        EXPECT_TRUE(slider.strCaption.isEmpty() && slider.strLeftCaption.isEmpty() &&
                    slider.strRightCaption.isEmpty() && slider.strUnit.isEmpty() && slider.strGradient.isEmpty() &&
                    slider.strToolTip.isEmpty());
        // The empty range 0..0 has no width to divide by, so the conversions must give plain zeros
        // here and not a NaN.
        EXPECT_EQ(slider.RelativeDefault(), 0.0f);
        EXPECT_EQ(slider.RelativeValue(5), 0.0f);
        EXPECT_EQ(slider.Position(0.7f), 0);
    }
    // The spin box table has three rows, so position 3 is the first one past the end.
    EXPECT_EQ(tables.SpinBoxes().GetDesc(3).iItem, -1);
    EXPECT_TRUE(tables.SpinBoxes().GetDesc(3).strStyleSheet.isEmpty());
    const SRawModuleCheckBoxDesc &box = tables.CheckBoxes().GetDesc(-1);
    EXPECT_EQ(box.iItem, -1);
    EXPECT_EQ(int(box.eValue), -1);
    EXPECT_FALSE(box.bDefault);
    EXPECT_EQ(box.iTag, 0);
    EXPECT_TRUE(box.strCaption.isEmpty());
    // An item no table knows is no error: nothing is found.
    EXPECT_EQ(tables.Sliders().FindByItem(4), nullptr);
    // The empty descriptor itself carries item id -1, yet a search for -1 must not find it.
    EXPECT_EQ(tables.Sliders().FindByItem(-1), nullptr);
    EXPECT_EQ(tables.SpinBoxes().FindByItem(72), nullptr);
    EXPECT_EQ(tables.CheckBoxes().FindByItem(68), nullptr);
}

TEST(RawModuleValues, LayoutRowsAndCustomControlsEditNothing)
{
    const SRawModuleSeperatorDesc separator;
    EXPECT_EQ(separator.iItem, eITEM_SEPERATOR);
    EXPECT_EQ(separator.iMinImageSide, -1);
    EXPECT_EQ(separator.iHeight, 0);
    EXPECT_EQ(separator.bLine, 0);
    const SRawModuleHeadlineDesc headline;
    EXPECT_EQ(headline.iItem, eITEM_HEADLINE);
    EXPECT_TRUE(headline.strText.isEmpty());

    // The two lists are global and may still hold what an earlier test activated.
    g_vecActiveFloatValues.clear();
    g_vecActiveBoolValues.clear();
    SRawModuleSeperatorDesc(separator).Activate();
    SRawModuleHeadlineDesc(headline).Activate();
    // Item 4 is one of the three custom items that no table describes, so there is no value id to
    // list.
    SRawModuleCustomControlDesc(4, -1).Activate();
    EXPECT_TRUE(g_vecActiveFloatValues.isEmpty());
    EXPECT_TRUE(g_vecActiveBoolValues.isEmpty());
}

TEST(RawModuleValues, ActivatingListsEachValueOnce)
{
    const CRawModuleValueContainer tables;
    g_vecActiveFloatValues.clear();
    g_vecActiveBoolValues.clear();
    // Controls activate their own copies: one copy twice and two copies of one descriptor
    // each list their value once, in the order of first activation.
    SRawModuleSliderDesc temperature = *tables.Sliders().FindByItem(0);
    SRawModuleSliderDesc zoom = *tables.Sliders().FindByItem(75);
    SRawModuleSliderDesc zoomAgain = zoom;
    SRawModuleSpinBoxDesc red = *tables.SpinBoxes().FindByItem(1);
    SRawModuleCheckBoxDesc panorama = *tables.CheckBoxes().FindByItem(97);
    // Seven activations give three float values and one switch. Zoom comes before temperature
    // although temperature has value id 0, so the expected list shows the order of activation and
    // not that of the ids.
    SRawModuleValueDescBase *controls[] = {&zoom, &temperature, &zoomAgain, &zoom, &red, &panorama, &panorama};
    for (SRawModuleValueDescBase *control : controls)
        control->Activate();
    EXPECT_EQ(g_vecActiveFloatValues,
              (QList<int>{D::eDISTORTION_ZOOM, D::eWHITEBALANCE_TEMPERATURE, D::eWHITEBALANCE_RED}));
    EXPECT_EQ(g_vecActiveBoolValues, QList<int>{D::ePANORAMA_MODE});
    // Emptied again so that tests running later do not find these entries.
    g_vecActiveFloatValues.clear();
    g_vecActiveBoolValues.clear();
}

// The relative value is the distance from the minimum divided by the width of the range, held
// within 0..1. For temperature 5700 that is (5700 - 1000) / 13500 = 0.3481481, for clarity 0 it is
// 100 / 400 = 0.25.
TEST(RawModuleValues, ControlPositionsToBlockValues)
{
    const CRawModuleValueContainer tables;
    // The rows with INT_MAX and INT_MIN guard the arithmetic as well as the limits: INT_MIN minus
    // the minimum of 1000 does not fit an int, so a plain int subtraction would overflow before
    // any limit applied.
    const struct {
        int item;
        int position;
        float relative;
    } cases[] = {
        {0, 5700, 0.3481481f}, // temperature 1000..14500, its default
        {0, 16000, 1.0f},      // beyond the maximum
        {0, 500, 0.0f},        // below the minimum
        {0, INT_MAX, 1.0f},    // far outside, as a preset file may hold
        {0, INT_MIN, 0.0f},    //
        {5, 3, 0.2222222f},    // quality 1..10
        {75, 1000, 0.5f},      // zoom 500..1500
        {36, 100, 1.0f},       // white point 50..100
        {51, 100, 0.5f},       // intensity -100..300
        {37, 0, 0.25f},        // clarity -100..300
        {13, 0, 0.5f},         // a symmetric range
        {13, -100, 0.0f},      //
        {13, 100, 1.0f},       //
        {1, 255, 1.0f},        // white-balance spin box 0..255
        {1, 0, 0.0f},          //
        {71, -600, 0.25f},     // rotation -1200..1200 arc minutes
    };
    for (const auto &c : cases) {
        // An item stands in at most one of the two tables, so the order of the two lookups does
        // not matter.
        const SRawModuleValueFloatDesc *desc = tables.Sliders().FindByItem(c.item);
        if (!desc)
            desc = tables.SpinBoxes().FindByItem(c.item);
        ASSERT_NE(desc, nullptr) << "item " << c.item;
        // The expected numbers are written with seven decimals, so an exact comparison would fail
        // for fractions such as 2 / 9.
        EXPECT_NEAR(desc->RelativeValue(c.position), c.relative, 1e-7f) << "item " << c.item << " at " << c.position;
    }
}

TEST(RawModuleValues, BlockValuesToControlPositions)
{
    const CRawModuleValueContainer tables;
    // A NaN compares false with everything, so a limit that merely asks "below 0?" and "above 1?"
    // lets it through; turning it into an int after that is undefined.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rounding applies to the finished position and not to the distance from the minimum. For EV
    // at 0.125 the distance is 2.5: rounded first it would give -10 + 3 = -7, while the position
    // -7.5 gives the expected -8. Cutting off the fraction would be wrong too, since quality
    // 0.2222222 lands just below 3.
    const struct {
        int item;
        float relative;
        int position;
    } cases[] = {
        {0, 0.5f, 7750},    // temperature 1000..14500
        {0, 1.7f, 14500},   // a stored value beyond 1
        {0, -0.2f, 1000},   //
        {0, nan, 1000},     // a NaN from a damaged file goes to the low end
        {24, 0.125f, -8},   // EV -10..10: -7.5 rounds away from zero
        {24, 0.875f, 8},    // 7.5 likewise
        {24, 0.5f, 0},      //
        {5, 0.2222222f, 3}, // quality 1..10
        {1, 0.5f, 128},     // spin box 0..255: 127.5
    };
    for (const auto &c : cases) {
        const SRawModuleValueFloatDesc *desc = tables.Sliders().FindByItem(c.item);
        if (!desc)
            desc = tables.SpinBoxes().FindByItem(c.item);
        ASSERT_NE(desc, nullptr) << "item " << c.item;
        EXPECT_EQ(desc->Position(c.relative), c.position) << "item " << c.item << " at " << c.relative;
    }

    // Every whole position of every control comes back from its block value unchanged.
    for (int table = 0; table < 2; ++table) {
        const int count = table == 0 ? tables.Sliders().GetCount() : tables.SpinBoxes().GetCount();
        for (int i = 0; i < count; ++i) {
            // The two rows have different types, so one side is cast to the common base to give
            // the conditional expression a single type without copying a descriptor.
            const SRawModuleValueFloatDesc &desc =
                table == 0 ? static_cast<const SRawModuleValueFloatDesc &>(tables.Sliders().GetDesc(i))
                           : tables.SpinBoxes().GetDesc(i);
            // With an empty range the loop below would check little or nothing and still pass, so
            // the range is asserted first.
            ASSERT_LT(desc.iMin, desc.iMax) << "item " << desc.iItem;
            ASSERT_TRUE(desc.iDefault >= desc.iMin && desc.iDefault <= desc.iMax) << "item " << desc.iItem;
            // Losses are counted and reported once per control. Temperature alone has 13501
            // positions, and a failure for each would bury the rest.
            int lost = 0;
            // The relative value is a float and seldom exact, so the round trip depends on
            // rounding in Position(). If it failed, a control would move by a step when its own
            // value is read back.
            for (int p = desc.iMin; p <= desc.iMax; ++p)
                lost += desc.Position(desc.RelativeValue(p)) != p;
            EXPECT_EQ(lost, 0) << "item " << desc.iItem;
        }
    }
}

// No translator is installed here, so captions appear in German and tooltips as their bare keys.
TEST(RawModuleValues, DescriptorsFieldByField)
{
    const CRawModuleValueContainer tables;

    const SRawModuleSliderDesc &temperature = tables.Sliders().GetDesc(0);
    EXPECT_EQ(temperature.iItem, 0);
    EXPECT_EQ(temperature.iMinImageSide, -1);
    EXPECT_EQ(temperature.eValue, D::eWHITEBALANCE_TEMPERATURE);
    EXPECT_EQ(temperature.iMin, 1000);
    EXPECT_EQ(temperature.iMax, 14500);
    EXPECT_EQ(temperature.iDefault, 5700);
    EXPECT_EQ(temperature.strCaption, QStringLiteral("Temperatur"));
    EXPECT_EQ(temperature.strLeftCaption, QStringLiteral("kalt"));
    EXPECT_EQ(temperature.strRightCaption, QStringLiteral("warm"));
    EXPECT_EQ(temperature.strUnit, QStringLiteral("K"));
    EXPECT_EQ(temperature.strToolTip, QStringLiteral("tooltip Raw Adjust Window Weißabgleich Temperatur"));
    EXPECT_EQ(
        temperature.strGradient,
        QStringLiteral("stop:0 #a0d0f0, stop:0.16 #a0d0ff, stop:0.33 #ffffff, stop:0.67 #ffc090, stop:1 #e04002"));

    // FindByItem() takes an item id and GetDesc() a table position. The two agree for temperature,
    // which is 0 in both, but must not be exchanged in general.
    const SRawModuleSliderDesc &scroll = *tables.Sliders().FindByItem(81);
    EXPECT_EQ(scroll.eValue, D::eDISTORTION_SCROLLH);
    EXPECT_EQ(scroll.strRightCaption, QStringLiteral("rechts ")); // with its blank
    EXPECT_EQ(scroll.strUnit, QStringLiteral("‰"));
    // The per mille sign is one UTF-16 unit but three bytes in UTF-8, so a size of 3 would mean
    // the source text was read in the wrong encoding.
    EXPECT_EQ(scroll.strUnit.size(), 1);
    EXPECT_EQ(tables.Sliders().FindByItem(59)->strUnit, QStringLiteral("°"));
    EXPECT_EQ(tables.Sliders().FindByItem(71)->strUnit, QStringLiteral("'"));
    EXPECT_TRUE(tables.Sliders().FindByItem(24)->strUnit.isEmpty());

    // Items close to each other carry different limits, 50 for 7, 250 for 8 and 500 for 9, so a
    // row that slipped by one place shows up here.
    const struct {
        int item;
        int minImageSide;
    } sides[] = {{5, 10}, {8, 250}, {9, 500}, {7, 50}, {49, 30}, {85, 20}, {11, -1}};
    for (const auto &s : sides)
        EXPECT_EQ(tables.Sliders().FindByItem(s.item)->iMinImageSide, s.minImageSide) << "item " << s.item;

    const struct {
        int item;
        D::EValueFloat value;
        const char *border;
    } spins[] = {{1, D::eWHITEBALANCE_RED, "#bf2f2f"},
                 {2, D::eWHITEBALANCE_GREEN, "#1f6f1f"},
                 {3, D::eWHITEBALANCE_BLUE, "#3f3fdf"}};
    // Position i holds item i + 1, in the order red, green, blue.
    for (int i = 0; i < 3; ++i) {
        const SRawModuleSpinBoxDesc &spin = tables.SpinBoxes().GetDesc(i);
        EXPECT_EQ(spin.iItem, spins[i].item);
        EXPECT_EQ(spin.eValue, spins[i].value);
        EXPECT_EQ(spin.iMinImageSide, -1);
        EXPECT_EQ(spin.iMin, 0);
        EXPECT_EQ(spin.iMax, 255);
        // The default is the maximum, so these three values start at a relative 1.0 and not at 0.
        EXPECT_EQ(spin.iDefault, 255);
        EXPECT_EQ(spin.strStyleSheet, QStringLiteral("QSpinBox { border-style: solid; border-width: 2px; "
                                                     "border-color: %1; }")
                                          .arg(QLatin1String(spins[i].border)));
        EXPECT_EQ(spin.strToolTip, QStringLiteral("tooltip Raw Adjust Window Weißabgleich Farbe"));
    }

    const SRawModuleCheckBoxDesc &autofit = tables.CheckBoxes().GetDesc(0);
    EXPECT_EQ(autofit.iItem, 83);
    EXPECT_EQ(autofit.eValue, D::eDISTORTION_AUTOFIT);
    EXPECT_TRUE(autofit.bDefault);
    EXPECT_EQ(autofit.iTag, 20);
    EXPECT_EQ(autofit.strCaption, QStringLiteral("Automatisch einpassen"));
    EXPECT_EQ(autofit.strToolTip, QStringLiteral("tooltip Raw Adjust Window DistortionAutofit"));
    const SRawModuleCheckBoxDesc &panorama = tables.CheckBoxes().GetDesc(1);
    EXPECT_EQ(panorama.iItem, 97);
    EXPECT_EQ(panorama.eValue, D::ePANORAMA_MODE);
    EXPECT_FALSE(panorama.bDefault);
    EXPECT_EQ(panorama.iTag, 15);
    EXPECT_EQ(panorama.strCaption, QStringLiteral("360-Grad Panorama-Modus"));
    EXPECT_EQ(panorama.strToolTip, QStringLiteral("tooltip Raw Adjust Window PanoramaMode"));

    // The layout order swaps a few neighbours against the value order.
    QList<int> order;
    // Collects the value ids in table order to compare them with the order of the enum.
    for (int i = 0; i < tables.Sliders().GetCount(); ++i)
        order.append(tables.Sliders().GetDesc(i).eValue);
    const qsizetype shadows = order.indexOf(D::eEXPOSE_BALANCE_SHADOWS);
    // Shadows has value id 32 but stands ahead of 30 and 31, so a value id must not be used as a
    // position in the table.
    EXPECT_EQ(order.mid(shadows, 4), (QList<int>{32, 33, 30, 31}));
    const qsizetype trapez = order.indexOf(D::eDISTORTION_TRAPEZV);
    EXPECT_EQ(order.mid(trapez, 4), (QList<int>{74, 73, 76, 75}));
    EXPECT_EQ(order.first(), 0);
    // The ids reach 100 although there are 98 sliders, because the three white-balance colours
    // belong to the spin boxes.
    EXPECT_EQ(order.last(), 100);
}

TEST(RawModuleValues, DefaultsOverAResetBlock)
{
    const CRawModuleValueContainer tables;
    SRawModuleData block;
    // Name and type are filled before WriteDefaults() so that the last two checks can show it
    // leaves the header alone.
    block.strName = QStringLiteral("profile");
    block.iType = 1;
    tables.WriteDefaults(block);

    // A reset block is blank (every float and switch 0); the module's defaults are the
    // descriptors' and differ from it wherever a default is not the minimum of its range.
    const SRawModuleData reset;
    int differing = 0;
    for (int value = 0; value < D::eVALUEFLOAT_COUNT; ++value) {
        EXPECT_EQ(reset.GetFloat(value), 0.0f);
        const SRawModuleValueFloatDesc *desc = FloatDescOfValue(tables, value);
        ASSERT_NE(desc, nullptr) << "value " << value;
        // Exact comparison is right here, since the block should hold the very float that
        // RelativeDefault() returns.
        EXPECT_EQ(block.GetFloat(value), desc->RelativeDefault()) << "value " << value;
        // A default equal to the minimum has the relative value 0, the same as a blank block, so
        // the two blocks must agree for those values and differ for the rest.
        EXPECT_EQ(block.GetFloat(value) == reset.GetFloat(value), desc->iDefault == desc->iMin) << "value " << value;
        differing += block.GetFloat(value) != reset.GetFloat(value);
    }
    // So 34 of the 101 floats have their default at the minimum. Moving a default to or from the
    // minimum of its range changes this number.
    EXPECT_EQ(differing, 67);
    // Fractions worked out by hand. The loop above compares the block with RelativeDefault() and
    // would not notice an error in that function; these rows do, for example 2 / 9 for quality 3
    // in the range 1..10.
    const struct {
        D::EValueFloat value;
        float relative;
    } spots[] = {{D::eWHITEBALANCE_TEMPERATURE, 0.3481481f},
                 {D::eWHITEBALANCE_GREEN, 1.0f},
                 {D::eDENOISE_QUALITY, 0.2222222f},
                 {D::eDENOISE_NOISE, 0.0f},
                 {D::eEXPOSE_WHITEPOINT, 1.0f},
                 {D::eDETAIL_CLARITY, 0.25f},
                 {D::eCOLOR_INTENSITY, 0.5f},
                 {D::eDISTORTION_ZOOM, 0.5f},
                 {D::eFX_ND_RIGHT, 0.5f},
                 {D::eCOLORFILTER_PURPLE, 0.0f}};
    for (const auto &s : spots)
        EXPECT_NEAR(block.GetFloat(s.value), s.relative, 1e-7f) << "value " << s.value;
    EXPECT_TRUE(block.GetBool(D::eDISTORTION_AUTOFIT));
    // A switch that is on must be stored as exactly 1, not just as something other than 0.
    EXPECT_EQ(*block.BoolPtr(D::eDISTORTION_AUTOFIT), 1);
    EXPECT_FALSE(block.GetBool(D::ePANORAMA_MODE));
    // Protect fields and header are no descriptors' business.
    EXPECT_EQ(block.values.iProtectEffect, 0);
    EXPECT_EQ(block.values.iProtectShow, 0);
    // Not 0 like the floats of a reset block: the loop above covers the values reached through
    // GetFloat(), and this field is not among them.
    EXPECT_EQ(block.values.fProtectSoften, 0.05f);
    EXPECT_EQ(block.strName, QStringLiteral("profile"));
    EXPECT_EQ(block.iType, 1);
}

// The tables' texts in English: captions and tooltip keys are translated in the context of
// their container's class, units and gradients stay as they are.
class RawModuleValuesInEnglish : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old instance and the language file go first, so that InitLanguage() starts without a
        // state or choice left by an earlier test.
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        testing::internal::CaptureStdout(); // the "Selected Locale" line
        CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB"));
        testing::internal::GetCapturedStdout();
        // The descriptors hold their texts as finished strings, so the translator must be
        // installed before a test builds the container. A container built earlier would keep its
        // German texts.
        QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
    }
    void TearDown() override
    {
        // Removed while the instance that provides the translator still exists. The field-by-field
        // test expects German texts and would fail if the translator stayed installed.
        QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
        CProgramState::Destroy();
        // Otherwise the English choice could outlive this test and reach the next program state.
        QFile::remove(CProgramState::LanguageFilePath());
    }
};

TEST_F(RawModuleValuesInEnglish, EveryCaptionAndTooltipIsTranslated)
{
    const CRawModuleValueContainer tables;
    const QString key = QStringLiteral("tooltip Raw Adjust Window");
    for (int i = 0; i < tables.Sliders().GetCount(); ++i) {
        const SRawModuleSliderDesc &desc = tables.Sliders().GetDesc(i);
        // A tooltip without a translation comes back as its key, so one that still begins with the
        // key's common prefix has no English text.
        EXPECT_FALSE(desc.strToolTip.startsWith(key)) << "item " << desc.iItem;
        // Texts translated to nothing would pass the prefix check, so emptiness is tested
        // separately. Units are left out because some sliders, such as item 24, have none.
        EXPECT_FALSE(desc.strToolTip.isEmpty() || desc.strCaption.isEmpty() || desc.strLeftCaption.isEmpty() ||
                     desc.strRightCaption.isEmpty())
            << "item " << desc.iItem;
    }
    for (int i = 0; i < tables.SpinBoxes().GetCount(); ++i)
        EXPECT_FALSE(tables.SpinBoxes().GetDesc(i).strToolTip.startsWith(key));
    for (int i = 0; i < tables.CheckBoxes().GetCount(); ++i)
        EXPECT_FALSE(tables.CheckBoxes().GetDesc(i).strToolTip.startsWith(key));

    const SRawModuleSliderDesc &temperature = *tables.Sliders().FindByItem(0);
    EXPECT_EQ(temperature.strCaption, QStringLiteral("Temperature"));
    EXPECT_EQ(temperature.strLeftCaption, QStringLiteral("cold"));
    EXPECT_EQ(temperature.strUnit, QStringLiteral("K"));
    EXPECT_EQ(tables.CheckBoxes().GetDesc(0).strCaption, QStringLiteral("Fit automatically"));
    // Same German caption, same English one, whichever slider carries it.
    EXPECT_EQ(tables.Sliders().FindByItem(17)->strCaption, tables.Sliders().FindByItem(13)->strCaption);
    // Compared with the literal as well, since two captions that both stayed German would also be
    // equal to each other.
    EXPECT_EQ(tables.Sliders().FindByItem(13)->strCaption, QStringLiteral("Cyan/Red"));
}

} // namespace raw_module_values_test
