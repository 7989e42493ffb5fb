#pragma once
// The selective painter's own texture set: 64 slots of the engine's texture table, ids 800
// to 863, each backed by a texture file in the folder "textures/" of the user data folder
// (file layouts in painter_texture_files.h); the slot holds the high bytes as 8-bit RGB,
// which is what the texture masks read.
//
// Results: 0 success, -1 a file that cannot be read or written, -2 no memory, -3 a texture
// file not written, -8 no file name given or chosen, -10 an id outside 800..863, -11 the
// user cancelled. GUI thread only.

#include "painter_texture_files.h"

#include <QString>

class QWidget;

namespace PainterTextures
{

// The grid the selector shows the set in; its corners anchor a created set.
constexpr int kGridSide = 8;

// The user data folder (the main window's, else the user folder), ending with "/".
QString UserDataPath();
// The folder "textures/" of the user data folder, ending with "/": the user's own textures.
QString Folder();
// The file of an id; empty outside 800..863.
QString FilePath(int id);

// Whether the id's file is in the user's own texture folder (false outside 800..863).
bool Exists(int id);
// Deletes the file of the id (the engine slot is left as it is): 0, whether or not there
// was a file; -10 outside 800..863.
int Remove(int id);
void RemoveAll();
// Marks the slot as needed and loads "sp_NNN.dat" as 1024 x 1024 8-bit RGB through the
// texture loading, so the addon textures, the user's own and the program's are searched in
// that order and a ".tif" or ".jpg" of the base name stands in for the file. A slot with
// no file anywhere, or whose file is not exactly 1024 x 1024 RGB48, stays empty. Nothing
// outside 800..863.
void Load(int id);
// Frees the 64 slots, then loads every one again in ascending order.
void Reload();

// Edge matching of a texture made from a picture.
enum EEdgeMatching { eEdgeNone = 0, eEdgeSymmetrie = 1, eEdgeRadial = 2, eEdgeStencilCopy = 3 };
struct STextureCreation {
    int method = eEdgeNone;
    float radius = 0.05f;    // StencilCopy's stencil radius, relative to the side
    bool brightness = false; // even out the brightness first
};
// The three questions of texture creation (edge matching, for StencilCopy the structure
// size, brightness matching): 0, or -11 when the user chose "Abbrechen" in one of them.
int AskTextureCreation(STextureCreation *choice);
// Scales the picture file to 1024 x 1024 whatever its aspect ratio, evens out its
// brightness and matches its edges as chosen, stores it as the texture of the id and
// reloads that slot. -1 for a picture that cannot be read, -2 without memory, -3 when the
// texture file cannot be written (the old texture then stays as it was).
int CreateFromImage(const QString &imagePath, int id, const STextureCreation &choice = STextureCreation());
// The same after asking the three questions (-11 when one is cancelled).
int CreateFromImageAsking(const QString &imagePath, int id);
// Fills every slot without a file by blending the textures of the slots that have one and
// of the four grid corners, each weighted by its grid distance; then reloads the set.
// Slots that nothing with pixels reaches stay as they are. Returns how many files were
// written, or -3 when one of them could not be written.
int CreateSet();

// Writes the set into a texture database ("" asks for a name; ".tdb" is appended when
// missing): 0, -8 when no name was chosen, -1 when it could not be written whole (an
// earlier database stays as it was; the cause in *cause).
int SaveDatabase(const QString &name, QWidget *parent = nullptr, QString *cause = nullptr);
// Replaces the set by a texture database's ("" asks for a name) and reloads it. A file
// that is not a whole database is refused (-1) before any texture of the set is touched;
// -3 when a texture could not be written (the set is then only partly replaced), with
// the file and the cause in *error when given.
int LoadDatabase(const QString &name, QWidget *parent = nullptr, QString *error = nullptr);
// The save and open dialogs of texture databases; empty when cancelled.
QString AskDatabaseNameToSave(QWidget *parent = nullptr);
QString AskDatabaseNameToLoad(QWidget *parent = nullptr);

// Saves the texture of the id as a picture file ("" asks for a name); the format follows
// the name's ending, PNG and TIFF with 16 bits a channel, others with 8.
int SaveAsImage(const QString &path, int id, QWidget *parent = nullptr);

} // namespace PainterTextures
