#include "detect/rules.h"
#include "monitor/inspection.h"
#include "panel/page.h"
