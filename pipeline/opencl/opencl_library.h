#pragma once
// The OpenCL runtime, loaded at run time: the program has no link-time dependency on it,
// so it starts (and runs everything on the processor) on machines without a driver.
// Every OpenCL call of the program goes through one OpenCLEntryPoints table.

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 110
#endif
#include <CL/cl.h>

#include <functional>

// The 22 entry points the back end uses, in the order they are resolved and tested.
struct OpenCLEntryPoints {
    decltype(&::clGetPlatformIDs) clGetPlatformIDs = nullptr;
    decltype(&::clGetPlatformInfo) clGetPlatformInfo = nullptr;
    decltype(&::clGetDeviceIDs) clGetDeviceIDs = nullptr;
    decltype(&::clGetDeviceInfo) clGetDeviceInfo = nullptr;
    decltype(&::clCreateContext) clCreateContext = nullptr;
    decltype(&::clReleaseContext) clReleaseContext = nullptr;
    decltype(&::clCreateProgramWithSource) clCreateProgramWithSource = nullptr;
    decltype(&::clBuildProgram) clBuildProgram = nullptr;
    decltype(&::clGetProgramBuildInfo) clGetProgramBuildInfo = nullptr;
    decltype(&::clReleaseProgram) clReleaseProgram = nullptr;
    decltype(&::clCreateCommandQueue) clCreateCommandQueue = nullptr;
    decltype(&::clReleaseCommandQueue) clReleaseCommandQueue = nullptr;
    decltype(&::clEnqueueWriteBuffer) clEnqueueWriteBuffer = nullptr;
    decltype(&::clEnqueueReadBuffer) clEnqueueReadBuffer = nullptr;
    decltype(&::clCreateBuffer) clCreateBuffer = nullptr;
    decltype(&::clReleaseMemObject) clReleaseMemObject = nullptr;
    decltype(&::clCreateKernel) clCreateKernel = nullptr;
    decltype(&::clSetKernelArg) clSetKernelArg = nullptr;
    decltype(&::clEnqueueNDRangeKernel) clEnqueueNDRangeKernel = nullptr;
    decltype(&::clReleaseKernel) clReleaseKernel = nullptr;
    decltype(&::clFlush) clFlush = nullptr;
    decltype(&::clFinish) clFinish = nullptr;
};

inline constexpr int OPENCL_ENTRY_POINT_COUNT = 22;

// Name of entry point `index` (0..21) in resolution order, nullptr outside.
const char *OpenCLEntryPointName(int index);

// Resolves the entry points in order through `resolve`, printing one checkFuncPtr line
// per name unless `report` is false; stops at the first one that is missing (the rest
// stay null). Returns true when all 22 were found.
bool OpenCLResolveEntryPoints(OpenCLEntryPoints &entries, const std::function<void *(const char *)> &resolve,
                              bool report = true);

// Prints "SUCCESS " or "ERROR " and "checkFuncPtr: <name> <pointer>"; returns whether
// the pointer is set.
bool checkFuncPtr(const void *pointer, const char *name);

// Prints "ERROR checkErr: <name> (<status>)" for a status other than CL_SUCCESS;
// returns whether the status was CL_SUCCESS.
bool checkErr(cl_int status, const char *name);

// Like checkErr, then prints the build log of the program on the device.
bool checkBuildErr(const OpenCLEntryPoints &entries, cl_int status, const char *name, cl_device_id device,
                   cl_program program);

// One diagnostic line on standard output (flushed, as the start-up log may be read
// while the program runs).
void OpenCLLogLine(const char *text);
// The line of underscores that opens each section of the OpenCL log.
void OpenCLLogSeparator();
