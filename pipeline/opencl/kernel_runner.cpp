// The kernel runner: the one door through which every operator runs. It completes the
// operator's parameter record, chooses the calculation mode (processor, or an OpenCL
// device when the processor-only rule and the device memory allow it) and runs the
// operator on the device as one whole image, on the device in bands of 500 rows that
// overlap by the kernel's reach, or through the CPU dispatcher. Every device failure
// ends in the CPU dispatcher, so callers never see an OpenCL error.

#include "opencl/opencl_manager.h"

#include "kernel_call.h"

#include "core/band_workers.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/kernel_info.h"
#include "core/params.h"
#include "core/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Above this pixel count 6 bytes per pixel no longer fit 32-bit buffer offsets.
constexpr double kLargestDevicePixelCount = 715827881.0;
// Rows calculated per band. The overlap above and below is extra, so a band buffer holds 2 * reach
// + kBandRows rows.
constexpr int kBandRows = MP_KERNELSTRIPE_HEIGHT;
// Returned when the scratch image for the bands cannot be had. runKernel treats it like every
// other non-zero band result and goes on to the processor.
constexpr int kErrorMemory = -1;
constexpr int kErrorOpenCL = -6;

const char *modeText(int mode)
{
    switch (mode) {
    case MP_CALCMODE_CPU: return "CPU";
    case MP_CALCMODE_OPENCL_CPU: return "OCL_CPU";
    case MP_CALCMODE_OPENCL_GPU: return "OCL_GPU";
    default: return "none";
    }
}

bool isDeviceMode(int mode)
{
    return mode == MP_CALCMODE_OPENCL_CPU || mode == MP_CALCMODE_OPENCL_GPU;
}

bool aborted()
{
    return MP_UI_GetAbort() != 0;
}

// Takes the run-wide settings into the record. Both loop step fields get the same product, so the
// processor and the device calculate with equal steps: a kernel factor of 1 at a sample rate of
// 0.5 gives 8.75.
void setRunValues(const char *name, MP_Params *params)
{
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();
    params->anim_count = MP_UI_GetAnimCount();
    const float multiplier = MP_GetKernelLoopstepFactor(name) * MP_UI_GetSampleRate() * 17.5f;
    params->gpu_loopstep_mulitplier = multiplier;
    params->cpu_loopstep_mulitplier = multiplier;
}

// Scales a kernel radius to the current unit and cuts off the fraction, but never goes below one
// row: a reach of 7 at a multiplier of 1.5 gives 10, and at 0.1 it gives 1. unit_kernel_multiplier
// must already be set in the record.
int scaledReach(int reach, const MP_Params *params)
{
    return std::max(1, static_cast<int>(static_cast<float>(reach) * params->unit_kernel_multiplier));
}

// Where the calling thread's calculation ran its latest kernel; outside a calculation
// the run is nobody's to record, and the program's mode stays as start-up chose it.
int recordRunMode(int mode)
{
    if (MP_CalcModes *own = MP_UI_GetThreadCalcModes())
        own->calcMode = mode;
    return mode;
}

} // namespace

// Makes the calling thread the owner of the device chain, waiting while another thread owns it.
// The owner may enter again without waiting; m_chainDepth counts the levels, and each entry needs
// its own leaveChain. This ownership, not m_chainMutex, is what keeps other threads off the kept
// buffers during a run, since the mutex is held just for the bookkeeping here.
void OpenCLManager::enterChain()
{
    std::unique_lock<std::mutex> lock(m_chainMutex);
    const std::thread::id self = std::this_thread::get_id();
    m_chainFree.wait(lock, [&] { return m_chainOwner == std::thread::id() || m_chainOwner == self; });
    m_chainOwner = self;
    ++m_chainDepth;
}

// Gives the chain up at the outermost level, but not while an image is kept on the device. In that
// case the depth falls to 0 and the owner stays, so the same thread can enter for its next step
// while others go on waiting. A chain left with readBack false therefore has to be ended by a
// later run of the same thread.
void OpenCLManager::leaveChain()
{
    std::lock_guard<std::mutex> lock(m_chainMutex);
    if (--m_chainDepth > 0 || holdsDeviceImage())
        return;
    m_chainOwner = std::thread::id();
    m_chainFree.notify_all();
}

template <typename Run> int OpenCLManager::withoutDevice(Run run)
{
    {
        std::lock_guard<std::mutex> lock(m_chainMutex);
        if (m_chainDepth != 1 || holdsDeviceImage() || m_chainOwner != std::this_thread::get_id())
            return run();
        // Depth 1, no kept image and this thread as owner: nothing on the device depends on the
        // chain, so it is opened to other threads for as long as the processor works.
        m_chainOwner = std::thread::id();
        m_chainDepth = 0;
        m_chainFree.notify_all();
    }
    const int result = run();
    // Waits for the chain again and brings the depth back to the 1 found above, so that the level
    // the caller still holds can be left in the normal way.
    enterChain();
    return result;
}

