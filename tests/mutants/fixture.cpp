// A small rule of each kind the mutation runner's newer edits reach; every
// edit of it must still build.
#include <string>

#include "base/text.h"

namespace {

enum class Kind { Kick, Ban, Restart, Other };

constexpr int kOrder[] = {3, 1, 2};
static_assert(sizeof(int) >= 2 && sizeof(long) >= 4, "compile-time rules are not edited");

bool Guard(int a, int b, bool c) { return a > 0 && b > 0 || c; }

int Rank(Kind kind) {
    switch (kind) {
        case Kind::Kick:
        case Kind::Ban: return 2;
        case Kind::Restart: return 1;
        default: return 0;
    }
}

int count = 0;
void Note(int value) { count += value; }

std::wstring Reason(const std::wstring& line) {
    if (line.empty()) return L"";
    Note(1);
    return FromLatin1(ToLatin1(line));
}

}  // namespace

int Use() { return kOrder[0] + Guard(1, 2, false) + Rank(Kind::Ban) + static_cast<int>(Reason(L" x ").size()); }
