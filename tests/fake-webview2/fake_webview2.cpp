// A scripted stand-in for Microsoft's WebView2Loader.dll and the runtime behind
// it, for the Wine tests only. It implements the environment, the controller,
// the web view, its settings and the event arguments VRQ uses, plays a small
// "page" from a script and writes down what the host did.
//
// VRQ_FAKE_WEBVIEW2_SCRIPT names the script; without one the environment is
// requested and never completes (a runtime that is still starting).
// VRQ_FAKE_WEBVIEW2_RECORD names the record, one tab-separated line per event.
// The same library also stands in for an installed runtime's client library
// (EmbeddedBrowserWebView.dll), which has an entry point of its own.
//
// Script lines (fields separated by tabs; in texts \n \r \t \\ are escapes):
//   environment refuse|fail|pending   the request fails at once | completes with
//                                     E_FAIL | never completes (default: ready)
//   controller refuse|fail            the same for the controller
//   webview none                      the controller has no web view
//   settings4 absent                  ICoreWebView2Settings4 is not offered
//   status absent                     NavigationCompletedEventArgs2 is not offered
//   refuse <add_X|Navigate>           that call of the web view fails
//   navigation success|status N|error N   how allowed navigations end
//   page ...                          page actions, played once the first
//                                     navigation has ended (see PlayPageAction)
// Every "page" line is also accepted by the export FakeWebView2Page, which a
// test in the same process calls to act later.
#include <windows.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "os/com/webview2_win.h"

namespace {

// An unset variable gives length 0. For a value that does not fit, the call returns the size it
// needs, which is at least 1024 here, so the unfilled buffer is not used. Unset, empty and too
// long all come back as an empty string; 1023 characters still fit.
std::wstring Variable(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// Opens and closes the file for every line, so a line can be read by the test's process as soon as
// the call returns. Append mode keeps the earlier lines, and binary mode keeps the line end a
// single \n. Without the variable nothing is written.
void Record(const std::wstring& line) {
    const std::wstring path = Variable(L"VRQ_FAKE_WEBVIEW2_RECORD");
    if (path.empty()) return;
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::app);
    out << ToUtf8(line) << "\n";
}

std::wstring Unescape(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const wchar_t next = text[++i];
        out += next == L'n' ? L'\n' : next == L'r' ? L'\r' : next == L't' ? L'\t' : next;
    }
    return out;
}

// Empty fields between tabs are kept, but a tab at the end adds none: "a", tab, tab, "b" gives
// three fields, while "a" and one tab gives one. Lines are split before Unescape runs, so an
// escaped tab stays inside its text.
std::vector<std::wstring> Fields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::wstringstream in(line);
    std::wstring field;
    while (std::getline(in, field, L'\t'))
        fields.push_back(field);
    return fields;
}

// Strings handed out through COM belong to the receiver, who frees them with CoTaskMemFree; that
// is why they are allocated here with its counterpart. The extra character is for the terminator,
// and the result is null when the allocation fails.
wchar_t* CoTaskCopy(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy) wcscpy(copy, text.c_str());
    return copy;
}

// The cast to 64 bits makes the argument match %llx in a 32-bit build as well. The digits are
// lower case and have no 0x in front.
std::wstring Hex(const void* pointer) {
    wchar_t text[32];
    swprintf(text, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(pointer)));
    return text;
}

// The initial values are what happens when the script does not mention a thing: everything is
// offered, nothing is refused, and navigation ends well with status 200.
struct Script {
    std::wstring environment = L"ready";
    std::wstring controller = L"ready";
    bool webView = true;
    bool settings4 = true;
    bool statusArgs = true;
    // Holds names exactly as Add and Navigate look them up, for example add_WebMessageReceived or
    // Navigate. A misspelt name simply refuses nothing.
    std::set<std::wstring> refused;
    BOOL navigationSuccess = TRUE;
    int httpStatus = 200;
    int webError = 0;
    // Whole lines, with the leading "page" and the escapes still in them, because PlayPageAction
    // does the splitting for these and for lines from the export alike.
    std::vector<std::wstring> pageActions;
} script;

