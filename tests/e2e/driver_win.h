// Drives a real vrq.exe from another process: starts it with its own data folder,
// finds its window and controls, reads and sets them, clicks, answers message
// boxes and closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// vrq.exe named by VRQ_EXE (a Unix path under Wine becomes a Z: path): a copy
// beside the WebView2 stand-in, whose panel never finishes starting unless the
// test gives it a script.
std::wstring VrqExecutable();

struct ChildInfo {
    HWND handle;
    int id;
    std::wstring className;
    std::wstring text;
    LONG style;
    RECT rect;  // client coordinates of the main window
};

class VrqProcess {
public:
    ~VrqProcess();

    // Starts vrq.exe (by default the one of VRQ_EXE) with VRQ_DATA_DIR set to
    // dataDir (unset when dataDir is null) and waits for its window. False when
    // it does not appear.
    bool Start(const wchar_t* dataDir, const std::wstring& executable = VrqExecutable());
    // Posts WM_CLOSE and waits for the exit code; -1 when it does not end.
    int Close();
    // Ends the process as a crash or the task manager would; false when it does not end.
    bool Kill();
    bool Running() const;

    HWND Window() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    std::vector<ChildInfo> Children() const;

    std::wstring Text(int id) const;
    void SetText(int id, const std::wstring& text) const;
    bool Checked(int id) const;
    // A click that returns once handled; never for a button that opens a box.
    void Click(int id) const;
    // A click whose handling may open a message box.
    void ClickLater(int id) const;
    // The edit box reports that it lost the focus.
    void LeaveEdit(int id) const;

    // Waits for a message box of this process with the caption; null on time-out.
    HWND WaitForBox(const std::wstring& caption, DWORD timeoutMs = 30000) const;
    // A message box of this process, whatever its caption; null when none is open.
    HWND OpenBox() const;
    std::wstring BoxText(HWND box) const;
    void Answer(HWND box, int buttonId) const;
    // Waits until the window has handled everything sent before.
    void Sync() const;

    RECT WindowRect() const;
    RECT ClientRectOf(int id) const;

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// vrq.exe as built, with no WebView2 beside it.
std::wstring BareVrqExecutable();
// Polls vrq.log until a line carries exactly this message (after its time prefix)
// for the count-th time; false at the time-out.
bool WaitForLogMessage(const std::wstring& logPath, const std::string& message, DWORD timeoutMs, std::size_t count = 1);
// How many lines of vrq.log carry exactly this message.
std::size_t CountLogMessage(const std::wstring& logPath, const std::string& message);
// The lines of a file without their CR LF; empty when it is missing.
std::vector<std::string> ReadLines(const std::wstring& path);
std::string ReadBytes(const std::wstring& path);
