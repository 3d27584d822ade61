// VRQ's private window messages, WM_APP + 42 to + 46. Any program on the same
// desktop can post them as well, so the window acts on one only in the shape
// VRQ posts it, and its handler only while VRQ awaits it; anything else is
// ignored without a box or a line.
#pragma once

#include <cstdint>

// WM_APP + 45: the logo has been decoded and waits to be drawn.
constexpr unsigned kLogoLoadedMessage = 0x8000 + 45;
// WM_APP + 46, posted once at the window's creation: the panel starts once the
// window has been shown and painted, so that neither WebView2 nor the panel
// server delays the first picture.
constexpr unsigned kOpenPanelMessage = 0x8000 + 46;

bool IsPrivateMessage(unsigned message);
// VRQ posts each with wParam 0 and, as lParam, the update result's token (never
// 0), the panel's failed HRESULT (32 bits, the top one set) or 0.
bool HasPostedShape(unsigned message, std::uintptr_t wParam, std::uintptr_t lParam);
