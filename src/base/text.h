// Text conversions of the program: trimming, and the single-byte and UTF-8 forms
// of its wide strings. Nothing else converts text by hand; one character's
// UTF-8 form is read and written by utf8.h.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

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

// Lines of a text file, read in place one at a time (nothing is copied; the
// bytes must outlive the lines): each ends at LF, a CR right before it is
// dropped; a last line without LF counts when it is not empty.
//   for (std::string_view line : TextFileLines(bytes)) ...
class TextFileLines {
public:
    explicit TextFileLines(std::string_view bytes) : bytes_(bytes) {}

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;
        explicit Iterator(std::string_view rest);
        std::string_view operator*() const { return line_; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Over the same bytes, what is left tells the places apart.
        bool operator==(const Iterator& other) const {
            return atEnd_ == other.atEnd_ && (atEnd_ || rest_.size() == other.rest_.size());
        }

    private:
        std::string_view rest_;  // after the line
        std::string_view line_;
        bool atEnd_ = false;
    };
    Iterator begin() const { return Iterator(bytes_); }
    Iterator end() const { return Iterator(std::string_view()); }

private:
    std::string_view bytes_;
};
