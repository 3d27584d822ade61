// What the main window does with its commands and at its creation, apart from
// drawing: the window procedure hands these over.
#pragma once

// Settings and start-up lines, once the controls exist.
void PrepareControlsAndLog();
// A command from a control; editLostFocus tells that an edit box lost the focus.
void RunCommand(int controlId, bool editLostFocus);
// Command 121: shows or hides LogBox.
void ToggleLogBox();
