#pragma once

#include <exception>
#include <string>

// The message of the exception `f` throws, or "(no error)" when it returns.
template <typename F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
