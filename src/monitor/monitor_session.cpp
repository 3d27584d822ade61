/*
 * Defines the process-wide record, which starts with monitoring off.
 */
#include "monitor/monitor_session.h"

MonitorSession monitorSession;
