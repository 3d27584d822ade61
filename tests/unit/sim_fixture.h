// A fresh simulated machine for every test, with DataDir in its temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/control_ids.h"
#include "base/data_dir.h"
#include "base/run_history.h"
#include "base/text.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "monitor/log_watcher.h"
#include "monitor/monitor_session.h"
#include "panel/panel_bridge.h"
#include "sim.h"

// The program as it starts, on a fresh simulated machine: every piece of its
// process-wide state back to its beginning, so that a case holds whatever ran
// before it in the same process.
inline void ResetProgram() {
    sim::Reset();
    DataDir = sim::TempFolder();
    monitorSession = MonitorSession{};
    crashRules.clear();
    ClearPhraseBook();
    ForgetReportedRulePatterns();
    ForgetRunHistory();
    SetPanelButtonRunner(nullptr);
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgram(); }

    static std::wstring DataFile(const std::wstring& name) { return DataDir + L"\\" + name; }

    // The messages of LogBox, without their time prefix.
    static std::vector<std::wstring> Messages() {
        std::vector<std::wstring> messages;
        const std::wstring& box = sim::ControlState(LogBox).text;
        std::size_t start = 0;
        while (start < box.size()) {
            const std::size_t end = box.find(L"\r\n", start);
            messages.push_back(box.substr(start + 22, end - start - 22));
            start = end + 2;
        }
        return messages;
    }

    // Lines of a file of DataDir, without their CR LF; empty when the file is missing.
    static std::vector<std::string> FileLines(const std::wstring& name) {
        const auto bytes = sim::FileBytes(DataFile(name));
        std::vector<std::string> lines;
        if (bytes)
            for (std::string_view line : TextFileLines(*bytes))
                lines.emplace_back(line);
        return lines;
    }
};
