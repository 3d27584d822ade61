// Windows: GDI brushes and fonts, and the GDI+ logo image.
#include "app/drawing_resources_win.h"

#include <objidl.h>  // gdiplus.h needs it and the lean windows.h leaves it out
#include <gdiplus.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "app/private_messages.h"

DrawingResources drawing;

namespace {

HFONT CreateUiFont(int height, int weight, const wchar_t* face) {
    // A negative height asks for the height of the characters; a positive one would include the
    // internal leading and give smaller text.
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// The worker's result, taken by the window's thread.
std::atomic<Gdiplus::GpImage*> loadedLogo{nullptr};
// Must be joined before the process ends: destroying a std::thread that is still joinable calls
// std::terminate.
std::thread logoLoader;

Gdiplus::GpImage* DecodeLogo(const std::wstring& path) {
    Gdiplus::GpImage* image = nullptr;
    if (Gdiplus::DllExports::GdipLoadImageFromFile(path.c_str(), &image) == Gdiplus::Ok) return image;
    if (image) Gdiplus::DllExports::GdipDisposeImage(image);
    return nullptr;
}

}  // namespace

void StartLogoLoad(const std::wstring& path, HWND window) {
    try {
        // Path and window are copied, since the worker goes on after StartLogoLoad has returned.
        logoLoader = std::thread([path, window] {
            // Stored before the message is posted, so the window finds the logo when it asks
            // LoadedLogoWaits. A failed decode posts too, but leaves null there and nothing is
            // redrawn.
            loadedLogo = DecodeLogo(path);
            PostMessageW(window, kLogoLoadedMessage, 0, 0);
        });
    } catch (const std::system_error&) {
        // This runs on the window's own thread, so it may fill drawing directly, and the first
        // paint finds the logo there.
        drawing.logoImage = DecodeLogo(path);
    }
}

void TakeLoadedLogo() {
    // The exchange leaves null behind, so the image changes owner once; a null result does not
    // overwrite a logo taken earlier.
    if (Gdiplus::GpImage* image = loadedLogo.exchange(nullptr)) drawing.logoImage = image;
}

bool LoadedLogoWaits() { return loadedLogo.load() != nullptr; }

void CreateBrushesAndFonts() {
    drawing.backgroundBrush = CreateSolidBrush(kBackgroundColour);
    drawing.fieldBrush = CreateSolidBrush(kFieldColour);
    drawing.bodyFont = CreateUiFont(18, 500, L"Segoe UI");
    drawing.titleFont = CreateUiFont(30, FW_BOLD, L"Segoe UI");
    drawing.logFont = CreateUiFont(15, FW_NORMAL, L"Consolas");
}

void FreeDrawingResources() {
    // The worker must finish first, or it could store an image after the last take. TakeLoadedLogo
    // then collects one that was never painted, so that it is disposed of as well. GDI+ must still
    // be running here.
    if (logoLoader.joinable()) logoLoader.join();
    TakeLoadedLogo();
    if (drawing.logoImage) Gdiplus::DllExports::GdipDisposeImage(drawing.logoImage);
    DeleteObject(drawing.bodyFont);
    DeleteObject(drawing.titleFont);
    DeleteObject(drawing.logFont);
    DeleteObject(drawing.backgroundBrush);
    DeleteObject(drawing.fieldBrush);
    drawing = DrawingResources{};
}
