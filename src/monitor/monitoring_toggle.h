// Command 101: starting and stopping monitoring.
#pragma once

void ToggleMonitoring();
