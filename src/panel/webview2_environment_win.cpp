// Windows: loads the WebView2 loader or the installed runtime's client library
// at run time (there is no import library, and Wine has neither).
#include "panel/webview2_environment_win.h"

#include <optional>

#include "base/data_dir.h"
#include "os/environment.h"

namespace {

// The runtime client's own entry point, the one Microsoft's loader calls.
using RuntimeCreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(
    BOOL checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

constexpr int kEvergreenRuntime = 0;

#if defined(__aarch64__)
constexpr wchar_t kRuntimeArchitecture[] = L"arm64";
#elif defined(__x86_64__)
constexpr wchar_t kRuntimeArchitecture[] = L"x64";
#else
constexpr wchar_t kRuntimeArchitecture[] = L"x86";
#endif

// EdgeUpdate client ids of the runtime's channels, most stable first.
constexpr const wchar_t* kChannelClientIds[] = {
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",  // WebView2 Runtime
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // Beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // Dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // Canary
};

CreateCoreWebView2EnvironmentWithOptionsFunction LoaderEntryPoint() {
    const std::wstring besideExecutable = JoinPath(ParentFolder(os::ExecutablePath()), L"WebView2Loader.dll");
    HMODULE loader = LoadLibraryW(besideExecutable.c_str());
    // The system's folders only: the working folder and PATH could plant a loader.
    if (!loader) loader = LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!loader) return nullptr;
    return reinterpret_cast<CreateCoreWebView2EnvironmentWithOptionsFunction>(
        reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
}

// The EBWebView folder an installer recorded for the channel, from the 32-bit view.
std::optional<std::wstring> RuntimeFolder(HKEY root, const wchar_t* clientId) {
    const std::wstring key = std::wstring(L"Software\\Microsoft\\EdgeUpdate\\ClientState\\") + clientId;
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    DWORD bytes = 0;
    if (RegGetValueW(root, key.c_str(), L"EBWebView", flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes < 4)
        return std::nullopt;
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), L"EBWebView", flags, nullptr, folder.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    folder.resize(bytes / sizeof(wchar_t) - 1);  // without the terminating null
    if (folder.empty()) return std::nullopt;
    return folder;
}

// The first installed channel whose client library loads; kept loaded for the
// life of the process, as the environment lives on in it.
RuntimeCreateEnvironmentFunction RuntimeEntryPoint() {
    for (const wchar_t* clientId : kChannelClientIds) {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            const auto folder = RuntimeFolder(root, clientId);
            if (!folder) continue;
            const std::wstring client = JoinPath(JoinPath(JoinPath(*folder, L"EBWebView"), kRuntimeArchitecture),
                                                 L"EmbeddedBrowserWebView.dll");
            HMODULE library = LoadLibraryExW(client.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (!library) continue;
            auto* entry = GetProcAddress(library, "CreateWebViewEnvironmentWithOptionsInternal");
            if (entry) return reinterpret_cast<RuntimeCreateEnvironmentFunction>(reinterpret_cast<void*>(entry));
            FreeLibrary(library);
        }
    }
    return nullptr;
}

}  // namespace

HRESULT StartWebView2Environment(const std::wstring& userDataFolder,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (const auto create = LoaderEntryPoint()) return create(nullptr, userDataFolder.c_str(), nullptr, handler);
    if (const auto create = RuntimeEntryPoint())
        return create(TRUE, kEvergreenRuntime, userDataFolder.c_str(), nullptr, handler);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
