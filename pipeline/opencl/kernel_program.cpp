/*
 * Assembles the OpenCL program text and sets up the context, command queue and built program of
 * one calculation mode. The text is a block of #define lines made from the two name tables,
 * followed by the kernel source, either the embedded resource or one a caller hands in. Both
 * public init calls end in initialize, which drops what the mode held, picks a device, logs its
 * limits and then creates the context before the queue and the program, since both are made from
 * it.
 */
#include "opencl/kernel_program.h"

#include "opencl/opencl_manager.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iterator>
#include <vector>

// Outside any namespace, as Qt's resource initialiser requires: the resource lives in a
// static library, whose object file the linker would otherwise drop.
static void initKernelResource()
{
    // The argument is a name, not a string: it must stay the one the resource was compiled under.
    Q_INIT_RESOURCE(kernels);
}

namespace {

constexpr const char *kFeatureSwitches[] = {
    "FEATURE_FILTERLIST_LAYEREFFECT",      "FEATURE_FILTERLIST_LAYEREFFECT_EXT",
    "FEATURE_FILTERLIST_LAYEREFFECT_EXT2", "FEATURE_FILTERLIST_LAYEREFFECT_EXT3",
    "FEATURE_FILTERLIST_LAYEREFFECT_EXT4", "FEATURE_FILTERLIST_LAYEREFFECT_EXT_HSV",
    "FEATURE_FILTERLIST_LAYEREFFECT_EXT_HSL", "FEATURE_FILTERLIST_GEOMETRY",
};

// Kernels kept out of the device program: they run on the processor.
constexpr const char *kDisabledKernels[] = {
    "TMfattal",       "TMmeanlog",        "TMmeanexp",       "TMsigmoid",       "TMmeandiff",     "TMmeanlin",
    "TMgradlum",      "TMconstgradlum",   "TMlummeangrad",   "TMintense",       "RadialBlur",     "DirSharpen",
    "DirBlur",        "Rotate",           "AddReflector",    "WaxPaint",        "LightTuner",     "TiltShift",
    "Focus",          "UHDLumSharpen",    "U2HDLumSharpen",  "HDSharpen",       "Sharpen",        "SkySmooth",
    "ColorSmooth",    "DeNoiseFlatten",   "DeNoiseColor",    "ColorContrast",   "LocalContour",   "BalanceChroma",
    "LocalContrast",  "VeilingGlare",     "ColorPencilPaint", "ColorIntensity", "LocalWhitebalance",
    "DeNoiseVariance", "DeNoiseLumIterHD", "DeNoiseMedian",  "DeNoiseLumUHD",   "DeNoiseLumU2HD", "DeNoiseHD",
    "DeNoiseUHD",     "DeNoiseU2HD",      "Oilpaint",        "ArtworkEnhance",  "ColorEnhance",   "Enhance",
    "Mandelbrot",
};
// Catches an entry dropped from or added to either table: 8 switches and 48 kernels. It checks the
// sum only, so a misspelt name still passes.
static_assert(std::size(kFeatureSwitches) + std::size(kDisabledKernels) == 56);

} // namespace

QStringList OpenCLHostDefinitionNames()
{
    QStringList names;
    for (const char *name : kFeatureSwitches)
        names << QLatin1String(name);
    // The table holds bare names; "Focus" becomes CL_DISABLE_PixelFocus, the same spelling the
    // #undef lines further down must use.
    for (const char *name : kDisabledKernels)
        names << QStringLiteral("CL_DISABLE_Pixel") + QLatin1String(name);
    return names;
}

QString OpenCLHostDefinitions()
{
    QString text;
    // Prepending reverses the list, so the last kernel of the table, Mandelbrot, gives the first
    // line. The defines have no value and can only be tested for being defined.
    for (const QString &name : OpenCLHostDefinitionNames())
        text.prepend(QStringLiteral("#define ") + name + QStringLiteral(" \r\n"));
    return text;
}