// Chooses the mode for a run that needs the given number of bytes and records it for the calling
// thread. The processor is the starting point. The GPU is tested after the OpenCL CPU device, so
// its answer replaces the earlier one when both have room. A processor-only kernel skips every
// device test.
int OpenCLManager::selectMode(const char *kernelName, int width, int height, double bytes)
{
    int mode = MP_CALCMODE_CPU;
    const bool cpuOnly = MP_IsCPUOnlyKernel(kernelName) != 0;
    if (static_cast<double>(width) * static_cast<double>(height) <= kLargestDevicePixelCount && !cpuOnly) {
        if (MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) > bytes)
            mode = MP_UI_UsableCalcMode(MP_CALCMODE_OPENCL_CPU);
        if (MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU) > bytes)
            mode = MP_UI_UsableCalcMode(MP_CALCMODE_OPENCL_GPU);
    }
    // A forced mode replaces the choice without regard to the pixel count or the memory figures.
    // It has no effect on processor-only kernels or when the mode is not usable.
    const int forced = MP_UI_GetCalcForceMode();
    if (forced != MP_CALCMODE_NONE && !cpuOnly && MP_UI_UsableCalcMode(forced) != MP_CALCMODE_NONE)
        mode = MP_UI_UsableCalcMode(forced);
    return recordRunMode(mode);
}

// Runs one operator and falls back to the processor when the device fails. With upload false the
// input may be the image the previous run left on the device; with readBack false a whole-image
// device run leaves its result there for the next step. Returns 0 on success, but also after an
// abort or for an inactive kernel, so 0 does not prove that destination was written.
int OpenCLManager::runKernel(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                             int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                             int progressStep, float progressOffset, float progressScale, bool upload, bool readBack)
{
    if (aborted())
        return 0;
    if (params == nullptr)
        return MP_ZEROPOINTER;
    const ChainHold hold(*this);
    const double start = MP_GetTimeStamp();
    const std::string name = std::string(kernelName ? kernelName : "").substr(0, 255);

    // Set ahead of the activity check because that check is given the record. completeRecord,
    // which fills in the rest, comes after it and is not reached for an inactive kernel.
    params->videoposinseconds = MP_UI_GetVideoPosInSeconds();
    params->videodurationinseconds = MP_UI_GetVideoDuration();
    if (MP_IsKernelActive(name.c_str(), params) == 0) {
        // The last run of a device chain still has to bring the image home.
        if (readBack)
            settleKeptImage(upload, width, height, sourceBytesPerPixel, source);
        return 0;
    }

    const int R = completeRecord(name.c_str(), width, height, params);
    const int reach = std::max(1, MP_GetKernelRadius(name.c_str(), params));
    const double bytesPerPixel = static_cast<double>(sourceBytesPerPixel) + destinationBytesPerPixel;
    // The memory asked for here is that of one band, input and output together: 2 * (reach + 250)
    // is the same as 2 * reach + 500 rows. With reach 10, width 4000 and 6 + 6 bytes per pixel
    // that is 520 * 12 * 4000 = 24,960,000 bytes. A device too small for the whole image can thus
    // still be chosen for bands.
    int mode = selectMode(name.c_str(), width, height, 2.0 * (reach + 250) * bytesPerPixel * width);

    const char *method = "komplett";
    int result = 0;
    // The order of the branches matters: missing buffers go straight to the dispatcher; small
    // images, whole-image kernels and images that fit go to runKernelComplete; the rest is banded.
    // An image of 4000 x 3000 at 6 + 6 bytes needs 144,000,000 bytes, so the device limit must be
    // above 160,000,000 to pass the 0.9 margin.
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || sourceBytesPerPixel <= 0 ||
        destinationBytesPerPixel <= 0) {
        // Nothing a device could be given; the dispatcher answers for missing buffers.
        settleKeptImage(true, width, height, sourceBytesPerPixel, nullptr);
        mode = MP_CALCMODE_CPU;
        result = runOnProcessor(name.c_str(), width, height, source, destination, sourceBytesPerPixel,
                                destinationBytesPerPixel, params, progressStep, progressOffset, progressScale);
    } else if (height < R + kBandRows || MP_IsWholeImageKernel(name.c_str()) != 0 ||
               0.9 * MP_UI_GetMaxMemAllocSize(mode) >
                   bytesPerPixel * static_cast<double>(width) * static_cast<double>(height)) {
        result = runKernelComplete(name.c_str(), width, height, source, destination, sourceBytesPerPixel,
                                   destinationBytesPerPixel, params, progressStep, progressOffset, progressScale,
                                   upload, readBack, mode);
    } else {
        // Bands and the processor both work on the host image.
        settleKeptImage(upload, width, height, sourceBytesPerPixel, source);
        // Starting with an error value sends a processor mode directly into the fallback below,
        // the same way as a failed band run.
        int banded = kErrorOpenCL;
        if (isDeviceMode(mode))
            banded = runBanded(name.c_str(), mode, R, width, height, source, destination, sourceBytesPerPixel,
                               destinationBytesPerPixel, params, progressStep, progressOffset, progressScale);
        if (banded == 0) {
            method = "zerlegt";
        } else {
            mode = MP_CALCMODE_CPU;
            // The bands write to destination only after all of them have succeeded, so the
            // processor starts from an untouched host image here.
            result = runOnProcessor(name.c_str(), width, height, source, destination, sourceBytesPerPixel,
                                    destinationBytesPerPixel, params, progressStep, progressOffset, progressScale);
        }
    }

    if (MP_UI_GetLogOutput()) {
        std::printf("%11.4f ms %s/%s/%s(%d,%d),Err:%d\n", MP_GetElapsedMs(start), name.c_str(), modeText(mode),
                    method, R, kBandRows, result);
        std::fflush(stdout);
    }
    return result;
}

