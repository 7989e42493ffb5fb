#pragma once
// Light frames are corrected and aligned before they are summed. The first light frame of
// a stacking run becomes the reference: its brightness and two threshold bitmaps (as
// taken, and at mid exposure) are kept. Every later frame is
//  - first re-exposed toward the brightness of its RAW file's embedded preview, when
//    that was measured and the RAW settings ask for it,
//  - brought to the reference brightness (searched on a copy reduced to a quarter),
//  - turned by 180 degrees when its bitmap matches the reference better that way,
//  - and queued for the alignment by shift, rotation and zoom against the reference
//    bitmap as a job of the batch's thread set, which the caller runs before it sums.
// Everything but the alignment jobs runs on the calling (GUI) thread. A bitmap plane or
// scratch buffer that cannot be allocated skips the steps that need it; nothing of this
// is reported to the user.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class CAlignmentThreadSet;
struct MP_Params;

class CLightFrameMatcher
{
public:
    struct SSettings {
        float accuracy = 0.6f;         // 0.2 .. 1
        float radius = 0.6f;           // 0.2 .. 1
        int interpolation = 0;         // the interpolation curve of the alignment
        bool previewLuminance = false; // the RAW settings' "Kameradislay Anpassung"
        int workerCount = 1;           // jobs of one batch; each gets its own engine slot
    };

    explicit CLightFrameMatcher(const SSettings &settings);
    ~CLightFrameMatcher();
    CLightFrameMatcher(const CLightFrameMatcher &) = delete;
    CLightFrameMatcher &operator=(const CLightFrameMatcher &) = delete;

    // One converted light frame (RGB16, width x height, corrected in place). frameCount:
    // the frames summed so far, 0 for the reference. previewLuminance: -1 when none.
    // A later frame's alignment job is added to alignments.
    void Process(uint16_t *frame, int width, int height, float previewLuminance, const QString &path, int frameCount,
                 CAlignmentThreadSet &alignments);

    float ReferenceLuminance() const { return m_fReferenceLuminance; }
    // The plain and normalised reference bitmaps; null until the reference was handled.
    const uint8_t *ReferenceBitmap() const { return m_pPlainReference.get(); }
    const uint8_t *NormalisedReferenceBitmap() const { return m_pNormalisedReference.get(); }
    // The slot the next alignment job takes.
    int NextSlot() const { return m_iSlot; }

    // Milliseconds spent in the preview correction, the brightness matching and the
    // turn test.
    double m_dPreviewMs = 0.0;
    double m_dLuminanceMs = 0.0;
    double m_dTurnMs = 0.0;

private:
    void CorrectToPreviewLuminance(uint16_t *frame, int width, int height, float previewLuminance);
    void MatchLuminance(uint16_t *frame, int width, int height, const QString &fileName);
    void PrepareReference(uint16_t *frame, int width, int height);
    void TurnIfUpsideDown(uint16_t *frame, int width, int height, const QString &fileName);
    void QueueAlignment(uint16_t *frame, int width, int height, CAlignmentThreadSet &alignments);
    // The frame's smoothed threshold bitmap into `bitmap`.
    void BuildBitmap(const uint16_t *frame, int width, int height, uint8_t *bitmap);
    // Re-exposes in place from exposure `from` to `to` through the operator runner.
    void ReExposeThroughRunner(uint16_t *frame, int width, int height, float from, float to);

    SSettings m_Settings;
    float m_fReferenceLuminance = 0.0f;
    std::unique_ptr<uint8_t[]> m_pPlainReference;
    std::unique_ptr<uint8_t[]> m_pNormalisedReference;
    std::unique_ptr<uint8_t[]> m_pFrameBitmap;
    std::unique_ptr<uint8_t[]> m_pWorkPlane;
    std::unique_ptr<uint16_t[]> m_pScratch;
    std::unique_ptr<MP_Params> m_pParams;
    size_t m_iScratchValues = 0;
    int m_iWidth = 0; // the reference's size
    int m_iHeight = 0;
    int m_iSlot = 0;
};
