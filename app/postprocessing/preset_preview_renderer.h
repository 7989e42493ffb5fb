#pragma once
// The presets dock's pictures, rendered on a worker thread of their own from a reduced
// copy of the current image, so that the dock and the window go on answering while a
// long list of presets fills in.
//
// The engine runs one calculation at a time: its task lists and job blocks are shared.
// The renderer therefore renders only while the GUI thread calculates nothing: every
// calculation of the main window cancels it first (Cancel waits for the picture being
// rendered) and lets it go on afterwards. The run on the worker asks no widget: the
// post-processing dock's settings are copied on the GUI thread when a picture is queued.

#include "pipeline/pipeline_hooks.h"
#include "pipeline/post_processing.h"
#include "pipeline/run_settings.h"

#include "core/engine_state.h"

#include <QObject>
#include <QPixmap>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPresetPreviewRenderer : public QObject
{
    Q_OBJECT
public:
    explicit CPresetPreviewRenderer(QObject *parent = nullptr);
    // Drops what is queued and ends the worker after the picture it renders.
    ~CPresetPreviewRenderer() override;

    // Takes the reduced copy: the image (RGB48, size) fitted into the picture size. The
    // full size is the size of the image the copy stands for, which scales the operators'
    // radii. Call it while nothing is rendered (after Cancel).
    void SetSource(const uint16_t *image, QSize size, QSize fullSize, QSize pictureSize);
    void ClearSource();
    bool HasSource() const { return m_pSource != nullptr; }
    QSize SourceSize() const { return m_SourceSize; }

    // Queues a picture of the preset as it stands now, with the post-processing dock's
    // settings of this moment; the token comes back with the picture. Nothing is queued
    // without a source.
    void Render(int token, const CPostProcessing &preset);
    // Drops the queued pictures and those not yet delivered, then waits until the picture
    // being rendered is done. Afterwards the engine is the caller's.
    void Cancel();
    // Pictures queued, being rendered or waiting to be delivered.
    int Pending() const { return m_iPending; }

signals:
    // Delivered on the thread the renderer lives in.
    void rendered(int token, const QPixmap &picture);

private:
    struct SJob {
        int token = 0;
        uint64_t generation = 0;
        CPostProcessing preset;
        std::shared_ptr<const PP_DockSnapshot> settings; // a preview's snapshot
        MP_CalcModes modes;                              // the engine's, taken with it
        std::shared_ptr<const std::vector<uint16_t>> source;
        QSize size;
        QSize fullSize;
    };
    void Run();
    void Deliver(uint64_t generation, int token, std::vector<uint16_t> pixels, QSize size);

    std::shared_ptr<const std::vector<uint16_t>> m_pSource;
    QSize m_SourceSize;
    QSize m_FullSize;
    int m_iPending = 0; // GUI thread only

    std::mutex m_Mutex;
    std::condition_variable m_Wake; // a job was queued, or the worker is to end
    std::condition_variable m_Idle; // the worker finished a job
    std::deque<SJob> m_Queue;
    uint64_t m_Generation = 0;
    bool m_bRunning = false;
    bool m_bQuit = false;
    std::thread m_Worker;
};
