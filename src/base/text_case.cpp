// The case rules of text.h that need the platform's case table; the rest of
// text.h stays free of the platform so that vrq-scan and the fuzz targets need none.
#include "base/text.h"
#include "os/char_class.h"

std::wstring LowerCaseText(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = os::ToLowerWide(c);
    return lower;
}

bool StartsWithLowerCase(std::wstring_view text, std::wstring_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (os::ToLowerWide(text[i]) != lowerPrefix[i]) return false;
    return true;
}
