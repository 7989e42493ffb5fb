#pragma once
// The camera metadata of an exposure's file: an HTML table per FreeImage metadata model
// for the EXIF dock, and the single values the rest of the program uses (resolution, ISO,
// exposure time, camera, aperture, focal length, dates, GPS position). Read lazily, the
// first time somebody asks, straight from the file (without decoding the pixels where
// the format allows it). Everything read comes from an untrusted file: texts that are no
// numbers read as 0, and nothing in them is taken for markup.

#include "files/metadata_value_text.h"

#include <FreeImage.h>

#include <QMap>
#include <QString>

class CExposureMetadata
{
public:
    // Reads the metadata of the file at path into the fields below, which start afresh;
    // the loaded flag is set whether or not anything could be read. JPEG, TIFF, PNG and
    // GIF files are opened without their pixels where FreeImage can, RAW files through
    // their embedded preview; other formats are not opened.
    void LoadExifFromFile(const QString &path);
    // Resolution from the bitmap, then every metadata model present.
    void ReadExifModels(FIBITMAP *bitmap);
    // The title and the table of one model, and the known tags among its tags. A value
    // that cannot be shown (damaged, or out of its tag's range) is shown as "---" and
    // leaves its field as it is.
    void ReadExifModel(FIBITMAP *bitmap, const QString &title, FREE_IMAGE_MDMODEL model);
    // The value of a known tag into its field; the text the table shows for it.
    QString TakeKnownValue(const QString &key, const QString &value);
    // Stores each text that is not empty; references "n", "s", "w", "e" in capitals.
    void SetGPSTexts(const QString &latitudeRef, const QString &longitudeRef, const QString &latitude,
                     const QString &longitude);
    // Seconds since 1 January 1980 from the bitmap's EXIF "DateTime"; -1 without one, or
    // for a date outside 1980 .. 2054, a field out of its range, or a time that does not
    // fit the int (from 2048-01-19 on).
    void ReadCaptureTime(FIBITMAP *bitmap);
    // The stored GPS latitude / longitude ("d:m:s.hh") in decimal degrees, "%.8f"; empty
    // when nothing is stored.
    QString GetGPSPositionText() const;
    QString GetGPSLongitudeText() const;

    QMap<unsigned int, QString> m_mapMetadataTitle; // per FreeImage metadata model
    QMap<unsigned int, QString> m_mapMetadataHtml;
    bool m_bMetadataLoaded = false;
    int m_iCaptureTime = -1; // seconds; -1 when the file gives none
    int m_iISO = -1;
    int m_iResolutionX = 0; // dots per inch
    int m_iResolutionY = 0;
    QString m_strMake;
    QString m_strModel;
    QString m_strFNumber;
    float m_fExposureTime = 0.0f; // seconds; from "ExposureTime", else "ShutterSpeedValue"
    QString m_strExposureTime;
    QString m_strGPSLatitudeRef;
    QString m_strGPSLongitudeRef;
    QString m_strGPSLatitude;
    QString m_strGPSLongitude;
    QString m_strDateTime;
    QString m_strDateTimeOriginal;
    QString m_strFocalLength;
};

// The exposure time of an "ExposureTime" value text ("numerator/denominator unit"):
// seconds (0 when the text gives none) and the text the table shows for it.
struct SExposureTime {
    float seconds = 0.0f;
    QString shown;
};
SExposureTime ParseExposureTime(const QString &value);