// Fills the record for a run over the full image and returns the scaled reach in rows. The steps
// depend on each other: the kernel's own preparation comes first and the values after it overwrite
// what it may have set; setRunValues supplies the multiplier that scaledReach uses; and
// calcKernelLx needs the finished reach.
int OpenCLManager::completeRecord(const char *kernelName, int width, int height, MP_Params *params)
{
    params->videoposinseconds = MP_UI_GetVideoPosInSeconds();
    params->videodurationinseconds = MP_UI_GetVideoDuration();
    MP_PrepareKernelRecord(kernelName, params);
    params->panoramamode = MP_UI_GetPanoramaMode();
    params->tmedgeprotectexp = MP_UI_GetTMEdgeProtectExp();
    params->tmedgeprotectmul = MP_UI_GetTMEdgeProtectMul();
    params->width = width;
    params->height = height;
    params->y_offset = 0;
    setRunValues(kernelName, params);
    const int R = scaledReach(std::max(1, MP_GetKernelRadius(kernelName, params)), params);
    calcKernelLx(R, params);
    return R;
}

// Runs an operator on exactly the device mode named by the caller. Unlike runKernel it does not
// check whether the kernel is active, does not choose a mode and does not fall back to the
// processor: a failure is returned to the caller. The progress step of -1 turns off the engine's
// step reports.
int OpenCLManager::runKernelOnDevice(const char *kernelName, int mode, bool banded, int width, int height,
                                     uint16_t *source, uint16_t *destination, int sourceBytesPerPixel,
                                     int destinationBytesPerPixel, MP_Params *params, bool upload, bool readBack)
{
    if (params == nullptr || kernelName == nullptr || source == nullptr || destination == nullptr || width <= 0 ||
        height <= 0 || sourceBytesPerPixel <= 0 || destinationBytesPerPixel <= 0)
        return MP_ZEROPOINTER;
    if (!isDeviceMode(mode))
        return kErrorOpenCL;
    const ChainHold hold(*this);
    const double start = MP_GetTimeStamp();
    const std::string name = std::string(kernelName).substr(0, 255);
    const int R = completeRecord(name.c_str(), width, height, params);
    // Bands work on the host image, and a sent image replaces what a chain kept.
    if (banded || upload)
        settleKeptImage(upload, width, height, sourceBytesPerPixel, source);
    // selectMode is not called on this path, so the mode has to be recorded here.
    recordRunMode(mode);
    const int result =
        banded ? runBanded(name.c_str(), mode, R, width, height, source, destination, sourceBytesPerPixel,
                           destinationBytesPerPixel, params, -1, 0.0f, 0.0f)
               : runWholeImageOnDevice(name.c_str(), mode, width, height, source, destination, sourceBytesPerPixel,
                                       destinationBytesPerPixel, params, -1, 0.0f, 0.0f, upload, readBack);
    // After a failed whole-image run with upload false, the device may still hold the previous
    // step's result. It is copied to source, so the caller can repeat the step from the host
    // image.
    if (result != 0)
        settleKeptImage(upload, width, height, sourceBytesPerPixel, source);
    if (MP_UI_GetLogOutput()) {
        std::printf("%11.4f ms %s/%s/%s(%d,%d),Err:%d\n", MP_GetElapsedMs(start), name.c_str(), modeText(mode),
                    banded ? "zerlegt" : "komplett", R, kBandRows, result);
        std::fflush(stdout);
    }
    return result;
}

