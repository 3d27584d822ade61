// The one warning the web panel ever shows: it could not be opened.
#pragma once

// A warning box owned by the main window naming the panel's port; the native
// controls stay the user interface afterwards.
void ShowPanelFailure();
