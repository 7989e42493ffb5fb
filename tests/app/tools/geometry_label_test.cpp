// The list operations of the geometry view: add, duplicate, delete, select next and
// previous over the 32 slots, including gaps that loaded shapes leave.

#include "postprocessing/position_picker.h"
#include "tools/geometry_label.h"
#include "tools/geometry_shapes.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace geometry_label_test
{

// Slot by slot: 0 empty, 1 positive, 2 negative.
std::vector<int> geometryLabelTypes(const CGeometryLabel &label, int count)
{
    std::vector<int> types;
    for (int n = 0; n < count; ++n)
        types.push_back(label.Geometry(n)->Data().eType);
    return types;
}

TEST(GeometryLabel, AddDuplicateAndDeleteKeepTheShapesPacked)
{
    CGeometryLabel label(nullptr);
    for (int n = 0; n < 5; ++n)
        label.AddGeometry(n % 2 == 0);
    EXPECT_EQ(label.SelectedIndex(), 4);
    for (int n = 0; n < 5; ++n)
        label.Geometry(n)->Data().fCenterX.SetValue(0.1f * float(n));

    // Deleting slot 3 moves slot 4 down and selects the last shape in use.
    label.SelectGeometry(3);
    QSignalSpy selected3(label.Geometry(3), &CGeometry::SigSelectionChanged);
    label.DeleteSelected();
    EXPECT_EQ(geometryLabelTypes(label, 5), std::vector<int>({1, 2, 1, 1, 0}));
    EXPECT_FLOAT_EQ(label.Geometry(3)->Data().fCenterX.Value(), 0.4f);
    EXPECT_EQ(label.SelectedIndex(), 3);
    EXPECT_EQ(selected3.count(), 1);

    // A duplicate takes the first empty slot at the image centre and becomes selected.
    label.Geometry(1)->Data().fHalfWidth.SetValue(0.1f);
    label.SelectGeometry(1);
    label.DuplicateSelected();
    EXPECT_EQ(label.SelectedIndex(), 4);
    EXPECT_EQ(label.Geometry(4)->Data().eType, SGeometryData::eGEOMETRY_NEGATIVE);
    EXPECT_EQ(label.Geometry(4)->Data().fHalfWidth.Value(), 0.1f);
    EXPECT_EQ(label.Geometry(4)->Data().fCenterX.Value(), 0.5f);
    EXPECT_EQ(label.Geometry(1)->State(), CGeometry::eSTATE_IDLE);

    // 32 shapes fill the list: a 33rd and a duplicate change nothing.
    while (label.HasEmptySlot())
        label.AddGeometry(true);
    label.SelectGeometry(2);
    label.AddGeometry(false);
    label.DuplicateSelected();
    EXPECT_EQ(label.UsedCount(), 32);
    EXPECT_EQ(label.SelectedIndex(), 2);

    // Deleting the only shape leaves nothing selected.
    CGeometryLabel single(nullptr);
    single.AddGeometry(true);
    single.DeleteSelected();
    EXPECT_EQ(single.UsedCount(), 0);
    EXPECT_EQ(single.SelectedIndex(), -1);
    single.DeleteSelected(); // nothing selected: nothing happens
    single.DuplicateSelected();
    EXPECT_EQ(single.UsedCount(), 0);
}

TEST(GeometryLabel, SelectNextAndPreviousWrapAndStopAtAGap)
{
    HDRPositionPicker picker(HDRPositionPicker::eGeometry, QStringLiteral("Geometrie"), nullptr);
    for (unsigned n : {0u, 1u, 5u}) {
        const float shape[8] = {1.0f, 0.1f, 0.1f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
        picker.setGeometry(shape, n);
    }
    CGeometryLabel label(nullptr);
    label.LoadFromPicker(&picker);
    EXPECT_EQ(label.SelectedIndex(), -1);

    const struct {
        int from; // -1 nothing selected
        bool next;
        int selected;
    } cases[] = {{-1, true, 0}, {-1, false, 5}, {5, true, 0}, {0, false, 5}, {0, true, 1}, {1, true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
        label.SetAllIdle();
        label.SelectGeometry(c.from);
        label.SelectOther(c.next);
        EXPECT_EQ(label.SelectedIndex(), c.selected);
    }

    // The store gives the picker exactly the slots, gaps included.
    label.DeleteSelected(); // slot 1: every later slot moves down one, the gap with them
    picker.applyPositions(false);
    label.StoreToPicker(&picker);
    for (unsigned n = 0; n < 32; ++n) {
        float values[8];
        picker.getGeometry(values, n);
        EXPECT_EQ(values[0], n == 0 || n == 4 ? 1.0f : 0.0f) << n;
    }
}

} // namespace geometry_label_test