int OpenCLManager::runKernelComplete(const char *kernelName, int width, int height, uint16_t *source,
                                     uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                                     MP_Params *params, int progressStep, float progressOffset, float progressScale,
                                     bool upload, bool readBack, int &mode)
{
    const std::string name = std::string(kernelName).substr(0, 255);
    // The mode is chosen again because the need is now the whole image instead of one band: for
    // 4000 x 3000 at 6 + 6 bytes, 144,000,000 bytes. The result may differ from the caller's
    // choice and goes back through the reference, which keeps the log line in runKernel correct.
    mode = selectMode(name.c_str(), width, height,
                      (static_cast<double>(sourceBytesPerPixel) + destinationBytesPerPixel) *
                          static_cast<double>(width) * static_cast<double>(height));
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();

    int error = kErrorOpenCL;
    if (isDeviceMode(mode))
        error = runWholeImageOnDevice(name.c_str(), mode, width, height, source, destination, sourceBytesPerPixel,
                                      destinationBytesPerPixel, params, progressStep, progressOffset, progressScale,
                                      upload, readBack);
    if (error == 0)
        return 0;
    // Reached when no device was chosen as well as when the device run failed. In both cases the
    // previous step's result may still be on the device and must be in source before the processor
    // reads it.
    settleKeptImage(upload, width, height, sourceBytesPerPixel, source);
    mode = MP_CALCMODE_CPU;
    return runOnProcessor(name.c_str(), width, height, source, destination, sourceBytesPerPixel,
                          destinationBytesPerPixel, params, progressStep, progressOffset, progressScale);
}

// Runs a kernel over the full image with two kept buffers that change roles. In a chain of three
// steps the first sends source and leaves its result on the device, the second reads that result
// as its input, and the third, with readBack true, copies its output to destination and releases
// both buffers. On an error the slots are not swapped, so the input slot still names the image
// this run started from.
int OpenCLManager::runWholeImageOnDevice(const char *kernelName, int mode, int width, int height, uint16_t *source,
                                         uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                                         MP_Params *params, int progressStep, float progressOffset,
                                         float progressScale, bool upload, bool readBack)
{
    DeviceSet *set = deviceSet(mode);
    if (set == nullptr || set->context == nullptr || set->queue == nullptr || set->program == nullptr)
        return kErrorOpenCL;
    // A kept image belongs to the context of the mode that made it. When the mode changes, the
    // image goes home through its old queue first, and this must happen before m_devicePending is
    // read below.
    if (holdsDeviceImage() && m_keptMode != mode)
        settleKeptImage(upload, width, height, sourceBytesPerPixel, source);

    const size_t inputBytes = static_cast<size_t>(width) * height * sourceBytesPerPixel;
    const size_t outputBytes = static_cast<size_t>(width) * height * destinationBytesPerPixel;
    // Without an image kept from the previous run there is nothing on the device yet.
    bool sendSource = upload || !m_devicePending;
    int error = 0;

    // Kept buffers are never resized: a chain that changed its image size ends here, as
    // the kernel would otherwise read and write past them.
    if ((m_keptBuffers[m_inputSlot] && m_keptBytes[m_inputSlot] < inputBytes) ||
        (m_keptBuffers[m_outputSlot] && m_keptBytes[m_outputSlot] < outputBytes)) {
        checkErr(CL_INVALID_BUFFER_SIZE, "clCreateBuffer");
        return kErrorOpenCL;
    }
    // A new input buffer has no content, so the host image has to be sent even if upload is false.
    if (m_keptBuffers[m_inputSlot] == nullptr) {
        m_keptBuffers[m_inputSlot] = createBuffer(set->context, CL_MEM_READ_WRITE, inputBytes, error);
        m_keptBytes[m_inputSlot] = m_keptBuffers[m_inputSlot] ? inputBytes : 0;
        sendSource = true;
    }
    if (error == 0 && m_keptBuffers[m_outputSlot] == nullptr) {
        m_keptBuffers[m_outputSlot] = createBuffer(set->context, CL_MEM_READ_WRITE, outputBytes, error);
        m_keptBytes[m_outputSlot] = m_keptBuffers[m_outputSlot] ? outputBytes : 0;
    }
    // settleKeptImage finds the queue for reading back through this value, so it is set as soon as
    // buffers may exist, before anything else can fail.
    m_keptMode = mode;
    cl_mem input = m_keptBuffers[m_inputSlot];
    cl_mem output = m_keptBuffers[m_outputSlot];
    cl_mem parameters = error == 0 ? createBuffer(set->context, CL_MEM_READ_ONLY, sizeof(MP_Params), error) : nullptr;
    if (error == 0 && (input == nullptr || output == nullptr || parameters == nullptr))
        error = kErrorOpenCL;

    releaseEvents(m_uploadEvents);
    releaseEvents(m_launchEvents);
    if (error == 0 && sendSource) {
        cl_event event = nullptr;
        // The write does not block: the driver may still be reading source after the call returns.
        // The event makes the launches wait for the data, and drainQueue below ends the transfer
        // before control goes back to the caller. The same holds for the parameter record.
        m_status = m_cl.clEnqueueWriteBuffer(set->queue, input, CL_FALSE, 0, inputBytes, source, 0, nullptr, &event);
        if (checkErr(m_status, "clEnqueueWriteBuffer"))
            m_uploadEvents.push_back(event);
        else
            error = kErrorOpenCL;
    }
    if (error == 0) {
        cl_event event = nullptr;
        m_status = m_cl.clEnqueueWriteBuffer(set->queue, parameters, CL_FALSE, 0, sizeof(MP_Params), params, 0,
                                             nullptr, &event);
        if (checkErr(m_status, "clEnqueueWriteBuffer"))
            m_uploadEvents.push_back(event);
        else
            error = kErrorOpenCL;
    }

    cl_kernel kernel = nullptr;
    if (error == 0) {
        kernel = m_cl.clCreateKernel(set->program, kernelName, &m_status);
        if (!checkErr(m_status, "clCreateKernel"))
            error = kErrorOpenCL;
    }
    if (error == 0 && !setKernelArguments(kernel, width, height, input, output, parameters))
        error = kErrorOpenCL;
    // An abort also gives 0 here, which is why aborted() is asked again before the result is read
    // back.
    if (error == 0 && enqueueKernelPacks(kernel, mode, 0, width, height, MP_GetKernelPackSize(kernelName, params),
                                         set->queue, progressStep, progressOffset, progressScale) != 0)
        error = kErrorOpenCL;
    if (error == 0 && !aborted() && readBack) {
        if (!readAfterLaunches(set->queue, output, 0, outputBytes, destination))
            error = kErrorOpenCL;
    }

    // Whatever happened above, nothing may still be in flight when the run returns.
    if (!drainQueue(set->queue) && error == 0)
        error = kErrorOpenCL;
    if (kernel)
        checkErr(m_status = m_cl.clReleaseKernel(kernel), "clReleaseKernel");
    if (parameters)
        checkErr(m_status = m_cl.clReleaseMemObject(parameters), "clReleaseMemObject");
    releaseEvents(m_uploadEvents);
    releaseEvents(m_launchEvents);

    if (error != 0)
        return error; // the caller brings the host image in step and falls back
    // Reading back ends the chain. Otherwise the output of this run becomes the input slot of the
    // next one, and the old input buffer is free to be written.
    if (readBack) {
        releaseKeptBuffers();
    } else {
        std::swap(m_inputSlot, m_outputSlot);
        m_devicePending = true;
    }
    return 0;
}

