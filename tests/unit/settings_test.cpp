#include "base/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "base/text.h"
#include "panel/panel_options.h"

namespace {

std::string ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The page's list is written by the build from the table's text: it must name
// the panel's boxes, in the order the program reads the options line.
TEST(SettingsTable, ThePagesListIsThePanelsBoxesInOrder) {
    std::string expected = "const panelOptionBoxes = Object.freeze([";
    const char* separator = "";
    for (const Setting& s : kSettings) {
        if (s.kind != SettingKind::Check || s.panelKey == nullptr) continue;
        expected += separator + std::string("\"") + ToUtf8(s.panelKey) + "\"";
        separator = ", ";
    }
    expected += "]);";
    EXPECT_NE(ReadText(VRQ_PAGE_SETTINGS_JS).find(expected), std::string::npos) << expected;
    EXPECT_EQ(kPanelOptionBoxes.size(), kCheckBoxes.size());
}

TEST(SettingsTable, IdsAndPanelKeysAreEachUsedOnce) {
    std::set<int> ids;
    std::set<std::wstring> keys;
    std::size_t withKey = 0;
    for (const Setting& s : kSettings) {
        EXPECT_TRUE(ids.insert(s.control).second) << s.control;
        if (s.panelKey == nullptr) continue;
        ++withKey;
        EXPECT_TRUE(keys.insert(s.panelKey).second) << ToUtf8(s.panelKey);
    }
    EXPECT_EQ(ids.size(), std::size(kSettings));
    EXPECT_EQ(keys.size(), withKey);
}
