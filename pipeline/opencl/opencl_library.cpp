/*
 * Looks up OpenCL functions by name at run time, stores their addresses in a typed table, and
 * provides the printing checks used around calls made through that table. The resolving loop walks
 * one index through both the name array and the switch that picks the table member, so the two
 * must list the functions in the same order. Messages go to standard output and are flushed, and
 * the check functions return true for success.
 */
#include "opencl/opencl_library.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Position is the contract: name i must belong to case i of storeEntry, as clCreateContext does at
// 4. Two swapped names would still compile, but each address would then be called through the
// wrong signature.
constexpr const char *kEntryNames[OPENCL_ENTRY_POINT_COUNT] = {
    "clGetPlatformIDs",      "clGetPlatformInfo",   "clGetDeviceIDs",          "clGetDeviceInfo",
    "clCreateContext",       "clReleaseContext",    "clCreateProgramWithSource", "clBuildProgram",
    "clGetProgramBuildInfo", "clReleaseProgram",    "clCreateCommandQueue",    "clReleaseCommandQueue",
    "clEnqueueWriteBuffer",  "clEnqueueReadBuffer", "clCreateBuffer",          "clReleaseMemObject",
    "clCreateKernel",        "clSetKernelArg",      "clEnqueueNDRangeKernel",  "clReleaseKernel",
    "clFlush",               "clFinish",
};

// Stores a resolved address into the member of the table that belongs to `index`.
template <typename Fn> void store(Fn &slot, void *address)
{
    slot = reinterpret_cast<Fn>(address);
}

void storeEntry(OpenCLEntryPoints &e, int index, void *address)
{
    switch (index) {
    case 0: store(e.clGetPlatformIDs, address); break;
    case 1: store(e.clGetPlatformInfo, address); break;
    case 2: store(e.clGetDeviceIDs, address); break;
    case 3: store(e.clGetDeviceInfo, address); break;
    case 4: store(e.clCreateContext, address); break;
    case 5: store(e.clReleaseContext, address); break;
    case 6: store(e.clCreateProgramWithSource, address); break;
    case 7: store(e.clBuildProgram, address); break;
    case 8: store(e.clGetProgramBuildInfo, address); break;
    case 9: store(e.clReleaseProgram, address); break;
    case 10: store(e.clCreateCommandQueue, address); break;
    case 11: store(e.clReleaseCommandQueue, address); break;
    case 12: store(e.clEnqueueWriteBuffer, address); break;
    case 13: store(e.clEnqueueReadBuffer, address); break;
    case 14: store(e.clCreateBuffer, address); break;
    case 15: store(e.clReleaseMemObject, address); break;
    case 16: store(e.clCreateKernel, address); break;
    case 17: store(e.clSetKernelArg, address); break;
    case 18: store(e.clEnqueueNDRangeKernel, address); break;
    case 19: store(e.clReleaseKernel, address); break;
    case 20: store(e.clFlush, address); break;
    case 21: store(e.clFinish, address); break;
    default: break;
    }
}

} // namespace

void OpenCLLogLine(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void OpenCLLogSeparator()
{
    OpenCLLogLine("_____________________________________________________________");
}

const char *OpenCLEntryPointName(int index)
{
    return index >= 0 && index < OPENCL_ENTRY_POINT_COUNT ? kEntryNames[index] : nullptr;
}

bool OpenCLResolveEntryPoints(OpenCLEntryPoints &entries, const std::function<void *(const char *)> &resolve,
                              bool report)
{
    // If entry 4, clCreateContext, is missing, entries 0 to 3 hold addresses, 4 is null and 5 to
    // 21 keep what the caller passed in, so the table has to start out empty.
    for (int i = 0; i < OPENCL_ENTRY_POINT_COUNT; ++i) {
        // Calling an empty std::function would throw, so an empty resolver counts as one that
        // finds nothing.
        void *address = resolve ? resolve(kEntryNames[i]) : nullptr;
        storeEntry(entries, i, address);
        if (report)
            checkFuncPtr(address, kEntryNames[i]);
        if (address == nullptr)
            return false;
    }
    return true;
}

bool checkFuncPtr(const void *pointer, const char *name)
{
    std::printf("%scheckFuncPtr: %s %p\n", pointer ? "SUCCESS " : "ERROR ", name, pointer);
    std::fflush(stdout);
    return pointer != nullptr;
}

bool checkErr(cl_int status, const char *name)
{
    // Success prints nothing, so a caller can wrap every call without filling the log.
    if (status == CL_SUCCESS)
        return true;
    std::printf("ERROR checkErr: %s (%d)\n", name, static_cast<int>(status));
    std::fflush(stdout);
    return false;
}

bool checkBuildErr(const OpenCLEntryPoints &entries, cl_int status, const char *name, cl_device_id device,
                   cl_program program)
{
    if (status == CL_SUCCESS)
        return true;
    std::printf("ERROR checkBuildErr: %s (%d)\n", name, static_cast<int>(status));
    size_t logSize = 0;
    // The first query asks only for the length of the log. The pointer is tested because a partly
    // resolved table may lack this entry.
    if (entries.clGetProgramBuildInfo &&
        entries.clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &logSize) == CL_SUCCESS) {
        // The extra zero byte keeps the text terminated for printf, even if the second query
        // writes nothing.
        std::vector<char> log(logSize + 1, '\0');
        entries.clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, logSize, log.data(), nullptr);
        std::printf("%s\n", log.data());
    }
    std::fflush(stdout);
    return false;
}
