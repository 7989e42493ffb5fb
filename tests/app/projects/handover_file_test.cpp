// The reader of a plug-in's hand-over file: which elements count and how their values
// read, and which files are refused whole because another program wrote them wrong.

#include "projects/handover_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace handover_file_test {

using E = EHandOverError;

// Feeds each text straight to the parser, without a file on disk, so no path here has to exist.
// Damaged or unfinished XML is no error in these cases: what was complete before the break still
// counts, and an empty path list means there is nothing to load. The one refusal in the table is
// the absurd image count.
TEST(HandOverFile, ElementsAndValuesReadAsHostsWriteThem)
{
    // The paths are the expected full ones: import folder, a slash, then the image's value.
    const struct {
        const char *name;
        const char *xml;
        QStringList paths;
        E error;
    } cases[] = {
        {"paths in the order of their elements",
         "<LIF><ImageCount>2</ImageCount><ImportPath>/p</ImportPath>"
         "<Image0001>b.tif</Image0001><Image0000>a.tif</Image0000></LIF>",
         {"/p/b.tif", "/p/a.tif"},
         E::None},
        // Without a count only Image0000 counts; the count holds from where it stands.
        {"image before the count",
         "<r><ImportPath>/p</ImportPath><Image0000>a</Image0000><ImageCount>3</ImageCount>"
         "<Image0001>b</Image0001><Image0002>c</Image0002></r>",
         {"/p/a", "/p/b", "/p/c"},
         E::None},
        {"only images after the count",
         "<r><ImportPath>/p</ImportPath><Image0001>b</Image0001><ImageCount>2</ImageCount>"
         "<Image0001>b2</Image0001><Image0002>c</Image0002></r>",
         {"/p/b2"},
         E::None},
        {"element names in their case only",
         "<r><imagecount>3</imagecount><ImportPath>/p</ImportPath><Image0000>a</Image0000>"
         "<Image0001>b</Image0001></r>",
         {"/p/a"},
         E::None},
        {"anywhere in the tree, attributes and comments ignored",
         "<?xml version=\"1.0\"?><x a=\"1\"><!-- c --><y><ImportPath q=\"2\">/p</ImportPath></y>"
         "<z><w><Image0000>a</Image0000></w></z></x>",
         {"/p/a"},
         E::None},
        {"five digits with a leading zero name no image",
         "<r><ImportPath>/p</ImportPath><ImageCount>2</ImageCount><Image00001>x</Image00001>"
         "<Image0001>b</Image0001></r>",
         {"/p/b"},
         E::None},
        // Values are HTML once the XML escapes are decoded.
        {"markup, references and blanks",
         "<r><ImportPath> /p  q </ImportPath><Image0000>&lt;b&gt;word&lt;/b&gt;</Image0000>"
         "<ImageCount>3</ImageCount><Image0001>&amp;#65;&amp;amp;&amp;#x42;</Image0001>"
         "<Image0002>a \n\t b&amp;#32; c</Image0002></r>",
         {"/p q/word", "/p q/A&B", "/p q/a b c"},
         E::None},
        // No image to load: the user chooses them, with what the file gave.
        {"a count that is no number", "<r><ImageCount>two</ImageCount><Image0000>a</Image0000></r>", {}, E::None},
        {"no image element", "<r><ImportPath>/p</ImportPath></r>", {}, E::None},
        {"empty", "", {}, E::None},
        {"cut off", "<r><ImportPath>/p</ImportPath><Image0000>a</Ima", {}, E::None},
        // Parsing ends at an error; what was read whole before it is used.
        {"unclosed root after the images", "<r><ImportPath>/p</ImportPath><Image0000>a</Image0000>", {"/p/a"}, E::None},
        {"a byte after the document", "<r><ImportPath>/p</ImportPath><Image0000>a</Image0000></r>x", {"/p/a"}, E::None},
        {"a second element after the document",
         "<r><ImportPath>/p</ImportPath><Image0000>a</Image0000></r><r><Image0000>b</Image0000></r>",
         {"/p/a"},
         E::None},
        {"an image cut off after a whole one",
         "<r><ImportPath>/p</ImportPath><ImageCount>2</ImageCount><Image0000>a</Image0000><Image0001>b</Imag",
         {"/p/a"},
         E::None},
        // HTML's named references, not only XML's; an unknown name stays as written.
        {"named references",
         "<r><ImportPath>/p</ImportPath><ImageCount>3</ImageCount><Image0000>B&amp;auml;r.jpg</Image0000>"
         "<Image0001>&amp;Eacute;t&amp;eacute; &amp;euro;&amp;hellip;&amp;Omega;</Image0001>"
         "<Image0002>&amp;nope;&amp;Auml</Image0002></r>",
         {QString::fromUtf8("/p/Bär.jpg"), QString::fromUtf8("/p/Été €…Ω"), QStringLiteral("/p/&nope;&Auml")},
         E::None},
        {"element inside a value",
         "<r><ImportPath>/p<b>x</b></ImportPath><Image0000>a</Image0000></r>",
         {},
         E::None},
        {"a count far beyond any image list",
         "<r><ImageCount>2147483647</ImageCount><ImportPath>/p</ImportPath><Image0000>a</Image0000></r>",
         {},
         E::TooManyImages},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SHandOverRead read = ParseHandOverData(QByteArray(c.xml));
        EXPECT_EQ(read.error, c.error);
        // A refused file is judged by its error alone; what its path list then holds is left open.
        if (c.error == E::None) {
            EXPECT_EQ(read.file.imagePaths, c.paths);
        }
    }
}

