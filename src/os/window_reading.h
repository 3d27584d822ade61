// Reading what a window shows, off the user-interface thread: a worker of the
// process's thread pool photographs the window's client area and has the
// system's OCR engine read it.
#pragma once

#include <future>
#include <stop_token>
#include <string>

#include "os/window_list.h"

struct VrqOcrResult {
    std::wstring text;   // as the engine returned it; empty when nothing was read
    std::wstring error;  // why nothing was read; empty when there is nothing to report
    os::WindowHandle window = 0;
};

namespace os {

// Starts the reading of the window on a worker; an empty future (not valid())
// when no worker could be given the work. Once a stop is requested the worker
// cancels the recognition it waits for and ends soon after, with an error.
std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window, std::stop_token stop);

}  // namespace os
