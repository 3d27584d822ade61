// Windows: character types from the system's Unicode tables.
#include "os/char_class.h"

#include <windows.h>

namespace os {
namespace {

WORD CharType(wchar_t c) {
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &c, 1, &type)) return 0;
    return type;
}

}  // namespace

bool IsLetterOrDigit(wchar_t c) { return (CharType(c) & (C1_ALPHA | C1_DIGIT)) != 0; }

bool IsWideSpace(wchar_t c) { return (CharType(c) & C1_SPACE) != 0; }

wchar_t ToLowerWide(wchar_t c) {
    CharLowerBuffW(&c, 1);
    return c;
}

}  // namespace os
