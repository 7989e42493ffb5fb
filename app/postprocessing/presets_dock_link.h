#pragma once
// What the post-processing dock asks of the presets dock: its small previews are paused
// while the dock's change is calculated, and the colour filter and the film type reach
// every preset box's settings, so the previews show them too. The presets dock
// implements this; the main window hands it to the post-processing dock.

class IPresetsDockLink
{
public:
    virtual ~IPresetsDockLink() = default;
    // Stops the preview timer and waits, at most 2000 ms, until no preview is calculated.
    virtual void stopPreviews() = 0;
    // Marks the highlighted box for a new preview; with restartTimer the timer runs again.
    // While paused, the restart waits for the end of the last pause.
    virtual void restartPreviews(bool restartTimer) = 0;
    // Holds the previews off until the matching resumePreviews; holds nest.
    virtual void pausePreviews() = 0;
    virtual void resumePreviews() = 0;
    // Relative positions of the colour filter's hue and strength sliders.
    virtual void setColorFilterParameters(float hue, float strength) = 0;
    virtual void setFilmType(int filmType) = 0;
    // The structure assistant's class 0..10, smoothing and four values (relative
    // positions), show-detection switch and four colours 0x00RRGGBB.
    virtual void setStructureParameters(int /*type*/, float /*smoothing*/, float /*value1*/, float /*value2*/,
                                        float /*value3*/, float /*value4*/, bool /*active*/, int /*colour1*/,
                                        int /*colour2*/, int /*colour3*/, int /*colour4*/)
    {
    }
};

// Holds the previews of a link (none: nothing) off for the lifetime of the object; a
// restart asked for meanwhile is made when it ends.
class CPresetPreviewPause
{
public:
    explicit CPresetPreviewPause(IPresetsDockLink *link) : m_pLink(link)
    {
        if (m_pLink)
            m_pLink->pausePreviews();
    }
    ~CPresetPreviewPause()
    {
        if (m_pLink)
            m_pLink->resumePreviews();
    }
    CPresetPreviewPause(const CPresetPreviewPause &) = delete;
    CPresetPreviewPause &operator=(const CPresetPreviewPause &) = delete;

private:
    IPresetsDockLink *m_pLink;
};
