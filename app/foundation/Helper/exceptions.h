#pragma once
// The exceptions of the data model. Tool windows catch them as std::exception and show
// GUI::ShowSystemError with the text.

#include <exception>

namespace Helper
{

class CExceptionIOFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "Failure during IO process detected"; }
};

class CExceptionInvalidParameter : public std::exception
{
public:
    const char *what() const noexcept override { return "Invalid parameter detected"; }
};

class CExceptionInvalidImageMetric : public std::exception
{
public:
    const char *what() const noexcept override { return "Invalid image metric detected"; }
};

} // namespace Helper
