/*
 * Holds kSettings to the lists in the page script and to its own uniqueness rules. The first test
 * rebuilds each list's declaration from the table and searches the script for that exact text, so
 * key order, quotes and spacing all count. The second walks the table and requires distinct
 * control ids and, among the rows that have one, distinct panel keys.
 */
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

// The page's lists are written by the build from the table's text: they must
// name the panel's fields and boxes, in the order the program reads the form.
TEST(SettingsTable, ThePagesListsAreThePanelsSettingsInOrder) {
    struct List {
        const char* name;
        bool (*belongs)(const Setting&);
        std::size_t programCount;
    };
    const List lists[] = {
        {"panelTextFields", IsPanelTextField, kPanelTextFields.size()},
        {"panelOptionBoxes", IsPanelOptionBox, kPanelOptionBoxes.size()},
    };
    const std::string page = ReadText(VRQ_PAGE_SETTINGS_JS);
    for (const List& list : lists) {
        std::string expected = "const " + std::string(list.name) + " = Object.freeze([";
        // Empty before the first key, so two keys a and b give ["a", "b"] with no comma at either
        // end.
        const char* separator = "";
        std::size_t count = 0;
        for (const Setting& s : kSettings) {
            if (!list.belongs(s)) continue;
            expected += separator + std::string("\"") + ToUtf8(s.panelKey) + "\"";
            separator = ", ";
            ++count;
        }
        expected += "]);";
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
        EXPECT_EQ(list.programCount, count) << list.name;
    }
    EXPECT_EQ(kPanelOptionBoxes.size(), kCheckBoxes.size());
    EXPECT_EQ(kPanelTextFields.size() + kPanelOptionBoxes.size() + 1, std::size(kSettings))
        << "only the webhook stays out";
}

TEST(SettingsTable, IdsAndPanelKeysAreEachUsedOnce) {
    std::set<int> ids;
    std::set<std::wstring> keys;
    std::size_t withKey = 0;
    for (const Setting& s : kSettings) {
        // insert reports false for an id already in the set, so the failure prints the duplicate
        // itself.
        EXPECT_TRUE(ids.insert(s.control).second) << s.control;
        // A row without a panel key is legal and may occur more than once, so it is left out of
        // both counts.
        if (s.panelKey == nullptr) continue;
        ++withKey;
        EXPECT_TRUE(keys.insert(s.panelKey).second) << ToUtf8(s.panelKey);
    }
    EXPECT_EQ(ids.size(), std::size(kSettings));
    EXPECT_EQ(keys.size(), withKey);
}
