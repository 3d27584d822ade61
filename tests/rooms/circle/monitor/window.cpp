#include "monitor/window.h"
#include "monitor/inspection.h"
