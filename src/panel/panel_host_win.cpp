// Windows: hosts the WebView2 panel. Creation runs through completion handlers
// on the UI thread; the event handlers lock the panel to its one address and
// hand the page's text messages to the panel commands.
#include "panel/panel_host_win.h"

#include <wrl/client.h>

#include <atomic>

#include "os/com/webview2_win.h"
#include "os/native_handles_win.h"
#include "panel/panel_address.h"
#include "panel/panel_bridge.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_failure.h"
#include "panel/panel_server_start.h"
#include "panel/webview2_environment_win.h"

namespace {

using Microsoft::WRL::ComPtr;

// Longest message the page may send; longer ones are dropped unread.
constexpr std::size_t kMaxPanelMessage = 2048;

std::wstring PanelUrl;
ComPtr<ICoreWebView2Controller> panelController;
ComPtr<ICoreWebView2> panelWebView;

// The step's own HRESULT, or E_FAIL for a step that failed without one (an
// error page, a missing object), travels with the message.
void ReportFailure(HRESULT failure) { ReportPanelFailure(static_cast<std::uint32_t>(failure)); }

// A step that succeeded but gave no object failed all the same.
HRESULT FailedOrEmpty(HRESULT result, const void* object) {
    if (FAILED(result)) return result;
    return object ? S_OK : E_FAIL;
}

// A WebView2 string out-parameter, freed once read; empty when there is none.
struct CoTaskString {
    LPWSTR text = nullptr;
    ~CoTaskString() { CoTaskMemFree(text); }
    bool Is(const std::wstring& expected) const { return text && expected == text; }
};

// The reference counting shared by the handler objects: the creator holds the
// first reference, the object deletes itself when the last one goes.
template <typename Derived, typename Interface>
class ComHandler : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(Interface)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

// Hands a new handler to a registration; the creator's reference goes with the holder.
template <typename Handler, typename Register>
HRESULT Hand(Handler* handler, Register&& registration) {
    ComPtr<Handler> held;
    held.Attach(handler);
    return registration(held.Get());
}

class NavigationStartingHandler final
    : public ComHandler<NavigationStartingHandler, ICoreWebView2NavigationStartingEventHandler> {
public:
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) override {
        if (!args) return E_INVALIDARG;
        CoTaskString uri;
        if (FAILED(args->get_Uri(&uri.text)) || !uri.Is(PanelUrl)) args->put_Cancel(TRUE);
        return S_OK;
    }
};

class NewWindowRequestedHandler final
    : public ComHandler<NewWindowRequestedHandler, ICoreWebView2NewWindowRequestedEventHandler> {
public:
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) override {
        if (!args) return E_INVALIDARG;
        args->put_Handled(TRUE);  // and no window given: nothing opens
        return S_OK;
    }
};

class WebMessageReceivedHandler final
    : public ComHandler<WebMessageReceivedHandler, ICoreWebView2WebMessageReceivedEventHandler> {
public:
    explicit WebMessageReceivedHandler(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) override {
        if (!args) return E_INVALIDARG;
        CoTaskString source;
        if (FAILED(args->get_Source(&source.text)) || !source.Is(PanelUrl)) return S_OK;
        if (!IsWindow(window_)) return S_OK;
        CoTaskString text;
        if (FAILED(args->TryGetWebMessageAsString(&text.text)) || !text.text) return S_OK;
        const std::wstring message = text.text;
        if (message.size() > kMaxPanelMessage) return S_OK;
        ReceivePanelMessage(os::PortableWindow(window_), message);
        return S_OK;
    }

private:
    HWND window_;
};

class NavigationCompletedHandler final
    : public ComHandler<NavigationCompletedHandler, ICoreWebView2NavigationCompletedEventHandler> {
public:
    explicit NavigationCompletedHandler(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) override {
        if (!args) return E_INVALIDARG;
        BOOL success = FALSE;
        args->get_IsSuccess(&success);
        if (HttpStatus(args) >= 400) {
            if (IsWindow(window_)) ReportFailure(E_FAIL);
            return S_OK;
        }
        // A navigation the lock cancelled ends as "operation canceled": not a failure.
        COREWEBVIEW2_WEB_ERROR_STATUS error = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        if (!success && IsWindow(window_) && SUCCEEDED(args->get_WebErrorStatus(&error)) &&
            error != COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED)
            ReportFailure(E_FAIL);
        return S_OK;
    }

private:
    // 0 where the runtime does not tell the status.
    static int HttpStatus(ICoreWebView2NavigationCompletedEventArgs* args) {
        ComPtr<ICoreWebView2NavigationCompletedEventArgs2> withStatus;
        int status = 0;
        if (SUCCEEDED(args->QueryInterface(__uuidof(ICoreWebView2NavigationCompletedEventArgs2), &withStatus)) &&
            withStatus) {
            if (FAILED(withStatus->get_HttpStatusCode(&status))) status = 0;
        }
        return status;
    }

    HWND window_;
};

