// The web animation's folder name and page: the headline, the frames it names, the link
// and the file as written.

#include "files/web_animation.h"

#include "files/before_after_frames.h"

#include "file_test_support.h"

#include <QRegularExpression>

namespace web_animation_test {

// Builds the input the tests share: fixed name, homepage, date and time, with just title and
// author left to the caller, so whole lines of the page can be compared as exact text. The
// homepage deliberately has no scheme; the link test depends on that.
SWebAnimationPage Page(const QString &title, const QString &author)
{
    SWebAnimationPage page;
    page.pageTitle = QStringLiteral("Quillmere 7 - V7.23.03822");
    page.title = title;
    page.author = author;
    page.createdWith = QStringLiteral("Created with");
    page.homepageUrl = QStringLiteral("www.quillmere.example");
    page.dateText = QStringLiteral("Sat May 20 1995");
    page.timeText = QStringLiteral("07:08:09");
    return page;
}

TEST(WebAnimation, NamesCarryTheMomentWithoutColons)
{
    // Month, day, hour, minute and second are all single digits, so the expected names also prove
    // the zero padding: 7 March, 9:05:04 becomes 20240307_090504.
    const QDateTime moment(QDate(2024, 3, 7), QTime(9, 5, 4));
    EXPECT_EQ(WebAnimationFolderName(QStringLiteral("Quillmere"), moment),
              QStringLiteral("Quillmere_html_20240307_090504"));
    EXPECT_EQ(AnimationMovieBaseName(QStringLiteral("Quillmere"), moment), QStringLiteral("Quillmere_20240307_090504"));
    EXPECT_EQ(AnimationFrameFileName(0), QStringLiteral("0000.jpg"));
    EXPECT_EQ(AnimationFrameFileName(13), QStringLiteral("0013.jpg"));
}

TEST(WebAnimation, HeadlineShowsWhatTheUserGave)
{
    const QString headlineStart = QStringLiteral(" <font size=\"6\" color=\"#cfcfcf\"> ");
    const struct {
        const char *title, *author, *headline;
    } cases[] = {
        {"", "", nullptr},
        {"Harbour", "", "Harbour"},
        {"", "Ann", "Ann"},
        {"Harbour", "Ann", "Harbour - Ann"},
        // Text, never markup.
        {"<b>Tom & Jerry</b>", "", "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QStringList lines = WebAnimationPageLines(Page(QString::fromUtf8(c.title), QString::fromUtf8(c.author)));
        // A null headline in the table means the page has no headline line at all, not an empty
        // one. That single line is the difference between 84 and 83.
        EXPECT_EQ(lines.size(), c.headline ? 84 : 83);
        // Index 59 is where the headline goes. Without one, the lines after it move up and the
        // frame's div takes that index.
        EXPECT_EQ(lines[59], c.headline ? headlineStart + QString::fromUtf8(c.headline) + QStringLiteral("</br>")
                                        : QStringLiteral("<div id=\"frame\">"));
        EXPECT_EQ(lines[2], QStringLiteral("<head>"));
        EXPECT_EQ(lines[3], QStringLiteral(" <title>Quillmere 7 - V7.23.03822</title>"));
        EXPECT_EQ(lines.last(), QStringLiteral("</html>"));
    }
}

TEST(WebAnimation, PagePreloadsEveryFrameAndLinksTheHomepage)
{
    const QStringList lines = WebAnimationPageLines(Page(QString(), QString()));
    // value(0) gives an empty string when no line matches, so a lost preload line fails the count
    // below instead of reading past the end of the list.
    const QString preload = lines.filter(QStringLiteral("LoadAllImages\">")).value(0);
    QStringList named;
    const QRegularExpression image(QStringLiteral("<img src=\"ImageSequence/(\\d{4}\\.jpg)\" id=\"FP(\\d+)\"/>"));
    for (const QRegularExpressionMatch &match : image.globalMatch(preload)) {
        // The number in the id must lead to the same file name as the src, so id FP13 has to stand
        // beside 0013.jpg.
        EXPECT_EQ(match.captured(1), AnimationFrameFileName(match.captured(2).toInt()));
        named << match.captured(1);
    }
    // The loop checks nothing when the pattern finds no match; this count is what proves that the
    // frames are there.
    EXPECT_EQ(named.size(), kBeforeAfterFrameCount);
    // contains() on a string list compares whole lines, so the indentation here and the tab in the
    // next check are part of the expected text.
    EXPECT_TRUE(lines.contains(QStringLiteral("    AnimationArr[0][1] = 14;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    window.onload = function() \t{")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral(" <font size=\"4\" color=\"#cfcfcf\">Sat May 20 1995, 07:08:09</font></br></br>")));

    // A homepage without a scheme gets the web's; one with a scheme keeps it.
    const QString link = QStringLiteral(" <font size=\"5\" color=\"#cfcfcf\">Created with <a href=\"%1\">Quillmere "
                                        "7 - V7.23.03822</a></font></br>");
    EXPECT_TRUE(lines.contains(link.arg(QStringLiteral("http://www.quillmere.example"))));
    SWebAnimationPage withScheme = Page(QString(), QString());
    // The trailing slash is expected back as well: an address that has its scheme goes into the
    // link unchanged.
    withScheme.homepageUrl = QStringLiteral("https://www.quillmere.example/");
    EXPECT_TRUE(WebAnimationPageLines(withScheme).contains(link.arg(QStringLiteral("https://www.quillmere.example/"))));
}

TEST(WebAnimation, PageIsWrittenAsAsciiAndReplacedWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Web.html"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A long run of x stands in the file beforehand. If the writer did not discard the old
    // content, bytes left behind the new page would break the check on its ending.
    old.write(QByteArray(10000, 'x'));
    // Closing flushes the buffered bytes to disk and releases the file before the writer has to
    // replace it.
    old.close();

    // Both names hold a letter outside ASCII. They must come out as decimal character references:
    // ü is U+00FC, so &#252;, and ë is U+00EB, so &#235;.
    const QStringList lines = WebAnimationPageLines(Page(QStringLiteral("Müller"), QStringLiteral("Zoë")));
    ASSERT_TRUE(WriteWebAnimationPage(path, lines));
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    EXPECT_TRUE(text.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
    EXPECT_TRUE(text.endsWith("</html>\n"));
    // One newline per list entry, the last included, and none inside an entry.
    EXPECT_EQ(text.count('\n'), lines.size());
    EXPECT_TRUE(text.contains("> M&#252;ller - Zo&#235;</br>\n"));
    // char may be signed, and then a byte above 0x7F would be negative and pass the comparison;
    // hence the cast to uchar.
    for (const char byte : text)
        ASSERT_LT(uchar(byte), 0x80);
    // Nothing but the page may remain in the folder, so a temporary file used while writing has to
    // be gone by now.
    EXPECT_EQ(qm_test::folderEntries(folder.path()), QStringList{QStringLiteral("Web.html")});

    // The parent folder does not exist. The writer reports that by returning false.
    EXPECT_FALSE(WriteWebAnimationPage(folder.filePath(QStringLiteral("missing/Web.html")), lines));
}

} // namespace web_animation_test
