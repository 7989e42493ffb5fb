/*
 * Owns the OpenCL runtime and the objects made from it, from loading the library to releasing them
 * in the destructor. The library has to be loaded before a device can be checked, because device
 * calls go through the resolved table and are refused while m_loaded is false. The device check
 * then gives the engine a memory limit for one mode, where 0 means unusable. Kernel row widths,
 * buffer creation and the clean-up of kept buffers and events serve the kernel runs. Most OpenCL
 * results pass through m_status, which therefore holds the latest recorded one.
 */
#include "opencl/opencl_manager.h"

#include "core/engine_state.h"
#include "core/params.h"

#include <cmath>
#include <cstdio>
#include <cstring>

OpenCLManager *g_OpenCLManager = nullptr;

namespace {

// Prints the bare status, CL_SUCCESS included, whereas checkErr is silent on success. A failing
// call followed by both leaves two lines in the log.
void statusLine(cl_int status)
{
    std::printf("%d\n", static_cast<int>(status));
    std::fflush(stdout);
}

} // namespace

OpenCLManager *OpenCLManager::instance()
{
    if (g_OpenCLManager == nullptr)
        g_OpenCLManager = new OpenCLManager();
    return g_OpenCLManager;
}

void OpenCLManager::releaseInstance()
{
    delete g_OpenCLManager;
    g_OpenCLManager = nullptr;
}

OpenCLManager::OpenCLManager()
{
    // Reserved once to spare reallocation during runs; clear() in releaseEvents keeps the
    // capacity, and a longer run simply grows the vectors.
    m_uploadEvents.reserve(256);
    m_launchEvents.reserve(1024);
}

OpenCLManager::~OpenCLManager()
{
    // Without a complete table the release functions may be null.
    if (!m_loaded)
        return;
    // Kept buffers would outlive their context otherwise.
    releaseKeptBuffers();
    static constexpr const char *contextNames[2] = {"clReleaseContext", "clReleaseContext2"};
    // Index 0 is the processor device and 1 the graphics device, as in deviceSet. Program and
    // queue go before the context they were made in, and a failed release is printed without
    // stopping the rest.
    for (int i = 0; i < 2; ++i) {
        DeviceSet &set = m_devices[i];
        if (set.program)
            checkErr(m_status = m_cl.clReleaseProgram(set.program), "clReleaseProgram");
        if (set.queue)
            checkErr(m_status = m_cl.clReleaseCommandQueue(set.queue), "clReleaseCommandQueue");
        if (set.context)
            checkErr(m_status = m_cl.clReleaseContext(set.context), contextNames[i]);
        set = DeviceSet{};
    }
}

bool OpenCLManager::loadLibrary()
{
    // QLibrary adds the platform's own prefix and suffix, so the same name finds OpenCL.dll or
    // libOpenCL.so.
    m_library.setFileName(QStringLiteral("OpenCL"));
    bool loaded = m_library.load();
    if (!loaded) {
        // Distributions ship the unversioned name only with the development package.
        m_library.setFileNameAndVersion(QStringLiteral("OpenCL"), 1);
        loaded = m_library.load();
    }
    if (!loaded) {
        OpenCLLogLine("OpenCL.dll could not be loaded");
        return false;
    }
    OpenCLLogLine("OpenCL.dll loaded");
    if (!loadEntryPoints([this](const char *name) { return reinterpret_cast<void *>(m_library.resolve(name)); }))
        return false;
    // Not one of the entry points the back end needs; without it the events of a run
    // are merely kept by the runtime.
    m_releaseEvent = reinterpret_cast<cl_int (*)(cl_event)>(m_library.resolve("clReleaseEvent"));
    return true;
}

bool OpenCLManager::loadEntryPoints(const std::function<void *(const char *)> &resolve)
{
    // Starting from an empty table drops addresses of an earlier load. After a failure the entries
    // found so far stay set, so m_loaded, not a single pointer, tells whether the table may be
    // used.
    m_cl = OpenCLEntryPoints{};
    m_loaded = OpenCLResolveEntryPoints(m_cl, resolve);
    return m_loaded;
}

// Any mode other than the processor one maps to the graphics type, so callers must reject unknown
// modes first, as setMaxMemAllocSize does.
cl_device_type OpenCLManager::deviceType(int mode)
{
    return mode == MP_CALCMODE_OPENCL_CPU ? CL_DEVICE_TYPE_CPU : CL_DEVICE_TYPE_GPU;
}

