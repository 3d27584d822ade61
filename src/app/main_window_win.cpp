// Windows: the main window procedure. It paints, lays out and draws the buttons,
// and hands commands, VRQ's own messages and timer ticks to the portable
// operations, which decide what they mean.
#include "app/main_window_win.h"

#include <objidl.h>  // gdiplus.h needs it and the lean windows.h leaves it out
#include <gdiplus.h>

#include <utility>

#include "app/control_table_win.h"
#include "app/drawing_resources_win.h"
#include "app/layout.h"
#include "app/private_messages.h"
#include "app/window_commands.h"
#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/data_dir.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_tick.h"
#include "notify/update_check.h"
#include "os/environment.h"
#include "os/main_window_handle_win.h"
#include "os/native_handles_win.h"
#include "panel/panel_bridge.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_failure.h"
#include "panel/panel_host_win.h"
#include "panel/panel_tick.h"

// IsPrivateMessage tests one range from the first of these to the last, so the numbers must stay
// consecutive. The checks also tie the plain numbers of the portable headers to the Windows
// constants.
static_assert(kUpdateResultMessage == WM_APP + 42);
static_assert(kPanelFailureMessage == WM_APP + 43);
static_assert(kPanelCommandMessage == WM_APP + 44);
static_assert(kLogoLoadedMessage == WM_APP + 45);
static_assert(kOpenPanelMessage == WM_APP + 46);
static_assert(kButtonClicked == BN_CLICKED && kEditLostFocus == EN_KILLFOCUS);

