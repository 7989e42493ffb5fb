#pragma once
// The formats of the result save dialogs, in the order of their remembered index: the
// filter entry that the index preselects and the ending of a chosen name that stores it.
// The indices of the 32-bit formats (3 to 6) name no entry of the 8- and 16-bit filter
// list; the endings exclude each other (".tif" is not an ending of ".tiff" or ".tif32").

#include <QString>

#include <iterator>

struct SSaveFormat {
    const char *filter;
    const char *extension;
};

inline constexpr SSaveFormat kSaveFormats[] = {
    {"TIF 8-Bit (*.tif)", ".tif"},
    {"Jpeg 8-Bit (*.jpg)", ".jpg"},
    {"TIFF 16-Bit (*.tiff)", ".tiff"},
    {"Radiance RGBE (*.hdr)", ".hdr"},
    {"Open EXR (*.exr)", ".exr"},
    {"TIFF 32-Bit (*.tif32 *.tif)", ".tif32"},
    {"Portable Floatmap 32-Bit (*.pfm)", ".pfm"},
    {"PNG 16-Bit (*.png)", ".png"},
    {"Jpeg 16-Bit (*.jp2)", ".jp2"},
    {"PPM 16-Bit (*.ppm)", ".ppm"},
};

// The index of the format whose ending the path has (letter case ignored); -1 for none,
// also for the other endings the writer takes (".jpeg"): the remembered format is one of
// the table's.
inline int SaveFormatIndexOfPath(const QString &path)
{
    const QString lower = path.toLower();
    for (int index = 0; index < int(std::size(kSaveFormats)); ++index)
        if (lower.endsWith(QLatin1String(kSaveFormats[index].extension)))
            return index;
    return -1;
}

// The filter entry of a remembered index; empty for an index outside the table.
inline QString SaveFormatFilter(unsigned index)
{
    return index < std::size(kSaveFormats) ? QLatin1String(kSaveFormats[index].filter) : QString();
}
