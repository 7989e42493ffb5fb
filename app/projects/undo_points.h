#pragma once
// Undo points on disk: one folder "temp<level>/" in the user folder per point, levels
// from 0 without gaps, each holding the project "undo", the preview "undo.png", the raw
// thumbnail "undo.dat" and the caption in "datetime.ini". These helpers know the layout
// and the storage limits; the main window decides when points are written and loaded.

#include <QString>

#include <cstdint>
#include <vector>

namespace UndoPoints
{

constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
// RGB48, rows top to bottom, little-endian.
constexpr int kThumbnailBytes = kThumbnailWidth * kThumbnailHeight * 3 * 2;

// ---- Reading what a point keeps. Points come back from projects of elsewhere (the
// undo-save option), so every file is read bounded: the guarded settings reader for the
// ini files, never more than the thumbnail's bytes of "undo.dat".

// The caption of the point in folder: the key "datetime" of its "datetime.ini"; empty
// when the file is missing or refused.
QString ReadCaption(const QString &folder);
// The thumbnail of the point in folder, in the machine's byte order (kThumbnailBytes / 2
// samples). False, with every sample 0, when "undo.dat" is missing or shorter.
bool ReadThumbnail(const QString &folder, std::vector<uint16_t> &samples);
// The level "timeline.ini" at path names: -1 (no point) up to maxLevel; a value out of
// that range or not a number gives 0 and is reported as a problem of the project. False,
// with the level -1, when the file is refused.
bool ReadTimelineLevel(const QString &path, int maxLevel, int *level);

// The folder of a level with its trailing slash.
QString Folder(const QString &userFolder, int level);
// The project path of a level's point, with the project extension.
QString ProjectPath(const QString &userFolder, int level);

// The size a source takes on the preview canvas: shrunk by the same factor on both sides
// until it fits, never enlarged.
void FitToCanvas(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight, int *width, int *height);

// Bytes of every file of the folders of levels 0..highest, summed from -1 byte, in GB
// (2^30 bytes): not above 0 when there are no undo files.
double UsedSpaceGB(const QString &userFolder, int highest);

// How many of the oldest points should go: -1 when no limit is exceeded or nothing may be
// removed (one point, no undo files, or the free space unknown). highest is the newest
// level, maxLevels the most points kept, minFreeGB the free space to keep.
int CountPointsToRemove(int highest, int maxLevels, double minFreeGB, double usedGB, double freeGB);

// Deletes the folder of the level and moves every folder above it down by one, up to
// highest. False when a folder could not be moved: the folders are then as they were,
// so that every level still names its own point, and cause (when given) names the
// folder and what the system said of it. A folder that is out of the row but could not
// be deleted is left under AsideFolderName's name for the close to remove.
bool RemoveLevel(const QString &userFolder, int level, int highest, QString *cause = nullptr);
// The name a deleted level's folder has while it is taken out of the row.
QString AsideFolderName(int level);

} // namespace UndoPoints
