/*
 * Reads the XML file by which a host program hands over images and names the place for the result,
 * and checks the paths in it. ReadHandOverFile reads a bounded number of bytes and gives them to
 * ParseHandOverData, which decodes them, walks the elements and cleans each text with
 * PlainTextOfHtmlFragment. CheckHandOverPaths then examines the collected paths, but only if
 * parsing set no error. The order of elements matters: an image element counts only after
 * ImageCount, and is joined to the ImportPath known at that moment. Errors come back beside
 * whatever was read.
 */
#include "projects/handover_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{

// The no-break space is not among them, so "&nbsp;" stays a character of its own in a name instead
// of being merged with other blanks.
bool IsHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// The name is stored without '&' and ';'. The table must stay in strcmp order, capitals before
// small letters ("Zeta" before "aacute"), or the binary search in DecodeReference misses entries.
struct SNamedReference {
    const char *name;
    char32_t code;
};

// The named character references of HTML 4 (and "apos"), sorted by name for the search.
// Host programs write names like "&auml;" into file names as any web page would.
constexpr SNamedReference kHandOverNamedReferences[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},   {"Alpha", 0x391},
    {"Aring", 0xC5},     {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Beta", 0x392},    {"Ccedil", 0xC7},
    {"Chi", 0x3A7},      {"Dagger", 0x2021}, {"Delta", 0x394},   {"ETH", 0xD0},      {"Eacute", 0xC9},
    {"Ecirc", 0xCA},     {"Egrave", 0xC8},   {"Epsilon", 0x395}, {"Eta", 0x397},     {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Igrave", 0xCC},   {"Iota", 0x399},
    {"Iuml", 0xCF},      {"Kappa", 0x39A},   {"Lambda", 0x39B},  {"Mu", 0x39C},      {"Ntilde", 0xD1},
    {"Nu", 0x39D},       {"OElig", 0x152},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Ograve", 0xD2},
    {"Omega", 0x3A9},    {"Omicron", 0x39F}, {"Oslash", 0xD8},   {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},  {"Psi", 0x3A8},     {"Rho", 0x3A1},
    {"Scaron", 0x160},   {"Sigma", 0x3A3},   {"THORN", 0xDE},    {"Tau", 0x3A4},     {"Theta", 0x398},
    {"Uacute", 0xDA},    {"Ucirc", 0xDB},    {"Ugrave", 0xD9},   {"Upsilon", 0x3A5}, {"Uuml", 0xDC},
    {"Xi", 0x39E},       {"Yacute", 0xDD},   {"Yuml", 0x178},    {"Zeta", 0x396},    {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},   {"alefsym", 0x2135},
    {"alpha", 0x3B1},    {"amp", 0x26},      {"and", 0x2227},    {"ang", 0x2220},    {"apos", 0x27},
    {"aring", 0xE5},     {"asymp", 0x2248},  {"atilde", 0xE3},   {"auml", 0xE4},     {"bdquo", 0x201E},
    {"beta", 0x3B2},     {"brvbar", 0xA6},   {"bull", 0x2022},   {"cap", 0x2229},    {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},     {"circ", 0x2C6},    {"clubs", 0x2663},
    {"cong", 0x2245},    {"copy", 0xA9},     {"crarr", 0x21B5},  {"cup", 0x222A},    {"curren", 0xA4},
    {"dArr", 0x21D3},    {"dagger", 0x2020}, {"darr", 0x2193},   {"deg", 0xB0},      {"delta", 0x3B4},
    {"diams", 0x2666},   {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},   {"epsilon", 0x3B5}, {"equiv", 0x2261},
    {"eta", 0x3B7},      {"eth", 0xF0},      {"euml", 0xEB},     {"euro", 0x20AC},   {"exist", 0x2203},
    {"fnof", 0x192},     {"forall", 0x2200}, {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"frasl", 0x2044},   {"gamma", 0x3B3},   {"ge", 0x2265},     {"gt", 0x3E},       {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},   {"icirc", 0xEE},
    {"iexcl", 0xA1},     {"igrave", 0xEC},   {"image", 0x2111},  {"infin", 0x221E},  {"int", 0x222B},
    {"iota", 0x3B9},     {"iquest", 0xBF},   {"isin", 0x2208},   {"iuml", 0xEF},     {"kappa", 0x3BA},
    {"lArr", 0x21D0},    {"lambda", 0x3BB},  {"lang", 0x2329},   {"laquo", 0xAB},    {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},     {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA},     {"lrm", 0x200E},    {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},      {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},   {"minus", 0x2212},
    {"mu", 0x3BC},       {"nabla", 0x2207},  {"nbsp", 0xA0},     {"ndash", 0x2013},  {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},  {"nsub", 0x2284},   {"ntilde", 0xF1},
    {"nu", 0x3BD},       {"oacute", 0xF3},   {"ocirc", 0xF4},    {"oelig", 0x153},   {"ograve", 0xF2},
    {"oline", 0x203E},   {"omega", 0x3C9},   {"omicron", 0x3BF}, {"oplus", 0x2295},  {"or", 0x2228},
    {"ordf", 0xAA},      {"ordm", 0xBA},     {"oslash", 0xF8},   {"otilde", 0xF5},   {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},   {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x3C6},      {"pi", 0x3C0},      {"piv", 0x3D6},     {"plusmn", 0xB1},   {"pound", 0xA3},
    {"prime", 0x2032},   {"prod", 0x220F},   {"prop", 0x221D},   {"psi", 0x3C8},     {"quot", 0x22},
    {"rArr", 0x21D2},    {"radic", 0x221A},  {"rang", 0x232A},   {"raquo", 0xBB},    {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},   {"reg", 0xAE},      {"rfloor", 0x230B},
    {"rho", 0x3C1},      {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"scaron", 0x161},   {"sdot", 0x22C5},   {"sect", 0xA7},     {"shy", 0xAD},      {"sigma", 0x3C3},
    {"sigmaf", 0x3C2},   {"sim", 0x223C},    {"spades", 0x2660}, {"sub", 0x2282},    {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},
    {"supe", 0x2287},    {"szlig", 0xDF},    {"tau", 0x3C4},     {"there4", 0x2234}, {"theta", 0x3B8},
    {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE},    {"tilde", 0x2DC},   {"times", 0xD7},
    {"trade", 0x2122},   {"uArr", 0x21D1},   {"uacute", 0xFA},   {"uarr", 0x2191},   {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},   {"upsilon", 0x3C5}, {"uuml", 0xFC},
    {"weierp", 0x2118},  {"xi", 0x3BE},      {"yacute", 0xFD},   {"yen", 0xA5},      {"yuml", 0xFF},
    {"zeta", 0x3B6},     {"zwj", 0x200D},    {"zwnj", 0x200C}};

// The reference that starts at text[at] ("&...;"), decoded; *length is what it spans.
// Anything that is no complete reference stands for itself.
QString DecodeReference(const QString &text, qsizetype at, qsizetype *length)
{
    *length = 1;
    const qsizetype end = text.indexOf(QLatin1Char(';'), at + 1);
    // Names and numbers are short: a far ';' belongs to something else.
    if (end < 0 || end - at > 12)
        return QStringLiteral("&");
    // For "&auml;" end - at is 5 and the body is "auml". The limit of 12 leaves room for 11
    // characters, while the longest name in the table, "thetasym", has 8.
    const QString body = text.mid(at + 1, end - at - 1);
    char32_t code = 0;
    bool ok = false;
    if (body.startsWith(QLatin1Char('#'))) {
        // "&#65;" and "&#x41;" both give 'A': the prefix to drop is one character long for decimal
        // and two for hexadecimal.
        const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
        const QString digits = body.mid(hex ? 2 : 1);
        // toUInt would also take a leading sign or blank, which a reference may not have. Letters
        // must pass because a hexadecimal number can start with one.
        if (!digits.isEmpty() && digits.at(0).isLetterOrNumber())
            code = digits.toUInt(&ok, hex ? 16 : 10);
        // What no character can be shows as the replacement character.
        if (ok && (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            code = 0xFFFD;
    } else {
        // Characters outside Latin-1 turn into '?', which no name in the table contains, so such a
        // body finds nothing.
        const QByteArray name = body.toLatin1();
        const SNamedReference *last = std::end(kHandOverNamedReferences);
        const SNamedReference *found = std::lower_bound(std::begin(kHandOverNamedReferences), last, name,
                                                        [](const SNamedReference &entry, const QByteArray &key) {
                                                            return std::strcmp(entry.name, key.constData()) < 0;
                                                        });
        // lower_bound gives the first entry not below the key, which need not be equal: "foo"
        // lands on "forall". Case counts, as "Auml" and "auml" are different letters.
        if (found != last && name == found->name) {
            code = found->code;
            ok = true;
        }
    }
    // *length is still 1 here, so the caller steps over the '&' alone and reads the rest as
    // ordinary text: "&foo;" comes out unchanged.
    if (!ok)
        return QStringLiteral("&");
    *length = end - at + 1;
    // A code above 0xFFFF becomes two QChars, so the result's size is not always 1.
    return QString::fromUcs4(&code, 1);
}

// "Image" and an index written with at least four digits: the index, else -1.
int ImageIndex(QStringView name)
{
    // Nine is the five letters of "Image" plus the minimum of four digits.
    if (!name.startsWith(QLatin1String("Image")) || name.size() < 9)
        return -1;
    // "Image0003" gives 3 and "Image10000" gives 10000, but "Image00003" gives -1, so no index has
    // two spellings.
    const QStringView digits = name.mid(5);
    // Beyond four digits a leading zero makes another spelling of a shorter name.
    if (digits.size() > 4 && digits.at(0) == QLatin1Char('0'))
        return -1;
    // Checked by hand because toInt would accept a sign, as in "Image+123".
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const int index = digits.toInt(&ok);
    // Too many digits for an int make toInt fail, and the name is then treated as no image at all.
    return ok ? index : -1;
}

QString DecodedText(const QByteArray &data)
{
    // Only a byte order mark decides here; without one the bytes are read in the system's local
    // encoding. An encoding named in the XML declaration plays no part in the choice.
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(data);
    }
    return QString::fromLocal8Bit(data);
}

bool IsPlainFileName(const QString &name)
{
    // Both kinds of slash are refused on every platform, and "." and ".." because they name
    // folders. What remains can only name an entry directly inside the folder it is joined to.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The image writer stores some formats under another extension.
QString StoredFileName(QString name)
{
    // "a.tif32" becomes "a.tif" and "a.pn8" becomes "a.png". CheckHandOverPaths needs the stored
    // name, or it would compare the inputs with a file that is never written.
    if (name.endsWith(QLatin1String(".tif32"), Qt::CaseInsensitive))
        name.chop(2);
    else if (name.endsWith(QLatin1String(".pn8"), Qt::CaseInsensitive))
        name = name.chopped(4) + QStringLiteral(".png");
    return name;
}

// Where a path leads: through every link, or as written where nothing exists yet.
QString ResolvedPath(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist, which is normal for a result
    // still to be written.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // For a missing file the folder's links are still followed and the name is added as written.
    // If the folder is missing too, its absolute path is used, with "." and ".." tidied away by
    // cleanPath.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

} // namespace

// Makes one pass from left to right, dropping tags and decoding references. Runs of blanks shrink
// to one space and vanish at both ends: "  a <b> b</b>&amp;c " gives "a b&c".
QString PlainTextOfHtmlFragment(const QString &fragment)
{
    QString text;
    text.reserve(fragment.size());
    // A blank is only remembered and gets written in front of the next piece. That is why trailing
    // blanks never appear and blanks on both sides of a tag count as one.
    bool pendingSpace = false;
    const auto append = [&](const QString &piece) {
        if (pendingSpace && !text.isEmpty())
            text += QLatin1Char(' ');
        pendingSpace = false;
        text += piece;
    };
    for (qsizetype i = 0; i < fragment.size();) {
        // A '<' opens markup only before a letter, '/', '!' or '?'; in "a < b" it is kept as text.
        const QChar c = fragment.at(i);
        if (IsHtmlSpace(c)) {
            pendingSpace = true;
            ++i;
        } else if (c == QLatin1Char('<') && i + 1 < fragment.size() &&
                   (fragment.at(i + 1).isLetter() || fragment.at(i + 1) == QLatin1Char('/') ||
                    fragment.at(i + 1) == QLatin1Char('!') || fragment.at(i + 1) == QLatin1Char('?'))) {
            // Markup up to its '>'; one left open takes the rest with it.
            const qsizetype end = fragment.indexOf(QLatin1Char('>'), i + 1);
            i = end < 0 ? fragment.size() : end + 1;
        } else if (c == QLatin1Char('&')) {
            qsizetype length = 1;
            // Decoded text is not scanned again: "&amp;lt;" gives "&lt;", and "&lt;b&gt;" gives
            // the characters "<b>" instead of a tag.
            const QString decoded = DecodeReference(fragment, i, &length);
            // A blank written as a reference is a blank like any other.
            if (decoded.size() == 1 && IsHtmlSpace(decoded.at(0)))
                pendingSpace = true;
            else
                append(decoded);
            i += length;
        } else {
            append(QString(c));
            ++i;
        }
    }
    return text;
}

SHandOverRead ParseHandOverData(const QByteArray &data)
{
    SHandOverRead read;
    SHandOverFile &file = read.file;
    // Exactly kHandOverFileLimit bytes are still accepted. ReadHandOverFile counts on this test,
    // as it does not compare the size itself.
    if (data.size() > kHandOverFileLimit) {
        read.error = EHandOverError::TooLarge;
        return read;
    }
    QXmlStreamReader reader(DecodedText(data));
    // An element's text counts only when it was read to its end: a value cut off by the
    // error that ends the document is not stored.
    const auto value = [&reader](QString *text) {
        // The XML reader has already resolved one level of escaping, so "&amp;auml;" in the file
        // arrives as "&auml;" and becomes the letter here. A child element inside the value is an
        // error for readElementText and ends the parsing.
        const QString plain = PlainTextOfHtmlFragment(reader.readElementText());
        if (reader.hasError())
            return false;
        *text = plain;
        return true;
    };
    QString text;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::Invalid)
            break;
        // Elements are recognised by name at any depth; neither the root's name nor the nesting is
        // checked. A repeated single-value element replaces the earlier value.
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("SourceApplication")) {
            if (value(&text))
                file.sourceApplication = text;
        } else if (name == QLatin1String("ImageCount")) {
            if (value(&text)) {
                bool ok = false;
                // A count that is no number becomes 0, and with 0 or a negative count no image
                // element passes the index test below.
                file.imageCount = text.toInt(&ok, 10);
                if (!ok)
                    file.imageCount = 0;
            }
        } else if (name == QLatin1String("ImportPath")) {
            if (value(&text))
                file.importPath = text;
        } else if (name == QLatin1String("ExportPath")) {
            if (value(&text))
                file.exportPath = text;
        } else if (name == QLatin1String("PluginType")) {
            if (value(&text))
                file.pluginType = text;
        } else if (name == QLatin1String("ExportImage")) {
            if (value(&text))
                file.exportImage = text;
        } else if (name == QLatin1String("SourcePath")) {
            // "NA" stands for no source path. Other values get a closing slash here, unlike
            // importPath, which gets its slash when an image name is added.
            if (value(&text))
                file.sourcePath = text == QLatin1String("NA") ? QString() : text + QLatin1Char('/');
        } else if (const int index = ImageIndex(name); index >= 0 && index < file.imageCount) {
            // The index only has to lie below the count: with 3, Image0000 to Image0002 pass.
            // Images are kept in document order, not sorted by index, and a repeated index adds
            // another entry.
            if (value(&text))
                file.imagePaths << file.importPath + QLatin1Char('/') + text;
            // One image beyond the limit is enough to stop; it stays in the list so that the test
            // after the loop sees the excess.
            if (file.imagePaths.size() > kHandOverImageLimit)
                break;
        }
        // An excessive count ends the parsing at once, before the images it announces are read.
        if (file.imageCount > kHandOverImageLimit)
            break;
    }
    // Parsing ends at the first error, and what was read before it is used: a host that
    // adds a byte or a second element after the document still hands its images over,
    // and one that gave no image before it leaves the choice of images to the user.
    if (reader.hasError()) {
        std::printf("Invalid token found\n");
        std::fflush(stdout);
    }
    // Both breaks above leave without setting an error, so the limits are tested again here.
    if (file.imageCount > kHandOverImageLimit || file.imagePaths.size() > kHandOverImageLimit)
        read.error = EHandOverError::TooManyImages;
    return read;
}

