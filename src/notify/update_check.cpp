/*
 * Checks for a newer release in two halves, joined by a window message. StartUpdateCheck runs the
 * fetch on a detached worker, which stores its outcome in the shared store of update_results and
 * posts only the token. ReceiveUpdateResult then takes the outcome out, and ShowUpdateResult logs
 * it and may open the releases page. Failures travel the same way as successes, as a result with
 * an error text.
 */
#include "notify/update_check.h"

#include <optional>
#include <system_error>
#include <thread>

#include "base/activity_log.h"
#include "base/one_box.h"
#include "base/text.h"
#include "notify/update_manifest.h"
#include "notify/update_results.h"
#include "os/controls.h"
#include "os/dialogs.h"
#include "os/network.h"
#include "os/shell.h"
#include "vrq_version.h"

#ifndef VRQ_UPDATE_HOST
#define VRQ_UPDATE_HOST L"raw.githubusercontent.com"
#endif
#ifndef VRQ_UPDATE_PATH
#define VRQ_UPDATE_PATH L"/vrq-lirrando/vrq/main/version.json"
#endif
#ifndef VRQ_RELEASES_PAGE
// A whole URL, unlike the host and path above, because it goes to the shell and not to the HTTPS
// fetch.
#define VRQ_RELEASES_PAGE L"https://github.com/vrq-lirrando/vrq/releases"
#endif

namespace {

constexpr std::size_t kBodyLimit = 32768;

}  // namespace

std::vector<std::uint32_t> ParseVersion(const std::wstring& text) {
    std::vector<std::uint32_t> numbers;
    std::size_t start = 0;
    while (start < text.size() && numbers.size() < 4) {
        const std::size_t dot = text.find(L'.', start);
        const std::wstring piece = text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        // Eight digits give at most 99,999,999, so the sum below cannot overflow 32 bits. An empty
        // piece, as in "1..2", refuses the whole text.
        if (piece.empty() || piece.size() > 8) return {};
        std::uint32_t value = 0;
        for (wchar_t c : piece) {
            if (c < L'0' || c > L'9') return {};
            value = value * 10 + static_cast<std::uint32_t>(c - L'0');
        }
        numbers.push_back(value);
        if (dot == std::wstring::npos) break;
        start = dot + 1;
    }
    return numbers;
}

bool IsNewerVersion(const std::wstring& remote) {
    std::vector<std::uint32_t> theirs = ParseVersion(remote);
    std::vector<std::uint32_t> ours = ParseVersion(VRQ_VERSION_WIDE_TEXT);
    // A version that cannot be read on either side counts as not newer, so it never leads to an
    // offer.
    if (theirs.empty() || ours.empty()) return false;
    theirs.resize(4, 0);
    ours.resize(4, 0);
    return theirs > ours;
}

// Each early return leaves found false and sets an error text; found becomes true only once a
// version has been read.
UpdateCheckResult ReadUpdateManifest() {
    using Failure = os::HttpsGetResult::Failure;
    UpdateCheckResult result;
    const os::HttpsGetResult answer =
        os::GetHttps(os::HttpsGet{VRQ_UPDATE_HOST, 443, VRQ_UPDATE_PATH, L"VRQ/2.2 (Windows)", 4000, kBodyLimit});
    switch (answer.failure) {
        case Failure::Session: result.error = L"Falha ao iniciar WinHTTP"; return result;
        case Failure::Request: result.error = L"Nao foi possivel abrir a requisicao"; return result;
        case Failure::Exchange: result.error = L"Falha HTTPS ao consultar GitHub"; return result;
        case Failure::Status: result.error = L"Arquivo de versao indisponivel (HTTP)"; return result;
        case Failure::None: break;
    }
    // An exchange that completed can still carry another status, such as 404, whose body must not
    // be searched for a version.
    if (answer.status != 200) {
        result.error = L"Arquivo de versao indisponivel (HTTP)";
        return result;
    }
    const std::optional<std::string> version = FindPublishedVersion(answer.body);
    if (!version) {
        result.error = L"version.json sem campo versao valido";
        return result;
    }
    result.found = true;
    result.remoteVersion = FromUtf8(*version);
    return result;
}

void FetchUpdateManifest() {
    // The result is kept before its token is posted, since the window may handle the message at
    // once.
    const std::uintptr_t token = KeepUpdateResult(ReadUpdateManifest());
    // When posting fails no message will claim the result, so taking it here frees it instead of
    // leaving it in the store until shut-down.
    if (!os::PostToMainWindow(kUpdateResultMessage, token)) TakeUpdateResult(token);
}

void StartUpdateCheck() {
    LogActivity(L"Consultando versao no GitHub por HTTPS...");
    try {
        // Presses are not merged: each worker keeps its result under its own token, so overlapping
        // checks cannot overwrite one another.
        std::thread(FetchUpdateManifest).detach();
    } catch (const std::system_error&) {
        // No worker could be started: this press gives no answer.
    }
}

void ReceiveUpdateResult(std::uintptr_t token) {
    // The result may offer the releases page in a box: while another is open it waits, still kept.
    if (IsBoxOpen() && IsUpdateResultKept(token)) {
        // Asking whether the token is kept comes first so that an unknown token is not queued
        // again. The result stays in the store during the wait.
        PostWhenNoBoxIsOpen(kUpdateResultMessage, token);
        return;
    }
    // Taking removes the result, so a second message with the same token shows nothing.
    if (const std::optional<UpdateCheckResult> result = TakeUpdateResult(token)) ShowUpdateResult(*result);
}

void ShowUpdateResult(const UpdateCheckResult& result) {
    if (!result.found) {
        LogActivity(L"Atualizacao: " + result.error);
        return;
    }
    if (!IsNewerVersion(result.remoteVersion)) {
        LogActivity(L"Consulta concluida: nenhuma versao mais recente publicada (remota: " + result.remoteVersion +
                    L").");
        return;
    }
    LogActivity(L"Nova versao disponivel: " + result.remoteVersion);
    const std::optional<os::BoxAnswer> answer =
        ShowOnlyBox(L"Existe uma versao mais recente no GitHub. Abrir a pagina oficial de lancamentos?",
                    L"VRQ - Atualizacao", os::BoxStyle::InformationYesNo);
    // An empty answer compares unequal to Yes, so the page opens only on an explicit yes.
    if (answer == os::BoxAnswer::Yes) os::ShellOpen(VRQ_RELEASES_PAGE, L"");
}
