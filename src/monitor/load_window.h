// The 6-minute load window after an accepted connect request, during which
// the detectors leave a loading game alone.
#pragma once

bool IsWithinLoadWindow();
