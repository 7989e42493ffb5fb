// The camera of a series as a short readable text ("Nikon D800E - ISO 100"), for the
// history of saved results and the names of user camera profiles.

#include "model/exposure_series.h"

namespace
{

// Makers write their names in many forms; these are the forms the text uses. The order
// matters: a make is tested against the already replaced form ("Sony Ericsson Mobile"
// becomes "Sony").
const char *const kMakers[] = {
    "Canon",           "Fujifilm", "Leica",    "Nikon", "Olympus",       "Panasonic", "Pentax",         "Ricoh",
    "Samsung",         "Sigma",    "Sony",     "Apple", "Asus",          "BenQ",      "Casio",          "Epson",
    "Hewlett Packard", "HTC",      "JVC",      "Kodak", "Konica",        "Kyocera",   "LG Electronics", "Maxell",
    "Medion",          "Minolta",  "Motorola", "Sanyo", "Sony Ericsson", "Toshiba",
};

const QString kFileSafe = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-+()_ ");

} // namespace

QString CExposureSeries::GetCameraText(bool withIso) const
{
    QString text;
    for (const CExposure *exposure : m_Exposures) {
        if (!exposure->m_bMaster)
            continue;
        QString model = exposure->m_strModel.trimmed();
        QString make = exposure->m_strMake.trimmed();
        for (const char *maker : kMakers)
            if (make.contains(QLatin1String(maker), Qt::CaseInsensitive))
                make = QLatin1String(maker);
        for (const char *maker : kMakers)
            if (model.contains(QLatin1String(maker), Qt::CaseInsensitive))
                make.clear();
        model.truncate(25);
        make.truncate(20);
        if (make.size() > 1)
            text += make + QLatin1Char(' ');
        if (model.size() > 1) {
            text += model;
            if (withIso && exposure->m_iISO >= 1)
                text += QStringLiteral(" - ISO ") + QString::number(exposure->m_iISO);
        }
    }
    for (const char *maker : kMakers) {
        const QString upper = QString::fromLatin1(maker).toUpper();
        if (text.contains(upper))
            text.replace(upper, QLatin1String(maker));
    }
    return text;
}

QString CExposureSeries::GetCameraName(bool fileSafe) const
{
    QString text = GetCameraText(true);
    if (text.isEmpty())
        return QStringLiteral("Unknown");
    if (fileSafe) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!kFileSafe.contains(text.at(i)))
                text.replace(text.at(i), QLatin1Char('_'));
        text = text.trimmed();
    }
    return text;
}
