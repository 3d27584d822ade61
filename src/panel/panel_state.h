// The state message of the web panel: one JSON object describing monitoring,
// a one-shot notice, the tail of the activity log and the history of the last
// day (panel_history.h), and after "ready" the form values as well.
#pragma once

#include <string>

// Builds and posts one state message, with the config object when includeConfig
// is true. Before the page has reported ready it does nothing at all: no message
// is built and a pending notice stays pending.
void PushPanelState(bool includeConfig);
