// Windows: the controls of the main window, declared in one table.
#include "app/control_table_win.h"

#include "app/drawing_resources_win.h"
#include "app/layout.h"
#include "base/control_ids.h"
#include "os/main_window_handle_win.h"

namespace {

enum class Font { Body, Title, Log };

struct ControlSpec {
    const wchar_t* className;
    DWORD style;
    const wchar_t* text;
    int id;  // 0: a label without id
    int x, y, width, height;
    Font font;
};

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_TABSTOP;

const ControlSpec kControls[] = {
    {L"STATIC", SS_CENTER, L"LIRRANDO", 0, 40, 145, 700, 43, Font::Title},
    {L"STATIC", SS_CENTER, L"VRQ  |  PAINEL DO CLIENTE", 0, 40, 190, 700, 26, Font::Body},
    {L"STATIC", kLabel, L"IP DA CIDADE (DOMINIO:PORTA)", 0, 40, 243, 330, 22, Font::Body},
    {L"BUTTON", kCheckBox, L"RR no fuso de Brasilia", BrasiliaBox, 414, 240, 326, 25, Font::Body},
    {L"EDIT", kEdit, L"", ServerEdit, 40, 269, 700, 36, Font::Body},
    {L"STATIC", kLabel, L"RESTART 1 (HH:MM)", 0, 40, 323, 290, 22, Font::Body},
    {L"EDIT", kEdit, L"", Restart1Edit, 40, 348, 325, 34, Font::Body},
    {L"STATIC", kLabel, L"RESTART 2 (HH:MM)", 0, 414, 323, 290, 22, Font::Body},
    {L"EDIT", kEdit, L"", Restart2Edit, 414, 348, 326, 34, Font::Body},
    {L"BUTTON", kCheckBox, L"Abrir Discord antes do FiveM", OpenDiscordBox, 40, 392, 350, 28, Font::Body},
    {L"BUTTON", kCheckBox, L"Abrir Steam antes do FiveM", OpenSteamBox, 414, 392, 325, 28, Font::Body},
    {L"BUTTON", kCheckBox, L"Reconexao automatica (somente se permitida pela cidade)", AutoReconnectBox, 40, 421, 600,
     24, Font::Body},
    {L"BUTTON", kCheckBox, L"Cidade nao reinicia (ignorar horarios)", NoRestartBox, 40, 448, 600, 24, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"SALVAR CONFIGURACAO", SaveButton, 40, 483, 337, 48, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"INICIAR MONITORAMENTO", StartStopButton, 390, 483, 350, 48, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"VERIFICAR ATUALIZACOES", UpdateButton, 40, 545, 340, 35, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"TESTAR CATALOGO", SelfTestButton, 395, 545, 345, 35, Font::Body},
    {L"STATIC", kLabel, L"WEBHOOK DISCORD (OPCIONAL)", 0, 40, 590, 650, 22, Font::Body},
    {L"EDIT", kEdit | ES_PASSWORD, L"", WebhookEdit, 40, 615, 700, 30, Font::Body},
    {L"STATIC", kLabel, L"REGISTROS DO MONITORAMENTO", 0, 40, 655, 400, 24, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"RECOLHER", CollapseButton, 455, 653, 135, 32, Font::Body},
    {L"BUTTON", kOwnerDrawn, L"LIMPAR", ClearButton, 600, 653, 140, 32, Font::Body},
    {L"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL, L"", LogBox, 40, 690, 700, 155, Font::Log},
};

HFONT FontFor(Font font) {
    switch (font) {
        case Font::Title: return drawing.titleFont;
        case Font::Log: return drawing.logFont;
        case Font::Body: break;
    }
    return drawing.bodyFont;
}

}  // namespace

void CreateControls(HWND window) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    RECT client;
    GetClientRect(window, &client);
    for (const ControlSpec& c : kControls) {
        const LayoutRecord design{c.x, c.y, c.x + c.width, c.y + c.height};
        const Placement p = PlaceControl(design, client.right, client.bottom, c.id == LogBox);
        HWND control =
            CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, p.x, p.y, p.width, p.height,
                            window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        if (!control) continue;
        SetPropW(control, os::kLayoutProperty, new LayoutRecord(design));
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.font)), TRUE);
    }
    for (int id : {OpenDiscordBox, OpenSteamBox, AutoReconnectBox})
        SendDlgItemMessageW(window, id, BM_SETCHECK, BST_CHECKED, 0);
}
