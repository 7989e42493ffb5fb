/*
 * Names the output of the before-and-after animation and builds its HTML page as a list of lines,
 * which a separate step turns into ASCII bytes and writes. The folder and movie names share one
 * moment text, so for the same product and moment they differ only by "_html_". The page's script
 * and its hidden images are tied together by element ids and by kBeforeAfterFrameCount, so a
 * change on one side has to be made on the other. The user's texts are escaped while the lines are
 * built, because the writer lets markup characters through unchanged.
 */
#include "files/web_animation.h"

#include "files/before_after_frames.h"
#include "foundation/Helper/atomic_files.h"

#include <QRegularExpression>

namespace
{

// The date as yyyyMMdd, "_" and the time as hhmmss.
QString MomentText(const QDateTime &moment)
{
    // 5 March 2024, 14:05:09 gives "20240305_140509": the zero padding keeps the date at eight
    // digits, so names of one product sort by time.
    const QDate date = moment.date();
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day()) + QLatin1Char('_') +
           moment.time().toString(Qt::TextDate).remove(QLatin1Char(':'));
}

// The headline's text: title, author, or both joined by " - ".
QString Headline(const QString &title, const QString &author)
{
    // The separator is added only between two texts, so a title or an author alone carries no
    // stray dash.
    if (!title.isEmpty() && !author.isEmpty())
        return title + QStringLiteral(" - ") + author;
    // With both empty this returns the empty author, which the page builder takes as the sign to
    // leave the headline out.
    return title.isEmpty() ? author : title;
}

// A homepage text without a scheme is a web address.
QString HomepageLink(const QString &url)
{
    return url.contains(QStringLiteral("://")) ? url : QStringLiteral("http://") + url;
}

} // namespace

QString WebAnimationFolderName(const QString &product, const QDateTime &moment)
{
    return product + QStringLiteral("_html_") + MomentText(moment);
}

QString AnimationMovieBaseName(const QString &product, const QDateTime &moment)
{
    return product + QLatin1Char('_') + MomentText(moment);
}

QString AnimationFrameFileName(int frame)
{
    // Frame 7 becomes "0007.jpg"; the padding makes the order by name the order by number up to
    // 9999.
    return QString::asprintf("%04d.jpg", frame);
}

bool IsAnimationFrameFileName(const QString &name)
{
    // The pattern is static so that it is built once. It tests the form alone: "9999.jpg" passes
    // though the sequence has no such frame, while "0001.JPG" and "1.jpg" do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}\\.jpg$"));
    return pattern.match(name).hasMatch();
}