// Covers the single values beside the image list, and what they become when an element is absent
// or holds a placeholder.
TEST(HandOverFile, ScalarValuesAndDefaults)
{
    const SHandOverRead read = ParseHandOverData(
        "<LIF><SourceApplication>Lightroom</SourceApplication><PluginType>FILTER</PluginType>"
        "<ExportPath>/out</ExportPath><ExportImage>r.tif</ExportImage><SourcePath>C:/Photos</SourcePath>"
        "<ImportPath>/in</ImportPath><Image0000>a.tif</Image0000></LIF>");
    ASSERT_EQ(read.error, E::None);
    EXPECT_EQ(read.file.sourceApplication, QStringLiteral("Lightroom"));
    EXPECT_EQ(read.file.pluginType, QStringLiteral("FILTER"));
    // No ImageCount element is in the text, so this is the default. It is also why a lone
    // Image0000 is accepted without a count.
    EXPECT_EQ(read.file.imageCount, 1);
    EXPECT_EQ(read.file.importPath, QStringLiteral("/in"));
    EXPECT_EQ(read.file.exportPath, QStringLiteral("/out"));
    EXPECT_EQ(read.file.exportImage, QStringLiteral("r.tif"));
    // The source path gains a closing slash, while the import and export paths above come back as
    // written.
    EXPECT_EQ(read.file.sourcePath, QStringLiteral("C:/Photos/"));
    // "NA" stands for no source path: it must give an empty string, not a folder called "NA/".
    EXPECT_EQ(ParseHandOverData("<r><SourcePath>NA</SourcePath><Image0000>a</Image0000></r>").file.sourcePath,
              QString());
}

// All three inputs declare ISO-8859-1 and none is encoded that way. A reader that believed the
// declaration would turn the two UTF-8 bytes of "Ö" into two characters, and the path would no
// longer match.
TEST(HandOverFile, EncodingFollowsTheByteOrderMarkNotTheDeclaration)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                       "<r><ImportPath>/Bilder/Ölberg</ImportPath><Image0000>ä.jpg</Image0000></r>");
    const QStringList expected{QStringLiteral("/Bilder/Ölberg/ä.jpg")};
    // The encoder keeps state and writes the mark ahead of its first output only, so it serves a
    // single encode call.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The same text as UTF-8 without a mark, UTF-8 with one, and UTF-16 little endian with one.
    // Without a mark UTF-8 is expected.
    const QByteArray inputs[] = {xml.toUtf8(), QByteArray("\xef\xbb\xbf") + xml.toUtf8(), utf16.encode(xml)};
    for (const QByteArray &input : inputs) {
        const SHandOverRead read = ParseHandOverData(input);
        ASSERT_EQ(read.error, E::None);
        EXPECT_EQ(read.file.imagePaths, expected);
    }
}

// Checks three bounds: the size of the data, the length of the image list when no count announces
// it, and a list exactly at the limit, which must still load.
TEST(HandOverFile, AbsurdSizesAreRefusedWithoutCounting)
{
    // One byte beyond the limit, and a list beyond the image limit through one repeated
    // element.
    QByteArray large = "<r><ImportPath>/p</ImportPath><Image0000>a</Image0000><!--";
    // The filler sits inside an XML comment, which adds no value, so nothing but the raw size can
    // cause the refusal. The filler alone is as long as the limit; the markup around it takes the
    // text over.
    large += QByteArray(kHandOverFileLimit, 'x') + "--></r>";
    EXPECT_EQ(ParseHandOverData(large).error, E::TooLarge);
    QByteArray repeated = "<r><ImportPath>/p</ImportPath>";
    // The "<=" makes one element more than the limit. They share the name Image0000, which is
    // valid without a count, so the bound has to hold for elements found, not for distinct numbers
    // or the announced count.
    for (int i = 0; i <= kHandOverImageLimit; ++i)
        repeated += "<Image0000>a</Image0000>";
    EXPECT_EQ(ParseHandOverData(repeated + "</r>").error, E::TooManyImages);
    // The 1000 written here has to go with kHandOverImageLimit. Images are numbered from 0, so a
    // limit of 1000 ends at Image0999; with a count below the limit the last images would not be
    // read and the size check would fail.
    QByteArray limit = "<r><ImportPath>/p</ImportPath><ImageCount>1000</ImageCount>";
    for (int i = 0; i < kHandOverImageLimit; ++i)
        limit += QStringLiteral("<Image%1>a%1</Image%1>").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    const SHandOverRead read = ParseHandOverData(limit + "</r>");
    EXPECT_EQ(read.error, E::None);
    EXPECT_EQ(read.file.imagePaths.size(), kHandOverImageLimit);
}

