// Command 120: reloads crashes.tsv and frases.tsv, checks the player's rules on
// fixed sample texts and says what the phrase book makes of a few others. Works
// on text only; no process or monitoring state is touched.
#pragma once

void RunCatalogueSelfTest();
