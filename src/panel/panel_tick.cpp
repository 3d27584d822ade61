#include "panel/panel_tick.h"

#include "panel/panel_state.h"

// The reduced state, every 1.5 s; nothing until the page has reported ready.
void PanelTick() { PushPanelState(false); }
