// The presets the program ships in its "settings" folder: each loads whole with the
// operators of the built-in catalogue, fills every operator's parameter rows as the
// catalogue lays them out, belongs to a category of the presets dock and changes a
// picture.

#include "app/files/file_test_support.h"

#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"
#include "postprocessing/operator_catalogue.h"

#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QMap>
#include <QSet>

#include <algorithm>
#include "support/build_paths.h"

namespace shipped_presets_test {

const QString kSettingsFolder = TestSourceDir() + QStringLiteral("/resources/settings/");

// The parameter kinds of a stack entry of the operator, in the order the dock makes them:
// sliders, positions, lines, curves, colours, layer effects, geometry.
std::vector<uint32_t> KindsOf(const QDomElement &element)
{
    const QMap<QString, uint32_t> kinds = {{QStringLiteral("slider"), eSLIDER}, {QStringLiteral("position"), ePOS},
                                           {QStringLiteral("line"), eLINE},     {QStringLiteral("spline"), eSPLINE},
                                           {QStringLiteral("color"), eCOLOR},   {QStringLiteral("combo"), eCOMBO},
                                           {QStringLiteral("geometry"), eGEO}};
    std::vector<uint32_t> found;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        found.push_back(kinds.value(child.tagName(), 99));
    const std::vector<uint32_t> order = {eSLIDER, ePOS, eLINE, eSPLINE, eCOLOR, eCOMBO, eGEO};
    std::stable_sort(found.begin(), found.end(), [&order](uint32_t a, uint32_t b) {
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    });
    return found;
}

TEST(ShippedPresets, LoadWholeWithTheCatalogueLayoutAndChangeAPicture)
{
    QDomDocument document;
    ASSERT_TRUE(COperatorCatalogue::Parse(COperatorCatalogue::BuiltInPath(), document, nullptr));
    COperatorCatalogue catalogue;
    QMap<QString, QDomElement> elements;
    for (const SCatalogueOperator &op : catalogue.Read(document))
        elements.insert(op.Record.Kernel, op.Element);

    const QSet<QString> categories = {"natural", "surreal", "landscape", "architecture", "portrait", "artistic",
                                      "tone",    "fx",      "lightfx",   "street",       "vignette", "border"};
    const QStringList files = QDir(kSettingsFolder).entryList({QStringLiteral("velquinpp_v2_*.ini")}, QDir::Files);
    EXPECT_GE(files.size(), 12);
    QSet<uint32_t> stamps;
    const int width = 64, height = 48;
    const std::vector<uint16_t> picture = qm_test::gradientImage(width, height);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const SPresetReadResult read = PP_ReadPresetFile(
            kSettingsFolder + name, [&catalogue](const QString &kernel) { return catalogue.HasKernel(kernel); },
            [&catalogue](const QString &kernel) { return catalogue.ParameterKinds(kernel); });
        EXPECT_EQ(read.Status, EPresetReadStatus::Complete) << read.Messages.join('\n').toStdString();
        // Every row of the kind the catalogue gives it, every value within its control's range.
        EXPECT_TRUE(read.Messages.isEmpty()) << read.Messages.join('\n').toStdString();
        EXPECT_FALSE(read.Header.DisplayName.isEmpty());
        EXPECT_TRUE(categories.contains(read.Header.Category)) << read.Header.Category.toStdString();
        EXPECT_FALSE(stamps.contains(read.Header.TimeStamp));
        stamps.insert(read.Header.TimeStamp);
        ASSERT_FALSE(read.Operators.isEmpty());
        for (const SPPOperator &op : read.Operators) {
            std::vector<uint32_t> kinds;
            for (const SPPParameter &parameter : op.Parameters)
                kinds.push_back(parameter.eType);
            EXPECT_EQ(kinds, KindsOf(elements.value(op.Kernel))) << op.Kernel.toStdString();
        }

        CPostProcessing preset;
        preset.Operators() = read.Operators;
        std::vector<uint16_t> image = picture;
        testing::internal::CaptureStdout();
        preset.ProcessImage(width, height, true, image.data(), width, height);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(image, picture);
    }
}

} // namespace shipped_presets_test
