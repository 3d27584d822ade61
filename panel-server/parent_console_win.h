// Windows only: vrq-panel.exe has no console window of its own.
#pragma once

// Run from a terminal, with no output handed to it, vrq-panel writes its lines
// to that terminal's console; started by vrq.exe (whose output file it gets)
// or with nothing to attach to, it changes nothing.
void WriteToParentConsoleWhenNoOutput();
