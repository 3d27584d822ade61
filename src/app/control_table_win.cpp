// Windows: the controls of the main window, created from their table.
#include "app/control_table_win.h"

#include "app/drawing_resources_win.h"
#include "app/layout.h"
#include "base/settings.h"
#include "os/main_window_handle_win.h"

namespace {

HFONT FontFor(Font font) {
    switch (font) {
        case Font::Title: return drawing.titleFont;
        case Font::Log: return drawing.logFont;
        case Font::Body: break;
    }
    return drawing.bodyFont;
}

}  // namespace

void CreateControls(HWND window) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    RECT client;
    GetClientRect(window, &client);
    for (const ControlSpec& c : kMainWindowControls) {
        // The table holds sizes, the layout edges: x 414 with width 326 gives a right edge of 740.
        const LayoutRecord design{c.x, c.y, c.x + c.width, c.y + c.height};
        const Placement p = PlaceControl(design, client.right, client.bottom, c.id == LogBox);
        HWND control =
            CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, p.x, p.y, p.width, p.height,
                            window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        if (!control) continue;
        // The window property owns this record from here on. LayoutControls reads it at each
        // resize, and FreeLayoutRecord deletes it when the main window is destroyed.
        SetPropW(control, os::kLayoutProperty, new LayoutRecord(design));
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.font)), TRUE);
    }
    // Runs after the loop because the boxes are found by id and so must exist already.
    for (const Setting& s : kSettings)
        if (s.checkedAtStart) SendDlgItemMessageW(window, s.control, BM_SETCHECK, BST_CHECKED, 0);
}
