// Windows only: reading what the WebView2 stand-in wrote down, and pointing it
// at its script and record through the environment its host inherits.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

// The record's lines (UTF-8, one event each), oldest first; empty when missing.
inline std::vector<std::string> FakeWebView2Record(const std::wstring& path) {
    std::vector<std::string> lines;
    std::ifstream in(path.c_str(), std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void UseFakeWebView2Files(const std::wstring& script, const std::wstring& record) {
    SetEnvironmentVariableW(L"VRQ_FAKE_WEBVIEW2_SCRIPT", script.c_str());
    SetEnvironmentVariableW(L"VRQ_FAKE_WEBVIEW2_RECORD", record.c_str());
}
