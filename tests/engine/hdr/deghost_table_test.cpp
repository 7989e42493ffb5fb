#include "hdr/deghost_table.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace deghost_table_test {

class DeGhostTableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void TearDown() override { MP_CalcDeGhostTable(0.0f); }
};

int16_t entry(int correction)
{
    return MP_DeGhostTable[correction + 32768];
}

TEST_F(DeGhostTableTest, StrengthShapesTheCorrection)
{
    MP_CalcDeGhostTable(0.0f);
    EXPECT_EQ(*std::min_element(MP_DeGhostTable, MP_DeGhostTable + 65536), 0);
    EXPECT_EQ(*std::max_element(MP_DeGhostTable, MP_DeGhostTable + 65536), 0);

    // base 2 x 0.25 = 0.5 < 1: |b|^0.75 x sign(b) x 0.5 x 32767.
    MP_CalcDeGhostTable(0.25f);
    EXPECT_EQ(entry(0), 0);
    EXPECT_EQ(entry(-16384), int16_t(int(-powf(0.5f, 0.75f) * 0.5f * 32767.0f)));
    EXPECT_EQ(entry(-32768), -16383);

    // base 2: b x 2 limited to -1..1.
    MP_CalcDeGhostTable(1.0f);
    EXPECT_EQ(entry(-8192), -16383);
    EXPECT_EQ(entry(-16384), -32767);
    EXPECT_EQ(entry(-30000), -32767);
    EXPECT_EQ(entry(16384), 32767);
}

TEST_F(DeGhostTableTest, NegativeStrengthStaysInRange)
{
    // 0 raised to a negative power is infinite: the entries must still be numbers in range.
    MP_CalcDeGhostTable(-3.0f);
    EXPECT_EQ(entry(0), 0);
    for (int i = 0; i < 65536; ++i)
        ASSERT_GE(MP_DeGhostTable[i], -32767) << i;
}

} // namespace deghost_table_test
