// The RAW value block: its reset state, reading and writing by id held to 0..1, the names of the ids, and the
// comparison that decides whether values differ.

#include "model/raw_module_data.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace raw_module_data_test
{

using V = SRawModuleData;

// Construction and Reset must lead to the same state: the first half pins the constructed values,
// the second changes floats, switches, header and protection values and expects them all back.
TEST(RawModuleData, ANewBlockIsInTheResetState)
{
    V block;
    EXPECT_EQ(block.iVersionMajor, 1);
    EXPECT_EQ(block.iVersionMinor, 0);
    EXPECT_EQ(block.iType, 0);
    EXPECT_TRUE(block.strName.isEmpty());
    EXPECT_TRUE(block.strHash.isEmpty());
    // Read through the pointer, since GetFloat turns NaN and negative values into 0 and would hide
    // a wrong start value.
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        EXPECT_EQ(*block.FloatPtr(id), 0.0f) << id;
    EXPECT_FALSE(block.GetBool(V::eDISTORTION_AUTOFIT));
    EXPECT_FALSE(block.GetBool(V::ePANORAMA_MODE));
    EXPECT_EQ(block.values.iProtectEffect, 0);
    EXPECT_EQ(block.values.iProtectShow, 0);
    EXPECT_EQ(block.values.fProtectSoften, 0.05f);

    // Reset puts a used block back, header included.
    block.SetFloat(V::eEXPOSE_EV, 0.7f);
    block.SetBool(V::ePANORAMA_MODE, true);
    block.strName = QStringLiteral("Camera");
    block.iType = 1;
    block.iVersionMinor = 3;
    block.values.iProtectEffect = 4;
    block.values.fProtectSoften = 0.5f;
    block.Reset();
    // IsEqual looks at the floats and switches alone, so the header and protection fields need the
    // separate checks that follow.
    EXPECT_TRUE(block.IsEqual(V()));
    EXPECT_TRUE(block.strName.isEmpty());
    EXPECT_EQ(block.iType, 0);
    EXPECT_EQ(block.iVersionMinor, 0);
    EXPECT_EQ(block.values.iProtectEffect, 0);
    EXPECT_EQ(block.values.fProtectSoften, 0.05f);
}

TEST(RawModuleData, ValuesAreReadAndWrittenHeldToTheirRange)
{
    // Values below 0 become 0 and values above 1 become 1, infinity included. NaN is listed
    // because it fails every ordered comparison, so a plain min/max clamp may let it through; it
    // has to become 0.
    const struct {
        float stored, read;
    } reads[] = {{0.25f, 0.25f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (const auto &c : reads) {
        SCOPED_TRACE(c.stored);
        V block;
        *block.FloatPtr(V::eFX_AURA) = c.stored; // as a file may have left it
        // The limit applies on both paths: here an out-of-range value is already stored and is
        // corrected on reading, below SetFloat corrects it before storing, which the raw pointer
        // shows.
        EXPECT_EQ(block.GetFloat(V::eFX_AURA), c.read);
        block.SetFloat(V::eCOLORFILTER_CYAN, c.stored);
        EXPECT_EQ(*block.FloatPtr(V::eCOLORFILTER_CYAN), c.read);
    }

    // Ids outside the enumerations reach nothing.
    V block;
    const V untouched;
    // The ids are literals, not taken from eVALUEFLOAT_COUNT, so an enumeration grown to include
    // 101 needs new numbers here and in the name test.
    for (int id : {-1, 101, 1000}) {
        EXPECT_EQ(block.FloatPtr(id), nullptr);
        EXPECT_EQ(block.GetFloat(id), 0.0f);
        block.SetFloat(id, 0.5f);
    }
    for (int id : {-1, 2}) {
        EXPECT_EQ(block.BoolPtr(id), nullptr);
        EXPECT_FALSE(block.GetBool(id));
        block.SetBool(id, true);
    }
    // Comparing bytes also covers the protection values, which IsEqual would pass over, so a write
    // landing in the wrong member shows up.
    EXPECT_EQ(std::memcmp(&block.values, &untouched.values, sizeof(V::SValues)), 0);

    // A switch is 1 or 0; any non-zero stored value reads as true.
    block.SetBool(V::eDISTORTION_AUTOFIT, true);
    EXPECT_EQ(*block.BoolPtr(V::eDISTORTION_AUTOFIT), 1);
    *block.BoolPtr(V::ePANORAMA_MODE) = 5;
    EXPECT_TRUE(block.GetBool(V::ePANORAMA_MODE));
}

TEST(RawModuleData, IdsAreNamedAsTheSettingsFilesKeyThem)
{
    // The casts pick the GetName overload: floats and switches are separate enumerations, so 2 is
    // unknown as a switch although it is a valid float id.
    const struct {
        QString name, expected;
    } cases[] = {
        {V::GetName(V::eWHITEBALANCE_TEMPERATURE), "eWHITEBALANCE_TEMPERATURE"},
        {V::GetName(V::eEXPOSE_EV), "eEXPOSE_EV"},
        {V::GetName(V::eDETAIL_SOFTDETAIL), "eDETAIL_SOFTDETAIL"},
        {V::GetName(V::eDISTORTION_SCROLLV), "eDISTORTION_SCROLLV"},
        {V::GetName(V::eFX_GAUSS_BLUR), "eFX_GAUSS_BLUR"},
        {V::GetName(V::eCOLORFILTER_YELLOGREEN), "eCOLORFILTER_YELLOGREEN"},
        {V::GetName(V::eCOLORFILTER_PURPLE), "eCOLORFILTER_PURPLE"},
        {V::GetName(V::EValueFloat(101)), "___UNKNOWN___"},
        {V::GetName(V::EValueFloat(-1)), "___UNKNOWN___"},
        {V::GetName(V::eDISTORTION_AUTOFIT), "eDISTORTION_AUTOFIT"},
        {V::GetName(V::ePANORAMA_MODE), "ePANORAMA_MODE"},
        {V::GetName(V::EValueBool(2)), "___UNKNOWN___"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.name, c.expected);
    // Every float id has a name of its own.
    QStringList names;
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        names << V::GetName(V::EValueFloat(id));
    // Ids that share a name, or several that fall back to the unknown name, collapse into one
    // entry and make the count too small.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), V::eVALUEFLOAT_COUNT);
}

TEST(RawModuleData, OnlyTheFloatsAndSwitchesTakePartInTheComparison)
{
    // Near 0.5 a float moves in steps of about 0.00000006, so 0.500001f lies about 0.00000101 away
    // and 0.500002f about 0.00000203. The comparison's tolerance has to fall between the two.
    const struct {
        const char *what;
        void (*change)(V &);
        bool equal;
    } cases[] = {
        {"name", [](V &b) { b.strName = QStringLiteral("Profile"); }, true},
        {"type", [](V &b) { b.iType = 1; }, true},
        {"protect", [](V &b) { b.values.iProtectEffect = 3, b.values.fProtectSoften = 0.4f; }, true},
        {"float by 0.000001", [](V &b) { b.SetFloat(V::eEXPOSE_EV, 0.500001f); }, true},
        {"float by 0.000002", [](V &b) { b.SetFloat(V::eEXPOSE_EV, 0.500002f); }, false},
        {"last float", [](V &b) { b.SetFloat(V::eCOLORFILTER_PURPLE, 0.1f); }, false},
        {"beyond the range", [](V &b) { *b.FloatPtr(V::eFX_FOG) = 1.5f; }, true}, // reads as 1
        {"switch 5 against 1", [](V &b) { *b.BoolPtr(V::ePANORAMA_MODE) = 5; }, true},
        {"switch off", [](V &b) { b.SetBool(V::eDISTORTION_AUTOFIT, false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        V a;
        // The cases depend on these values: fog at 1 matches a stored 1.5 once that is limited,
        // panorama on matches a stored 5, and autofit on gives "switch off" something to change.
        a.SetFloat(V::eEXPOSE_EV, 0.5f);
        a.SetFloat(V::eFX_FOG, 1.0f);
        a.SetBool(V::eDISTORTION_AUTOFIT, true);
        a.SetBool(V::ePANORAMA_MODE, true);
        V b = a;
        c.change(b);
        // Asked both ways round, because the result must not depend on which block holds the
        // out-of-range value.
        EXPECT_EQ(a.IsEqual(b), c.equal);
        EXPECT_EQ(b.IsEqual(a), c.equal);
    }
}

TEST(RawModuleData, AssignmentCarriesTheHeaderAndAValueCopyLeavesIt)
{
    V profile;
    profile.SetFloat(V::eEXPOSE_GAMMA, 0.3f);
    profile.values.iProtectEffect = 2;
    profile.strName = QStringLiteral("Sensor One");
    profile.strHash = QStringLiteral("abc");
    profile.iType = 1;
    profile.iVersionMinor = 2;

    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor.
    V current;
    current = profile;
    EXPECT_EQ(current.strName, profile.strName);
    EXPECT_EQ(current.strHash, profile.strHash);
    EXPECT_EQ(current.iType, 1);
    EXPECT_EQ(current.iVersionMinor, 2);
    EXPECT_EQ(current.GetFloat(V::eEXPOSE_GAMMA), 0.3f);

    // The defaults' values over the current block: the profile's header stays.
    const V defaults;
    current.CopyValues(defaults);
    EXPECT_TRUE(current.IsEqual(defaults));
    // CopyValues brings the protection values along, here from 2 back to 0; IsEqual would not
    // notice if they stayed behind.
    EXPECT_EQ(current.values.iProtectEffect, 0);
    EXPECT_EQ(current.strName, profile.strName);
    EXPECT_EQ(current.iType, 1);
    EXPECT_EQ(current.iVersionMinor, 2);
}

} // namespace raw_module_data_test
