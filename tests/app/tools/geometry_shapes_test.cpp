// One geometry slot and its hand-over with the position picker: what a stored type float
// loads as, values outside 0..1, and a store that gives back exactly the slot.

#include "postprocessing/position_picker.h"
#include "tools/geometry_label.h"
#include "tools/geometry_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace geometry_shapes_test
{

std::vector<float> geometryShapesPicked(const HDRPositionPicker &picker, unsigned n)
{
    std::vector<float> values(8);
    picker.getGeometry(values.data(), n);
    return values;
}

TEST(GeometryShapes, LoadingRoundsTheTypeAndHoldsTheValuesToTheirRange)
{
    HDRPositionPicker picker(HDRPositionPicker::eGeometry, QStringLiteral("Geometrie"), nullptr);
    CGeometryLabel label(nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float type;
        int loaded;
    } cases[] = {{1.4f, SGeometryData::eGEOMETRY_POSITIVE},
                 {1.5f, SGeometryData::eGEOMETRY_NEGATIVE}, // halves away from zero
                 {2.0f, SGeometryData::eGEOMETRY_NEGATIVE},
                 {2.6f, SGeometryData::eGEOMETRY_NONE},
                 {-1.0f, SGeometryData::eGEOMETRY_NONE},
                 {nan, SGeometryData::eGEOMETRY_NONE},
                 {3.0e9f, SGeometryData::eGEOMETRY_NONE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const float stored[8] = {c.type, 1.5f, -0.25f, nan, 0.3f, 0.8f, 0.25f, 0.75f};
        picker.setGeometry(stored, 7);
        CGeometry *slot = label.Geometry(7);
        slot->LoadFromPicker(&picker);
        EXPECT_EQ(slot->Data().eType, c.loaded);
        EXPECT_EQ(slot->State(), CGeometry::eSTATE_IDLE);
        // The values are read even for an empty slot; NaN counts as the low end.
        float values[8];
        slot->Data().ToFloats(values);
        EXPECT_EQ(std::vector<float>(values + 1, values + 8),
                  std::vector<float>({1.0f, 0.0f, 0.0f, 0.3f, 0.8f, 0.25f, 0.75f}));

        slot->StoreToPicker(&picker);
        const float type = c.loaded == 1 ? 1.0f : c.loaded == 2 ? 2.0f : 0.0f;
        EXPECT_EQ(geometryShapesPicked(picker, 7), std::vector<float>({type, 1.0f, 0.0f, 0.0f, 0.3f, 0.8f, 0.25f, 0.75f}));
    }

    // Without a picker a slot empties and storing writes nothing.
    label.Geometry(7)->LoadFromPicker(nullptr);
    EXPECT_FALSE(label.Geometry(7)->IsUsed());
    label.Geometry(7)->InitDefault(true);
    label.Geometry(7)->StoreToPicker(nullptr);
    EXPECT_EQ(geometryShapesPicked(picker, 7)[1], 1.0f);
}

TEST(GeometryShapes, InvertSwapsOnlyTheTypeOfASlotInUse)
{
    CGeometryLabel label(nullptr);
    label.Geometry(0)->InitDefault(false);
    label.Geometry(0)->Data().fCenterX.SetValue(0.2f);
    label.InvertGeometry(0);
    label.InvertGeometry(1); // empty
    label.InvertGeometry(32);
    EXPECT_EQ(label.Geometry(0)->Data().eType, SGeometryData::eGEOMETRY_POSITIVE);
    EXPECT_EQ(label.Geometry(0)->Data().fCenterX.Value(), 0.2f);
    EXPECT_FALSE(label.Geometry(1)->IsUsed());
}

} // namespace geometry_shapes_test
