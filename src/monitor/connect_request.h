// Opening FiveM on the configured server: "fivem://connect/" + the address,
// handed to Explorer as if typed into the Run box.
#pragma once

void RequestFiveMConnect();
