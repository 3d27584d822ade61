// Windows: the entry point. Prepares what the whole process shares, runs the
// one main window and frees everything in a fixed order.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>  // gdiplus.h needs it and the lean windows.h leaves it out
#include <gdiplus.h>

#include "app/drawing_resources_win.h"
#include "app/main_window_win.h"
#include "base/data_dir.h"
#include "monitor/ocr_reader.h"
#include "notify/update_results.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;

    Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no debug callback, nothing suppressed
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    InitialiseDataDir();
    CreateBrushesAndFonts();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = drawing.backgroundBrush;
    windowClass.lpszClassName = L"VRQNativeWindow";
    RegisterClassW(&windowClass);

    HWND window = CreateWindowExW(0, L"VRQNativeWindow", L"VRQ - Lirrando | \u00C1rea do Cliente",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 800, 935,
                                  nullptr, nullptr, instance, nullptr);
    // Without a window the message loop would wait forever: end at once instead.
    int exitCode = 1;
    if (window) {
        ShowWindow(window, showCommand);
        UpdateWindow(window);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        exitCode = 0;
    }

    FinishOcrReading();
    DropUpdateResults();
    FreeDrawingResources();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    CoUninitialize();
    return exitCode;
}