OpenCLManager::DeviceSet *OpenCLManager::deviceSet(int mode)
{
    if (mode == MP_CALCMODE_OPENCL_CPU)
        return &m_devices[0];
    if (mode == MP_CALCMODE_OPENCL_GPU)
        return &m_devices[1];
    return nullptr;
}

int OpenCLManager::setMaxMemAllocSize(int mode)
{
    OpenCLLogSeparator();
    OpenCLLogLine("OpenCLManager::setMaxMemAllocSize");
    if (mode != MP_CALCMODE_OPENCL_CPU && mode != MP_CALCMODE_OPENCL_GPU)
        return -1;
    // The limit is cleared before anything can fail, so each early return below leaves the mode
    // unusable instead of keeping a limit from an earlier check.
    MP_UI_SetMaxMemAllocSize(mode, 0.0);
    const cl_device_type type = deviceType(mode);
    std::printf("Device Type: %d\n", static_cast<int>(type));
    if (!m_loaded)
        return -1;

    cl_uint platformCount = 0;
    OpenCLLogLine("call clGetPlatformIDs(0, NULL, &num_platforms)");
    m_status = m_cl.clGetPlatformIDs(0, nullptr, &platformCount);
    std::printf("%d - num_platforms:%u\n", static_cast<int>(m_status), platformCount);
    if (!checkErr(m_status, "clGetPlatformIDs") || platformCount == 0)
        return -1;

    // Two slots are enough because only platforms[0] is used; platformCount may still report more
    // than two.
    cl_platform_id platforms[2] = {};
    OpenCLLogLine("call clGetPlatformIDs(num_entries, platforms, &num_platforms)");
    m_status = m_cl.clGetPlatformIDs(2, platforms, &platformCount);
    statusLine(m_status);
    if (!checkErr(m_status, "clGetPlatformIDs"))
        return -1;

    cl_device_id devices[2] = {};
    cl_uint deviceCount = 0;
    OpenCLLogLine("call clGetDeviceIDs(platforms[0], device_type, num_entries, devices, &num_devices)");
    m_status = m_cl.clGetDeviceIDs(platforms[0], type, 2, devices, &deviceCount);
    statusLine(m_status);
    // Finding no device of this type is an ordinary outcome, so it ends the check without an error
    // line beyond the printed status.
    if (m_status != CL_SUCCESS || deviceCount == 0)
        return -1;

    cl_bool available = CL_FALSE;
    OpenCLLogLine("call clGetDeviceInfo(devices[0], CL_DEVICE_AVAILABLE , sizeof(available), &available, NULL)");
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_AVAILABLE, sizeof available, &available, nullptr);
    statusLine(m_status);
    if (!checkErr(m_status, "clGetDeviceInfo:CL_DEVICE_AVAILABLE"))
        return -1;

    cl_bool compilerAvailable = CL_FALSE;
    OpenCLLogLine("call clGetDeviceInfo(devices[0], CL_DEVICE_COMPILER_AVAILABLE  , sizeof(compileravailable), "
                  "&compileravailable, NULL)");
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_COMPILER_AVAILABLE, sizeof compilerAvailable,
                                    &compilerAvailable, nullptr);
    statusLine(m_status);
    if (!checkErr(m_status, "clGetDeviceInfo:CL_DEVICE_COMPILER_AVAILABLE "))
        return -1;
    if (!available || !compilerAvailable)
        return 0; // the limit stays 0, so init of this mode fails

    cl_ulong maxAlloc = 0x20000;
    OpenCLLogLine("call clGetDeviceInfo(devices[0], CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(max_mem_alloc_size), "
                  "&max_mem_alloc_size, NULL)");
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof maxAlloc, &maxAlloc, nullptr);
    statusLine(m_status);
    if (!checkErr(m_status, "clGetDeviceInfo:CL_DEVICE_MAX_MEM_ALLOC_SIZE"))
        return -1;

    char version[512] = {};
    size_t versionSize = 0;
    OpenCLLogLine("call clGetDeviceInfo(devices[0], CL_DEVICE_VERSION, sizeof(device_version), device_version, "
                  "&device_version_size_ret)");
    // Passing one byte less than the array keeps its last zero, so strncmp below reads a
    // terminated string.
    m_status = m_cl.clGetDeviceInfo(devices[0], CL_DEVICE_VERSION, sizeof version - 1, version, &versionSize);
    statusLine(m_status);
    if (!checkErr(m_status, "clGetDeviceInfo:CL_DEVICE_VERSION"))
        return -1;

    // Every launch uses a global work offset, which OpenCL 1.0 lacks.
    if (std::strncmp(version, "OpenCL 1.0", 10) == 0) {
        MP_UI_SetMaxMemAllocSize(mode, 0.0);
        return -1;
    }
    // Holds back 131072 bytes of the device's largest single allocation: a device reporting
    // 1073741824 gets a limit of 1073610752.
    MP_UI_SetMaxMemAllocSize(mode, static_cast<double>(maxAlloc) - 131072.0);
    return 0;
}

