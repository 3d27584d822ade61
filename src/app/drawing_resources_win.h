// Windows only: the process-wide brushes, fonts and logo, created at start-up
// and freed at shut-down; the main window only reads them.
#pragma once

#include <windows.h>

#include <string>

namespace Gdiplus {
class GpImage;
}

struct DrawingResources {
    HBRUSH backgroundBrush = nullptr;
    HBRUSH fieldBrush = nullptr;
    HFONT bodyFont = nullptr;
    HFONT titleFont = nullptr;
    HFONT logFont = nullptr;
    Gdiplus::GpImage* logoImage = nullptr;  // null until decoded, and when logo.png is missing or invalid
};

extern DrawingResources drawing;

constexpr COLORREF kBackgroundColour = RGB(4, 10, 5);
constexpr COLORREF kFieldColour = RGB(12, 28, 19);
constexpr COLORREF kAccentColour = RGB(0, 255, 102);
constexpr COLORREF kFieldTextColour = RGB(195, 240, 207);

// Decoding logo.png takes longer than showing the window, so a worker does it
// while the window is created and shown; it then posts kLogoLoadedMessage to
// that window. When no worker can be started the logo is decoded at once.
void StartLogoLoad(const std::wstring& path, HWND window);
// The decoded logo into drawing.logoImage once the worker has finished; the
// window calls it before it draws.
void TakeLoadedLogo();
// A decoded logo waits to be taken: only then does kLogoLoadedMessage mean anything.
bool LoadedLogoWaits();
void CreateBrushesAndFonts();
void FreeDrawingResources();
