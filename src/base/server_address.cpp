/*
 * Brings typed or pasted text to a single address form, shows that form in the edit box, and
 * separately tests an address's length and characters.
 */
#include "base/server_address.h"

#include "base/control_ids.h"
#include "base/text.h"
#include "os/char_class.h"
#include "os/controls.h"

std::wstring NormaliseServerAddress(const std::wstring& text) {
    std::wstring s = TrimText(text);
    if (s.size() >= 16 && StartsWithLowerCase(s, L"fivem://connect/")) {
        s.erase(0, 16);
    } else if (s.size() >= 8 && StartsWithLowerCase(s, L"connect") && os::IsWideSpace(s[7])) {
        // Takes the seven letters only; the last trim removes the spaces or tabs after them.
        // "connect.example" has no space there and stays whole.
        s.erase(0, 7);
    }
    return TrimText(s);
}

std::wstring ReadServerAddress() {
    const std::wstring text = os::ReadControlText(ServerEdit);
    const std::wstring normal = NormaliseServerAddress(text);
    if (normal != text) os::SetControlText(ServerEdit, normal);
    return normal;
}

bool IsValidServerAddress(const std::wstring& address) {
    if (address.empty() || address.size() > 180) return false;
    for (wchar_t c : address) {
        if (os::IsLetterOrDigit(c) || c == L'-' || c == L'.' || c == L':' || c == L'_') continue;
        return false;
    }
    return true;
}
