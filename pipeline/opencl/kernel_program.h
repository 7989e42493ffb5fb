#pragma once
// The kernel program: the OpenCL C source carried as the resource ":/kernels/MP_calc.cl"
// and the block of host definitions put in front of it before the build. The definitions
// switch on every layer-blend mode and the geometry masks and leave out the kernels that
// run on the processor only, so the built program holds exactly the kernels that may run
// on a device.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Names defined in front of the source, in the order they are put there (each line goes
// in front of everything before it, so the finished text starts with the last name).
QStringList OpenCLHostDefinitionNames();

// The finished block of "#define NAME \r\n" lines.
QString OpenCLHostDefinitions();

// The kernel source resource as text; empty when the resource is missing.
QString OpenCLKernelSource();

// The kernel source with the kernels the host definitions leave out put back in (each
// guard lifted by an #undef in front): for tests and measurements that hold every kernel
// of the source against its processor entry. The feature switches stay as they are.
QString OpenCLKernelSourceWithEveryKernel();

// Host definitions followed by the source, as the 8-bit text handed to the compiler.
QByteArray OpenCLProgramText(const QString &source);

// Build options of every kernel program.
inline constexpr const char *OPENCL_BUILD_OPTIONS = "-cl-mad-enable";
