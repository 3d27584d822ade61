// A 32 KiB block of log lines as FiveM writes them, the most the log watcher
// reads in one scan, none of them a sign of trouble.
#pragma once

#include <iterator>
#include <string>

inline std::string RealisticBlock() {
    const char* const lines[] = {
        "[    123456] [b2699_GTAProcess]             MainThrd/ Loading game assets, stage 3 of 7\r\n",
        "[    123457] [    CitizenFX]             MainThrd/ Resource citizen-scripting-core started\r\n",
        "[    123458] [  ResourceMgr]             MainThrd/ Scanning resources (1234 entries)\r\n",
        "[    123459] [      net]                 MainThrd/ Received heartbeat from server (ping 42 ms)\r\n",
        "[    123460] [    scripting]             MainThrd/ Cidade RP: bem-vindo de volta, jogador!\r\n",
    };
    std::string block;
    for (std::size_t i = 0; block.size() < 32768; ++i)
        block += lines[i % std::size(lines)];
    block.resize(32768);
    return block;
}
