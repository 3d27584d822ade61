// Windows: hosts the WebView2 panel. Creation runs through completion handlers
// on the UI thread; the event handlers lock the panel to its one address and
// hand the page's text messages to the panel commands.
#include "panel/panel_host_win.h"

#include <atomic>

#include "os/com/webview2_win.h"
#include "panel/panel_address.h"
#include "panel/panel_bridge.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_server_start.h"
#include "panel/webview2_environment_win.h"

namespace {

// Longest message the page may send; longer ones are dropped unread.
constexpr std::size_t kMaxPanelMessage = 2048;

std::wstring PanelUrl;
ICoreWebView2Controller* panelController = nullptr;
ICoreWebView2* panelWebView = nullptr;

void ReportPanelFailure(HWND window) { PostMessageW(window, kPanelFailureMessage, 0, 0); }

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

// Hands a new handler to a registration and drops the creator's reference.
template <typename Handler, typename Register>
HRESULT Hand(Handler* handler, Register&& registration) {
    const HRESULT result = registration(handler);
    handler->Release();
    return result;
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
        ReceivePanelMessage(reinterpret_cast<os::WindowHandle>(window_), message);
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
            if (IsWindow(window_)) ReportPanelFailure(window_);
            return S_OK;
        }
        // A navigation the lock cancelled ends as "operation canceled": not a failure.
        COREWEBVIEW2_WEB_ERROR_STATUS error = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        if (!success && IsWindow(window_) && SUCCEEDED(args->get_WebErrorStatus(&error)) &&
            error != COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED)
            ReportPanelFailure(window_);
        return S_OK;
    }

private:
    // 0 where the runtime does not tell the status.
    static int HttpStatus(ICoreWebView2NavigationCompletedEventArgs* args) {
        ICoreWebView2NavigationCompletedEventArgs2* withStatus = nullptr;
        int status = 0;
        if (SUCCEEDED(args->QueryInterface(__uuidof(ICoreWebView2NavigationCompletedEventArgs2),
                                           reinterpret_cast<void**>(&withStatus))) &&
            withStatus) {
            if (FAILED(withStatus->get_HttpStatusCode(&status))) status = 0;
            withStatus->Release();
        }
        return status;
    }

    HWND window_;
};

// Developer tools, context menus, host objects, password saving and autofill
// off; false when the web view has no settings to set.
bool LockDownSettings(ICoreWebView2* webView) {
    ICoreWebView2Settings* settings = nullptr;
    if (FAILED(webView->get_Settings(&settings)) || !settings) return false;
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    ICoreWebView2Settings4* settings4 = nullptr;
    if (SUCCEEDED(settings->QueryInterface(__uuidof(ICoreWebView2Settings4), reinterpret_cast<void**>(&settings4))) &&
        settings4) {
        settings4->put_IsPasswordAutosaveEnabled(FALSE);
        settings4->put_IsGeneralAutofillEnabled(FALSE);
        settings4->Release();
    }
    settings->Release();
    return true;
}

// In this order; the tokens are not kept, as the handlers stay for the panel's life.
bool RegisterPanelHandlers(ICoreWebView2* webView, HWND window) {
    EventRegistrationToken token;
    return SUCCEEDED(Hand(new NavigationStartingHandler(),
                          [&](auto* h) { return webView->add_NavigationStarting(h, &token); })) &&
           SUCCEEDED(Hand(new NewWindowRequestedHandler(),
                          [&](auto* h) { return webView->add_NewWindowRequested(h, &token); })) &&
           SUCCEEDED(Hand(new WebMessageReceivedHandler(window),
                          [&](auto* h) { return webView->add_WebMessageReceived(h, &token); })) &&
           SUCCEEDED(Hand(new NavigationCompletedHandler(window),
                          [&](auto* h) { return webView->add_NavigationCompleted(h, &token); }));
}

// Keeps the controller and its web view; false when it has no web view.
bool KeepController(ICoreWebView2Controller* controller) {
    controller->AddRef();
    if (panelController) panelController->Release();
    panelController = controller;
    if (panelWebView) panelWebView->Release();
    panelWebView = nullptr;
    return SUCCEEDED(controller->get_CoreWebView2(&panelWebView)) && panelWebView;
}

class ControllerCompletedHandler final
    : public ComHandler<ControllerCompletedHandler, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
public:
    explicit ControllerCompletedHandler(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* controller) override {
        if (!IsWindow(window_)) return S_OK;
        if (FAILED(errorCode) || !controller) {
            ReportPanelFailure(window_);
            return S_OK;
        }
        if (!KeepController(controller) || !LockDownSettings(panelWebView)) return GiveUp();
        // The page stays hidden behind the native controls until it reports ready.
        panelController->put_IsVisible(FALSE);
        if (!RegisterPanelHandlers(panelWebView, window_) || FAILED(panelWebView->Navigate(PanelUrl.c_str())))
            return GiveUp();
        ResizePanel(window_);
        return S_OK;
    }

private:
    HRESULT GiveUp() {
        ClosePanel();
        ReportPanelFailure(window_);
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
            ReportPanelFailure(window_);
            return S_OK;
        }
        if (FAILED(Hand(new ControllerCompletedHandler(window_),
                        [&](auto* h) { return environment->CreateCoreWebView2Controller(window_, h); })))
            ReportPanelFailure(window_);
        return S_OK;
    }

private:
    HWND window_;
};

}  // namespace

void openDesktopPanel(HWND window, const std::wstring& userDataFolder) {
    PanelUrl = PanelAddressFor(ReadApiPort());
    EnsurePanelServer(ReadApiPort());
    if (FAILED(Hand(new EnvironmentCompletedHandler(window),
                    [&](auto* h) { return StartWebView2Environment(userDataFolder, h); })))
        ReportPanelFailure(window);
}

void ResizePanel(HWND window) {
    if (!panelController) return;
    RECT client;
    if (GetClientRect(window, &client)) panelController->put_Bounds(client);
}

void ClosePanel() {
    if (panelController) panelController->Close();
    if (panelWebView) panelWebView->Release();
    if (panelController) panelController->Release();
    panelWebView = nullptr;
    panelController = nullptr;
}

void PostPanelJson(const std::wstring& json) {
    if (panelWebView) panelWebView->PostWebMessageAsJson(json.c_str());
}

// A command that ran first may have opened a box during which the window
// closed the panel.
void ShowPanel() {
    if (panelController) panelController->put_IsVisible(TRUE);
}
