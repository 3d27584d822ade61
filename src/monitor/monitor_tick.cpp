#include "monitor/monitor_tick.h"

// The engine's periodic steps run here, in their fixed order, as the engine
// operations land; the window already drives this every 250 ms.
void MonitorTick() {}
