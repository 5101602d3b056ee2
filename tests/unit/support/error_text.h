#pragma once
// The message of the error a call raises, so tests compare texts directly.
#include <stdexcept>
#include <string>

namespace velk::test {

// Any standard error's text, or "(no error)".
template <class Call>
std::string errorOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Only a runtime error's text: an out-of-range error escapes and fails the test.
template <class Call>
std::string runtimeErrorOf(Call&& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no runtime error)";
}

}  // namespace velk::test