void ReadScript() {
    const std::wstring path = Variable(L"VRQ_FAKE_WEBVIEW2_SCRIPT");
    std::ifstream in(path.c_str(), std::ios::binary);
    // An empty name and a file that cannot be opened have the same effect: the request is
    // accepted, but its handler is not called unless complete-environment comes later.
    if (path.empty() || !in) {
        script.environment = L"pending";
        return;
    }
    const std::wstring text =
        FromUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::wstringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        // The file is read in binary, so a script with Windows line ends would otherwise keep a
        // carriage return in its last field and match none of the words compared here.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const auto f = Fields(line);
        // Blank lines and lines with a single field are ignored, which also makes f[1] valid in
        // everything below.
        if (f.size() < 2) continue;
        if (f[0] == L"environment") script.environment = f[1];
        if (f[0] == L"controller") script.controller = f[1];
        // For this line and the next two the second field only has to exist; any word in it
        // switches the feature off.
        if (f[0] == L"webview") script.webView = false;
        if (f[0] == L"settings4") script.settings4 = false;
        if (f[0] == L"status") script.statusArgs = false;
        if (f[0] == L"refuse") script.refused.insert(f[1]);
        // One line sets all three results. "status" with 404 gives success, HTTP 404 and web error
        // 0; "error" with 9 gives no success, HTTP 0 and web error 9; "success" gives success, 200
        // and 0. A missing number falls back to 200 for status and to 0 for error.
        if (f[0] == L"navigation") {
            script.navigationSuccess = f[1] != L"error";
            script.httpStatus = f[1] == L"status" && f.size() > 2 ? std::stoi(f[2]) : f[1] == L"error" ? 0 : 200;
            script.webError = f[1] == L"error" && f.size() > 2 ? std::stoi(f[2]) : 0;
        }
        if (f[0] == L"page") script.pageActions.push_back(line);
    }
}

// Work for later, run one step per message on the thread that asked for the
// environment, the way the runtime calls back through the message loop.
constexpr UINT kStepMessage = WM_APP + 7;
// A window's messages are handled on the thread that created it, which is what brings every step
// back to the host's thread. There is no lock around the pump or the queue, so steps have to be
// added on that thread.
HWND pump = nullptr;
std::deque<std::function<void()>> steps;

// The step runs only when the host's message loop gets to the posted message, so the function that
// asked for it has returned by then. Steps run in the order in which they were added, one message
// for each.
void Later(std::function<void()> step) {
    steps.push_back(std::move(step));
    PostMessageW(pump, kStepMessage, 0, 0);
}

LRESULT CALLBACK PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A step message that finds the queue empty is treated like any foreign message.
    if (message != kStepMessage || steps.empty()) return DefWindowProcW(window, message, wParam, lParam);
    // The step is taken out of the queue before it runs. It may add steps, or the host may open a
    // box whose own message loop enters this function again; that inner call must find the next
    // step at the front, not this one.
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
    return 0;
}

// A message-only window receives posted messages but has no place on the screen and is not a child
// of the host's window, so it does not turn up when a test lists the children.
void CreatePump() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PumpProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VRQFakeWebView2Pump";
    RegisterClassW(&windowClass);
    pump = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

// Reference counting and QueryInterface over a single chain of interfaces.
template <typename Most, typename... Also>
class Unknown : public Most {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The fold compares the id with each interface in Also. One pointer serves them all
        // because they are bases of Most in a line of single inheritance and share the start of
        // its method table. An interface outside that line must not be listed, since its callers
        // would reach the wrong methods.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Most) || ((iid == __uuidof(Also)) || ...)) {
            // Runs for IUnknown too, so a class that overrides Offers has to go on accepting it.
            if (!Offers(iid)) return E_NOINTERFACE;
            *object = static_cast<Most*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The count is copied first because the object, and references_ with it, may be gone after the
    // delete.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    virtual ~Unknown() = default;

protected:
    // Lets a class deny an interface it implements, which is how the script imitates a runtime
    // that lacks the newer ones.
    virtual bool Offers(REFIID) { return true; }

private:
    // Starts at 1 for whoever called new. That reference is either handed on to the caller, as
    // get_Settings does, or given back with Release once the object has been used.
    std::atomic<ULONG> references_{1};
};

