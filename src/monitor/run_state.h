// The state of monitoring as the player's history keeps it (run_history.h),
// read from MonitorSession and the processes: noted at the end of every
// monitor tick and by every start and stop, so that a change shows in the
// history on the tick it happens, whichever operation made it.
#pragma once

void NoteCurrentRunState();