// Calculates the image in bands of 500 rows, uploading each with up to reach extra rows above and
// below so that neighbourhoods at the band edges are complete. The finished rows are collected in
// a scratch image. Returns 0 after an abort too, with destination left unchanged.
int OpenCLManager::runBanded(const char *kernelName, int mode, int reach, int width, int height, uint16_t *source,
                             uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                             MP_Params *params, int progressStep, float progressOffset, float progressScale)
{
    DeviceSet *set = deviceSet(mode);
    if (set == nullptr || set->context == nullptr || set->queue == nullptr || set->program == nullptr)
        return kErrorOpenCL;
    const size_t inputRow = static_cast<size_t>(width) * sourceBytesPerPixel;
    const size_t outputRow = static_cast<size_t>(width) * destinationBytesPerPixel;
    const size_t bufferRows = static_cast<size_t>(2 * reach + kBandRows);
    // Collecting the result apart from destination keeps the host images as they were until every
    // band is done. A failed run can then be repeated from source, and later bands still read
    // original rows if both pointers name the same image.
    auto *assembly = static_cast<uint8_t *>(MP_GetScratchBuffer(static_cast<uint64_t>(height) * outputRow));
    if (assembly == nullptr)
        return kErrorMemory;

    int error = 0;
    cl_mem input = createBuffer(set->context, CL_MEM_READ_ONLY, bufferRows * inputRow, error);
    cl_mem output = error == 0 ? createBuffer(set->context, CL_MEM_WRITE_ONLY, bufferRows * outputRow, error) : nullptr;
    cl_mem parameters = error == 0 ? createBuffer(set->context, CL_MEM_READ_ONLY, sizeof(MP_Params), error) : nullptr;
    if (error == 0 && (input == nullptr || output == nullptr || parameters == nullptr))
        error = kErrorOpenCL;
    cl_kernel kernel = nullptr;
    if (error == 0) {
        kernel = m_cl.clCreateKernel(set->program, kernelName, &m_status);
        if (!checkErr(m_status, "clCreateKernel"))
            error = kErrorOpenCL;
    }

    const int pixelBudget = MP_GetKernelPackSize(kernelName, params);
    const auto *sourceBytes = reinterpret_cast<const uint8_t *>(source);
    bool stopped = false;
    for (int band = 0; band < height && error == 0; band += kBandRows) {
        const int rows = std::min(kBandRows, height - band);
        // With reach 20 and height 1200, band 0 uploads rows 0 to 519 and band 500 uploads rows
        // 480 to 1019. The last band, at 1000, has 200 rows and uploads 980 to 1199, cut off at
        // the image's end. bufferRow is where the band's own rows begin in the buffer: 0 for the
        // first band, 20 for the others.
        const int firstUploaded = band == 0 ? 0 : band - reach;
        const int lastUploaded = std::min(band + kBandRows - 1 + reach, height - 1);
        const int uploadedRows = lastUploaded - firstUploaded + 1;
        const int bufferRow = band - firstUploaded;
        // Tells the kernel which image row the first buffer row stands for, 480 for the second
        // band in the example above.
        params->y_offset = firstUploaded;

        releaseEvents(m_uploadEvents);
        releaseEvents(m_launchEvents);
        cl_event event = nullptr;
        m_status = m_cl.clEnqueueWriteBuffer(set->queue, input, CL_FALSE, 0, uploadedRows * inputRow,
                                             sourceBytes + firstUploaded * inputRow, 0, nullptr, &event);
        if (!checkErr(m_status, "clEnqueueWriteBuffer")) {
            error = kErrorOpenCL;
        } else {
            m_uploadEvents.push_back(event);
            // The record is read from host memory without blocking, so y_offset must not change
            // until drainQueue at the end of this band has returned.
            m_status = m_cl.clEnqueueWriteBuffer(set->queue, parameters, CL_FALSE, 0, sizeof(MP_Params), params, 0,
                                                 nullptr, &event);
            if (checkErr(m_status, "clEnqueueWriteBuffer"))
                m_uploadEvents.push_back(event);
            else
                error = kErrorOpenCL;
        }
        // The kernel is given the height of the uploaded part, overlap included, while the
        // launches below cover just the band's own rows. The overlap is thus there to be read but
        // is not calculated.
        if (error == 0 && !setKernelArguments(kernel, width, uploadedRows, input, output, parameters))
            error = kErrorOpenCL;
        if (error == 0 && enqueueKernelPacks(kernel, mode, bufferRow, width, rows, pixelBudget, set->queue, -1, 0.0f,
                                             0.0f) != 0)
            error = kErrorOpenCL;
        if (error == 0 && !aborted()) {
            // The launches start at bufferRow, so the band's result begins there in the output
            // buffer too; it goes to the band's true place in the scratch image.
            if (!readAfterLaunches(set->queue, output, bufferRow * outputRow, rows * outputRow,
                                   assembly + band * outputRow))
                error = kErrorOpenCL;
        }
        // Ends all transfers of this band before the buffers, the record and the event lists are
        // used again for the next one.
        if (!drainQueue(set->queue) && error == 0)
            error = kErrorOpenCL;
        releaseEvents(m_uploadEvents);
        releaseEvents(m_launchEvents);
        // An abort leaves error at 0, so the caller does not take it for a device failure and
        // start the whole calculation again on the processor.
        if (aborted()) {
            stopped = true;
            break;
        }
        if (error == 0) {
            const float done = progressOffset + progressScale * (static_cast<float>(band + rows) / height);
            if (progressStep >= 0)
                MP_ReportEngineProgress(progressStep, done);
            MP_UI_SetProgress(done);
        }
    }

    if (error == 0 && !stopped)
        std::memcpy(destination, assembly, static_cast<size_t>(height) * outputRow);
    if (kernel)
        checkErr(m_status = m_cl.clReleaseKernel(kernel), "clReleaseKernel");
    for (cl_mem buffer : {input, output, parameters})
        if (buffer)
            checkErr(m_status = m_cl.clReleaseMemObject(buffer), "clReleaseMemObject");
    // The record belongs to the caller, so the last band's offset must not stay in it.
    params->y_offset = 0;
    return error;
}

