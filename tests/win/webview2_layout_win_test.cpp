// The hand-written WebView2 declarations put every method VRQ calls or
// implements in the vtable slot the runtime uses; a slot off by one would call
// the wrong method of a real runtime while the stand-in, built from the same
// declarations, would not notice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "os/com/webview2_win.h"

namespace {

// GCC's C++ ABI stores a pointer to a virtual method as 1 + its slot's byte offset.
template <typename Method>
std::size_t SlotOf(Method method) {
    // In this ABI a pointer to a method takes two words: the slot or address first, then an
    // adjustment to the object pointer, which is not needed here.
    std::uintptr_t words[2];
    // Stops the build under an ABI whose method pointers have another size, where the arithmetic
    // below would mean nothing.
    static_assert(sizeof(Method) == sizeof words);
    std::memcpy(words, &method, sizeof words);
    // With 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, and (25 - 1) / 8 gives 3.
    // With 4-byte pointers it is stored as 13, and (13 - 1) / 4 gives 3 again.
    return (words[0] - 1) / sizeof(void*);
}

// A macro, so that a failure can print the method's name as written.
#define EXPECT_SLOT(method, slot) EXPECT_EQ(SlotOf(&method), std::size_t{slot}) << #method

// Slots 0 to 2 belong to IUnknown (QueryInterface, AddRef, Release), so an interface's own methods
// begin at 3. A declaration left out or added shifts every later slot, which is why methods near
// the end of an interface are worth checking even when little before them is used.
TEST(WebView2Declarations, EveryMethodVrqUsesSitsInItsRuntimeSlot) {
    EXPECT_SLOT(ICoreWebView2Environment::CreateCoreWebView2Controller, 3);
    EXPECT_SLOT(ICoreWebView2Environment::remove_NewBrowserVersionAvailable, 7);

    // A readable and writable property takes two slots, here with the getter first: visibility has
    // 3 and 4, bounds 5 and 6.
    EXPECT_SLOT(ICoreWebView2Controller::put_IsVisible, 4);
    EXPECT_SLOT(ICoreWebView2Controller::put_Bounds, 6);
    EXPECT_SLOT(ICoreWebView2Controller::SetBoundsAndZoomFactor, 11);
    EXPECT_SLOT(ICoreWebView2Controller::Close, 24);
    EXPECT_SLOT(ICoreWebView2Controller::get_CoreWebView2, 25);

    EXPECT_SLOT(ICoreWebView2::get_Settings, 3);
    EXPECT_SLOT(ICoreWebView2::Navigate, 5);
    // An event also takes two slots, add and then remove, so this one fills 7 and 8.
    EXPECT_SLOT(ICoreWebView2::add_NavigationStarting, 7);
    EXPECT_SLOT(ICoreWebView2::add_NavigationCompleted, 15);
    EXPECT_SLOT(ICoreWebView2::Reload, 31);
    EXPECT_SLOT(ICoreWebView2::PostWebMessageAsJson, 32);
    EXPECT_SLOT(ICoreWebView2::add_WebMessageReceived, 34);
    EXPECT_SLOT(ICoreWebView2::Stop, 43);
    EXPECT_SLOT(ICoreWebView2::add_NewWindowRequested, 44);
    EXPECT_SLOT(ICoreWebView2::remove_WindowCloseRequested, 60);

    EXPECT_SLOT(ICoreWebView2Settings::put_AreDevToolsEnabled, 12);
    EXPECT_SLOT(ICoreWebView2Settings::put_AreDefaultContextMenusEnabled, 14);
    EXPECT_SLOT(ICoreWebView2Settings::put_AreHostObjectsAllowed, 16);
    EXPECT_SLOT(ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled, 20);
    // Each later settings interface extends the one before, so its slots go on from there. The
    // base ends at 20, which puts the user agent's getter at 21 and its setter at 22; the next two
    // interfaces continue to 24 and 28.
    EXPECT_SLOT(ICoreWebView2Settings2::put_UserAgent, 22);
    EXPECT_SLOT(ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled, 24);
    EXPECT_SLOT(ICoreWebView2Settings4::put_IsPasswordAutosaveEnabled, 26);
    EXPECT_SLOT(ICoreWebView2Settings4::put_IsGeneralAutofillEnabled, 28);

    EXPECT_SLOT(ICoreWebView2NavigationStartingEventArgs::get_Uri, 3);
    EXPECT_SLOT(ICoreWebView2NavigationStartingEventArgs::put_Cancel, 8);
    EXPECT_SLOT(ICoreWebView2NavigationStartingEventArgs::get_NavigationId, 9);
    // In this interface the setter comes before the getter, so the order used by the settings
    // would give wrong numbers here.
    EXPECT_SLOT(ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow, 4);
    EXPECT_SLOT(ICoreWebView2NewWindowRequestedEventArgs::put_Handled, 6);
    EXPECT_SLOT(ICoreWebView2NewWindowRequestedEventArgs::get_WindowFeatures, 10);
    EXPECT_SLOT(ICoreWebView2WebMessageReceivedEventArgs::get_Source, 3);
    EXPECT_SLOT(ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString, 5);
    EXPECT_SLOT(ICoreWebView2NavigationCompletedEventArgs::get_IsSuccess, 3);
    EXPECT_SLOT(ICoreWebView2NavigationCompletedEventArgs::get_WebErrorStatus, 4);
    // Extends the first version of these arguments, whose own methods fill slots 3 to 5.
    EXPECT_SLOT(ICoreWebView2NavigationCompletedEventArgs2::get_HttpStatusCode, 6);

    // The runtime calls the handlers, not the other way round. Each adds one method to IUnknown's
    // three, so Invoke must be in slot 3.
    EXPECT_SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke, 3);
    EXPECT_SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke, 3);
    EXPECT_SLOT(ICoreWebView2NavigationStartingEventHandler::Invoke, 3);
    EXPECT_SLOT(ICoreWebView2NewWindowRequestedEventHandler::Invoke, 3);
    EXPECT_SLOT(ICoreWebView2WebMessageReceivedEventHandler::Invoke, 3);
    EXPECT_SLOT(ICoreWebView2NavigationCompletedEventHandler::Invoke, 3);
}