QStringList WebAnimationPageLines(const SWebAnimationPage &page)
{
    // In the script, AnimationArr[0] holds the frame count in [1], the shown frame in [2] and the
    // timer in [3]. Next adds one before it shows, so the first scripted frame is 1, as the page
    // itself already displays frame 0; with 14 frames, 13 becomes 14, exceeds 13 and wraps to 0.
    // Each finished load calls NextImage, which starts the next delay, so the wait counts from the
    // loaded picture. The load handler receives an event instead of an index, hence the isNaN test
    // that falls back to 0.
    QStringList lines{
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">"),
        QStringLiteral("<head>"),
        QStringLiteral(" <title>") + page.pageTitle + QStringLiteral("</title>"),
        QStringLiteral("<SCRIPT language=\"JavaScript\">;"),
        QStringLiteral("var DelayMs = 1000;"),
        QStringLiteral("var AnimationArr = new Array ();"),
        QStringLiteral("    AnimationArr[0] = new Array ();"),
        QStringLiteral("    AnimationArr[0][1] = %1;").arg(kBeforeAfterFrameCount),
        QStringLiteral("    AnimationArr[0][2] = 0;"),
        QStringLiteral("    AnimationArr[0][3] = null;"),
        QStringLiteral("function StartAnimation() {"),
        QStringLiteral("    for (var i = 0; i < AnimationArr.length; i++)"),
        QStringLiteral("        Next(i);"),
        QStringLiteral("}"),
        QStringLiteral("function ShowImage(idx) {"),
        QStringLiteral("    var ImageAnimator = window.document.getElementById(\"Animation\");"),
        QStringLiteral("    var CurrentImage = window.document.getElementById(\"FP\" + AnimationArr[0][2]);"),
        QStringLiteral("    ImageAnimator.onload = NextImage;"),
        QStringLiteral("    ImageAnimator.src = CurrentImage.src;"),
        QStringLiteral("}"),
        QStringLiteral("function Next(idx) {"),
        QStringLiteral("    AnimationArr[idx][2]++;"),
        QStringLiteral("    if (AnimationArr[idx][2] > AnimationArr[idx][1]-1)"),
        QStringLiteral("        AnimationArr[idx][2] = 0;"),
        QStringLiteral("    ShowImage(idx);"),
        QStringLiteral("}"),
        QStringLiteral("function NextImage(idx) {"),
        QStringLiteral("    if (isNaN(parseInt(idx)))"),
        QStringLiteral("        idx = 0;"),
        QStringLiteral("    AnimationArr[idx][3] = window.setTimeout('Next('+idx+')', DelayMs);"),
        QStringLiteral("}"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("<style>"),
        QStringLiteral("    BR.clear {"),
        QStringLiteral("        height: 2px;"),
        QStringLiteral("        font-size: 2px;"),
        QStringLiteral("        clear: both;"),
        QStringLiteral("    }"),
        QStringLiteral("    #LoadAllImages {"),
        QStringLiteral("        display: none;"),
        QStringLiteral("    }"),
        QStringLiteral("    #ImageStart {"),
        QStringLiteral("        float: left;"),
        QStringLiteral("        margin: 0 0px;"),
        QStringLiteral("        padding: 3px;"),
        QStringLiteral("        border: 3px solid #808080;"),
        QStringLiteral("    }"),
        QStringLiteral("    #resolution {"),
        QStringLiteral("        float: left;"),
        QStringLiteral("        margin: 0 0px;"),
        QStringLiteral("        padding: 3px;"),
        QStringLiteral("        border: 3px solid #808080;"),
        QStringLiteral("        display: none;"),
        QStringLiteral("    }"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor=\"#272727\">"),
        QStringLiteral("<font face=Arial,Verdana>"),
    };
    // The user's texts are text, never markup.
    const QString headline = Headline(page.title.toHtmlEscaped(), page.author.toHtmlEscaped());
    if (!headline.isEmpty())
        lines << QStringLiteral(" <font size=\"6\" color=\"#cfcfcf\"> ") + headline + QStringLiteral("</br>");
    // The id "Animation" is the one ShowImage looks up to swap the picture; renaming it here alone
    // would stop the animation.
    lines << QStringLiteral("<div id=\"frame\">") << QStringLiteral(" <br class=\"clear\" />")
          << QStringLiteral(" <div id=\"content\">") << QStringLiteral("  <br class=\"clear\"/>")
          << QStringLiteral("  <div id=\"images-container\">")
          << QStringLiteral("    <div id='ImageStart'><img src=\"ImageSequence/0000.jpg\" id=\"Animation\" "
                            "align=\"left\" valign=\"top\" /></div>")
          << QStringLiteral("    <div id='resolution'><img src=\"ImageSequence/0000.jpg\" /></div>")
          << QStringLiteral("    <br class=\"clear\"/>") << QStringLiteral("  </div>")
          << QStringLiteral(" <br class=\"clear\"/>") << QStringLiteral(" </div>")
          << QStringLiteral(" <br class=\"clear\"/>") << QStringLiteral("</div>");
    // Every frame is also put into a block that the style sheet hides, so the browser loads them
    // all at the start. ShowImage finds them by id: frame 3 has the file "0003.jpg" and the id
    // "FP3", unpadded because the script appends a plain number to "FP".
    QString preload = QStringLiteral("<div id=\"LoadAllImages\">");
    for (int frame = 0; frame < kBeforeAfterFrameCount; ++frame)
        preload += QStringLiteral(" <img src=\"ImageSequence/%1\" id=\"FP%2\"/>")
                       .arg(AnimationFrameFileName(frame))
                       .arg(frame);
    lines << preload + QStringLiteral("</div>");
    lines << QStringLiteral(" <font size=\"4\" color=\"#cfcfcf\">") + page.dateText + QStringLiteral(", ") +
                 page.timeText + QStringLiteral("</font></br></br>");
    lines << QStringLiteral(" <font size=\"5\" color=\"#cfcfcf\">") + page.createdWith + QStringLiteral(" <a href=\"") +
                 HomepageLink(page.homepageUrl) + QStringLiteral("\">") + page.pageTitle +
                 QStringLiteral("</a></font></br>");
    // The animation starts from window.onload, which fires after the images have been loaded, so
    // the "FP" elements exist when Next first runs.
    lines << QStringLiteral("</font>") << QStringLiteral("</body>")
          << QStringLiteral("<SCRIPT language=\"JavaScript\">") << QStringLiteral("    window.onload = function() \t{")
          << QStringLiteral("        StartAnimation();") << QStringLiteral("    }") << QStringLiteral("</SCRIPT>")
          << QStringLiteral("</html>");
    return lines;
}

bool WriteWebAnimationPage(const QString &path, const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines) {
        // Going through code points rather than QString's UTF-16 units gives a character outside
        // the basic plane one reference instead of two broken halves: "ü" becomes "&#252;" and
        // U+1F600 becomes "&#128512;". Characters such as "<" and "&" are below 0x80 and pass as
        // they are, which the page's own markup needs.
        for (const char32_t character : line.toUcs4()) {
            if (character < 0x80)
                text += char(character);
            else
                text += "&#" + QByteArray::number(uint(character)) + ';';
        }
        text += '\n';
    }
    // Qt's save file takes a page that a full disk cut short for a whole one.
    return Helper::WriteFileAtomically(path, text);
}
