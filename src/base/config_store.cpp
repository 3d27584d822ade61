#include "base/config_store.h"

#include <vector>

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "base/file_within_cap.h"
#include "base/server_address.h"
#include "base/settings.h"
#include "base/text.h"
#include "os/controls.h"
#include "os/data_protection.h"
#include "os/files.h"

namespace {

std::wstring ConfigPath() { return DataDir + L"\\config.txt"; }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::string CheckLine(int control) { return os::IsControlChecked(control) ? "1" : "0"; }

// The new text is written whole beside config.txt and then takes its place in
// one step: a full disk or a kill half way leaves the old settings as they were.
// Empty when it did; else the step that failed and its cause.
std::wstring ReplaceConfigFile(const std::string& bytes) {
    const std::wstring temporary = ConfigPath() + L".tmp";
    const os::FileWrite written = os::WriteFileBytes(temporary, bytes);
    const os::FileWrite replaced = written.done ? os::ReplaceFileWith(ConfigPath(), temporary) : written;
    if (replaced.done) return std::wstring();
    os::RemoveFile(temporary);
    return (written.done ? L"Falha ao substituir config.txt. " : L"Falha ao gravar config.txt.tmp. ") +
           SystemErrorCause(replaced.error);
}

}  // namespace

bool IsValidRestartTime(const std::wstring& text) {
    if (text.empty()) return true;
    if (text.size() != 5 || text[2] != L':') return false;
    if (!IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4])) return false;
    const int hours = (text[0] - L'0') * 10 + (text[1] - L'0');
    const int minutes = (text[3] - L'0') * 10 + (text[4] - L'0');
    return hours <= 23 && minutes <= 59;
}

std::optional<std::string> ProtectWebhook(const std::wstring& webhook) {
    if (webhook.empty()) return std::string();
    const auto blob = os::ProtectForUser(ToUtf8(webhook));
    if (!blob) return std::nullopt;
    const std::wstring text = os::EncodeBase64(*blob);
    if (text.empty()) return std::nullopt;
    return ToLatin1(text);
}

std::wstring UnprotectWebhook(const std::string& line) {
    if (line.empty()) return std::wstring();
    const auto blob = os::DecodeBase64(FromLatin1(line));
    if (blob) {
        if (const auto plain = os::UnprotectForUser(*blob)) return FromUtf8(*plain);
    }
    return FromLatin1(line);
}

void LoadConfiguration() {
    const auto bytes = ReadFileWithinCap(ConfigPath(), kConfigFileCap, L"%APPDATA%\\VRQ\\config.txt");
    if (!bytes) return;
    // One line per setting; whatever follows is never read.
    std::vector<std::string_view> lines;
    const TextFileLines read(*bytes);
    for (auto at = read.begin(); at != read.end() && lines.size() < std::size(kSettings); ++at)
        lines.push_back(*at);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int control = kSettings[i].control;
        switch (kSettings[i].kind) {
            case SettingKind::Address: os::SetControlText(control, NormaliseServerAddress(FromLatin1(line))); break;
            case SettingKind::RestartTime: os::SetControlText(control, FromLatin1(line)); break;
            case SettingKind::Check: os::SetControlChecked(control, line == "1"); break;
            case SettingKind::Webhook: os::SetControlText(control, UnprotectWebhook(std::string(line))); break;
        }
    }
}

void SaveConfiguration() {
    for (const Setting& setting : kSettings) {
        if (setting.kind == SettingKind::RestartTime &&
            !IsValidRestartTime(TrimText(os::ReadControlText(setting.control)))) {
            LogActivity(L"Horario invalido. Utilize HH:MM (00:00 ate 23:59).");
            return;
        }
    }
    bool complete = true;
    std::string file;
    for (const Setting& setting : kSettings) {
        switch (setting.kind) {
            case SettingKind::Address: {
                // The line is single-byte: an address it cannot hold would come back
                // as "?" and no longer be the player's server, so the old file is kept.
                const std::wstring address = ReadServerAddress();
                complete = complete && FitsLatin1(address);
                file += ToLatin1(address);
                break;
            }
            case SettingKind::RestartTime: file += ToLatin1(TrimText(os::ReadControlText(setting.control))); break;
            case SettingKind::Check: file += CheckLine(setting.control); break;
            case SettingKind::Webhook: {
                // Without its protected form the webhook would be lost or stored in
                // the clear: keep the old file instead.
                const auto protectedForm = ProtectWebhook(TrimText(os::ReadControlText(setting.control)));
                complete = complete && protectedForm.has_value();
                file += protectedForm.value_or(std::string());
                break;
            }
        }
        file += "\r\n";
    }
    if (!complete) {
        LogActivity(L"Erro ao salvar configuracao.");
        return;
    }
    if (const std::wstring failure = ReplaceConfigFile(file); !failure.empty()) {
        LogActivity(L"Erro ao salvar configuracao. " + failure);
        return;
    }
    LogActivity(L"Configuracao salva somente neste computador.");
}
