#pragma once
// The graphics-card back end of the engine. One object exists (g_OpenCLManager): it loads
// the OpenCL runtime at run time, checks the device and tells the engine how much device
// memory one run may use, builds the kernel source carried as the resource
// ":/kernels/MP_calc.cl", and runs one named operator either as an OpenCL kernel or
// through the engine's CPU dispatcher. It also keeps the per-kernel device choice in
// "kernel.ini".
//
// Two device kinds exist, each with its own calculation mode: the processor device
// (MP_CALCMODE_OPENCL_CPU) and the graphics device (MP_CALCMODE_OPENCL_GPU). Start-up
// prepares only the graphics device; the processor-device paths are complete all the
// same (the tests run them on a processor OpenCL driver).
//
// One calculation's kernel chain at a time: a thread that runs a kernel on a device holds
// the object until its chain ends (the last run reads the image back), so that the device
// image kept between two kernels of a chain is only ever its own. Another thread's run
// waits meanwhile; a run that ends on the processor lets go while the dispatcher works,
// so processor runs of two calculations go side by side. The calculation mode a run
// chooses is recorded for the calculation of the calling thread (MP_CalculationScope),
// never for the program.

#include "opencl/opencl_library.h"

#include <QLibrary>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct MP_Params;

// File name of the separate check program beside the executable; its exit code is 0 only
// when an OpenCL 1.1+ device builds and runs a test kernel.
inline constexpr const char *OPENCL_CHECK_PROGRAM = "quillmere-openclcheck";

class OpenCLManager
{
public:
    // The one object, created on first use and stored in g_OpenCLManager.
    static OpenCLManager *instance();
    // Destroys the object (releasing every OpenCL object it holds); g_OpenCLManager
    // becomes null. A later instance() makes a new, unloaded one.
    static void releaseInstance();

    // Loads the runtime ("OpenCL", else its versioned name) and resolves the 22 entry
    // points; true when all are there.
    bool loadLibrary();
    // The same with the caller's resolver instead of the library (a runtime that lacks
    // an entry point can be imitated this way).
    bool loadEntryPoints(const std::function<void *(const char *)> &resolve);
    bool isLoaded() const { return m_loaded; }

    // Checks the first device of the mode's type (2 processor, 3 graphics) and sets the
    // engine's memory limit of that mode: 0 (the mode is unusable) unless the device is
    // available, has a compiler and is not an OpenCL 1.0 device. Returns 0 or -1.
    int setMaxMemAllocSize(int mode);

    // Makes context, queue and program of the mode from the kernel resource. 0 or -1.
    int init(int mode);
    // The same from the caller's kernel source (host definitions are still put in front).
    int initWithSource(int mode, const QString &source);

    // Runs one operator by kernel name on the device or through the CPU dispatcher; see
    // kernel_runner.cpp. Returns 0 when the device did it, when the operator would not
    // change the image or when the abort flag was set; otherwise the dispatcher's result.
    // `upload`: the device copy kept from the previous run is stale, send the source;
    // `readBack`: copy the result into the destination (a chain of device runs passes
    // false between its runs so that the image stays on the device).
    int runKernel(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                  int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, int progressStep,
                  float progressOffset, float progressScale, bool upload, bool readBack);

    // Runs the kernel on the device of `mode` (2 or 3) and nowhere else, whatever the
    // processor-only rule, the activity query and the memory limits say: as one whole image
    // (with runKernel's upload and read-back flags), or in bands of 500 rows overlapping by
    // the kernel's reach when `banded` is set. The record is completed as runKernel
    // completes it. Returns 0, or the failing step's code (-1 device memory, -6 OpenCL,
    // -2 no buffers); nothing falls back to the processor. For the tests and measurements
    // that hold a kernel against its processor entry.
    int runKernelOnDevice(const char *kernelName, int mode, bool banded, int width, int height, uint16_t *source,
                          uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                          MP_Params *params, bool upload = true, bool readBack = true);

    // Completes an operator's record with the run-time values every run sets (video
    // position, geometry sets in force, curve coefficients, panorama and edge protection,
    // image size, y_offset 0, unit and loop-step multipliers, row widths) and returns the
    // scaled reach R the row widths were made for.
    static int completeRecord(const char *kernelName, int width, int height, MP_Params *params);

    // Kernel choice file; see kernel_choice_file.cpp.
    bool readKernelSwitches();
    void writeKernelSwitches();
    void compareKernelSpeeds();
    bool isCPUFaster(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                     int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, bool upload,
                     bool readBack, double copyTimeMs);
    // The start counter of "kernel.ini" (0..19) as this start left it.
    unsigned startCounter() const { return m_startCounter; }

    // Sets the engine's largest pixel count of one kernel launch to 8192.
    void setPixelPerKernelPack();

    // The device's OpenCL C version text, stored by init; empty before.
    QString getOpenCLVersion() const { return m_openCLVersion; }
    // Status of the most recent OpenCL call.
    cl_int lastStatus() const { return m_status; }
    // Whether the whole-image path holds a device image between chained runs.
    bool holdsDeviceImage() const { return m_keptBuffers[0] != nullptr || m_keptBuffers[1] != nullptr; }

