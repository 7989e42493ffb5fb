#pragma once
// The files behind the selective painter's texture set, without any dialog or user folder:
// a texture file "sp_NNN.dat" holds 1024 x 1024 RGB48 pixels (6 bytes each, least
// significant byte first, rows from the top, no header); a texture database (".tdb") holds
// a signed 32-bit count N (little-endian), N presence bytes, then the 8-bit RGB pictures
// (1024 x 1024 x 3 bytes, the high bytes of the textures) of the present slots in
// ascending order. Slot ids are the engine's texture slots 800..863.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace PainterTextures
{

constexpr int kFirstId = 800;
constexpr int kCount = 64;
constexpr int kSide = 1024;
constexpr qint64 kTexturePixels = qint64(kSide) * kSide;
constexpr qint64 kFileBytes = kTexturePixels * 6;
constexpr qint64 kSlotBytes = kTexturePixels * 3;

// "sp_NNN.dat" with NNN = id - 800.
QString FileName(int id);
// Writes 1024 x 1024 RGB48 values as a texture file, creating its folder; false when it
// cannot be written (a texture already there then stays as it was), with the cause in
// *error when given.
bool WriteTextureFile(const QString &path, const std::vector<quint16> &rgb48, QString *error = nullptr);

// Progress of a database being written or read, 0..1.
using DatabaseProgress = std::function<void(float)>;

// Writes the slots whose file exists in `folder` and whose engine slot holds the picture.
// 0, or -1 when the database cannot be written whole (a database already there then stays as
// it was; the cause in *cause).
int WriteDatabase(const QString &path, const QString &folder, const DatabaseProgress &progress = {},
                  QString *cause = nullptr);
// Replaces the texture files in `folder` by the database's pictures (each byte v widened
// to v x 257). A file that is not a whole database as this program writes it (a count
// other than 64, a length other than 68 bytes and 3,145,728 a present slot) is refused
// with -1 before any texture file is touched. The new textures are written first and the
// files of absent slots deleted only when all of them were written; when one cannot be
// written (a full disk), -3 with the file and the cause in *error when given: the
// textures written so far have replaced theirs, and no texture is lost. Leaves the engine
// slots alone.
int ReadDatabase(const QString &path, const QString &folder, const DatabaseProgress &progress = {},
                 QString *error = nullptr);

} // namespace PainterTextures
