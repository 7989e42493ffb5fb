// Reading operator catalogue documents: which operators are offered, which definition of
// a kernel wins, and what the records take from the attributes.

#include "postprocessing/operator_catalogue.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

namespace operator_catalogue_test {

// Feeds small operator documents, built in memory, to the catalogue and checks which operators it
// offers and how attributes become record fields. Read returns the operators newly taken from one
// document, while the catalogue object gathers them over successive calls, so a later document is
// judged against the earlier ones. Parse is the separate step from a file to a document and is
// tested with a missing, a broken and the built-in file.
QDomDocument Document(const QString &operators)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QStringLiteral("<operators>") + operators + QStringLiteral("</operators>")));
    return document;
}

// The default attributes make an operator that is offered; a test replaces the whole string to
// leave one out or change it.
QString Operator(const char *kernel, const char *type, const char *more = "visible=\"1\" version=\"0\"")
{
    return QStringLiteral("<operator name=\"%1 name\" kernel=\"%1\" type=\"%2\" %3/>")
        .arg(QLatin1String(kernel), QLatin1String(type), QLatin1String(more));
}

TEST(OperatorCatalogue, OffersVisibleOperatorsUpToVersion2AndTheFirstDefinitionOfAKernel)
{
    COperatorCatalogue catalogue;
    // Version 2 is the highest accepted, so MP_B stays and MP_C goes. MP_D is hidden, MP_E lacks
    // the visible attribute, and mp_a repeats MP_A in another letter case. That leaves MP_A, MP_B
    // and MP_F.
    const QVector<SCatalogueOperator> first = catalogue.Read(
        Document(Operator("MP_A", "exposure") + Operator("MP_B", "color", "visible=\"1\" version=\"2\"") +
                 Operator("MP_C", "color", "visible=\"1\" version=\"3\"") + Operator("MP_D", "color", "visible=\"0\"") +
                 Operator("MP_E", "color", "version=\"0\"") + Operator("mp_a", "mask") +
                 // Grouped deeper in the document, with an unknown type after a colour operator.
                 QStringLiteral("<group>") + Operator("MP_F", "special") + QStringLiteral("</group>")));
    ASSERT_EQ(first.size(), 3);
    const struct {
        const char *kernel;
        int category;
        const char *type;
    } expected[] = {{"MP_A", ePP_EXPOSURE, "exposure"}, {"MP_B", ePP_COLOR, "color"}, {"MP_F", ePP_COLOR, "special"}};
    // MP_F has a type the catalogue does not know: its record takes the category of MP_B before
    // it, while Type keeps the text as written.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].Record.Kernel, QLatin1String(expected[i].kernel));
        EXPECT_EQ(first[i].Record.eType, expected[i].category);
        EXPECT_EQ(first[i].Type, QLatin1String(expected[i].type));
        EXPECT_EQ(first[i].Record.uiId, PP_OperatorId(first[i].Record.Kernel));
        EXPECT_EQ(first[i].Element.attribute(QStringLiteral("kernel")), first[i].Record.Kernel);
        EXPECT_TRUE(first[i].Record.Parameters.isEmpty());
    }

    // A later document (an addon's) cannot redefine a kernel, whatever its letter case.
    const QVector<SCatalogueOperator> second =
        catalogue.Read(Document(Operator("MP_b", "mask") + Operator("MP_G", "smooth")));
    // MP_b is left out of the returned list as well, not just of the catalogue.
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].Record.Kernel, QStringLiteral("MP_G"));
    EXPECT_EQ(catalogue.Kernels(), QStringList({"MP_A", "MP_B", "MP_F", "MP_G"}));
    EXPECT_EQ(catalogue[1].eType, ePP_COLOR) << "the built-in definition stays";
    EXPECT_TRUE(catalogue.HasKernel(QStringLiteral("mp_g")));
    // Indices count across both documents: MP_G is the only one taken from the second, yet stands
    // at 3 after MP_A, MP_B and MP_F. An unknown id gives 0, the same index as MP_A's.
    EXPECT_EQ(catalogue.FindOperator(PP_OperatorId(QStringLiteral("MP_G"))), 3);
    EXPECT_EQ(catalogue.FindOperator(PP_OperatorId(QStringLiteral("MP_X"))), 0);
}

TEST(OperatorCatalogue, FlagsAndNumbers)
{
    COperatorCatalogue catalogue;
    const QVector<SCatalogueOperator> read = catalogue.Read(
        Document(Operator("MP_Unknown", "new kind") +
                 Operator("MP_Flags", "mask",
                          "visible=\"1\" version=\"0\" precalcSmooth=\"95\" readBWpoint=\"1\" calcBW=\"true\" "
                          "calcGradation=\"1\" pano=\"01\"") +
                 Operator("MP_Zero", "mask", "visible=\"1\" version=\"x\" precalcSmooth=\"00\"")));
    // MP_Zero is among the three, so a version that is not a number does not keep an operator out.
    ASSERT_EQ(read.size(), 3);
    // The first operator of a document has none before it to take a category from.
    EXPECT_EQ(read[0].Record.eType, ePP_ENHANCE);
    const SPPOperator &flags = read[1].Record;
    EXPECT_EQ(flags.iprecalcSmooth, 95);
    EXPECT_TRUE(flags.bReadBWPoint);
    EXPECT_FALSE(flags.bCalcBW) << "only \"1\" is true";
    EXPECT_TRUE(flags.bCalcGradation);
    // "01" is not taken as 1: the flag compares the text, not its numeric value.
    EXPECT_FALSE(flags.bPano);
    EXPECT_TRUE(flags.bActive);
    EXPECT_EQ(read[2].Record.iprecalcSmooth, 0);
}

TEST(OperatorCatalogue, FilesThatCannotBeRead)
{
    QTemporaryDir folder;
    QDomDocument document;
    // Filled beforehand to show that Parse clears the text for a missing file, which is thus told
    // apart from a malformed one by its empty error.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(COperatorCatalogue::Parse(folder.filePath(QStringLiteral("missing.xml")), document, &error));
    EXPECT_TRUE(error.isEmpty());

    QFile broken(folder.filePath(QStringLiteral("broken.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<operators>\n<operator kernel=\"MP_A\">\n</operators>\n");
    // Closing writes the buffered text to disk before Parse opens the file by name.
    broken.close();
    EXPECT_FALSE(COperatorCatalogue::Parse(broken.fileName(), document, &error));
    EXPECT_TRUE(error.contains(QStringLiteral(" at line 3 column"))) << error.toStdString();
    EXPECT_TRUE(COperatorCatalogue().Read(document).isEmpty());

    // The same document and error variables are used again, so a failed parse must not spoil the
    // next one.
    EXPECT_TRUE(COperatorCatalogue::Parse(COperatorCatalogue::BuiltInPath(), document, &error));
    EXPECT_FALSE(COperatorCatalogue().Read(document).isEmpty());
}

} // namespace operator_catalogue_test
