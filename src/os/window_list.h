// Top-level windows of the desktop, as plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {

// A window of the system; kNoWindow is none. Windows are never closed through it.
enum class WindowHandle : std::uintptr_t {};
inline constexpr WindowHandle kNoWindow{};

struct ShowState {
    bool visible;
    bool iconic;
};

struct ClientSize {
    int width;
    int height;
};

struct ChildControl {
    std::wstring className;  // read into 80 characters
    std::wstring text;       // read into 1024 characters
};

// Every top-level window into windows, in the system's enumeration order,
// reusing its storage.
void TopLevelWindows(std::vector<WindowHandle>& windows);
// Whether a top-level window is shown and whether it is minimised; neither
// when the window is gone.
ShowState WindowShowState(WindowHandle window);
// The id of the process that owns the window; 0 when the window is gone.
std::uint32_t WindowOwnerProcessId(WindowHandle window);
// The handle still names a window (handles die with their window at any time).
bool WindowExists(WindowHandle window);
std::optional<ClientSize> WindowClientSize(WindowHandle window);
// The null message with the given time-out, blocking the caller and returning
// at once when the window's thread is already considered hung; true on an answer.
bool WindowAnswers(WindowHandle window, std::uint32_t timeoutMs);
// The window's title, read into 512 characters.
std::wstring WindowTitle(WindowHandle window);
// Every descendant window, in the system's enumeration order.
std::vector<ChildControl> DescendantControls(WindowHandle window);

}  // namespace os
