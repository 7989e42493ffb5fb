// The texts of the HDR operator catalogue, for the translation tools only: the HDR
// operator dock translates them at run time in the context "HDROperators.xml".
// Written by tools/update-translations from resources/operators/HDROperators.xml.
#include <QtGlobal>

[[maybe_unused]] static const char *const kHDRCatalogueTexts[] = {
    QT_TRANSLATE_NOOP("HDROperators.xml", "Durchschnitt"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Radius"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "niedrig"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "hoch"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip Radius"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Halo-Anpassung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "gering"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip Halo Anpassung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Entrauschung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "scharf"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "weich"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip Entrauschung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Nacht-Tag"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Nacht"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Tag"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip Nacht-Tag"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Glättung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "hart"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip Glättung"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "Entropie"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip MP_calcPixelHDRaverage"),
    QT_TRANSLATE_NOOP("HDROperators.xml", "tooltip MP_calcPixelFastHDRentropy"),
};