// COM finds an interface by its id alone. A wrong digit would make QueryInterface refuse the
// interface, or an object not recognise a request for it, even with every slot in place.
TEST(WebView2Declarations, TheInterfaceIdsAreTheReleasedOnes) {
    const struct {
        const GUID& id;
        const wchar_t* text;
    } cases[] = {
        {__uuidof(ICoreWebView2Environment), L"{B96D755E-0319-4E92-A296-23436F46A1FC}"},
        {__uuidof(ICoreWebView2Controller), L"{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
        {__uuidof(ICoreWebView2), L"{76ECEACB-0462-4D94-AC83-423A6793775E}"},
        {__uuidof(ICoreWebView2Settings), L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
        {__uuidof(ICoreWebView2Settings2), L"{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}"},
        {__uuidof(ICoreWebView2Settings3), L"{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"},
        {__uuidof(ICoreWebView2Settings4), L"{CB56846C-4168-4D53-B04F-03B6D6796FF2}"},
        {__uuidof(ICoreWebView2NavigationStartingEventArgs), L"{5B495469-E119-438A-9B18-7604F25F2E49}"},
        {__uuidof(ICoreWebView2NewWindowRequestedEventArgs), L"{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}"},
        {__uuidof(ICoreWebView2WebMessageReceivedEventArgs), L"{0F99A40C-E962-4207-9E92-E3D542EFF849}"},
        {__uuidof(ICoreWebView2NavigationCompletedEventArgs), L"{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}"},
        {__uuidof(ICoreWebView2NavigationCompletedEventArgs2), L"{FDF8B738-EE1E-4DB2-A329-8D7D7B74D792}"},
        {__uuidof(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler),
         L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
        {__uuidof(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler),
         L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
        {__uuidof(ICoreWebView2NavigationStartingEventHandler), L"{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}"},
        {__uuidof(ICoreWebView2NewWindowRequestedEventHandler), L"{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}"},
        {__uuidof(ICoreWebView2WebMessageReceivedEventHandler), L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
        {__uuidof(ICoreWebView2NavigationCompletedEventHandler), L"{D33A35BF-1C49-4F98-93AB-006E0533FE1C}"},
    };
    for (const auto& c : cases) {
        wchar_t text[40];
        // The text has 32 digits, 4 hyphens and 2 braces, and the count returned includes the
        // null: 39. Zero would mean the buffer was too small, and the text could not be compared.
        ASSERT_EQ(StringFromGUID2(c.id, text, 40), 39);
        // The comparison is case-sensitive and StringFromGUID2 writes capitals, so new entries in
        // the table need capitals and braces.
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
