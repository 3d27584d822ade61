// A helper program that VRQ starts for itself and that never outlives it.
#pragma once

#include <cstdint>
#include <string>

namespace os {

struct HelperStart {
    bool started;
    std::uint32_t error;  // the system's error code when not started, 0 when started
};

// Starts the program with no window and this process's environment, its
// standard output and error going to outputFile (created anew; the program
// starts without them when the file cannot be created), inside a job object
// that ends it when this process ends, normally, killed or crashed.
HelperStart StartHelperProcess(const std::wstring& program, const std::wstring& outputFile);

}  // namespace os
