// The waits an attempt or a recovery may be in.
#pragma once

// Unchecking AutoReconnectBox ends whatever wait an attempt or a recovery is in.
void CancelReconnectWaits();
