#pragma once
#include "monitor/inspection.h"
