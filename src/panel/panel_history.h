// The history object of the panel's state message: what the page needs to draw
// the strip of the last 24 hours and its counts, without asking anything else.
//
// {"now":"<time>","period":<seconds>,"entries":[["<time>","estado"|"evento","<name>","<detail>"],...],
//  "attempts":<attempts made in this run>,"limit":3}
//
// The period ends now and begins 24 hours earlier, or with the first monitoring
// of that day when it came later; the first entry may lie before it (the state
// in force when the period began). At most kShownHistoryEntries entries, the
// newest; when more happened, the period begins with the first one sent.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kShownHistoryEntries = 120;

std::wstring PanelHistoryJson();
