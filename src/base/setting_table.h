// Every setting of the main window, once, in the order of config.txt's lines
// (line 1 is the address). From this table come the controls' ids, the lines
// of config.txt, the window's captions and first states, the panel's form
// lines, config object and options line, and the page's lists of fields and
// check boxes.
//
// X(control, id, kind, panel key, caption, checked in a new window)
// kind: Address, RestartTime (HH:MM), Check or Webhook; panel key: nullptr
// keeps it out of the panel. A new setting goes at the end, so older files
// keep their lines.
#pragma once

#define VRQ_SETTINGS(X)                                                                                            \
    X(ServerEdit, 110, Address, L"server", L"", false)                                                              \
    X(Restart1Edit, 111, RestartTime, L"first", L"", false)                                                         \
    X(Restart2Edit, 112, RestartTime, L"second", L"", false)                                                        \
    X(AutoReconnectBox, 114, Check, L"autoReconnect", L"Reconexao automatica (somente se permitida pela cidade)", true) \
    X(OpenDiscordBox, 115, Check, L"discord", L"Abrir Discord antes do FiveM", true)                                \
    X(OpenSteamBox, 116, Check, L"steam", L"Abrir Steam antes do FiveM", true)                                      \
    X(NoRestartBox, 117, Check, L"noRestart", L"Cidade nao reinicia (ignorar horarios)", false)                     \
    X(WebhookEdit, 119, Webhook, nullptr, L"", false)                                                              \
    X(BrasiliaBox, 123, Check, L"brasilia", L"RR no fuso de Brasilia", false)
