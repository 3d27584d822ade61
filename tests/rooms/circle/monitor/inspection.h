#pragma once
#include "detect/rules.h"
