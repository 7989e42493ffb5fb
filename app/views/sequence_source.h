#pragma once
// What the sequence player plays: a number of frames of one size, each an RGB48 image
// with its weight plane, its de-ghost plane and a file name. The player asks afresh on
// every refresh, so a source may change between calls (a new document, a switch between
// preview and full size).
//
// The program's frames are the exposures of the current series; a video turned into an
// image sequence reaches the player the same way once it is loaded as a series, and any
// other producer of frames can implement this interface.

#include <QSize>
#include <QString>

#include <cstdint>

class ISequenceFrameSource
{
public:
    virtual ~ISequenceFrameSource() = default;

    virtual int FrameCount() const = 0;
    // The size every frame has; empty without frames.
    virtual QSize FrameSize() const = 0;
    // Frame n of 0..FrameCount() - 1; null when it has no such plane.
    virtual const uint16_t *FrameImage(int n) const = 0;
    virtual const uint16_t *FrameWeightPlane(int n) const = 0;
    virtual const int16_t *FrameDeGhostPlane(int n) const = 0;
    virtual QString FrameFileName(int n) const = 0;
};

// The exposures of the current series, at preview or full size as the program's preview
// mode says; no frames without a series.
class CExposureSeriesFrameSource : public ISequenceFrameSource
{
public:
    int FrameCount() const override;
    QSize FrameSize() const override;
    const uint16_t *FrameImage(int n) const override;
    const uint16_t *FrameWeightPlane(int n) const override;
    const int16_t *FrameDeGhostPlane(int n) const override;
    QString FrameFileName(int n) const override;
};
