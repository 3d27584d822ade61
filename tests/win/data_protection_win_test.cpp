/*
 * Takes text through protection for the current user and through Base64, and back. Damaged,
 * shortened or foreign input must give no value instead of wrong text.
 */
#include "os/data_protection.h"

#include <gtest/gtest.h>

TEST(DataProtection, RoundTripsForTheSameUserAndRejectsDamagedBlobs) {
    const std::string plain = "https://discord.com/api/webhooks/1/\xC3\xA7";
    const auto blob = os::ProtectForUser(plain);
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(blob->find("discord"), std::string::npos);
    EXPECT_EQ(os::UnprotectForUser(*blob), plain);

    std::string damaged = *blob;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);  // inside the integrity check
    EXPECT_EQ(os::UnprotectForUser(damaged), std::nullopt);
    EXPECT_EQ(os::UnprotectForUser(blob->substr(0, blob->size() / 2)), std::nullopt);
    EXPECT_EQ(os::UnprotectForUser("https://discord.com/api/webhooks/1/x"), std::nullopt);
}

TEST(Base64, IsStandardWithPaddingOnOneLine) {
    EXPECT_EQ(os::EncodeBase64("hello"), L"aGVsbG8=");
    EXPECT_EQ(os::EncodeBase64("he"), L"aGU=");
    // The bits 111110 111111 1111(00) are 62, 63 and 60, so this pair of bytes reaches both + and
    // /, where the URL alphabet differs.
    EXPECT_EQ(os::EncodeBase64(std::string("\xFB\xFF", 2)), L"+/8=");
    // 200 bytes become 268 characters, long enough for an encoder that wraps lines to show it.
    const std::string large(200, '\x7F');
    const std::wstring encoded = os::EncodeBase64(large);
    EXPECT_EQ(encoded.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(os::DecodeBase64(encoded), large);
    EXPECT_EQ(os::DecodeBase64(L"aGVsbG8="), "hello");
    EXPECT_EQ(os::DecodeBase64(L"https://discord.com/api/webhooks/1/abc"), std::nullopt);
}