// The interfaces are abstract, so each method needs a body before the class can be created. The
// stub fails and leaves the output parameters untouched; a host that starts to use such a method
// needs a real one here.
#define UNUSED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// Only writes down what the host sets. No value is stored and the getters are stubs, so a test
// checks settings through the record.
class Settings final
    : public Unknown<ICoreWebView2Settings4, ICoreWebView2Settings, ICoreWebView2Settings2, ICoreWebView2Settings3> {
public:
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return Put(L"AreDevToolsEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
        return Put(L"AreDefaultContextMenusEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override { return Put(L"AreHostObjectsAllowed", v); }
    HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL v) override {
        return Put(L"IsPasswordAutosaveEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL v) override {
        return Put(L"IsGeneralAutofillEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return Put(L"IsScriptEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override { return Put(L"IsWebMessageEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override {
        return Put(L"AreDefaultScriptDialogsEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return Put(L"IsStatusBarEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override { return Put(L"IsZoomControlEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL v) override {
        return Put(L"IsBuiltInErrorPageEnabled", v);
    }
    // The only setting that is a text. A null pointer is recorded as an empty field, since
    // building a string from null is not allowed.
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR v) override {
        Record(std::wstring(L"setting\tUserAgent\t") + (v ? v : L""));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
        return Put(L"AreBrowserAcceleratorKeysEnabled", v);
    }
    UNUSED(get_IsScriptEnabled, BOOL*)
    UNUSED(get_IsWebMessageEnabled, BOOL*)
    UNUSED(get_AreDefaultScriptDialogsEnabled, BOOL*)
    UNUSED(get_IsStatusBarEnabled, BOOL*)
    UNUSED(get_AreDevToolsEnabled, BOOL*)
    UNUSED(get_AreDefaultContextMenusEnabled, BOOL*)
    UNUSED(get_AreHostObjectsAllowed, BOOL*)
    UNUSED(get_IsZoomControlEnabled, BOOL*)
    UNUSED(get_IsBuiltInErrorPageEnabled, BOOL*)
    UNUSED(get_UserAgent, LPWSTR*)
    UNUSED(get_AreBrowserAcceleratorKeysEnabled, BOOL*)
    UNUSED(get_IsPasswordAutosaveEnabled, BOOL*)
    UNUSED(get_IsGeneralAutofillEnabled, BOOL*)

protected:
    // Without Settings4 the second and third versions are denied as well, which leaves the host
    // with the methods of the first interface.
    bool Offers(REFIID iid) override {
        return script.settings4 || iid == __uuidof(IUnknown) || iid == __uuidof(ICoreWebView2Settings);
    }

private:
    // The value is written as the number the host passed: switching the status bar off with FALSE
    // gives the fields setting, IsStatusBarEnabled and 0.
    static HRESULT Put(const wchar_t* name, BOOL value) {
        Record(std::wstring(L"setting\t") + name + L"\t" + std::to_wstring(value));
        return S_OK;
    }
};

// Carries the address to the host and its decision back. With hasUri false, get_Uri fails and
// gives null, so a test can see what the host does with a navigation whose address it cannot
// learn.
class NavigationStartingArgs final : public Unknown<ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationStartingArgs(bool hasUri, std::wstring uri) : hasUri_(hasUri), uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = hasUri_ ? CoTaskCopy(uri_) : nullptr;
        return hasUri_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        *cancel = cancel_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        // Kept only in this object; StartNavigation reads it through Cancelled once the handler
        // has returned.
        cancel_ = cancel;
        return S_OK;
    }
    UNUSED(get_IsUserInitiated, BOOL*)
    UNUSED(get_IsRedirected, BOOL*)
    UNUSED(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
    UNUSED(get_NavigationId, UINT64*)
    bool Cancelled() const { return cancel_; }

private:
    bool hasUri_;
    std::wstring uri_;
    BOOL cancel_ = FALSE;
};

class NewWindowRequestedArgs final : public Unknown<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowRequestedArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = CoTaskCopy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) override {
        // Only the fact that a view was given is kept, not the pointer, so no reference is taken.
        newWindow_ = newWindow != nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        *handled = handled_;
        return S_OK;
    }
    UNUSED(get_NewWindow, ICoreWebView2**)
    UNUSED(get_IsUserInitiated, BOOL*)
    UNUSED(GetDeferral, ICoreWebView2Deferral**)
    UNUSED(get_WindowFeatures, ICoreWebView2WindowFeatures**)
    std::wstring Outcome() const {
        // For a host that sets Handled to TRUE and supplies no view this gives handled=1, a tab
        // and new-window=none. PlayPageAction puts it at the end of the new-window line.
        return std::wstring(L"handled=") + std::to_wstring(handled_) + L"\tnew-window=" +
               (newWindow_ ? L"given" : L"none");
    }

private:
    std::wstring uri_;
    BOOL handled_ = FALSE;
    bool newWindow_ = false;
};

// Stands for both kinds of page message. The JSON form can be read for either, but reading a
// message that is not a string as text fails with E_INVALIDARG and a null pointer, so the host has
// to check the result before using it.
class WebMessageArgs final : public Unknown<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    WebMessageArgs(std::wstring source, std::wstring json, bool isString, std::wstring text)
        : source_(std::move(source)), json_(std::move(json)), isString_(isString), text_(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
        *value = CoTaskCopy(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
        *value = CoTaskCopy(json_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        *value = isString_ ? CoTaskCopy(text_) : nullptr;
        return isString_ ? S_OK : E_INVALIDARG;
    }

private:
    std::wstring source_, json_;
    bool isString_;
    std::wstring text_;
};

// The newer interface comes first because it derives from the other, and so one object can answer
// for both.
class NavigationCompletedArgs final
    : public Unknown<ICoreWebView2NavigationCompletedEventArgs2, ICoreWebView2NavigationCompletedEventArgs> {
public:
    NavigationCompletedArgs(BOOL success, int webError, int httpStatus)
        : success_(success), webError_(webError), httpStatus_(httpStatus) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) override {
        *isSuccess = success_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        *status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(webError_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override {
        *value = httpStatus_;
        return S_OK;
    }
    UNUSED(get_NavigationId, UINT64*)

protected:
    // Only the interface with the HTTP status is withheld. The host can still read success and the
    // web error through the older one.
    bool Offers(REFIID iid) override {
        return script.statusArgs || iid != __uuidof(ICoreWebView2NavigationCompletedEventArgs2);
    }

private:
    BOOL success_;
    int webError_;
    int httpStatus_;
};

// One handler of each event, as VRQ registers; a second registration replaces the first.
template <typename Handler>
struct Slot {
    // An owned reference, or null while nothing is registered.
    Handler* handler = nullptr;
    // The new handler gets its reference before the old one loses its own. With the same handler
    // in both places the other order could destroy it in between. Passing null empties the slot.
    void Set(Handler* h) {
        if (h) h->AddRef();
        if (handler) handler->Release();
        handler = h;
    }
};

class WebView final : public Unknown<ICoreWebView2> {
public:
    // Each call makes a new object and passes its first reference to the caller. Nothing is lost
    // between two calls, because Settings keeps no values.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        *settings = new Settings();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
        *uri = CoTaskCopy(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        // Recorded before the refusal is checked, so a refused attempt can be seen in the record
        // too.
        Record(std::wstring(L"navigate\t") + uri);
        if (script.refused.count(L"Navigate")) return E_FAIL;
        // The caller's string need not live beyond this call, while the step runs later; hence the
        // copy.
        const std::wstring target = uri;
        // Holds the view until the queued step has run, even if the host lets go of it first. The
        // Release at the end of the step is its counterpart.
        AddRef();
        Later([this, target] {
            StartNavigation(true, target, script.navigationSuccess, script.webError, script.httpStatus);
            // Only the first navigation plays the page; a later Navigate must not repeat it. The
            // flag is set before the actions are queued. Each action is a step of its own, so the
            // host's loop runs between them, and "script done" goes in last.
            if (!pagePlayed_) {
                pagePlayed_ = true;
                for (const auto& action : script.pageActions)
                    Later([this, action] { PlayPageAction(action); });
                Later([] { Record(L"script done"); });
            }
            Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return Add(L"add_NavigationStarting", navigationStarting_, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                      EventRegistrationToken* token) override {
        return Add(L"add_NavigationCompleted", navigationCompleted_, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return Add(L"add_WebMessageReceived", webMessageReceived_, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return Add(L"add_NewWindowRequested", newWindowRequested_, h, token);
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        // Nothing is recorded after the close, so each post-json line is a message that was
        // accepted.
        if (closed_) return E_FAIL;
        Record(std::wstring(L"post-json\t") + json);
        return S_OK;
    }
    // The remove calls are among these stubs, so a handler leaves its slot only through a new
    // registration or through Close.
    UNUSED(NavigateToString, LPCWSTR)
    UNUSED(remove_NavigationStarting, EventRegistrationToken)
    UNUSED(add_ContentLoading, ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*)
    UNUSED(remove_ContentLoading, EventRegistrationToken)
    UNUSED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_SourceChanged, EventRegistrationToken)
    UNUSED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_HistoryChanged, EventRegistrationToken)
    UNUSED(remove_NavigationCompleted, EventRegistrationToken)
    UNUSED(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*)
    UNUSED(remove_FrameNavigationStarting, EventRegistrationToken)
    UNUSED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_FrameNavigationCompleted, EventRegistrationToken)
    UNUSED(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*, EventRegistrationToken*)
    UNUSED(remove_ScriptDialogOpening, EventRegistrationToken)
    UNUSED(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_PermissionRequested, EventRegistrationToken)
    UNUSED(add_ProcessFailed, ICoreWebView2ProcessFailedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_ProcessFailed, EventRegistrationToken)
    UNUSED(AddScriptToExecuteOnDocumentCreated, LPCWSTR,
           ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*)
    UNUSED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    UNUSED(ExecuteScript, LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*)
    UNUSED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
           ICoreWebView2CapturePreviewCompletedHandler*)
    UNUSED(Reload)
    UNUSED(PostWebMessageAsString, LPCWSTR)
    UNUSED(remove_WebMessageReceived, EventRegistrationToken)
    UNUSED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    UNUSED(get_BrowserProcessId, UINT32*)
    UNUSED(get_CanGoBack, BOOL*)
    UNUSED(get_CanGoForward, BOOL*)
    UNUSED(GoBack)
    UNUSED(GoForward)
    UNUSED(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
    UNUSED(Stop)
    UNUSED(remove_NewWindowRequested, EventRegistrationToken)
    UNUSED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_DocumentTitleChanged, EventRegistrationToken)
    UNUSED(get_DocumentTitle, LPWSTR*)
    UNUSED(AddHostObjectToScript, LPCWSTR, VARIANT*)
    UNUSED(RemoveHostObjectFromScript, LPCWSTR)
    UNUSED(OpenDevToolsWindow)
    UNUSED(add_ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
           EventRegistrationToken*)
    UNUSED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    UNUSED(get_ContainsFullScreenElement, BOOL*)
    UNUSED(add_WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_WebResourceRequested, EventRegistrationToken)
    UNUSED(AddWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
    UNUSED(RemoveWebResourceRequestedFilter, const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
    UNUSED(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_WindowCloseRequested, EventRegistrationToken)

    // A closed controller raises no more events.
    void Close() {
        // Set before the handlers are released, because the host may close the view from inside
        // one of its callbacks. The action or navigation in progress then finds the flag when the
        // callback returns.
        closed_ = true;
        navigationStarting_.Set(nullptr);
        newWindowRequested_.Set(nullptr);
        webMessageReceived_.Set(nullptr);
        navigationCompleted_.Set(nullptr);
    }

    // page navigate <uri> | page navigate-without-uri | page new-window <uri>
    // page string <source> <text> | page json <source> <json>
    void PlayPageAction(const std::wstring& line) {
        const auto f = Fields(line);
        // Lines without an action word are skipped, and so are actions still queued when the
        // controller was closed.
        if (f.size() < 2 || closed_) return;
        // Missing fields become empty texts, so a short line still plays, with an empty address or
        // message.
        const std::wstring field2 = f.size() > 2 ? Unescape(f[2]) : L"";
        const std::wstring field3 = f.size() > 3 ? Unescape(f[3]) : L"";
        // Navigations started by the page succeed with status 200 unless the host cancels them.
        // The script's navigation line applies only to the host's own Navigate.
        if (f[1] == L"navigate") StartNavigation(true, field2, TRUE, 0, 200);
        if (f[1] == L"navigate-without-uri") StartNavigation(false, L"", TRUE, 0, 200);
        if (f[1] == L"new-window" && newWindowRequested_.handler) {
            auto* args = new NewWindowRequestedArgs(field2);
            // The host decides during this call, so the outcome is read right after it and before
            // the arguments are released.
            newWindowRequested_.handler->Invoke(this, args);
            Record(L"new-window\t" + field2 + L"\t" + args->Outcome());
            args->Release();
        }
        // Without a registered handler neither of the two record lines is written, so a missing
        // page-message line can also mean that the host was not listening.
        if ((f[1] == L"string" || f[1] == L"json") && webMessageReceived_.handler) {
            const bool isString = f[1] == L"string";
            // For a string the text is the last field and the JSON form is a fixed empty string
            // literal, so a host that reads the JSON of a string message does not get its text.
            // For json the last field is the JSON, and its text form cannot be fetched.
            auto* args = new WebMessageArgs(field2, isString ? L"\"\"" : field3, isString, field3);
            // Written before the call, so whatever the host records inside its callback falls
            // between this line and the handled one.
            Record(L"page-message\t" + f[1] + L"\t" + field2);
            webMessageReceived_.handler->Invoke(this, args);
            // What the host did after this line happened outside its callback.
            Record(L"page-message-handled\t" + f[1]);
            args->Release();
        }
    }

private:
    template <typename Handler>
    HRESULT Add(const wchar_t* name, Slot<Handler>& slot, Handler* handler, EventRegistrationToken* token) {
        // Also written for a refused registration. The name already starts with add_, so the line
        // reads add, a tab and add_WebMessageReceived.
        Record(std::wstring(L"add\t") + name);
        // A refusal leaves the slot and the caller's token as they were.
        if (script.refused.count(name)) return E_FAIL;
        slot.Set(handler);
        // Counts from 1 over all events together, so no two registrations on a view share a token.
        token->value = ++tokens_;
        return S_OK;
    }

    // NavigationStarting, then, unless cancelled, the navigation ends as asked;
    // a cancelled one ends as "operation canceled", as the runtime reports it.
    void StartNavigation(bool hasUri, const std::wstring& uri, BOOL success, int webError, int httpStatus) {
        // A navigation that was queued before the close ends here without a record line.
        if (closed_) return;
        auto* starting = new NavigationStartingArgs(hasUri, uri);
        // Without a handler nobody can cancel, so the navigation is allowed.
        if (navigationStarting_.handler) navigationStarting_.handler->Invoke(this, starting);
        // Read now because the Release that follows may destroy the object.
        const bool cancelled = starting->Cancelled();
        starting->Release();
        Record(L"navigation-starting\t" + (hasUri ? uri : L"(none)") + L"\t" + (cancelled ? L"cancelled" : L"allowed"));
        // A cancelled or failed navigation leaves the earlier address in place, so get_Source goes
        // on naming the last page that was reached.
        if (!cancelled && success) source_ = uri;
        auto* completed = cancelled
                              ? new NavigationCompletedArgs(FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0)
                              : new NavigationCompletedArgs(success, webError, httpStatus);
        // The flag is checked a second time because the starting handler above may have closed the
        // controller.
        if (navigationCompleted_.handler && !closed_) navigationCompleted_.handler->Invoke(this, completed);
        completed->Release();
    }

    Slot<ICoreWebView2NavigationStartingEventHandler> navigationStarting_;
    Slot<ICoreWebView2NewWindowRequestedEventHandler> newWindowRequested_;
    Slot<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived_;
    Slot<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted_;
    INT64 tokens_ = 0;
    // Empty until the first navigation succeeds.
    std::wstring source_;
    bool closed_ = false;
    bool pagePlayed_ = false;
};

// The view that FakeWebView2Page acts on: the one created last, until its controller is closed. It
// is a plain pointer that holds no reference.
WebView* currentWebView = nullptr;

// The page's own window: a child of VRQ's window, hidden until put_IsVisible.
HWND CreateViewWindow(HWND parent) {
    // The window starts with no size and without WS_VISIBLE, so nothing shows until the host sets
    // both. For a second controller the registration fails because the class already exists, and
    // the window is then made from that class.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VRQFakeWebView";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                           windowClass.hInstance, nullptr);
}

class Controller final : public Unknown<ICoreWebView2Controller> {
public:
    // The window is created even if the script takes the web view away, so the host then has a
    // controller with a window but nothing to navigate.
    explicit Controller(HWND parent) : view_(CreateViewWindow(parent)) {
        if (script.webView) {
            webView_ = new WebView();
            currentWebView = webView_;
        }
    }
    ~Controller() override {
        // Gives back only the controller's own reference; a host that still holds the view keeps
        // it alive.
        if (webView_) webView_->Release();
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        Record(L"visible\t" + std::to_wstring(visible));
        // SW_SHOWNA shows the window without activating it, so the active window stays the same.
        if (view_) ShowWindow(view_, visible ? SW_SHOWNA : SW_HIDE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
        // Records the four edges, not the size: a view that fills a client area of 984 by 861
        // gives "0 0 984 861".
        Record(L"bounds\t" + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) +
               L" " + std::to_wstring(r.bottom));
        // MoveWindow wants width and height, so they are worked out from the edges: left 10 and
        // right 110 give a width of 100.
        if (view_) MoveWindow(view_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        Record(L"close");
        // The view drops its handlers before the window is destroyed, so it raises no events for a
        // window that is gone.
        if (webView_) webView_->Close();
        if (currentWebView == webView_) currentWebView = nullptr;
        if (view_) DestroyWindow(view_);
        // With the handle cleared, later calls to show, move or close no longer touch the
        // destroyed window.
        view_ = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override {
        *coreWebView2 = webView_;
        // The answer for a script with "webview none": the output is already null and the call
        // fails.
        if (!webView_) return E_FAIL;
        // The caller gets a reference of its own and has to release it; the controller keeps the
        // first one.
        webView_->AddRef();
        return S_OK;
    }
    UNUSED(get_IsVisible, BOOL*)
    UNUSED(get_Bounds, RECT*)
    UNUSED(get_ZoomFactor, double*)
    UNUSED(put_ZoomFactor, double)
    UNUSED(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_ZoomFactorChanged, EventRegistrationToken)
    UNUSED(SetBoundsAndZoomFactor, RECT, double)
    UNUSED(MoveFocus, COREWEBVIEW2_MOVE_FOCUS_REASON)
    UNUSED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_MoveFocusRequested, EventRegistrationToken)
    UNUSED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_GotFocus, EventRegistrationToken)
    UNUSED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_LostFocus, EventRegistrationToken)
    UNUSED(add_AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*)
    UNUSED(remove_AcceleratorKeyPressed, EventRegistrationToken)
    UNUSED(get_ParentWindow, HWND*)
    UNUSED(put_ParentWindow, HWND)
    UNUSED(NotifyParentWindowPositionChanged)

private:
    HWND view_;
    WebView* webView_ = nullptr;
};

// Holds the reference taken when the environment was requested, until CompleteEnvironment gives it
// back.
ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* pendingEnvironment = nullptr;

class Environment final : public Unknown<ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // Written before the script can refuse, so the record shows the request and its parent
        // window either way.
        Record(L"create-controller\tparent=" + Hex(parent));
        if (script.controller == L"refuse") return E_FAIL;
        // The handler must outlive this call, since it is invoked from a later step; that step
        // releases it at its end.
        handler->AddRef();
        Later([parent, handler] {
            if (script.controller == L"fail") {
                handler->Invoke(E_FAIL, nullptr);
            } else {
                // Created inside the step, on the thread of the message loop, so the page's window
                // belongs to that thread.
                auto* controller = new Controller(parent);
                handler->Invoke(S_OK, controller);
                // Gives back the creator's reference. A host that wants to keep the controller
                // must have added its own during Invoke; otherwise the object is deleted here.
                controller->Release();
            }
            handler->Release();
        });
        return S_OK;
    }
    UNUSED(CreateWebResourceResponse, IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**)
    UNUSED(get_BrowserVersionString, LPWSTR*)
    UNUSED(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
           EventRegistrationToken*)
    UNUSED(remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// Takes over one reference to the handler and releases it, so the caller must own one and must not
// use the handler afterwards. Any word but "fail" leads to an environment.
void CompleteEnvironment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (script.environment == L"fail") {
        handler->Invoke(E_FAIL, nullptr);
    } else {
        auto* environment = new Environment();
        handler->Invoke(S_OK, environment);
        // As with the controller, the environment lives on only if the handler took a reference.
        environment->Release();
    }
    handler->Release();
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                             ICoreWebView2EnvironmentOptions* environmentOptions,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // Comes first because everything below depends on what the script says. The host's process
    // therefore needs the variables and the script file in place before this request.
    ReadScript();
    Record(std::wstring(L"create-environment\tbrowser=") +
           (browserExecutableFolder ? browserExecutableFolder : L"(none)") + L"\tuser-data=" +
           (userDataFolder ? userDataFolder : L"(none)") + L"\toptions=" + (environmentOptions ? L"given" : L"(none)"));
    // Returns before the handler gets a reference, so there is nothing to release and the handler
    // is not invoked.
    if (script.environment == L"refuse") return E_FAIL;
    // Created on the thread that makes the first request and kept for later ones. That thread has
    // to run a message loop, or no step is carried out.
    if (!pump) CreatePump();
    // Released by CompleteEnvironment, whether that runs from the queue or after
    // complete-environment.
    handler->AddRef();
    if (script.environment == L"pending") {
        pendingEnvironment = handler;
    } else {
        Later([handler] { CompleteEnvironment(handler); });
    }
    return S_OK;
}

// The installed runtime's own entry point, as its client library exports it
// to Microsoft's loader; the same environment, recorded under its own name.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL checkRunningInstance, int runtimeType, PCWSTR userDataFolder,
                                                IUnknown* environmentOptions,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // The function called next adds its usual line, so a request through this entry leaves two
    // lines, and the second has browser=(none) because no folder is passed on.
    Record(L"runtime-entry\tcheck=" + std::to_wstring(checkRunningInstance) + L"\truntime=" +
           std::to_wstring(runtimeType));
    // The cast is enough because the options are only tested for null and no method of theirs is
    // called.
    return CreateCoreWebView2EnvironmentWithOptions(
        nullptr, userDataFolder, reinterpret_cast<ICoreWebView2EnvironmentOptions*>(environmentOptions), handler);
}

// A page action now ("page ..." line of the script), or "complete-environment"
// for an environment the script kept pending.
extern "C" __declspec(dllexport) void FakeWebView2Page(const wchar_t* line) {
    // Copied because the step runs after this call has returned. The pump must already exist, so
    // an environment has to be requested before the first page action.
    const std::wstring action = line;
    Later([action] {
        if (action == L"complete-environment") {
            // With nothing pending the step ends here, and "page done" is not written.
            if (!pendingEnvironment) return;
            script.environment = L"ready";
            CompleteEnvironment(pendingEnvironment);
            pendingEnvironment = nullptr;
        } else if (currentWebView) {
            // The line needs its leading "page" field, because the action word is read from the
            // second one.
            currentWebView->PlayPageAction(action);
        }
        // Written after the action has been played, so a test can wait for it. It also appears
        // when there is no web view to act on, and so does not prove that anything happened.
        Record(L"page done");
    });
}
