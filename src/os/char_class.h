// The platform's wide-character classification, so that non-ASCII letters and
// digits are judged the way Windows judges them.
#pragma once

namespace os {

bool IsLetterOrDigit(wchar_t c);
bool IsWideSpace(wchar_t c);
wchar_t ToLowerWide(wchar_t c);

}  // namespace os
