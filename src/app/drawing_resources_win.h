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
    Gdiplus::GpImage* logoImage = nullptr;  // null when logo.png is missing or invalid
};

extern DrawingResources drawing;

constexpr COLORREF kBackgroundColour = RGB(4, 10, 5);
constexpr COLORREF kFieldColour = RGB(12, 28, 19);
constexpr COLORREF kAccentColour = RGB(0, 255, 102);
constexpr COLORREF kFieldTextColour = RGB(195, 240, 207);

void LoadLogo(const std::wstring& path);
void CreateBrushesAndFonts();
void FreeDrawingResources();
