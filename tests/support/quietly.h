#pragma once
// Runs a call with the program's log lines kept out of the test output.

#include <gtest/gtest.h>

#include <type_traits>

namespace qm_test
{

template <typename Call> auto Quietly(Call call)
{
    testing::internal::CaptureStdout();
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        testing::internal::GetCapturedStdout();
    } else {
        auto result = call();
        testing::internal::GetCapturedStdout();
        return result;
    }
}

} // namespace qm_test
