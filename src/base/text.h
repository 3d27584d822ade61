// Text conversions of the program: trimming, and the single-byte and UTF-8 forms
// of its wide strings. Nothing else converts text by hand; one character's
// UTF-8 form is read and written by utf8.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Without the spaces, tabs, CR and LF at both ends.
std::wstring TrimText(const std::wstring& text);

// Only the letters A to Z lowered; every other unit stays as it is.
std::string FoldAsciiLower(std::string_view text);
std::wstring FoldAsciiLower(std::wstring_view text);

// Every character in the system's own lower case, the rule Windows compares
// file names by (text_case.cpp: unlike the rest, these two ask the platform).
std::wstring LowerCaseText(std::wstring_view text);
// The text begins with lowerPrefix once lowered by that rule.
bool StartsWithLowerCase(std::wstring_view text, std::wstring_view lowerPrefix);

// ISO-8859-1: one byte per character up to U+00FF; any other character
// (a surrogate pair counts as one) becomes "?".
std::string ToLatin1(const std::wstring& text);
// Every character is one of ISO-8859-1, so ToLatin1 keeps the text whole.
bool FitsLatin1(std::wstring_view text);
std::wstring FromLatin1(std::string_view bytes);

std::string ToUtf8(const std::wstring& text);
// Each byte that begins no sequence, and each broken sequence (utf8.h),
// becomes one U+FFFD.
std::wstring FromUtf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

// Lines of a text file: each ends at LF, a CR right before it is dropped; a
// last line without LF counts when it is not empty.
std::vector<std::string> SplitFileLines(std::string_view bytes);
