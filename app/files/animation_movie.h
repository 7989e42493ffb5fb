#pragma once
// The QuickTime movie of the before-and-after sequence, written byte by byte: the
// fourteen JPEG frame files become the samples of one motion-JPEG video track of
// 800 x 600 pixels. The file holds, big-endian throughout, the atoms "ftyp" (20 bytes),
// "wide" (8), "mdat" (8 + the frames' bytes, unchanged, in frame order) and "moov" (736,
// the sample tables with the frame sizes). The movie's time base says 14 seconds, the
// media's 15360 units per second with 1024 units per frame.

#include "files/before_after_frames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

using AnimationFrameSizes = std::array<uint32_t, kBeforeAfterFrameCount>;

// "ftyp", "wide" and the header of "mdat" for frames of `sampleBytes` bytes in all: 36
// bytes, so that the first frame starts at offset 36.
QByteArray AnimationMovieHead(uint32_t sampleBytes);
// The "moov" atom for frames of these sizes (a frame that could not be written counts 0).
QByteArray AnimationMovieIndex(const AnimationFrameSizes &frameSizes);

// Writes the movie of the fourteen frame files (in frame order; a file that cannot be
// read is an empty sample) to path, replacing an existing file only by a complete one.
// False when it could not be written.
bool WriteAnimationMovie(const QString &path, const QStringList &frameFiles);