// Binds the five arguments in the fixed order that every kernel run here must share: width, rows,
// input, output, record. Success is 0, so joining the results with OR shows that some call failed,
// though the joined value need not be a real error code when several did.
bool OpenCLManager::setKernelArguments(cl_kernel kernel, int width, int rows, cl_mem input, cl_mem output,
                                       cl_mem parameters)
{
    const cl_uint sizeX = static_cast<cl_uint>(width);
    const cl_uint sizeY = static_cast<cl_uint>(rows);
    cl_int status = m_cl.clSetKernelArg(kernel, 0, sizeof sizeX, &sizeX);
    status |= m_cl.clSetKernelArg(kernel, 1, sizeof sizeY, &sizeY);
    status |= m_cl.clSetKernelArg(kernel, 2, sizeof input, &input);
    status |= m_cl.clSetKernelArg(kernel, 3, sizeof output, &output);
    status |= m_cl.clSetKernelArg(kernel, 4, sizeof parameters, &parameters);
    return checkErr(m_status = status, "clSetKernelArg");
}

// Queues a read that waits for the launches collected in m_launchEvents. It does not block, so
// host is not filled until drainQueue has returned. OpenCL demands a null pointer for an empty
// wait list, hence the choice in the call.
bool OpenCLManager::readAfterLaunches(cl_command_queue queue, cl_mem buffer, size_t offset, size_t bytes,
                                      void *host)
{
    m_status = m_cl.clEnqueueReadBuffer(queue, buffer, CL_FALSE, offset, bytes, host,
                                        static_cast<cl_uint>(m_launchEvents.size()),
                                        m_launchEvents.empty() ? nullptr : m_launchEvents.data(), nullptr);
    return checkErr(m_status, "clEnqueueReadBuffer");
}

