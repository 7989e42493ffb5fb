#pragma once
// Reading image files: the one place that decides the format and load flags of a file,
// the turn by the EXIF orientation, and the services that load an image straight into a
// caller's buffer or mask. Bitmaps handed out belong to the receiver, who releases them
// with FreeImage_Unload.

#include <FreeImage.h>

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

// The two choices of the RAW development window that image loading follows. They are
// read on worker threads as well as on the GUI thread, so an implementation answers
// from values that are safe to read there.
class IRawLoadSettings
{
public:
    virtual ~IRawLoadSettings() = default;
    // "automatische Drehung": loaded bitmaps are turned by their EXIF orientation.
    virtual bool AutoRotateByOrientation() const = 0;
    // "Kameradislay Anpassung": the embedded preview of a RAW file is measured.
    virtual bool MeasureRawPreviewLuminance() const = 0;
};

// The RAW development window once it exists; until then both choices are off.
extern IRawLoadSettings *g_RawLoadSettings;

// The FreeImage format of the file by its content, else by its name; FIF_UNKNOWN when
// neither tells one or FreeImage cannot read it.
FREE_IMAGE_FORMAT ImageFileFormat(const QString &filePath);

// Mean luminance 0..1 of a RAW file's embedded preview, measured on the calling thread;
// -1 when it has none.
float MeasureRawPreviewLuminance(const QString &filePath);

// Loads the file as `format` (ImageFileFormat's): JPEGs accurately and turned upright by
// their orientation, RAW files developed in full, everything else with FreeImage's
// defaults. Null when it cannot be read.
FIBITMAP *LoadImageOfFormat(FREE_IMAGE_FORMAT format, const QString &filePath);

// Format by content, else by extension. JPEGs are decoded accurately and turned upright
// by their orientation (which then reads "top, left side"); a RAW file is developed in
// full, after its embedded preview was measured when the RAW window asks for it. Null
// for a file that is not a readable image. rawPreviewLuminance (may be null) receives the
// preview's mean luminance 0..1, or -1 when none was measured.
FIBITMAP *LoadImageToFiBitmap(const QString &filePath, float *rawPreviewLuminance);

// Turns the bitmap upright by its EXIF orientation while the RAW window asks for it.
// Returns the bitmap itself, or a new upright one after releasing the old; a failed turn
// keeps the old one. Null stays null.
FIBITMAP *AutoRotateByExif(FIBITMAP *bitmap);

// Result codes of the loading services.
enum EImageLoadResult : int {
    eLOAD_OK = 0,
    eLOAD_UNREADABLE = -1,
    eLOAD_NO_BUFFER = -2,     // MP_ZEROPOINTER
    eLOAD_NO_RESOLUTION = -7, // MP_NORESOLUTION
    eLOAD_NO_PATH = -8,       // MP_NOPATH
};

// Loads the file into buffer (RGB16, width x height, rows top to bottom), resampled with
// the Catmull-Rom filter when its size differs. fileWidth and fileHeight (may be null)
// receive the file's own size. With showProgress the load runs under its own progress
// window ("Bild einladen"). On any failure the buffer is left as it was.
int LoadImageToBuffer(const QString &path, int width, int height, uint16_t *buffer, int *fileWidth = nullptr,
                      int *fileHeight = nullptr, bool showProgress = false);

// Loads the file as a mono16 mask of width x height: each value the integer mean of the
// pixel's three channels. On failure the mask is left as it was.
int LoadImageToMask(const QString &path, int width, int height, uint16_t *mask);

// Combines gradient pattern number (1..56; the icon "Gradient%02d" of the icon theme)
// into the mask, scaled to width x height and blurred: mode 0 replaces, 1 keeps the
// larger, 2 the smaller value. False, with the mask unchanged, for another mode or number,
// a missing pattern or memory that cannot be had.
bool AddGradientToMask(int number, uint16_t *mask, int width, int height, int mode);

// The file's image size into the outputs (may be null); nothing for an empty path or an
// unreadable file.
void GetImageFileSize(const QString &path, int *width, int *height);

// The open-image dialog; starts in the remembered folder (or the options' folder for
// single images, or the pictures folder; a plug-in's source path wins) and remembers the
// chosen folder unless the options fix one. Empty when cancelled.
// Titled "Bild einladen": a picture read into a mask, a composite image, a texture or a
// reference image.
QString SelectImageFileToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath);
// The same dialog for the main window's own single image, under that command's title.
// Several names can be typed into its name field: the first is returned, and all of
// them go into chosen when it is given.
QString SelectSingleImageToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath,
                                QStringList *chosen = nullptr);
// The main window's open-image filter; every file without a main window.
QString ProgramImageFileFilter();
// The open-series dialog ("Bildsequenz laden"), which takes several files: as the
// open-image dialog, with the options' series folder, remembering the first file's folder.
QStringList SelectImageFilesToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath);