namespace {

using os::kLayoutProperty;

constexpr UINT_PTR kMonitorTimer = 1;
constexpr UINT_PTR kPanelTimer = 2;

// kOpenPanelMessage is posted once; any other is someone else's.
bool panelOpenAwaited = false;

// Moves the controls in one batch, so that they change place together instead of one after
// another. Each place is worked out from the stored design rectangle, not from the present
// position, so rounding does not add up over many resizes.
void LayoutControls(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    // A minimised window has an empty client area; laying out for it would scale each width to 0.
    if (client.right <= 0 || client.bottom <= 0) return;
    // 32 is a first estimate; the system enlarges the batch when more windows are added.
    HDWP batch = BeginDeferWindowPos(32);
    // DeferWindowPos returns null when it fails, and the batch is then lost: the loop stops and
    // EndDeferWindowPos must not be called.
    for (HWND child = GetWindow(window, GW_CHILD); child && batch; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto* record = static_cast<const LayoutRecord*>(GetPropW(child, kLayoutProperty));
        // A child without a record was not made by CreateControls and stays where it is.
        if (!record) continue;
        const bool isLogBox = GetDlgCtrlID(child) == LogBox;
        const Placement p = PlaceControl(*record, client.right, client.bottom, isLogBox);
        batch = DeferWindowPos(batch, child, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch) EndDeferWindowPos(batch);
    InvalidateRect(window, nullptr, TRUE);
}

// A child without the property yields null, which delete ignores. TRUE keeps the enumeration going
// to the next child.
BOOL CALLBACK FreeLayoutRecord(HWND child, LPARAM) {
    delete static_cast<LayoutRecord*>(RemovePropW(child, kLayoutProperty));
    return TRUE;
}

// The logo's square, centred at the top of the client area.
RECT LogoRect(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    // A client 780 wide puts the 120-pixel square from 330 to 450.
    const int left = (client.right - 120) / 2;
    return RECT{left, 12, left + 120, 132};
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, drawing.backgroundBrush);
    // Taken before the test below, so a logo decoded before the first paint is drawn at once,
    // without waiting for kLogoLoadedMessage.
    TakeLoadedLogo();
    if (!monitorSession.panelShown && drawing.logoImage) {
        Gdiplus::GpGraphics* graphics = nullptr;
        if (Gdiplus::DllExports::GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
            const RECT logo = LogoRect(window);
            Gdiplus::DllExports::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
            Gdiplus::DllExports::GdipDrawImageRectI(graphics, drawing.logoImage, logo.left, logo.top,
                                                    logo.right - logo.left, logo.bottom - logo.top);
            Gdiplus::DllExports::GdipDeleteGraphics(graphics);
        }
    }
    EndPaint(window, &ps);
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    const bool startStop = item.CtlID == StartStopButton;
    RECT r = item.rcItem;
    HBRUSH face = CreateSolidBrush(startStop ? kAccentColour : kFieldColour);
    FillRect(item.hDC, &r, face);
    // FillRect does not keep the brush; without this each redraw would leak one.
    DeleteObject(face);
    FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    wchar_t text[128];
    const int length = GetWindowTextW(item.hwndItem, text, 128);
    // The button draws itself, so it has to select the font that CreateControls gave it. The old
    // font goes back at the end, because the device context is only lent for this message.
    HGDIOBJ oldFont = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, startStop ? kBackgroundColour : kAccentColour);
    DrawTextW(item.hDC, text, length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(item.hDC, oldFont);
}

// Runs inside CreateWindowExW, before the window is shown. Messages posted from here wait for the
// loop in wWinMain, which starts after ShowWindow and UpdateWindow.
void OnCreate(HWND window) {
    os::SetMainWindowHandle(window);
    StartLogoLoad(JoinPath(ParentFolder(os::ExecutablePath()), L"logo.png"), window);
    CreateControls(window);
    PrepareControlsAndLog();
    SetTimer(window, kMonitorTimer, 250, nullptr);
    SetTimer(window, kPanelTimer, 1500, nullptr);
    SetPanelButtonRunner(RunButtonCommand);
    // Awaited only when the post succeeded. The flag is set in time, since this same thread
    // dispatches the message later.
    panelOpenAwaited = PostMessageW(window, kOpenPanelMessage, 0, 0) != FALSE;
}

void OnDestroy(HWND window) {
    ClosePanel();
    KillTimer(window, kPanelTimer);
    LogActivity(L"VRQ: encerramento normal da janela.");
    // The children still exist while their parent handles WM_DESTROY, so their records can be
    // reached here for the last time.
    EnumChildWindows(window, FreeLayoutRecord, 0);
    KillTimer(window, kMonitorTimer);
    // Makes GetMessageW return 0, which ends the loop in wWinMain and lets it free the shared
    // resources.
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsPrivateMessage(message) && !HasPostedShape(message, wParam, static_cast<std::uintptr_t>(lParam))) return 0;
    switch (message) {
        case WM_CREATE: OnCreate(window); return 0;
        case WM_DESTROY: OnDestroy(window); return 0;
        case WM_SIZE:
            // LogBox is the last entry of the control table, so once it exists the others have had
            // their turn. While the panel is shown the native controls are left alone, but
            // ResizePanel is called either way.
            if (GetDlgItem(window, LogBox) && !monitorSession.panelShown) LayoutControls(window);
            ResizePanel(window);
            return 0;
        case WM_PAINT: Paint(window); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // These limits are for the whole window, frame and title bar included, so the client
            // area can be smaller than 800 by 760.
            info->ptMinTrackSize.x = 800;
            info->ptMinTrackSize.y = 760;
            return 0;
        }
        case WM_DRAWITEM: DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const HWND sender = reinterpret_cast<HWND>(lParam);
            // A command from a menu or accelerator has no sender, and GetDlgItem gives null for an
            // unknown id. Without the first test those two nulls would pass as a match.
            RunControlCommand(id, HIWORD(wParam), sender && sender == GetDlgItem(window, id));
            return 0;
        }
        case WM_TIMER:
            if (wParam == kPanelTimer) {
                PanelTick();
            } else {
                MonitorTick();
            }
            return 0;
        case kUpdateResultMessage: ReceiveUpdateResult(static_cast<std::uintptr_t>(lParam)); return 0;
        case kOpenPanelMessage:
            // The flag is cleared before the panel opens, so a second such message does nothing,
            // even if it arrives during the call.
            if (std::exchange(panelOpenAwaited, false)) openDesktopPanel(window, DataDir + L"\\WebView2");
            return 0;
        case kPanelFailureMessage: ReceivePanelFailure(static_cast<std::uintptr_t>(lParam)); return 0;
        case kLogoLoadedMessage:
            if (LoadedLogoWaits()) {
                const RECT logo = LogoRect(window);
                // Only the logo's square is redrawn, and without erasing, because Paint fills the
                // background itself.
                InvalidateRect(window, &logo, FALSE);
            }
            return 0;
        case kPanelCommandMessage: RunWaitingPanelMessages(os::PortableWindow(window)); return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kFieldTextColour);
            SetBkColor(dc, kFieldColour);
            // The system fills the rest of the control with this brush and does not delete it; it
            // stays owned by drawing and must outlive the window.
            return reinterpret_cast<LRESULT>(drawing.fieldBrush);
        }
        // Read-only edit controls send this message instead of WM_CTLCOLOREDIT, so LogBox gets
        // these colours and not those of the input fields.
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kAccentColour);
            SetBkColor(dc, kBackgroundColour);
            return reinterpret_cast<LRESULT>(drawing.backgroundBrush);
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
