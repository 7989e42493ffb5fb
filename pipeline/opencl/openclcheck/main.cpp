// quillmere-openclcheck: tells the program, by its exit code alone, whether OpenCL may be
// tried. It runs in a process of its own because a broken driver can crash or hang the
// process that loads it. Exit code 0 only when the first device of the wanted type on the
// first platform is OpenCL 1.1 or later and builds and runs a small kernel that relies on
// a global work offset (as every launch of the program does), with the right result.
//
// Usage: quillmere-openclcheck [--device-type gpu|cpu|all] [--verbose]
// The program itself uses graphics devices, hence the default.

#include "opencl/opencl_library.h"

#include <QLibrary>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The values leave the process through main's return, so 0 must stay the success value. The others
// tell where the check stopped; KernelFailed covers everything from creating the context to a
// wrong number in the output.
enum ExitCode {
    Usable = 0,
    NoRuntime = 1,
    MissingEntryPoint = 2,
    NoDevice = 3,
    DeviceUnsuitable = 4,
    KernelFailed = 5,
    BadArguments = 6,
};

// Set by main while it reads the arguments; otherwise it stays false and say() prints nothing.
bool g_verbose = false;

void say(const char *text)
{
    if (g_verbose) {
        std::fputs(text, stderr);
        std::fputc('\n', stderr);
    }
}

// Work item i runs from 16 to 79 and writes slot i - 16, so slot 0 gets 16 * 3 + 1 = 49 and slot
// 63 gets 238. A driver that ignored the offset would leave slots 48 to 63 unwritten.
const char *kCheckSource = "__kernel void quillmere_check(__global int *out)\n"
                           "{\n"
                           "    const int i = (int)get_global_id(0);\n"
                           "    out[i - 16] = i * 3 + 1;\n"
                           "}\n";
constexpr int kItems = 64;
// Must equal the 16 written into the kernel source, since runCheck computes the expected numbers
// from this constant.
constexpr size_t kOffset = 16;

