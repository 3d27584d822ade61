// A fresh folder of the Windows temporary directory, removed with its content.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The process id keeps programs running at the same time apart, and the tick count
        // separates successive folders of one program.
        path_ = std::filesystem::path(base) /
                (L"vrq-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which must not happen
        // in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Only joins the names; nothing is created.
    std::wstring File(const std::wstring& name) const { return (path_ / name).wstring(); }
    std::wstring Path() const { return path_.wstring(); }

private:
    std::filesystem::path path_;
};
