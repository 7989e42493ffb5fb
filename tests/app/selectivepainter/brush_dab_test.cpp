// A brush dab is valid only when every part of it is usable: a redraw round it must not
// start from a missing stamp or a position off the image.

#include "selectivepainter/brush_dab.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace brush_dab_test
{

TEST(SePaBrushDab, ValidOnlyWithEveryPartSet)
{
    const QImage stamp(2, 2, QImage::Format_ARGB32);
    SSePa_BrushDab dab;
    EXPECT_FALSE(dab.IsValid());
    EXPECT_EQ(dab.ImagePos, QPoint(-1, -1));

    const struct {
        const char *name;
        std::function<void(SSePa_BrushDab &)> spoil;
    } cases[] = {
        {"none", [](SSePa_BrushDab &) {}},
        {"size 0", [](SSePa_BrushDab &d) { d.iSize = 0; }},
        {"scale 0", [](SSePa_BrushDab &d) { d.fScale = 0.0f; }},
        {"widget x", [](SSePa_BrushDab &d) { d.WidgetPos.setX(-1); }},
        {"image y", [](SSePa_BrushDab &d) { d.ImagePos.setY(-1); }},
        {"stamp", [](SSePa_BrushDab &d) { d.Stamp = QImage(); }},
        {"flag", [](SSePa_BrushDab &d) { d.bValid = false; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dab.Set(QPoint(3, 4), QPoint(0, 0), 10, 10.0f / 1414.0f, stamp);
        c.spoil(dab);
        EXPECT_EQ(dab.IsValid(), std::string(c.name) == "none");
    }

    dab.Reset();
    EXPECT_EQ(dab.iSize, 0);
    EXPECT_TRUE(dab.Stamp.isNull());
    EXPECT_FALSE(dab.IsValid());
}

} // namespace brush_dab_test
