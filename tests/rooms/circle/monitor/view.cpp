#include "monitor/view.h"
#include "monitor/window.h"
