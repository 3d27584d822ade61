// The Windows half of bench/wine-cpu.sh, run under the same Wine as the programs
// it measures:
//   cpu_driver monitor <vrq.exe> <data folder>
//     starts vrq.exe on that data folder, dismisses the panel's warning, starts
//     monitoring with automatic reconnection through the window as a player does,
//     writes <data folder>\ready once the game has been identified, and closes
//     vrq.exe when <data folder>\stop appears;
//   cpu_driver startup <vrq.exe> <bare_window.exe> <data folder> <runs>
//     starts the two programs alternately, runs times each, and prints the
//     milliseconds from the start of each to its visible main window, then the
//     medians and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "driver_win.h"
#include "test_process_win.h"

namespace {

constexpr DWORD kStepMs = 60000;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Monitor(const std::wstring& vrqExe, const std::wstring& dataDir) {
    VrqProcess vrq;
    if (!vrq.Start(dataDir.c_str(), vrqExe)) {
        std::fprintf(stderr, "vrq.exe showed no window\n");
        return 1;
    }
    // Without WebView2 (as under Wine) the panel's failure is reported in a box.
    if (HWND warning = vrq.WaitForBox(L"VRQ", 15000)) vrq.Answer(warning, IDOK);
    vrq.SetText(ServerEdit, L"cidade.exemplo.com:30120");
    if (!vrq.Checked(AutoReconnectBox)) vrq.Click(AutoReconnectBox);
    vrq.ClickLater(StartStopButton);
    HWND permission = vrq.WaitForBox(L"VRQ - Permissao", kStepMs);
    if (!permission) {
        std::fprintf(stderr, "no confirmation box\n");
        return 1;
    }
    vrq.Answer(permission, IDYES);
    const std::wstring log = dataDir + L"\\vrq.log";
    if (!WaitForLogMessage(log, "Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada.",
                           kStepMs)) {
        std::fprintf(stderr, "the game was not identified\n");
        return 1;
    }
    std::ofstream(std::filesystem::path(dataDir + L"\\ready")) << "monitoring\n";
    while (!Exists(dataDir + L"\\stop"))
        Sleep(250);
    return vrq.Close() == 0 ? 0 : 1;
}

// Milliseconds from CreateProcess to a visible top-level window of that class;
// negative when none appears.
double TimeToVisibleWindow(const std::wstring& exe, const wchar_t* windowClass) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER shown;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // The window is shown before the message loop first waits: poll only after that.
    WaitForInputIdle(process.hProcess, kStepMs);
    bool visible = false;
    const ULONGLONG deadline = GetTickCount64() + kStepMs;
    while (!(visible = VisibleWindowOf(process.dwProcessId, windowClass) != nullptr) && GetTickCount64() < deadline)
        Sleep(1);
    QueryPerformanceCounter(&shown);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, kStepMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!visible) return -1;
    return 1000.0 * static_cast<double>(shown.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Startup(const std::wstring& vrqExe, const std::wstring& bareExe, const std::wstring& dataDir, int runs) {
    SetEnvironmentVariableW(L"VRQ_DATA_DIR", dataDir.c_str());
    std::vector<double> vrq;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        const double v = TimeToVisibleWindow(vrqExe, L"VRQNativeWindow");
        const double b = TimeToVisibleWindow(bareExe, L"VrqBenchBareWindow");
        if (v < 0 || b < 0) {
            std::fprintf(stderr, "a window did not appear\n");
            return 1;
        }
        std::printf("run %d: vrq.exe %.1f ms, bare window %.1f ms\n", i + 1, v, b);
        vrq.push_back(v);
        bare.push_back(b);
    }
    const double v = Median(vrq);
    const double b = Median(bare);
    std::printf("start-up medians: vrq.exe %.1f ms, bare window %.1f ms, ratio %.2f\n", v, b, v / b);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"monitor" && argc == 4) return Monitor(WindowsPath(argv[2]), WindowsPath(argv[3]));
    if (mode == L"startup" && argc == 6)
        return Startup(WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]), _wtoi(argv[5]));
    std::fprintf(stderr,
                 "usage: cpu_driver monitor <vrq.exe> <data folder>\n"
                 "       cpu_driver startup <vrq.exe> <bare_window.exe> <data folder> <runs>\n");
    return 2;
}
