// The web panel's receiving end: every JSON text the program hands to the page, recorded.
#include "panel/panel_bridge.h"
#include "state.h"

namespace sim {

const std::vector<std::wstring>& PanelMessages() { return detail::State().panelMessages; }

}  // namespace sim

void PostPanelJson(const std::wstring& json) { sim::detail::State().panelMessages.push_back(json); }
