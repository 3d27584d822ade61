// Stands on the inspection without being part of the circle.
#include "monitor/inspection.h"
