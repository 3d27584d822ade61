// The panel page and its files, embedded at build time from panel-server/page/.
#pragma once

#include <span>
#include <string_view>

struct PageAsset {
    std::string_view target;  // the exact request target that serves it
    std::string_view contentType;
    std::string_view body;
};

std::span<const PageAsset> PageAssets();
