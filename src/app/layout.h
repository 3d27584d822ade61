// Proportional layout of the 780-pixel-wide design: widths and left edges scale
// with the client width, tops never move, only LogBox grows downwards.
#pragma once

#include <cstdint>

// A control's rectangle in client pixels when it was first laid out.
struct LayoutRecord {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct Placement {
    int x;
    int y;
    int width;
    int height;
};

Placement PlaceControl(const LayoutRecord& record, int clientWidth, int clientHeight, bool isLogBox);
