// Printing the result: where the picture lands on the page, and a print into a PDF file.

#include "files/result_printing.h"

#include "file_test_support.h"

#include <QPrinter>
#include <QRegularExpression>

namespace result_printing_test {

// The pages of a PDF file Qt wrote ("/Type /Page", not "/Pages").
int PdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

TEST(PrintViewport, CentredAtNinetyPercentOfTheFittedSize)
{
    const struct {
        QRect viewport;
        QSize image;
        QRect expected;
    } cases[] = {
        {{0, 0, 1000, 800}, {400, 200}, {50, 175, 900, 450}},
        {{10, 20, 300, 600}, {100, 100}, {25, 185, 270, 270}},
        {{0, 0, 800, 1000}, {100, 300}, {249, 50, 299, 900}},
        // Coarse units truncate: the 5 % offset can be 0.
        {{0, 0, 17, 23}, {3000, 2000}, {0, 6, 15, 9}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrintViewport(c.viewport, c.image), c.expected) << c.image.width() << "x" << c.image.height();
}

class PrintToPdf : public qm_test::FileTest
{
};

TEST_F(PrintToPdf, OnePageHoldingThePicture)
{
    const std::vector<uint16_t> image = qm_test::gradientImage(60, 40);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("print.pdf"));
    EXPECT_EQ(PrintRGB16Image(printer, image.data(), 60, 40), EPrintResult::ePrinted);
    EXPECT_EQ(PdfPageCount(path("print.pdf")), 1);

    EXPECT_EQ(PrintRGB16Image(printer, nullptr, 60, 40), EPrintResult::eNoPicture);
    QPrinter nowhere(QPrinter::ScreenResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(path("no/such/folder/print.pdf"));
    EXPECT_EQ(PrintRGB16Image(nowhere, image.data(), 60, 40), EPrintResult::eNoPrinter);
}

} // namespace result_printing_test
