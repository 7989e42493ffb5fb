/*
 * Turns the "operator" elements of an XML file into two lists: the lines to display, and the value
 * sets indexed by film type id. Separators take a line but no id, so a line's position and its id
 * drift apart. Read must run before the queries find anything, and running it again renumbers the
 * ids from 0.
 */
#include "postprocessing/film_type_table.h"

#include "postprocessing/operator_catalogue.h"

#include <QDir>
#include <QDomDocument>
#include <QDomNodeList>

#include <algorithm>
#include <cstdio>

namespace
{

// The attributes of a film type, in the order of its values.
const char *const kValueNames[CFilmTypeTable::kValueCount] = {
    "gradation", "brightness", "contrast",   "denoisesharp", "saturation", "temperature", "grainstrength",
    "grainsize", "pal_red",    "pal_ora",    "pal_yel",      "pal_grn",    "pal_cya",     "pal_blu",
    "pal_pur",   "pal_mag",    "infrared",   "colorize_i",   "colorize_r", "colorize_g",  "colorize_b",
    "aura",      "vignette",   "blackpoint", "whitepoint",
};
// Index of "grainstrength" in kValueNames; it must follow any reordering of that list.
constexpr int kGrainStrength = 6;

} // namespace

QString CFilmTypeTable::DefaultPath()
{
    return QDir::currentPath() + QStringLiteral("/settings/") + QStringLiteral("filmtypes_velquin.xml");
}

void CFilmTypeTable::Read(const QString &path)
{
    m_Lines.clear();
    m_Values.clear();
    QDomDocument document;
    QString error;
    if (!COperatorCatalogue::Parse(path, document, &error) && !error.isEmpty())
        std::printf("ERROR in filmtypes.xml: %s\n", error.toUtf8().constData());

    QString names;
    const QDomNodeList elements = document.documentElement().elementsByTagName(QStringLiteral("operator"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        // A missing "visible" skips the element, while a missing or non-numeric "version" counts
        // as 0 and passes; 200 passes, 201 does not. Once 512 value sets are stored, later
        // separators are dropped too.
        if (element.attribute(QStringLiteral("visible")) != QLatin1String("1") ||
            element.attribute(QStringLiteral("version")).toInt() > 200 || m_Values.size() >= kMaxFilmTypes)
            continue;
        const QString name = element.attribute(QStringLiteral("name"));
        names += name + QStringLiteral(", ");
        if (name.contains(QLatin1String("Separator"))) {
            m_Lines.append({name, -1});
            continue;
        }
        Values values{};
        // A missing or unreadable attribute becomes 0.
        for (int v = 0; v < kValueCount; ++v)
            values[size_t(v)] = element.attribute(QLatin1String(kValueNames[v])).toFloat();
        // The size before the append is the index the values are about to get. A film type, a
        // separator and another film type get the ids 0, -1 and 1.
        m_Lines.append({name, int(m_Values.size())});
        m_Values.append(values);
    }
    std::printf("filmtypes: %s\n", names.toUtf8().constData());
    std::fflush(stdout);
}

bool CFilmTypeTable::GetValues(int id, float values[kValueCount]) const
{
    // On false the caller's array is left untouched; on true all 25 floats are written.
    if (id < 0 || id >= m_Values.size())
        return false;
    std::copy(m_Values[id].begin(), m_Values[id].end(), values);
    return true;
}

float CFilmTypeTable::GrainStrength(int id) const
{
    return id >= 0 && id < m_Values.size() ? m_Values[id][kGrainStrength] : 0.0f;
}