// Runs whole files through ReadHandOverFile, because these refusals depend on real folders and
// links and not on the text alone. The folders, files and links are made first; the table then
// combines them.
TEST(HandOverFile, PathsOutsideTheirFoldersAndResultsOverInputsAreRefused)
{
    const QString in = QDir::current().absoluteFilePath(QStringLiteral("in"));
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QDir().mkpath(out));
    // Empty files are enough: the checks concern where a path leads, not what the image holds.
    for (const char *name : {"/a.tif", "/b.jpg"}) {
        QFile file(in + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Making a link fails where the name is already taken, so the test needs a working directory
    // without leftovers of an earlier run.
    ASSERT_TRUE(QFile::link(in, QDir::current().absoluteFilePath(QStringLiteral("linked"))));
    // Lies in the result folder but leads back to the input a.tif: writing a result through it
    // would overwrite that input although the folders differ.
    ASSERT_TRUE(QFile::link(in + QStringLiteral("/a.tif"), out + QStringLiteral("/alias.tif")));
    const QString linked = QDir::current().absoluteFilePath(QStringLiteral("linked"));

    // Image names and the export name are relative to their folders; an empty string is written as
    // an empty element, not left out.
    const struct {
        const char *name;
        QString importPath;
        QStringList images;
        QString exportPath;
        QString exportImage;
        E error;
    } cases[] = {
        {"result beside its inputs", in, {"a.tif", "b.jpg"}, in, "result.tif", E::None},
        {"result in another folder", in, {"a.tif"}, out, "a.tif", E::None},
        {"no result folder", in, {"a.tif"}, "", "a.tif", E::None},
        {"no import folder", "", {"a.tif"}, "", "", E::RelativeImportPath},
        {"no images, so no import folder needed", "", {}, out, "r.tif", E::None},
        {"relative import folder", "in", {"a.tif"}, "", "", E::RelativeImportPath},
        {"image in a parent folder", in, {"../b.jpg"}, "", "", E::ImageOutsideFolder},
        {"image in a sub-folder", in, {"sub/b.jpg"}, "", "", E::ImageOutsideFolder},
        {"image with a backslash", in, {"..\\b.jpg"}, "", "", E::ImageOutsideFolder},
        {"result name with a folder", in, {"a.tif"}, out, "../r.tif", E::BadExportImage},
        {"relative result folder", in, {"a.tif"}, "out", "r.tif", E::RelativeExportPath},
        {"result over an input", in, {"b.jpg", "a.tif"}, in, "a.tif", E::ResultOverwritesInput},
        {"in another letter case", in, {"a.tif"}, in, "A.TIF", E::ResultOverwritesInput},
        {"stored under another extension", in, {"a.tif"}, in, "a.tif32", E::ResultOverwritesInput},
        {"through a linked folder", in, {"a.tif"}, linked, "a.tif", E::ResultOverwritesInput},
        {"inputs through a linked folder", linked, {"a.tif"}, in, "a.tif", E::ResultOverwritesInput},
        {"through a linked file", in, {"a.tif"}, out, "alias.tif", E::ResultOverwritesInput},
        {"over a folder's other spelling", in, {"a.tif"}, in + "/./", "a.tif", E::ResultOverwritesInput},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The count stands before the images, as it holds only from its place on. It is filled in
        // first, and the three texts go in together in one call, so a percent sign in a path
        // cannot be taken for a placeholder.
        QString xml = QStringLiteral("<LIF><ImageCount>%1</ImageCount><ImportPath>%2</ImportPath>"
                                     "<ExportPath>%3</ExportPath><ExportImage>%4</ExportImage>")
                          .arg(c.images.size())
                          .arg(c.importPath, c.exportPath, c.exportImage);
        for (qsizetype i = 0; i < c.images.size(); ++i)
            xml += QStringLiteral("<Image%1>%2</Image%1>").arg(i, 4, 10, QLatin1Char('0')).arg(c.images[i]);
        QFile file(QStringLiteral("case.lif"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((xml + QStringLiteral("</LIF>")).toUtf8());
        // Closing flushes the buffered text; the reader opens the file by name and would otherwise
        // find it incomplete.
        file.close();
        EXPECT_EQ(ReadHandOverFile(QStringLiteral("case.lif")).error, c.error);
    }
    // An import folder that changes after an image was read leaves the folder it names.
    SHandOverFile moved;
    // Filled by hand, since the check works on the finished structure: the image was joined to
    // "in", but the import folder now says "out".
    moved.importPath = out;
    moved.imagePaths = {in + QStringLiteral("/a.tif")};
    EXPECT_EQ(CheckHandOverPaths(moved), E::ImageOutsideFolder);
    // A file that cannot be opened is an error, unlike empty data, which reads as no images. A
    // folder in the file's place counts as unreadable too.
    EXPECT_EQ(ReadHandOverFile(QStringLiteral("missing.lif")).error, E::Unreadable);
    EXPECT_EQ(ReadHandOverFile(in).error, E::Unreadable);
}

} // namespace handover_file_test
