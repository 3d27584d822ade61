// A rule the monitor stands on.
#pragma once
