// Windows only: the main window's controls, in one table.
#pragma once

#include <windows.h>

#include "base/settings.h"

enum class Font { Body, Title, Log };

struct ControlSpec {
    const wchar_t* className;
    DWORD style;
    const wchar_t* text;
    int id;  // 0: a label without id
    int x, y, width, height;
    Font font;
};

inline constexpr DWORD kLabel = SS_LEFT;
inline constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
inline constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_TABSTOP;

// A setting's control where it stands on screen; its class, style and caption
// come from the settings table.
consteval ControlSpec SettingControl(ControlId control, int x, int y, int width, int height) {
    const Setting& s = SettingOf(control);
    switch (s.kind) {
        case SettingKind::Check: return {L"BUTTON", kCheckBox, s.caption, control, x, y, width, height, Font::Body};
        case SettingKind::Webhook:
            return {L"EDIT", kEdit | ES_PASSWORD, L"", control, x, y, width, height, Font::Body};
        case SettingKind::Address:
        case SettingKind::RestartTime: break;
    }
    return {L"EDIT", kEdit, L"", control, x, y, width, height, Font::Body};
}

// In creation order, which is also the z-order.
inline constexpr ControlSpec kMainWindowControls[] = {
    {L"STATIC", SS_CENTER, L"LIRRANDO", 0, 40, 145, 700, 43, Font::Title},
    {L"STATIC", SS_CENTER, L"VRQ  |  PAINEL DO CLIENTE", 0, 40, 190, 700, 26, Font::Body},
    {L"STATIC", kLabel, L"IP DA CIDADE (DOMINIO:PORTA)", 0, 40, 243, 330, 22, Font::Body},
    SettingControl(BrasiliaBox, 414, 240, 326, 25),
    SettingControl(ServerEdit, 40, 269, 700, 36),
    {L"STATIC", kLabel, L"RESTART 1 (HH:MM)", 0, 40, 323, 290, 22, Font::Body},
    SettingControl(Restart1Edit, 40, 348, 325, 34),
    {L"STATIC", kLabel, L"RESTART 2 (HH:MM)", 0, 414, 323, 290, 22, Font::Body},
    SettingControl(Restart2Edit, 414, 348, 326, 34),
    SettingControl(OpenDiscordBox, 40, 392, 350, 28),
    SettingControl(OpenSteamBox, 414, 392, 325, 28),
    SettingControl(AutoReconnectBox, 40, 421, 600, 24),
    SettingControl(NoRestartBox, 40, 448, 600, 24),
    {L"BUTTON", kOwnerDrawn, L"SALVAR CONFIGURACAO", SaveButton, 40, 483, 337, 48, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"INICIAR MONITORAMENTO", StartStopButton, 390, 483, 350, 48, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"VERIFICAR ATUALIZACOES", UpdateButton, 40, 545, 340, 35, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"TESTAR CATALOGO", SelfTestButton, 395, 545, 345, 35, Font::Body},
    {L"STATIC", kLabel, L"WEBHOOK DISCORD (OPCIONAL)", 0, 40, 590, 650, 22, Font::Body},
    SettingControl(WebhookEdit, 40, 615, 700, 30),
    {L"STATIC", kLabel, L"REGISTROS DO MONITORAMENTO", 0, 40, 655, 400, 24, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"RECOLHER", CollapseButton, 455, 653, 135, 32, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"LIMPAR", ClearButton, 600, 653, 140, 32, Font::Body},
    {L"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL, L"", LogBox, 40, 690, 700, 155, Font::Log},
};

// Creates the controls in table order (their z-order), each with its font,
// already where the layout puts them for the window's client area; each keeps
// its design rectangle for the layout (os::kLayoutProperty).
void CreateControls(HWND window);
