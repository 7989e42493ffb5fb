#pragma once
// Where the selective painter keeps a project's data: the painter folder inside the
// project's data folder, its settings file, and one headerless file per occupied mask or
// composite image holding the pixels as they lie in memory (unsigned 16-bit values,
// little-endian, rows top to bottom; one value per mask pixel, red, green and blue per
// image pixel). Width and height live in the settings file, not in the buffer files.

#include "selectivepainter/mask_param.h"

#include <QString>

namespace Helper
{
class CDataBufferList;
}

// The folder name inside the project's data folder.
inline constexpr char kSePaPainterFolderName[] = "SelectivePainter";

// dataFolder + "/SelectivePainter".
QString SePaPainterFolder(const QString &dataFolder);

// The file name prefix of a mask type (CSePa_MaskDescription::EType: "StandardMask",
// "CompositeMask", "TextureMask", "3DMask", "ColorfilterMask", "ColorizeMask"); empty for
// any other value.
QString SePaMaskFilePrefix(int maskType);
// The prefix of the composite images: "CompositeImage".
QString SePaImageFilePrefix();

// "folder/prefixNN.dat", the index as at least two digits.
QString SePaBufferFileName(const QString &folder, const QString &prefix, int index);

// Reads every listed file into its buffer (entries without a buffer are skipped). Throws
// Helper::CExceptionIOFailure, with every buffer as it was, when the lists are empty or of
// unequal length, or when any file is missing, damaged, or holds more or fewer bytes than
// width x height x bytes per pixel.
void SePaLoadDataBufferList(const Helper::CDataBufferList &list);

// Reads every listed file straight into its buffer, all in one parallel pass (for buffers
// that nobody else sees yet). -1 when every file arrived whole, else the index of a file
// that is missing, damaged or of another size; buffers of failed files hold zeros. The
// lists must be of equal length and not empty (else 0).
int SePaReadBufferFiles(const Helper::CDataBufferList &list);
