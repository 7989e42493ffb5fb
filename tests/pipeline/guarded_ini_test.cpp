#include "pipeline/guarded_ini.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace guarded_ini_test
{

// Every file gets a name of its own: QSettings caches parsed files by path, and a reader
// on the writer's path would be handed the writer's values instead of the file's.
QString freshPath(const char *stem)
{
    static int counter = 0;
    return QDir::current().absoluteFilePath(QStringLiteral("%1_%2.ini").arg(QLatin1String(stem)).arg(++counter));
}

QString fileWith(const QByteArray &bytes)
{
    const QString path = freshPath("bytes");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

using Values = std::vector<std::pair<QString, QVariant>>;

QByteArray writtenByQt(const Values &values)
{
    const QString path = freshPath("written");
    {
        QSettings settings(path, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            settings.setValue(key, value);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QSettings::SettingsMap readBy(QSettings::Format format, const QByteArray &bytes, QSettings::Status *status)
{
    QSettings settings(fileWith(bytes), format);
    QSettings::SettingsMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    *status = settings.status();
    return map;
}

std::string shown(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

// Our reader gives exactly what Qt's reader gives for the bytes, key by key, through each
// of its doors: the settings format the preset and project readers open, the check and the
// key-by-key reader of the options.
void expectReadAsQtReadsIt(const QByteArray &bytes)
{
    SCOPED_TRACE(bytes.toStdString());
    QSettings::Status qtStatus = QSettings::NoError;
    const QSettings::SettingsMap qt = readBy(QSettings::IniFormat, bytes, &qtStatus);
    ASSERT_EQ(qtStatus, QSettings::NoError);

    QSettings::Status status = QSettings::NoError;
    const QSettings::SettingsMap ours = readBy(GuardedIniFormat(), bytes, &status);
    EXPECT_EQ(status, QSettings::NoError) << GuardedIniProblem().toStdString();
    QString problem;
    EXPECT_TRUE(CheckGuardedIniFile(fileWith(bytes), &problem)) << problem.toStdString();
    QSettings::SettingsMap keyByKey;
    QStringList damage;
    ASSERT_TRUE(ReadGuardedIniKeys(fileWith(bytes), keyByKey, damage));
    EXPECT_TRUE(damage.isEmpty()) << damage.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(ours.keys(), qt.keys());
    EXPECT_EQ(keyByKey.keys(), qt.keys());
    for (auto it = qt.cbegin(); it != qt.cend(); ++it) {
        EXPECT_TRUE(ours.value(it.key()) == it.value())
            << it.key().toStdString() << ": " << shown(ours.value(it.key())) << " where Qt reads " << shown(it.value());
        EXPECT_TRUE(keyByKey.value(it.key()) == it.value())
            << it.key().toStdString() << ": " << shown(keyByKey.value(it.key())) << " where Qt reads "
            << shown(it.value());
    }
}

// Awkward values and keys as Qt's writer puts them into a file. Qt writes the keys of a
// section in order, so nearly every value has another key on the line after it: a value
// that ran on into the next line would take that key with it.
TEST(GuardedIni, ReadsWhatQtWritesAsQtReadsIt)
{
    const Values values = {
        {QStringLiteral("backslashAtTheEnd"), QStringLiteral("C:\\Videos\\")},
        {QStringLiteral("backslashAlone"), QStringLiteral("\\")},
        {QStringLiteral("backslashesOnly"), QStringLiteral("\\\\\\")},
        {QStringLiteral("backslashesInside"), QStringLiteral("\\\\server\\share\\x41\\0\\n")},
        {QStringLiteral("backslashBeforeAQuote"), QStringLiteral("\\\"")},
        {QStringLiteral("quotes"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("quoteAlone"), QStringLiteral("\"")},
        {QStringLiteral("commas"), QStringLiteral("a,b,")},
        {QStringLiteral("blanksAround"), QStringLiteral("  a  ")},
        {QStringLiteral("blankAlone"), QStringLiteral(" ")},
        {QStringLiteral("tabs"), QStringLiteral("\ta\tb\t")},
        {QStringLiteral("otherBlanks"), QString::fromUtf8("\u00a0a\u00a0b\u3000\u0085")},
        {QStringLiteral("semicolons"), QStringLiteral("; not a comment;")},
        {QStringLiteral("equalsSigns"), QStringLiteral("=a=b=")},
        {QStringLiteral("lineBreaks"), QStringLiteral("a\nb\r\nc\r")},
        {QStringLiteral("nonAscii"), QString::fromUtf8("Straße 日本 😀")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("controls"), QStringLiteral("\x01" "f\x1f" "7\x7f")},
        {QStringLiteral("zero"), QStringLiteral("a") + QChar(0) + QStringLiteral("1b")},
        {QStringLiteral("atSign"), QStringLiteral("@foo")},
        {QStringLiteral("lookingLikeBytes"), QStringLiteral("@ByteArray(x)")},
        {QStringLiteral("lookingLikeASection"), QStringLiteral("[General]")},
        {QStringLiteral("hash"), QStringLiteral("#x")},
        {QStringLiteral("list"), QStringList{QStringLiteral("a,b"), QStringLiteral(" c "), QString(),
                                             QStringLiteral("@x"), QStringLiteral("d\\"), QStringLiteral("\\")}},
        {QStringLiteral("listOfOneEntry"), QStringList{QStringLiteral("x\\")}},
        {QStringLiteral("listOfNone"), QStringList{}},
        {QStringLiteral("bytes"), QByteArray("\0\xff)\\\",;= \n\\", 11)},
        {QStringLiteral("size"), QSize(3, -4)},
        {QStringLiteral("point"), QPointF(1.5, -2.25)},
        {QStringLiteral("colour"), QColor(10, 20, 30)},
        {QStringLiteral("mixedList"), QVariantList{QSize(1, 2), QStringLiteral("x\\")}},
        {QStringLiteral("General/groupNamedGeneral"), QStringLiteral("g\\")},
        {QStringLiteral("group/sub/key"), QStringLiteral("s\\")},
        {QString::fromUtf8("Gruppe; mit=Zeichen%/Schlüssel [1]"), QStringLiteral("k")},
        {QStringLiteral("with blank"), QStringLiteral("1")},
        {QStringLiteral("semi;colon=equals"), QStringLiteral("2")},
        {QStringLiteral("per%cent%41"), QStringLiteral("3")},
        {QString::fromUtf8("日本 😀"), QStringLiteral("4")},
        {QString::fromUtf8("Straße"), QStringLiteral("5")},
        {QStringLiteral("zLast"), QStringLiteral("last")},
    };
    const QByteArray bytes = writtenByQt(values);
    // The file is Qt's: the trailing backslash is written as an escaped pair.
    ASSERT_TRUE(bytes.contains("backslashAtTheEnd=C:\\\\Videos\\\\\n")) << bytes.toStdString();
    expectReadAsQtReadsIt(bytes);
}

// Files written by hand or on other systems, in shapes Qt's writer does not make but Qt's
// reader takes in one way only: a line continued by an odd run of backslashes, Windows line
// ends, comments, blanks, repeated sections and escaped keys.
TEST(GuardedIni, ReadsHandWrittenShapesAsQtReadsThem)
{
    const char *const files[] = {
        "a=one \\\n two\\\\\\\nthree\nb=2\n",
        "a=C:\\\\x\\\\\r\nb=\"q\\\\\"\r\n[grp]\r\nc=3\\\r\n4\r\n",
        "; C:\\temp\\\na=1\n;\n  ; indented\nb=2\n",
        "[%General]\na=1\n[General]\nb=2\n",
        "  a  =  spaced \t\nb=\"quoted \"  \nc= , x , \"y \" \n",
        "[grp]\nk=1\n[other]\nk=2\n[grp]\nj=3\nk=4\n",
        "%41%U00DFb%2=1\n%=2\n%U12=3\n",
        "a=x\\\n",
        "a=x\\",
        "a=x\\\\\\\n\nb=2\n",
    };
    for (const char *file : files)
        expectReadAsQtReadsIt(QByteArray(file));

    // The byte order mark an editor may put first, which this version of Qt's reader takes
    // for damage.
    QSettings::SettingsMap map;
    QStringList damage;
    ASSERT_TRUE(ReadGuardedIniKeys(fileWith("\xEF\xBB\xBF[General]\na=1\n"), map, damage));
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_EQ(map, (QSettings::SettingsMap{{QStringLiteral("a"), QStringLiteral("1")}}));
}

// A quote left open would make Qt's reader run the value on over the lines below it and take
// their keys into it. Here it costs its own key alone: the key-by-key reader reports the line
// and keeps every other key, the whole-file reader refuses the file.
TEST(GuardedIni, AQuoteLeftOpenIsDamageAndTakesNoOtherKey)
{
    const QString path = fileWith("a=\"open\nb=2\n[grp]\nc=\"x\" \"\n");
    QSettings::SettingsMap map;
    QStringList damage;
    ASSERT_TRUE(ReadGuardedIniKeys(path, map, damage));
    EXPECT_EQ(damage, (QStringList{QStringLiteral("line 1: quote of key a not closed"),
                                   QStringLiteral("line 4: quote of key c not closed")}));
    EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("grp/c")}));
    EXPECT_FALSE(map.value(QStringLiteral("a")).isValid());
    EXPECT_EQ(map.value(QStringLiteral("b")), QVariant(QStringLiteral("2")));

    QString problem;
    EXPECT_FALSE(CheckGuardedIniFile(path, &problem));
    EXPECT_EQ(problem, QStringLiteral("quote of key a not closed"));
    const QSettings settings(path, GuardedIniFormat());
    EXPECT_EQ(settings.status(), QSettings::FormatError);
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

} // namespace guarded_ini_test
