// vrq-panel's HTTP server.
#pragma once

#include <cstdint>
#include <functional>

// Binds 127.0.0.1:port, calls started() and answers requests with
// AnswerPanelRequest until the process ends. False when the port cannot be
// bound (in use, or not allowed), or when the server stops on an error after started().
bool ServePanel(std::uint16_t port, const std::function<void()>& started);
