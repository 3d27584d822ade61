// vrq.exe brings its own panel server: before the panel navigates, VRQ starts
// vrq-panel.exe from its own folder when nothing serves the panel port yet.
#pragma once

#include <cstdint>

enum class PanelServerStart {
    AlreadyServed,   // something answers on the port: used as it is, never a second server
    ProgramMissing,  // no vrq-panel.exe beside vrq.exe: the panel fails as it would without it
    Started,         // started hidden, tied to this process; one log line
    Failed,          // the system refused the start; one log line with its error
};

// How long the port check may hold the window's thread; a refused loopback
// connection answers at once, so this only bounds a port that never answers.
constexpr std::uint32_t kPanelPortCheckMs = 300;

// The server's standard output and error go to DataDir + "\vrq-panel.log".
PanelServerStart EnsurePanelServer(std::uint16_t port);
