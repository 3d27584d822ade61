// Simulated data protection: a blob only its own user can open, and a plain
// standard Base64 codec.
#include "os/data_protection.h"
#include "state.h"

using sim::detail::ShouldFail;

namespace sim {

void SwitchUser(const std::string& user) { detail::State().user = user; }

}  // namespace sim

namespace os {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Carries the current user's name, so a blob made before SwitchUser changes the name no longer
// matches when it is opened.
std::string BlobHeader() { return "SIMDPAPI:" + sim::detail::State().user + ":"; }

// XOR with a constant undoes itself, so the same function serves both ProtectForUser and
// UnprotectForUser.
std::string Scramble(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(c ^ 0x5A);
    return out;
}

int AlphabetIndex(wchar_t c) {
    // Stops at 64 so that the string's closing null is not taken for a digit. The padding sign is
    // not in the alphabet and gives -1 as well.
    for (int i = 0; i < 64; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view plain) {
    if (ShouldFail(sim::Fault::ProtectForUser)) return std::nullopt;
    return BlobHeader() + Scramble(plain);
}

std::optional<std::string> UnprotectForUser(std::string_view blob) {
    if (ShouldFail(sim::Fault::UnprotectForUser)) return std::nullopt;
    const std::string header = BlobHeader();
    // A blob shorter than the header yields a shorter piece and simply fails to match.
    if (blob.substr(0, header.size()) != header) return std::nullopt;
    return Scramble(blob.substr(header.size()));
}

std::wstring EncodeBase64(std::string_view bytes) {
    if (ShouldFail(sim::Fault::EncodeBase64)) return std::wstring();
    std::wstring out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form one 24-bit value, cut into four 6-bit digits. "M" is 0x4D0000, whose
        // first digits are 19 and 16, so the result is "TQ==". The unsigned char cast keeps bytes
        // above 0x7F from spreading sign bits over the others.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
    }
    return out;
}

std::optional<std::string> DecodeBase64(const std::wstring& text) {
    // Empty text passes and decodes to an empty string, which differs from nullopt for malformed
    // text.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned value = 0;
        int padding = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            const bool last = i + 4 == text.size();
            // Padding counts only in the last two places of the last group; anywhere else it falls
            // through to AlphabetIndex and is rejected.
            if (text[j] == L'=' && last && j >= i + 2) {
                ++padding;
                value <<= 6;
                continue;
            }
            const int index = AlphabetIndex(text[j]);
            // A digit after padding is refused too, as in "TQ=A".
            if (index < 0 || padding > 0) return std::nullopt;
            value = (value << 6) | static_cast<unsigned>(index);
        }
        out += static_cast<char>((value >> 16) & 0xFF);
        // Two padding signs leave one byte and one leaves two, so "TQ==" gives back just "M".
        if (padding < 2) out += static_cast<char>((value >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(value & 0xFF);
    }
    return out;
}

}  // namespace os
