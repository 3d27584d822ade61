// What the main window does with its commands and at its creation, apart from
// drawing: the window procedure hands these over.
#pragma once

// The notification codes of a control's WM_COMMAND that VRQ acts on.
constexpr unsigned kButtonClicked = 0;       // BN_CLICKED
constexpr unsigned kEditLostFocus = 0x0200;  // EN_KILLFOCUS

// Settings and start-up lines, once the controls exist.
void PrepareControlsAndLog();
// A WM_COMMAND from a control: runs its command only in the shape a real click
// of a button or check box has (kButtonClicked), or the address box losing the
// focus (kEditLostFocus), sent from that control's own window. A mouse click,
// the space bar on a focused button and BM_CLICK all send that; any other code,
// sender or id is ignored.
void RunControlCommand(int controlId, unsigned notification, bool fromThatControl);
// A button's command as its click runs it: the web panel's commands end here.
void RunButtonCommand(int buttonId);
// Command 121: shows or hides LogBox.
void ToggleLogBox();
