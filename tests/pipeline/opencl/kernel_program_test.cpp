/*
 * Checks the program text handed to the OpenCL compiler: a block of define lines, followed by the
 * unaltered kernel source.
 */
#include "opencl/kernel_program.h"

#include <gtest/gtest.h>

namespace kernel_program_test {

TEST(KernelProgram, HostDefinitionsStartWithTheLastNameAndPrecedeTheSource)
{
    // The split removes only the line breaks, so the expected strings keep their trailing space;
    // skipping empty parts keeps a final line break from adding to the count.
    const QStringList lines = OpenCLHostDefinitions().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 56);
    EXPECT_EQ(lines.first(), QStringLiteral("#define CL_DISABLE_PixelMandelbrot "));
    EXPECT_EQ(lines.last(), QStringLiteral("#define FEATURE_FILTERLIST_LAYEREFFECT "));
    EXPECT_TRUE(lines.contains(QStringLiteral("#define CL_DISABLE_PixelSharpen ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("#define FEATURE_FILTERLIST_GEOMETRY ")));

    const QString source = OpenCLKernelSource();
    ASSERT_FALSE(source.isEmpty()) << "kernel source resource missing";
    EXPECT_TRUE(source.contains(QStringLiteral("typedef struct Params")));
    const QByteArray program = OpenCLProgramText(source);
    EXPECT_TRUE(program.startsWith("#define CL_DISABLE_PixelMandelbrot \r\n"));
    EXPECT_TRUE(program.endsWith(source.toLatin1()));
}

} // namespace kernel_program_test
