// The 1.5 s heartbeat of the web panel (PanelTimer, id 2).
#pragma once

void PanelTick();