// The checks run in a fixed order and the first one that fails decides the result. The last one
// compares whole paths and relies on the earlier ones having found them absolute and the names
// plain.
EHandOverError CheckHandOverPaths(const SHandOverFile &file)
{
    // Without images the user chooses them: the import folder leads nowhere then.
    if (!file.imagePaths.isEmpty() && (file.importPath.isEmpty() || !QDir::isAbsolutePath(file.importPath)))
        return EHandOverError::RelativeImportPath;
    // Each path is the import folder as it stood when the image was read, "/" and the
    // name: a name with a separator, or a folder that changed later, leads elsewhere.
    for (const QString &path : file.imagePaths) {
        // With import folder "/in" and the name "a/b.tif" the part before the last slash is
        // "/in/a", which differs from "/in". An empty name leaves nothing after the slash and is
        // refused as well.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (path.left(slash) != file.importPath || !IsPlainFileName(path.mid(slash + 1)))
            return EHandOverError::ImageOutsideFolder;
    }
    if (!file.exportImage.isEmpty() && !IsPlainFileName(file.exportImage))
        return EHandOverError::BadExportImage;
    if (!file.exportPath.isEmpty() && !QDir::isAbsolutePath(file.exportPath))
        return EHandOverError::RelativeExportPath;
    // Both export values are optional, and without either of them there is no result path to
    // compare with the inputs.
    if (file.exportPath.isEmpty() || file.exportImage.isEmpty())
        return EHandOverError::None;
    // Links are followed on both sides, so an input reached by another route is still recognised.
    // With "a.tif" as input, exporting "a.tif32" to the same folder is refused.
    const QString result = ResolvedPath(file.exportPath + QLatin1Char('/') + StoredFileName(file.exportImage));
    // Case is ignored on every platform, so "A.tif" and "a.tif" count as the same file even where
    // the file system keeps them apart.
    for (const QString &path : file.imagePaths)
        if (ResolvedPath(path).compare(result, Qt::CaseInsensitive) == 0)
            return EHandOverError::ResultOverwritesInput;
    return EHandOverError::None;
}

SHandOverRead ReadHandOverFile(const QString &path)
{
    SHandOverRead read;
    QFile file(path);
    // isFile turns away folders and missing paths before anything is opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        read.error = EHandOverError::Unreadable;
        return read;
    }
    // One byte beyond the limit tells a file that is too large, also where its size is
    // not known beforehand.
    const QByteArray data = file.read(kHandOverFileLimit + 1);
    read = ParseHandOverData(data);
    // Paths are checked only after a parse without error, so that its error is not replaced by one
    // about the paths.
    if (read.error == EHandOverError::None)
        read.error = CheckHandOverPaths(read.file);
    // On an error read.file may still hold values, so callers have to look at read.error first.
    return read;
}