QString OpenCLKernelSource()
{
    initKernelResource();
    QFile file(QStringLiteral(":/kernels/MP_calc.cl"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        checkErr(-1, "MP_calc.cl");
        return QString();
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    return stream.readAll();
}

QString OpenCLKernelSourceWithEveryKernel()
{
    QString lifted;
    // These lines cancel the defines only because OpenCLProgramText puts the host definitions in
    // front of the source it is given: a name is defined, undefined again, and only then reached
    // by the kernel code. The feature switches are left as they are.
    for (const char *name : kDisabledKernels)
        lifted += QStringLiteral("#undef CL_DISABLE_Pixel") + QLatin1String(name) + QStringLiteral("\n");
    return lifted + OpenCLKernelSource();
}

QByteArray OpenCLProgramText(const QString &source)
{
    // The code is plain ASCII; only comments could hold other characters.
    return (OpenCLHostDefinitions() + source).toLatin1();
}

int OpenCLManager::init(int mode)
{
    return initialize(mode, nullptr);
}

int OpenCLManager::initWithSource(int mode, const QString &source)
{
    // Passing a pointer keeps an empty source apart from none at all: an empty one given here
    // still replaces the embedded source.
    return initialize(mode, &source);
}

int OpenCLManager::initialize(int mode, const QString *sourceOverride)
{
    const ChainHold hold(*this);
    const double start = MP_GetTimeStamp();
    OpenCLLogSeparator();
    OpenCLLogLine("OpenCLManager::init");
    DeviceSet *set = deviceSet(mode);
    // Leaves before anything is released, so a call turned away here does not disturb what an
    // earlier init of the mode made.
    if (set == nullptr || !m_loaded) {
        std::printf("%d ms - OpenCL Init\n", static_cast<int>(MP_GetElapsedMs(start)));
        return -1;
    }
    OpenCLLogLine(mode == MP_CALCMODE_OPENCL_CPU ? "Initializing OpenCL: CPU" : "Initializing OpenCL: GPU");
    // Stays 0 unless the build at the end fails; the early exits return -1 themselves.
    int result = 0;

    // A second init of the mode replaces what the first one made.
    releaseKeptBuffers();
    // Program and queue go before the context they were made from. Clearing the set afterwards
    // means that the early return below leaves no released handles behind in it.
    if (set->program)
        checkErr(m_status = m_cl.clReleaseProgram(set->program), "clReleaseProgram");
    if (set->queue)
        checkErr(m_status = m_cl.clReleaseCommandQueue(set->queue), "clReleaseCommandQueue");
    if (set->context)
        checkErr(m_status = m_cl.clReleaseContext(set->context), "clReleaseContext");
    *set = DeviceSet{};

    cl_platform_id platforms[2] = {};
    cl_uint platformCount = 0;
    OpenCLLogLine("call clGetPlatformIDs(num_entries, platforms, &num_platforms)");
    checkErr(m_status = m_cl.clGetPlatformIDs(2, platforms, &platformCount), "clGetPlatformIDs");

    for (cl_uint i = 0; i < 5; ++i) {
        char value[512] = {};
        size_t size = 0;
        OpenCLLogLine("call clGetPlatformInfo(platforms[0], 0x0900+i, sizeof(param_value), param_value, "
                      "&param_value_size_ret)");
        checkErr(m_status = m_cl.clGetPlatformInfo(platforms[0], 0x0900 + i, sizeof value - 1, value, &size),
                 "clGetPlatformInfo");
    }

    // Room for two, but everything below works with the first device of the first platform.
    cl_device_id devices[2] = {};
    cl_uint deviceCount = 0;
    OpenCLLogLine("call clGetDeviceIDs(platforms[0], device_type, num_entries, devices, &num_devices)");
    m_status = m_cl.clGetDeviceIDs(platforms[0], deviceType(mode), 2, devices, &deviceCount);
    // Written as a negated comparison, so that a limit that is not a number stops the start just
    // as zero or a negative one does.
    if (!checkErr(m_status, "clGetDeviceIDs") || deviceCount == 0 || !(MP_UI_GetMaxMemAllocSize(mode) > 0.0)) {
        std::printf("%d ms - OpenCL Init\n", static_cast<int>(MP_GetElapsedMs(start)));
        return -1;
    }
    const cl_device_id device = devices[0];

    // Logs and asks for one device property: `call` is the text for the log and `name` the one for
    // checkErr. A query that fails only skips its printed line, and the initialisation goes on.
    auto query = [&](cl_device_info what, const char *call, const char *name, size_t size, void *out) {
        std::printf("call clGetDeviceInfo(devices[0], %s)\n", call);
        return checkErr(m_status = m_cl.clGetDeviceInfo(device, what, size, out, nullptr), name);
    };
    cl_uint computeUnits = 0;
    if (query(CL_DEVICE_MAX_COMPUTE_UNITS, "CL_DEVICE_MAX_COMPUTE_UNITS", "clGetDeviceInfo:CL_DEVICE_MAX_COMPUTE_UNITS",
              sizeof computeUnits, &computeUnits))
        std::printf("Compute units: %u\n", computeUnits);
    cl_uint dimensions = 0;
    if (query(CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, "CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS",
              "clGetDeviceInfo:CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS", sizeof dimensions, &dimensions))
        std::printf("Max. workitem dimensions: %u\n", dimensions);
    // The sizes query returns one size_t per dimension, so the count read just before sets the
    // length: 3 dimensions take 24 bytes where size_t has 8. At least one entry is kept, so that
    // data() points at real storage even for a count of 0.
    std::vector<size_t> itemSizes(dimensions > 0 ? dimensions : 1, 0);
    if (query(CL_DEVICE_MAX_WORK_ITEM_SIZES, "CL_DEVICE_MAX_WORK_ITEM_SIZES",
              "clGetDeviceInfo:CL_DEVICE_MAX_WORK_ITEM_SIZES", itemSizes.size() * sizeof(size_t), itemSizes.data())) {
        std::printf("Max. workitem sizes: ");
        for (size_t i = 0; i < itemSizes.size(); ++i)
            std::printf(i ? "/%zu" : "%zu", itemSizes[i]);
        std::printf("\n");
    }
    size_t groupSize = 1;
    if (query(CL_DEVICE_MAX_WORK_GROUP_SIZE, "CL_DEVICE_MAX_WORK_GROUP_SIZE",
              "clGetDeviceInfo:CL_DEVICE_MAX_WORK_GROUP_SIZE", sizeof groupSize, &groupSize))
        std::printf("Max. workgroup size: %zu\n", groupSize);
    // For the log only; the limit that decided above whether the mode may start came from
    // MP_UI_GetMaxMemAllocSize.
    cl_ulong maxAlloc = 0;
    if (query(CL_DEVICE_MAX_MEM_ALLOC_SIZE, "CL_DEVICE_MAX_MEM_ALLOC_SIZE",
              "clGetDeviceInfo:CL_DEVICE_MAX_MEM_ALLOC_SIZE", sizeof maxAlloc, &maxAlloc))
        std::printf("Max. memory allocsize: %f MB\n", static_cast<double>(static_cast<float>(maxAlloc) / 1048576.0f));
    cl_ulong unused = 0;
    query(CL_DEVICE_GLOBAL_MEM_SIZE, "CL_DEVICE_GLOBAL_MEM_SIZE", "clGetDeviceInfo:CL_DEVICE_GLOBAL_MEM_SIZE",
          sizeof unused, &unused);
    query(CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, "CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE",
          "clGetDeviceInfo:CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE", sizeof unused, &unused);
    query(CL_DEVICE_LOCAL_MEM_SIZE, "CL_DEVICE_LOCAL_MEM_SIZE", "clGetDeviceInfo:CL_DEVICE_LOCAL_MEM_SIZE",
          sizeof unused, &unused);
    // The buffer starts zeroed and its last byte is withheld from the query, so the text stays
    // terminated however long the name is.
    char text[512] = {};
    if (query(CL_DEVICE_NAME, "CL_DEVICE_NAME", "clGetDeviceInfo:CL_DEVICE_NAME", sizeof text - 1, text))
        std::printf("Device: %s\n", text);
    char version[512] = {};
    std::printf("call clGetDeviceInfo(devices[0], CL_DEVICE_OPENCL_C_VERSION)\n");
    m_status = m_cl.clGetDeviceInfo(device, CL_DEVICE_OPENCL_C_VERSION, sizeof version - 1, version, nullptr);
    OpenCLLogLine(version);
    m_openCLVersion = QString::fromLatin1(version);

    OpenCLLogLine("call clCreateContext(context_properties, 1, devices, NULL, NULL, &err)");
    // Name and value pairs closed by a 0; they tie the context to the platform the device was
    // taken from.
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM,
                                                reinterpret_cast<cl_context_properties>(platforms[0]), 0};
    set->context = m_cl.clCreateContext(properties, 1, &device, nullptr, nullptr, &m_status);
    checkErr(m_status, "clCreateContext");

    // Asks for an out-of-order queue first. Only the status for unsupported properties leads to a
    // second attempt, with none set; other errors go straight to the check below, which sees the
    // status of whichever call came last.
    set->queue = m_cl.clCreateCommandQueue(set->context, device, CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE, &m_status);
    if (m_status == CL_INVALID_QUEUE_PROPERTIES) {
        // The runner orders its commands through events and finishes every launch, so
        // an in-order queue works the same.
        OpenCLLogLine(mode == MP_CALCMODE_OPENCL_CPU
                          ? "call clCreateCommandQueue(cpu_context, devices[0], command_queue_properties, &err)"
                          : "call clCreateCommandQueue(gpu_context, devices[0], command_queue_properties, &err)");
        set->queue = m_cl.clCreateCommandQueue(set->context, device, 0, &m_status);
    }
    checkErr(m_status, "clCreateCommandQueue");

    // A caller's source gets the same defines in front as the embedded one. The array has to live
    // until the program is created, because `strings` points into it.
    const QByteArray program = OpenCLProgramText(sourceOverride ? *sourceOverride : OpenCLKernelSource());
    const char *strings[] = {program.constData()};
    const size_t lengths[] = {static_cast<size_t>(program.size()) + 1};
    OpenCLLogLine("Creating program from source");
    OpenCLLogLine("call clCreateProgramWithSource(cpu_context, 1, strings, lengths, &err)");
    set->program = m_cl.clCreateProgramWithSource(set->context, 1, strings, lengths, &m_status);
    checkErr(m_status, "clCreateProgramWithSource");
    // Counted from the start of the function, so the figure includes the device queries and not
    // just this call.
    std::printf("%d ms - clCreateProgramWithSource\n", static_cast<int>(MP_GetElapsedMs(start)));

    if (mode == MP_CALCMODE_OPENCL_GPU)
        std::printf("call clBuildProgram(gpu_program, 1, devices, %s, NULL, NULL )\n", OPENCL_BUILD_OPTIONS);
    // Without a callback the call returns only once the build is over, so its status is final and
    // the build check can follow at once.
    m_status = m_cl.clBuildProgram(set->program, 1, &device, OPENCL_BUILD_OPTIONS, nullptr, nullptr);
    // A mode whose program did not build is not ready, whichever device it is for.
    if (!checkBuildErr(m_cl, m_status, "clBuildProgram", device, set->program))
        result = -1;

    std::printf("%d ms - OpenCL Init\n", static_cast<int>(MP_GetElapsedMs(start)));
    std::fflush(stdout);
    return result;
}
