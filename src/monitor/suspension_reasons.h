// The reasons with which automatic reconnection is suspended, as the activity
// log shows them (each is followed by the passive-monitoring sentence).
#pragma once

constexpr const wchar_t kAttemptLimitReason[] = L"Limite de tentativas atingido.";
constexpr const wchar_t kLauncherWithoutGtaReason[] = L"Launcher sem sessao confirmada.";
constexpr const wchar_t kWindowDisconnectReason[] = L"Janela: desconexao sem motivo confirmado.";
constexpr const wchar_t kLogDisconnectReason[] = L"Log: desconexao/rejeicao sem motivo confirmado.";
constexpr const wchar_t kPlatformLicenceReason[] = L"Restricao de licenca da plataforma.";
constexpr const wchar_t kPunishmentReason[] = L"Indicio explicito de punicao administrativa.";
