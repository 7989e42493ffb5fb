#pragma once
// The cameras whose RAW files the program reads, one entry per camera: the maker's name,
// one blank and the model ("Canon EOS 5D Mark III"), grouped by maker.

#include <QString>
#include <QStringList>

namespace RawCameras
{

// The RAW reader's own list of cameras, in its order; empty when the reader does not
// publish one.
QStringList CameraTable();

// The entry's text up to its first blank (the whole entry when it has none).
QString MakerOf(const QString &entry);

// The makers of the entries in order of first appearance; names that differ only in
// case count as one maker, spelt as they first appear.
QStringList MakersOf(const QStringList &entries);

// Whether the entry belongs to the maker: its first word is the maker's name, ignoring
// case (so a maker never collects the entries of a longer name that begins like it).
bool IsOfMaker(const QString &entry, const QString &maker);

// The entry without its maker: every occurrence of the first word followed by a blank
// is removed, ignoring case ("Ricoh GXR Ricoh Lens A16" gives "GXR Lens A16").
QString ModelText(const QString &entry);

} // namespace RawCameras