bool OpenCLManager::drainQueue(cl_command_queue queue)
{
    // Both calls are made even when the first fails: nothing may stay in flight.
    const bool flushed = checkErr(m_status = m_cl.clFlush(queue), "clFlush");
    const bool finished = checkErr(m_status = m_cl.clFinish(queue), "clFinish");
    return flushed && finished;
}

// Splits the area into launches of at most pixelBudget pixels and waits for each, so an abort can
// take effect between them. firstRow moves the launches down past a band's upper overlap. Returns
// 0 when aborted; any failed query or launch gives an error.
int OpenCLManager::enqueueKernelPacks(cl_kernel kernel, int mode, int firstRow, int width, int rows, int pixelBudget,
                                      cl_command_queue queue, int progressStep, float progressOffset,
                                      float progressScale)
{
    if (aborted())
        return 0;
    double stamp = MP_GetTimeStamp();

    cl_platform_id platforms[2] = {};
    cl_uint count = 0;
    if (!checkErr(m_status = m_cl.clGetPlatformIDs(2, platforms, &count), "clGetPlatformIDs, num_entries"))
        return kErrorOpenCL;
    cl_device_id devices[2] = {};
    m_status = m_cl.clGetDeviceIDs(platforms[0], deviceType(mode), 2, devices, &count);
    if (!checkErr(m_status, "clGetDeviceIDs, platforms") || count == 0)
        return kErrorOpenCL;
    cl_uint dimensions = 0;
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof dimensions, &dimensions,
                                    nullptr);
    if (!checkErr(m_status, "max_work_item_dimensions") || dimensions == 0)
        return kErrorOpenCL;
    // The device reports one size per dimension, so the list must have as many entries as the
    // dimension count read just before.
    std::vector<size_t> itemSizes(dimensions, 0);
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_MAX_WORK_ITEM_SIZES, dimensions * sizeof(size_t),
                                    itemSizes.data(), nullptr);
    if (!checkErr(m_status, "max_work_item_sizes"))
        return kErrorOpenCL;
    size_t groupSize = 0;
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof groupSize, &groupSize, nullptr);
    if (!checkErr(m_status, "max_work_group_size"))
        return kErrorOpenCL;

    // The work-group is one row high and as wide as the device, the cap of 256 and the image
    // allow. For width 4000 and a device limit of 1024 it is 256 wide, which gives a main part of
    // 15 * 256 = 3840 columns and a strip of 160.
    const size_t localWidth = std::min({itemSizes[0], std::min<size_t>(groupSize, 256), static_cast<size_t>(width)});
    if (localWidth == 0 || rows <= 0)
        return kErrorOpenCL;
    const size_t mainWidth = (static_cast<size_t>(width) / localWidth) * localWidth;
    const size_t stripWidth = static_cast<size_t>(width) - mainWidth;
    // Rows per launch within the pixel budget; a launch needs at least one row.
    const size_t mainRows = std::min(static_cast<size_t>(rows), static_cast<size_t>(pixelBudget) / mainWidth);
    // Without a strip the value 1 merely lets the check for zero rows pass; no launch uses it.
    const size_t stripRows =
        stripWidth > 0 ? std::min(static_cast<size_t>(rows), static_cast<size_t>(pixelBudget) / stripWidth) : 1;
    if (pixelBudget <= 0 || mainRows == 0 || stripRows == 0)
        return kErrorOpenCL;

    const double totalPixels = static_cast<double>(width) * rows;
    double donePixels = 0.0;
    int result = 0;
    auto launch = [&](size_t x, size_t y, size_t globalWidth, size_t launchRows, size_t local) {
        const size_t offset[2] = {x, y};
        const size_t global[2] = {globalWidth, launchRows};
        const size_t localSize[2] = {local, 1};
        cl_event event = nullptr;
        // The global width must be a multiple of the local width in this call, which is why the
        // main part and the strip are launched separately, the strip as one group of its own
        // width. Every launch waits for the uploads.
        m_status = m_cl.clEnqueueNDRangeKernel(queue, kernel, 2, offset, global, localSize,
                                               static_cast<cl_uint>(m_uploadEvents.size()),
                                               m_uploadEvents.empty() ? nullptr : m_uploadEvents.data(), &event);
        if (!checkErr(m_status, "clEnqueueNDRangeKernel")) {
            result = kErrorOpenCL;
        } else {
            m_launchEvents.push_back(event);
            donePixels += static_cast<double>(globalWidth) * launchRows;
            const float done = progressOffset + progressScale * static_cast<float>(donePixels / totalPixels);
            // Engine reports are held to one per 100 ms, and a negative step turns them off. The
            // interface value below is set after every accepted launch.
            if (progressStep >= 0 && MP_GetElapsedMs(stamp) >= 100.0) {
                MP_ReportEngineProgress(progressStep, done);
                stamp = MP_GetTimeStamp();
            }
            MP_UI_SetProgress(done);
        }
        // Waiting here keeps a single launch in flight, so the abort test that follows is reached
        // after at most one pack of work. A false return stops the series; result tells an error
        // from an abort.
        if (!checkErr(m_status = m_cl.clFinish(queue), "clFinish"))
            result = kErrorOpenCL;
        return result == 0 && !aborted();
    };
    // Full blocks of rows, then the rows that remain; the same for the strip of columns
    // beyond the last multiple of the work-group width.
    auto series = [&](size_t x, size_t columns, size_t rowsPerLaunch, size_t local) {
        size_t done = 0;
        // For 3000 rows in packs of 260 this makes 11 full launches, 2860 rows, and the remaining
        // 140 follow in one shorter launch.
        for (; done + rowsPerLaunch <= static_cast<size_t>(rows); done += rowsPerLaunch)
            if (!launch(x, firstRow + done, columns, rowsPerLaunch, local))
                return false;
        if (done < static_cast<size_t>(rows))
            return launch(x, firstRow + done, columns, rows - done, local);
        return true;
    };
    // The strip is started only if the main part ran to its end without an error or an abort.
    if (series(0, mainWidth, mainRows, localWidth) && stripWidth > 0)
        series(mainWidth, stripWidth, stripRows, stripWidth);
    return result;
}

