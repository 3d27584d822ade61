#include "monitor/inspection.h"
#include "monitor/view.h"
