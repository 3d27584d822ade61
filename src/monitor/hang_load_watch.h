// Two clocks for a game that may be loading or hung: a responsiveness check of
// the FiveM window every 5 s, and one look 6 minutes after each accepted
// connect request. The load window also tells the detectors to leave a loading
// game alone.
#pragma once

// A connect request was accepted less than 360000 ms ago.
bool IsWithinLoadWindow();
void CheckFiveMResponsive();
void RunLoadWatch();
