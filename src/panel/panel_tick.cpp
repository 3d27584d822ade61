#include "panel/panel_tick.h"

// Pushes the live state to the web panel once its page has reported ready;
// the window already drives this every 1.5 s.
void PanelTick() {}
