/*
 * Checks how a typed server address is cleaned, judged and read from its edit box. The first two
 * tests run tables through plain functions and need no fixture; the last uses the simulated
 * controls, because reading the box can also write the cleaned text back.
 */
#include "base/server_address.h"

#include "base/control_ids.h"
#include "base/text.h"
#include "sim_fixture.h"

TEST(NormaliseServerAddress, RemovesOneLinkOrConsolePrefix) {
    struct Case {
        const wchar_t* text;
        const wchar_t* normal;
    };
    // Prefixes match in any letter case, while the address keeps its own: the first row is
    // trimmed, loses its link and stays "Cidade.Exemplo.com:30120". Text left after a prefix is
    // trimmed again, and "connect" counts only when a space character follows.
    const Case cases[] = {
        {L"  FIVEM://CONNECT/Cidade.Exemplo.com:30120 \r\n", L"Cidade.Exemplo.com:30120"},
        {L"fivem://connect/ 1.2.3.4:30120", L"1.2.3.4:30120"},
        {L"connect 1.2.3.4:30120", L"1.2.3.4:30120"},
        {L"CONNECT\tcidade:30120", L"cidade:30120"},
        {L"connect\u3000cidade:30120", L"\u3000cidade:30120"},  // any wide space ends the word; only ASCII is trimmed
        {L"connectcidade:30120", L"connectcidade:30120"},
        {L"connect", L"connect"},
        {L"connect\u3000", L"\u3000"},  // eight characters are enough
        {L"Xivem://connect/cidade:1", L"Xivem://connect/cidade:1"},
        {L"xonnect cidade:1", L"xonnect cidade:1"},
        {L"fivem://connect/connect cidade:1", L"connect cidade:1"},  // only one prefix
        {L"fivem://connect/", L""},
        {L"fivem://connect", L"fivem://connect"},
        {L" \t ", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseServerAddress(c.text), c.normal) << ToUtf8(c.text);
}

TEST(IsValidServerAddress, AcceptsLettersDigitsAndFourMarksUpTo180) {
    struct Case {
        std::wstring address;
        bool valid;
    };
    // The length limit is inclusive: 180 characters pass and 181 fail. Validation strips nothing,
    // so "connect cidade:1" is refused for its space; normalising has to come first.
    const Case cases[] = {
        {L"cidade.exemplo.com:30120", true},
        {L"a-b_c.d:1:2", true},
        {L"S\u00E3o-Jo\u00E3o.\u0645\u062F\u064A\u0646\u0629:\u0663\u0660", true},  // non-ASCII letters, digits
        {std::wstring(180, L'a'), true},
        {std::wstring(181, L'a'), false},
        {L"", false},
        {L"cidade.com/", false},
        {L"cidade.com/join/abc", false},
        {L"cidade com", false},
        {L"connect cidade:1", false},
        {L"cidade;calc.exe", false},
        {L"\"cidade\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidServerAddress(c.address), c.valid) << ToUtf8(c.address);
}

class ReadServerAddressTest : public SimTest {};

TEST_F(ReadServerAddressTest, RewritesTheBoxOnlyWhenTheNormalFormDiffers) {
    struct Case {
        const wchar_t* box;
        int writes;
    };
    // Spaces alone are enough to rewrite the box: they are part of what it shows.
    for (const Case& c : {Case{L"cidade:30120", 0}, Case{L" fivem://connect/cidade:30120 ", 1},
                          Case{L"  cidade:30120\t", 1}}) {
        SCOPED_TRACE(ToUtf8(c.box));
        sim::ControlState(ServerEdit).text = c.box;
        // The cases share one control, so the count is cleared after the box is filled; otherwise
        // the third case would also include the second one's write.
        sim::ControlState(ServerEdit).textWrites = 0;
        EXPECT_EQ(ReadServerAddress(), L"cidade:30120");
        EXPECT_EQ(sim::ControlState(ServerEdit).text, L"cidade:30120");
        EXPECT_EQ(sim::ControlState(ServerEdit).textWrites, c.writes);
    }
}