// Developer tools, context menus, host objects, password saving and autofill
// off; a failure when the web view has no settings to set.
HRESULT LockDownSettings(ICoreWebView2* webView) {
    ComPtr<ICoreWebView2Settings> settings;
    const HRESULT found = webView->get_Settings(&settings);
    if (FAILED(found) || !settings) return FailedOrEmpty(found, settings.Get());
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    ComPtr<ICoreWebView2Settings4> settings4;
    if (SUCCEEDED(settings->QueryInterface(__uuidof(ICoreWebView2Settings4), &settings4)) && settings4) {
        settings4->put_IsPasswordAutosaveEnabled(FALSE);
        settings4->put_IsGeneralAutofillEnabled(FALSE);
    }
    return S_OK;
}

// In this order, up to the first that fails; the tokens are not kept, as the
// handlers stay for the panel's life.
HRESULT RegisterPanelHandlers(ICoreWebView2* webView, HWND window) {
    EventRegistrationToken token;
    HRESULT result =
        Hand(new NavigationStartingHandler(), [&](auto* h) { return webView->add_NavigationStarting(h, &token); });
    if (SUCCEEDED(result))
        result =
            Hand(new NewWindowRequestedHandler(), [&](auto* h) { return webView->add_NewWindowRequested(h, &token); });
    if (SUCCEEDED(result))
        result = Hand(new WebMessageReceivedHandler(window),
                      [&](auto* h) { return webView->add_WebMessageReceived(h, &token); });
    if (SUCCEEDED(result))
        result = Hand(new NavigationCompletedHandler(window),
                      [&](auto* h) { return webView->add_NavigationCompleted(h, &token); });
    return result;
}

// Keeps the controller and its web view; a failure when it has no web view.
HRESULT KeepController(ICoreWebView2Controller* controller) {
    panelController = controller;
    panelWebView.Reset();
    const HRESULT found = controller->get_CoreWebView2(&panelWebView);
    return FailedOrEmpty(found, panelWebView.Get());
}

class ControllerCompletedHandler final
    : public ComHandler<ControllerCompletedHandler, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
public:
    explicit ControllerCompletedHandler(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* controller) override {
        if (!IsWindow(window_)) return S_OK;
        if (FAILED(errorCode) || !controller) {
            ReportFailure(FailedOrEmpty(errorCode, controller));
            return S_OK;
        }
        HRESULT step = KeepController(controller);
        if (SUCCEEDED(step)) step = LockDownSettings(panelWebView.Get());
        if (FAILED(step)) return GiveUp(step);
        // The page stays hidden behind the native controls until it reports ready.
        panelController->put_IsVisible(FALSE);
        step = RegisterPanelHandlers(panelWebView.Get(), window_);
        if (SUCCEEDED(step)) step = panelWebView->Navigate(PanelUrl.c_str());
        if (FAILED(step)) return GiveUp(step);
        ResizePanel(window_);
        return S_OK;
    }

private:
    HRESULT GiveUp(HRESULT failure) {
        ClosePanel();
        ReportFailure(failure);
        return S_OK;
    }

    HWND window_;
};

class EnvironmentCompletedHandler final
    : public ComHandler<EnvironmentCompletedHandler, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    explicit EnvironmentCompletedHandler(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* environment) override {
        if (!IsWindow(window_)) return S_OK;
        if (FAILED(errorCode) || !environment) {
            ReportFailure(FailedOrEmpty(errorCode, environment));
            return S_OK;
        }
        const HRESULT started = Hand(new ControllerCompletedHandler(window_),
                                     [&](auto* h) { return environment->CreateCoreWebView2Controller(window_, h); });
        if (FAILED(started)) ReportFailure(started);
        return S_OK;
    }

private:
    HWND window_;
};

}  // namespace

void openDesktopPanel(HWND window, const std::wstring& userDataFolder) {
    PanelUrl = PanelAddressFor(ReadApiPort());
    EnsurePanelServer(ReadApiPort());
    const HRESULT started = Hand(new EnvironmentCompletedHandler(window),
                                 [&](auto* h) { return StartWebView2Environment(userDataFolder, h); });
    if (FAILED(started)) ReportFailure(started);
}

void ResizePanel(HWND window) {
    if (!panelController) return;
    RECT client;
    if (GetClientRect(window, &client)) panelController->put_Bounds(client);
}

void ClosePanel() {
    if (panelController) panelController->Close();
    panelWebView.Reset();
    panelController.Reset();
}

void PostPanelJson(const std::wstring& json) {
    if (panelWebView) panelWebView->PostWebMessageAsJson(json.c_str());
}

// A command that ran first may have opened a box during which the window
// closed the panel.
void ShowPanel() {
    if (panelController) panelController->put_IsVisible(TRUE);
}
