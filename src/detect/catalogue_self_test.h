// Command 120: reloads crashes.tsv and checks the player's rules on fixed
// sample texts. Works on text only; no process or monitoring state is touched.
#pragma once

void RunCatalogueSelfTest();