void OpenCLManager::setPixelPerKernelPack()
{
    OpenCLLogSeparator();
    OpenCLLogLine("Calculating PixelPerKernelPack");
    MP_UI_SetMaxPixelPerKernelPack(8192);
    // Prints the value read back from the engine, so the log shows what is in force and not merely
    // what was requested.
    std::printf("MaxPixelPerKernelPack: %d\n", MP_UI_GetMaxPixelPerKernelPack());
    OpenCLLogSeparator();
}

// Fills a table centred on MP_MAX_KERNEL_HEIGHT, where entry centre + i and entry centre - i both
// hold the width of the row i steps from the middle. Entries beyond the reach stay 0. A reach too
// large for the table leaves all widths 0 and sets lx_max to one more than the maximum.
void OpenCLManager::calcKernelLx(int reach, MP_Params *params)
{
    std::memset(params->lx, 0, sizeof params->lx);
    if (reach > MP_MAX_KERNEL_HEIGHT) {
        params->lx_max = MP_MAX_KERNEL_HEIGHT + 1;
        return;
    }
    // A reach below 1 is raised to 1, which also keeps the division below from dividing by zero.
    const int r = reach < 1 ? 1 : reach;
    const float e = params->kernel_exponent;
    const float inverse = 1.0f / static_cast<float>(r);
    int widest = 0;
    for (int i = 0; i <= r; ++i) {
        // With exponent 1 this is a circle. For r = 4 the values 4, 3.87, 3.46, 2.65 and 0
        // truncate to 4, 3, 3, 2 and 0, and the even ones are raised, giving widths 5, 3, 3, 3, 1
        // and lx_max 5. Odd widths keep a row symmetric about its centre pixel.
        const float v = static_cast<float>(r) *
                        std::pow(1.0f - std::pow(static_cast<float>(i) * inverse, 2.0f / e), e / 2.0f);
        int n = static_cast<int>(v);
        if (n % 2 == 0)
            ++n;
        params->lx[MP_MAX_KERNEL_HEIGHT + i] = static_cast<int16_t>(n);
        params->lx[MP_MAX_KERNEL_HEIGHT - i] = static_cast<int16_t>(n);
        if (n > widest)
            widest = n;
    }
    params->lx_max = static_cast<int16_t>(widest);
}

// Returns null on any failure, but sets error only for exhausted device memory and only if no
// earlier error is recorded. A caller creating several buffers can therefore pass the same
// variable to each call and test it once.
cl_mem OpenCLManager::createBuffer(cl_context context, cl_mem_flags flags, size_t bytes, int &error)
{
    cl_mem buffer = m_cl.clCreateBuffer(context, flags, bytes, nullptr, &m_status);
    if (!checkErr(m_status, "clCreateBuffer")) {
        // Out of device memory fails the run at once; other failures show at first use.
        if (m_status == CL_MEM_OBJECT_ALLOCATION_FAILURE && error == 0)
            error = -1;
        return nullptr;
    }
    return buffer;
}

void OpenCLManager::releaseKeptBuffers()
{
    for (int slot = 0; slot < 2; ++slot) {
        if (m_keptBuffers[slot])
            checkErr(m_status = m_cl.clReleaseMemObject(m_keptBuffers[slot]), "clReleaseMemObject");
        m_keptBuffers[slot] = nullptr;
        m_keptBytes[slot] = 0;
    }
    // The pending flag promises an image in a kept buffer, so it must fall together with the
    // buffers.
    m_devicePending = false;
}

void OpenCLManager::releaseEvents(std::vector<cl_event> &events)
{
    // The events only order the commands of one run; nothing refers to them afterwards.
    if (m_releaseEvent)
        for (cl_event event : events)
            if (event)
                m_releaseEvent(event);
    // The list is emptied even when clReleaseEvent was not found, so the next run does not wait on
    // events of this one.
    events.clear();
}
