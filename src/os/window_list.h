// Top-level windows of the desktop, as plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace os {

using WindowHandle = std::uintptr_t;  // 0: no window

struct TopWindow {
    WindowHandle handle;
    bool visible;
    bool iconic;
    std::uint32_t ownerProcessId;
};

struct ClientSize {
    int width;
    int height;
};

// Every top-level window, in the system's enumeration order.
std::vector<TopWindow> TopLevelWindows();
std::optional<ClientSize> WindowClientSize(WindowHandle window);

}  // namespace os
