/*
 * Turns a control's design rectangle into its place for the current client size, rounding scaled
 * values to the nearest pixel.
 */
#include "app/layout.h"

#include <algorithm>

Placement PlaceControl(const LayoutRecord& record, int clientWidth, int clientHeight, bool isLogBox) {
    // A client 1170 wide gives 1.5: a left edge of 40 becomes 60, a width of 700 becomes 1050.
    const double scale = clientWidth / 780.0;
    // With its top at 690, a client height of 900 gives the log 195 pixels; at 760 it keeps the
    // minimum of 112 and runs past the bottom edge.
    const int height = isLogBox ? std::max(clientHeight - record.top - 15, 112) : record.bottom - record.top;
    return Placement{static_cast<int>(record.left * scale + 0.5), record.top,
                     static_cast<int>((record.right - record.left) * scale + 0.5), height};
}
