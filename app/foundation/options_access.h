#pragma once
// What the foundation reads of the options side. The options window (or the options
// model until the window stands) implements these interfaces and registers itself, so
// the foundation needs no header of the options layer.

#include <QString>

// The save formats of the options as the image writer reads them; the defaults are the
// options' factory settings.
struct SSaveFormatOptions {
    int tifCompression = 0; // "nicht komprimiert", "Packbits", "Deflate", "LZW"
    int pngCompression = 2; // "nicht komprimiert", "png compress schnell", "... normal", "... maximal"
    bool pngInterlace = false;
    int jpgQuality = 95; // 10..100
    bool jpgOptimize = false;
    bool jpgProgressive = false;
};

class IOptionSwitches
{
public:
    virtual ~IOptionSwitches() = default;
    // "Sicherheitsabfragen immer anzeigen"
    virtual bool AlwaysShowSecurityQueries() const = 0;
    // "Informationsdialoge immer anzeigen"
    virtual bool AlwaysShowInformation() const = 0;
    // The projects folder of the options; empty when none is set.
    virtual QString GetProjectFolder() const = 0;
    // When a progress window appears: 0 never, 1 after 1/2 second, 2 after 1 second,
    // 3 at once. Options that do not offer the choice count as 1.
    virtual int ProgressDisplayChoice() const { return 1; }
    // "gamma/view": exposure pictures are shown through the display gamma.
    virtual bool DisplayGammaOnView() const { return false; }
    // "compression/multithreadcompression": data buffers are written as up to 8 piece
    // files at once; on after a reset of the options.
    virtual bool MultiThreadCompression() const { return true; }
    // The folders for single images and for series; empty when none is set.
    virtual QString GetSingleFolder() const { return QString(); }
    virtual QString GetSeriesFolder() const { return QString(); }
    // The results folder (empty when none is set) and the presets folder of the options.
    virtual QString GetResultsFolder() const { return QString(); }
    virtual QString GetPresetsPath() const { return QString(); }
    virtual SSaveFormatOptions SaveFormatOptions() const { return SSaveFormatOptions(); }
    // "Optimierungs-Assistent aktivieren bei Programmstart": the post-processing dock
    // starts with all optimizers on.
    virtual bool OptimizersOnAtStart() const { return false; }
    // Hands the luminance weights of the options to the engine again (after an image
    // conversion, before luminances are measured).
    virtual void ApplyLuminanceWeights() {}
};

// The registered options, null until the options exist. Without options nothing is
// suppressed: questions and notices are shown and no project folder is known.
extern IOptionSwitches *g_OptionSwitches;

// The interface style window: picks a custom colour (0xRRGGBB) and the rounded-corners
// flag. It keeps a committed pair that only a confirm changes.
class IStyleSelectWindow
{
public:
    virtual ~IStyleSelectWindow() = default;
    virtual void SetStyle(int color, bool roundedCorners) = 0;
    // Runs the window modally; returns when the user closed it.
    virtual void RunModal() = 0;
    virtual int CommittedColor() const = 0;
    virtual bool CommittedRoundedCorners() const = 0;
};
