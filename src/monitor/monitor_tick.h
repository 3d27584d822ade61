// The 250 ms heartbeat of monitoring (MonitorTimer, id 1).
#pragma once

void MonitorTick();
