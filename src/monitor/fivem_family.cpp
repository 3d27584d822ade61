#include "monitor/fivem_family.h"

#include "base/text.h"

namespace {

bool Contains(std::wstring_view text, std::wstring_view part) { return text.find(part) != std::wstring_view::npos; }

// The family rule on a name in any case, lowering no more of it than it must.
bool IsFamilyName(std::wstring_view name) {
    if (name.size() == 9) return StartsWithLowerCase(name, L"fivem.exe");
    return name.size() > 10 && StartsWithLowerCase(name, L"fivem_") &&
           StartsWithLowerCase(name.substr(name.size() - 4), L".exe");
}

}  // namespace

FiveMRole FiveMRoleOf(std::wstring_view lower) {
    if (!IsFamilyName(lower)) return FiveMRole::None;
    if (Contains(lower, L"gtaprocess") || Contains(lower, L"gta5")) return FiveMRole::Game;
    if (lower == L"fivem.exe" || Contains(lower, L"fivem_b")) return FiveMRole::Launcher;
    return FiveMRole::Auxiliary;
}

bool IsFiveMImageName(std::wstring_view fileName) { return IsFamilyName(fileName); }