// Runs the operator through the CPU dispatcher. The multiplier, the offset and the kernel table
// are set again because a failed device run may have come before and the record must describe the
// whole image. The chain is lent to other threads meanwhile, where withoutDevice finds that
// possible.
int OpenCLManager::runOnProcessor(const char *kernelName, int width, int height, uint16_t *source,
                                  uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                                  MP_Params *params, int progressStep, float progressOffset, float progressScale)
{
    recordRunMode(MP_CALCMODE_CPU);
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();
    params->y_offset = 0;
    calcKernelLx(scaledReach(MP_GetKernelRadius(kernelName, params), params), params);
    return withoutDevice([&] {
        return MP_CalcPixelByName(kernelName, width, height, source, destination, sourceBytesPerPixel,
                                  destinationBytesPerPixel, params, progressStep, progressOffset, progressScale);
    });
}

// Ends a device chain. The kept image is copied to hostImage if it is a result not yet read back,
// no newer host image is to be sent, and its buffer has exactly the size of the image described;
// in all other cases it is dropped without a copy. The buffers are released either way. Passing
// upload as true or a null hostImage therefore means: discard.
void OpenCLManager::settleKeptImage(bool upload, int width, int height, int sourceBytesPerPixel, uint16_t *hostImage)
{
    if (!holdsDeviceImage())
        return;
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(sourceBytesPerPixel, 0);
    cl_mem image = m_keptBuffers[m_inputSlot];
    DeviceSet *set = deviceSet(m_keptMode);
    if (m_devicePending && !upload && image && hostImage && bytes > 0 && m_keptBytes[m_inputSlot] == bytes && set &&
        set->queue) {
        // This read blocks, since the buffer is released right after it and the caller goes on to
        // use the host image.
        m_status = m_cl.clEnqueueReadBuffer(set->queue, image, CL_TRUE, 0, bytes, hostImage, 0, nullptr, nullptr);
        // The host picture is then an earlier step's: whatever runs on it next is not the run
        // the settings ask for, so the run must not be kept.
        if (!checkErr(m_status, "clEnqueueReadBuffer"))
            PP_NoteRunFailure();
    }
    releaseKeptBuffers();
}
