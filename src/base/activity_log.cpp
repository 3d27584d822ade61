/*
 * Formats each message into a timestamped entry and sends it to the file and then to the box on
 * screen. LogActivity builds the entry once, so both sinks get the same time and text. The file
 * only grows, while the box is trimmed from its head by the count LogBoxHeadToDrop works out.
 * ClearActivityLog empties both, and an empty DataDir leaves the box as the only sink.
 */
#include "base/activity_log.h"

#include <cwchar>

#include "base/control_ids.h"
#include "base/data_dir.h"
#include "base/one_box.h"
#include "base/text.h"
#include "os/controls.h"
#include "os/dialogs.h"
#include "os/files.h"
#include "os/system_error.h"

namespace {

std::wstring LogFilePath() { return DataDir + L"\\vrq.log"; }

// The box keeps showing new entries in a very long run: its oldest lines
// make room once its capacity is reached. The file keeps everything.
void AppendToLogBox(const std::wstring& entry) {
    std::size_t length = os::EditTextLength(LogBox);
    const std::size_t capacity = os::EditTextLimit(LogBox);
    if (length + entry.size() > capacity) {
        const std::size_t drop = LogBoxHeadToDrop(os::ReadControlText(LogBox), entry.size(), capacity);
        os::ReplaceEditRange(LogBox, 0, drop, L"");
        // The insertion point below is counted from the start of the box, so it has to move back
        // by what was cut.
        length -= drop;
    }
    // An empty range at the end of the text turns the replacement into an append.
    os::ReplaceEditRange(LogBox, length, length, entry);
}

}  // namespace

std::wstring FormatLogPrefix(const os::CivilTime& t) {
    wchar_t buffer[48];
    std::swprintf(buffer, 48, L"[%04d-%02d-%02d %02d:%02d:%02d] ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}

void LogActivity(const std::wstring& message) {
    const std::wstring entry = FormatLogPrefix(os::LocalTime()) + message + L"\r\n";
    // Without a folder the path would be "\vrq.log", at the root of the current drive, so the file
    // is skipped.
    if (!DataDir.empty()) os::AppendFileBytes(LogFilePath(), ToLatin1(entry));
    AppendToLogBox(entry);
}

std::wstring SystemErrorCause(std::uint32_t error) {
    const std::wstring text = TrimText(os::SystemErrorText(error));
    return L"Win32: " + std::to_wstring(error) + (text.empty() ? L"" : L" (" + text + L")");
}

void ClearActivityLog() {
    const std::optional<os::BoxAnswer> answer = ShowOnlyBox(
        L"Apagar os registros exibidos e o arquivo local vrq.log?\n\n"
        L"O monitoramento continuara ativo. Mensagens ja enviadas ao Discord nao serao apagadas.",
        L"VRQ - Confirmar limpeza", os::BoxStyle::QuestionYesNoDefaultNo);
    // No answer, because another box is already open, also counts as a refusal and nothing is
    // cleared.
    if (answer != os::BoxAnswer::Yes) return;
    os::SetControlText(LogBox, L"");
    if (DataDir.empty()) return;
    const os::FileWrite emptied = os::WriteFileBytes(LogFilePath(), "");
    if (!emptied.done) {
        ShowOnlyBox(
            L"Painel limpo, mas nao foi possivel apagar o arquivo vrq.log.\n\n" + SystemErrorCause(emptied.error),
            L"VRQ", os::BoxStyle::WarningOk);
    }
}

std::size_t LogBoxHeadToDrop(const std::wstring& boxText, std::size_t entryLength, std::size_t capacity) {
    // Also keeps the unsigned subtraction below from wrapping when the entry is longer than the
    // capacity.
    if (entryLength >= capacity) return boxText.size();
    const std::size_t room = capacity - entryLength;
    if (boxText.size() <= room) return 0;
    const std::size_t mustDrop = boxText.size() - room;
    // mustDrop is at least 1 here, so the subtraction cannot wrap. Starting one character early
    // accepts a line that ends exactly at the cut: with box text "ab\r\ncd\r\n", an entry of 4 and
    // a capacity of 8, mustDrop is 4, the search finds index 3 and 4 characters go. With mustDrop
    // 5 the second line goes too, 8 in all.
    const std::size_t lineEnd = boxText.find(L'\n', mustDrop - 1);
    return lineEnd == std::wstring::npos ? boxText.size() : lineEnd + 1;
}