int runCheck(const OpenCLEntryPoints &cl, cl_device_type type)
{
    cl_platform_id platforms[2] = {};
    cl_uint platformCount = 0;
    if (cl.clGetPlatformIDs(2, platforms, &platformCount) != CL_SUCCESS || platformCount == 0) {
        say("no OpenCL platform");
        return NoDevice;
    }
    cl_device_id devices[2] = {};
    // The count may be larger than the two slots offered; only the first entry is used below.
    cl_uint deviceCount = 0;
    if (cl.clGetDeviceIDs(platforms[0], type, 2, devices, &deviceCount) != CL_SUCCESS || deviceCount == 0) {
        say("no device of the wanted type");
        return NoDevice;
    }
    const cl_device_id device = devices[0];
    cl_bool available = CL_FALSE;
    cl_bool compiler = CL_FALSE;
    // The query gets one byte less than the zeroed buffer, so the text stays terminated. A longer
    // version string makes the query fail, and the device counts as unsuitable.
    char version[512] = {};
    if (cl.clGetDeviceInfo(device, CL_DEVICE_AVAILABLE, sizeof available, &available, nullptr) != CL_SUCCESS ||
        cl.clGetDeviceInfo(device, CL_DEVICE_COMPILER_AVAILABLE, sizeof compiler, &compiler, nullptr) != CL_SUCCESS ||
        cl.clGetDeviceInfo(device, CL_DEVICE_VERSION, sizeof version - 1, version, nullptr) != CL_SUCCESS) {
        say("device queries failed");
        return DeviceUnsuitable;
    }
    say(version);
    // Version strings begin with "OpenCL major.minor", so ten characters single out 1.0: "OpenCL
    // 1.2" passes, "OpenCL 1.0" and a text without the prefix do not.
    if (!available || !compiler || std::strncmp(version, "OpenCL 1.0", 10) == 0 ||
        std::strncmp(version, "OpenCL ", 7) != 0) {
        say("device unavailable, without compiler or older than OpenCL 1.1");
        return DeviceUnsuitable;
    }

    // Failure is assumed until the output has been compared, so a failed step below needs no code
    // of its own.
    int result = KernelFailed;
    cl_int status = CL_SUCCESS;
    cl_context context = cl.clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
    // Each object is created only if the one before it exists. A null handle passes down the chain
    // to the releases, which an early return would skip.
    cl_command_queue queue = context ? cl.clCreateCommandQueue(context, device, 0, &status) : nullptr;
    const char *strings[] = {kCheckSource};
    cl_program program = queue ? cl.clCreateProgramWithSource(context, 1, strings, nullptr, &status) : nullptr;
    cl_kernel kernel = nullptr;
    cl_mem buffer = nullptr;
    // Without a callback the build has finished when the call returns, so its result can be tested
    // at once.
    if (program && cl.clBuildProgram(program, 1, &device, "", nullptr, nullptr) == CL_SUCCESS)
        kernel = cl.clCreateKernel(program, "quillmere_check", &status);
    if (kernel)
        buffer = cl.clCreateBuffer(context, CL_MEM_WRITE_ONLY, kItems * sizeof(cl_int), nullptr, &status);
    if (buffer && cl.clSetKernelArg(kernel, 0, sizeof buffer, &buffer) == CL_SUCCESS) {
        const size_t offset = kOffset;
        const size_t global = kItems;
        std::vector<cl_int> values(kItems, -1);
        // The queue runs in order, so the read waits for the kernel without an event, and CL_TRUE
        // makes it block until values is filled.
        if (cl.clEnqueueNDRangeKernel(queue, kernel, 1, &offset, &global, nullptr, 0, nullptr, nullptr) ==
                CL_SUCCESS &&
            cl.clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, kItems * sizeof(cl_int), values.data(), 0, nullptr,
                                   nullptr) == CL_SUCCESS &&
            cl.clFinish(queue) == CL_SUCCESS) {
            result = Usable;
            for (int i = 0; i < kItems; ++i)
                if (values[i] != (i + static_cast<int>(kOffset)) * 3 + 1)
                    result = KernelFailed;
        }
    }
    say(result == Usable ? "test kernel ran correctly" : "test kernel failed");
    // Released in reverse order of creation, each only if it was created.
    if (buffer)
        cl.clReleaseMemObject(buffer);
    if (kernel)
        cl.clReleaseKernel(kernel);
    if (program)
        cl.clReleaseProgram(program);
    if (queue)
        cl.clReleaseCommandQueue(queue);
    if (context)
        cl.clReleaseContext(context);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    cl_device_type type = CL_DEVICE_TYPE_GPU;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            g_verbose = true;
        } else if (arg == "--device-type" && i + 1 < argc) {
            // Reached only when a value follows; a trailing --device-type ends in the usage
            // message.
            const std::string value = argv[++i];
            if (value == "gpu")
                type = CL_DEVICE_TYPE_GPU;
            else if (value == "cpu")
                type = CL_DEVICE_TYPE_CPU;
            else if (value == "all")
                type = CL_DEVICE_TYPE_ALL;
            else
                return BadArguments;
        } else {
            std::fprintf(stderr, "usage: %s [--device-type gpu|cpu|all] [--verbose]\n", argv[0]);
            return BadArguments;
        }
    }

    QLibrary library(QStringLiteral("OpenCL"));
    if (!library.load()) {
        // On Linux the plain name needs the libOpenCL.so link, often installed only with
        // development packages; version 1 asks for libOpenCL.so.1.
        library.setFileNameAndVersion(QStringLiteral("OpenCL"), 1);
        if (!library.load()) {
            say("OpenCL runtime not found");
            return NoRuntime;
        }
    }
    OpenCLEntryPoints cl;
    if (!OpenCLResolveEntryPoints(
            cl, [&library](const char *name) { return reinterpret_cast<void *>(library.resolve(name)); }, g_verbose))
        return MissingEntryPoint;
    return runCheck(cl, type);
}
