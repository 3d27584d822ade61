// Simulated character classes: the C library's Unicode tables, as close as
// this machine gets to Windows' own.
#include <cwctype>

#include "os/char_class.h"

#ifdef _WIN32

namespace os {

bool IsLetterOrDigit(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }
bool IsWideSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
wchar_t ToLowerWide(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

}  // namespace os

#else

#include <locale.h>
#include <wctype.h>

namespace os {
namespace {

locale_t UnicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

bool IsLetterOrDigit(wchar_t c) { return iswalnum_l(static_cast<wint_t>(c), UnicodeLocale()) != 0; }
bool IsWideSpace(wchar_t c) { return iswspace_l(static_cast<wint_t>(c), UnicodeLocale()) != 0; }
wchar_t ToLowerWide(wchar_t c) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale())); }

}  // namespace os

#endif
