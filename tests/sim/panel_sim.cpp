// The web panel's receiving end: every JSON text the program hands to the page,
// and every request to show it, recorded.
#include "panel/panel_bridge.h"
#include "state.h"

namespace sim {

const std::vector<std::wstring>& PanelMessages() { return detail::State().panelMessages; }
int PanelShowRequests() { return detail::State().panelShowRequests; }

}  // namespace sim

void PostPanelJson(const std::wstring& json) { sim::detail::State().panelMessages.push_back(json); }
void ShowPanel() { ++sim::detail::State().panelShowRequests; }