    // Row-width table of the kernel shape for the scaled reach R (the record's
    // kernel_exponent gives the shape).
    static void calcKernelLx(int reach, MP_Params *params);

    OpenCLManager(const OpenCLManager &) = delete;
    OpenCLManager &operator=(const OpenCLManager &) = delete;

    // Holds the device for the calling thread's chain for the lifetime of the object
    // (re-entrant on that thread). Every public entry that touches the device takes one;
    // a caller that runs several chained kernels in a row may take one around them.
    class ChainHold
    {
    public:
        explicit ChainHold(OpenCLManager &manager) : m_Manager(manager) { m_Manager.enterChain(); }
        ~ChainHold() { m_Manager.leaveChain(); }
        ChainHold(const ChainHold &) = delete;
        ChainHold &operator=(const ChainHold &) = delete;

    private:
        OpenCLManager &m_Manager;
    };

private:
    OpenCLManager();
    ~OpenCLManager();

    void enterChain();
    // The hold ends with the outermost one, unless a device image is still kept for the
    // chain, which then goes on holding the device until a run reads it back.
    void leaveChain();
    // Lets go of the device for a processor run of the outermost hold that keeps no
    // device image, and takes it back afterwards.
    template <typename Run> int withoutDevice(Run run);

    struct DeviceSet {
        cl_context context = nullptr;
        cl_command_queue queue = nullptr;
        cl_program program = nullptr;
    };
    // Device objects of mode 2 or 3; null for any other mode.
    DeviceSet *deviceSet(int mode);
    static cl_device_type deviceType(int mode);

    int initialize(int mode, const QString *sourceOverride);

    // The mode a run of the kernel takes (processor, or an OpenCL device the memory limits
    // and the processor-only rule allow), recorded for the calling thread's calculation.
    static int selectMode(const char *kernelName, int width, int height, double bytes);
    int runKernelComplete(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                          int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                          int progressStep, float progressOffset, float progressScale, bool upload, bool readBack,
                          int &mode);
    int runWholeImageOnDevice(const char *kernelName, int mode, int width, int height, uint16_t *source,
                              uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                              MP_Params *params, int progressStep, float progressOffset, float progressScale,
                              bool upload, bool readBack);
    int runBanded(const char *kernelName, int mode, int reach, int width, int height, uint16_t *source,
                  uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                  int progressStep, float progressOffset, float progressScale);
    // Sets the five arguments every operator kernel takes: width, rows, input, output and
    // the parameter record. False (with the error printed) when any of them fails.
    bool setKernelArguments(cl_kernel kernel, int width, int rows, cl_mem input, cl_mem output, cl_mem parameters);
    int enqueueKernelPacks(cl_kernel kernel, int mode, int firstRow, int width, int rows, int pixelBudget,
                           cl_command_queue queue, int progressStep, float progressOffset, float progressScale);
    int runOnProcessor(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                       int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, int progressStep,
                       float progressOffset, float progressScale);

    // Brings the host image in step with the device image a chain left on the device
    // (read back unless the caller sends a fresh one), then drops the kept buffers.
    void settleKeptImage(bool upload, int width, int height, int sourceBytesPerPixel, uint16_t *hostImage);
    void releaseKeptBuffers();
    // Queues a non-blocking read of `bytes` from `buffer` at `offset` into `host`, after
    // every launch of the run. False (with the error printed) when it cannot be queued.
    bool readAfterLaunches(cl_command_queue queue, cl_mem buffer, size_t offset, size_t bytes, void *host);
    // Flushes and finishes the queue; false when either fails.
    bool drainQueue(cl_command_queue queue);
    void releaseEvents(std::vector<cl_event> &events);
    cl_mem createBuffer(cl_context context, cl_mem_flags flags, size_t bytes, int &error);

    cl_int m_status = CL_SUCCESS;
    DeviceSet m_devices[2]; // [0] mode 2, [1] mode 3
    cl_mem m_keptBuffers[2] = {nullptr, nullptr};
    size_t m_keptBytes[2] = {0, 0};
    uint32_t m_inputSlot = 0;
    uint32_t m_outputSlot = 1;
    bool m_devicePending = false; // the kept input slot holds the chain's current image
    int m_keptMode = 0;           // mode whose context made the kept buffers
    std::vector<cl_event> m_uploadEvents;
    std::vector<cl_event> m_launchEvents;
    QString m_openCLVersion;
    QLibrary m_library;
    bool m_loaded = false;
    OpenCLEntryPoints m_cl;
    cl_int (*m_releaseEvent)(cl_event) = nullptr;
    unsigned m_startCounter = 0;

    std::mutex m_chainMutex;
    std::condition_variable m_chainFree;
    std::thread::id m_chainOwner; // default: no thread holds the device
    int m_chainDepth = 0;
};

extern OpenCLManager *g_OpenCLManager;
