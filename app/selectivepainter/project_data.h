#pragma once
// The selective painter's part of a project: the folder "SelectivePainter" in the
// project's data folder with the settings file "SelectivePainter.ini" (version 2.1: mask
// and composite image sizes, the records of every enabled mask slot and composite image,
// the brush settings, the sub-type lists and the mask display) and one buffer file per
// occupied mask or composite image (buffer_files.h).
//
// A save writes a new folder beside the old one and puts it in the old one's place only
// when every file is complete. A load reads and checks everything first (settings file,
// versions, sizes, every buffer file against the size its record gives) into memory of
// its own, the buffer files all in one parallel pass; only a project that is whole
// replaces the painter's masks and images.

#include "pipeline/run_stamp.h"
#include "selectivepainter/mask_display_settings.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/paint_param.h"
#include "selectivepainter/type_param.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <exception>
#include <vector>

class CSePa_ImageContainer;
class CSePa_MaskContainer;

// Painter data of a project that cannot be written or used; what() names the cause.
class CSePa_ExceptionProjectData : public std::exception
{
public:
    explicit CSePa_ExceptionProjectData(const QString &text) : m_What(text.toUtf8()) {}
    const char *what() const noexcept override { return m_What.constData(); }

private:
    QByteArray m_What;
};

// What the painter keeps for a project besides its containers.
struct SSePa_ProjectSettings {
    CSePa_SubTypeLists subTypes;
    // Written only when filled; a set that was neither shown nor loaded stays out.
    std::vector<CSePa_PaintParam> paintParams;
    SSePa_MaskDisplaySettings display;
};

// A project's painter data as read, before it replaces anything.
struct SSePa_ProjectContent {
    struct SMask {
        int iType = 0; // CSePa_MaskDescription::EType
        int iIndex = 0;
        SSePa_TypeParam type{0, -1};
        SSePa_MaskBufferParam buffer;
        QByteArray pixels; // empty when not occupied
    };
    struct SImage {
        int iIndex = 0;
        SSePa_BufferParam buffer;
        QByteArray pixels;
    };

    SSePa_Version version;
    QSize maskSize;  // empty: no masks stored
    QSize imageSize; // empty: no composite images stored
    std::vector<SMask> masks;
    std::vector<SImage> images;
    SSePa_ProjectSettings settings;
};

// The largest painter buffer a project may name (pixels on a side, pixels in all).
inline constexpr int kSePaProjectMaxSide = 65535;
inline constexpr qint64 kSePaProjectMaxPixels = qint64(1) << 30;

// Writes the painter folder of dataFolder anew. Throws CSePa_ExceptionProjectData (the
// previous folder left whole, nothing of the new one behind) when any file cannot be
// written.
void SePaSaveProjectData(const QString &dataFolder, CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                         const SSePa_ProjectSettings &settings);

// A fingerprint of everything SePaSaveProjectData would write (the keys of the settings
// file and the pixels of every occupied buffer), written nowhere: equal fingerprints keep
// equal painter data in a project.
PP_RunStamp SePaProjectDataStamp(CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                                 const SSePa_ProjectSettings &settings);

// Reads and checks the painter folder of dataFolder into content. False when there is
// nothing to load: no folder, no settings file, or a major version other than 1 and 2.
// Throws CSePa_ExceptionProjectData when the data is damaged or incomplete, when the mask
// and composite image sizes differ, or when either names more pixels than pictureLimit
// (the project's picture: the painter's buffers are made at its size or its preview's)
// or kSePaProjectMaxPixels; the sizes are checked before anything of them is allocated.
bool SePaReadProjectData(const QString &dataFolder, SSePa_ProjectContent &content,
                         qint64 pictureLimit = kSePaProjectMaxPixels);

// Puts content's masks, composite images and records into the containers, whose earlier
// buffers are freed. Throws when the buffers cannot be made (the containers then hold
// nothing).
void SePaApplyProjectData(SSePa_ProjectContent &content, CSePa_MaskContainer &masks, CSePa_ImageContainer &images);
