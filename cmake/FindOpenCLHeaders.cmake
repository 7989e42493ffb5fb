# OpenCL is loaded at run time; the build needs its headers only.
find_path(OpenCLHeaders_INCLUDE_DIR CL/cl.h)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCLHeaders DEFAULT_MSG OpenCLHeaders_INCLUDE_DIR)
if(OpenCLHeaders_FOUND AND NOT TARGET OpenCL::Headers)
    add_library(OpenCL::Headers INTERFACE IMPORTED)
    set_target_properties(OpenCL::Headers PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${OpenCLHeaders_INCLUDE_DIR}
        INTERFACE_COMPILE_DEFINITIONS "CL_TARGET_OPENCL_VERSION=120")
endif()
