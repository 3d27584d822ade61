// Any text as a message of the panel page, with monitoring on or off and the
// panel shown or not: a command reaches at most one button, a form is
// either refused with the notice and changes nothing, or lands whole and
// valid in the boxes, and every state message the page receives (the full
// one after "ready" included) is well-formed JSON.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/config_store.h"
#include "base/control_ids.h"
#include "base/server_address.h"
#include "base/text.h"
#include "monitor/monitor_session.h"
#include "notify/discord_webhook.h"
#include "panel/panel_bridge.h"
#include "panel/panel_options.h"
#include "sim.h"

namespace {

// The value only has to reach HandlePanelCommand as its window argument; no check here reads it.
constexpr auto kWindow = os::WindowHandle{0x42};
// The panel host passes on strings of at most 2048 characters.
constexpr std::size_t kMaxMessage = 2048;
// Looked for as a substring of the raw JSON, so the ç has to arrive there unescaped for a refusal
// to be recognised.
constexpr wchar_t kNotice[] = L"Confira o endere\u00E7o da cidade";
// The buttons reached, which are not run: the form checks read the boxes as the command left them.
std::vector<int> pressed;

// A snapshot of the boxes a form can change. Comparing two of them shows whether a command touched
// any of these.
struct Boxes {
    std::wstring server;
    std::wstring first;
    std::wstring second;
    std::wstring options;
    std::wstring webhook;

    bool operator==(const Boxes&) const = default;
};

Boxes ReadBoxes() {
    Boxes boxes{sim::ControlState(ServerEdit).text, sim::ControlState(Restart1Edit).text,
                sim::ControlState(Restart2Edit).text, L"", sim::ControlState(WebhookEdit).text};
    // One digit per box in the order of kPanelOptionBoxes, the same layout as a form's fifth line,
    // so the two compare as plain strings.
    for (const ControlId box : kPanelOptionBoxes)
        boxes.options += sim::ControlState(box).checked ? L'1' : L'0';
    return boxes;
}

// Splits at each line feed and pads to six lines, so lines[0] to lines[5] can be read whatever the
// message held: "save\nx" gives "save", "x" and four empty lines. Lines past the sixth are kept
// but no check reads them.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    lines.resize(std::max<std::size_t>(lines.size(), 6));
    return lines;
}

// A strict reader of one JSON value (RFC 8259), on the UTF-16 text the page gets.
class JsonReader {
public:
    explicit JsonReader(std::wstring_view text) : text_(text) {}

    // Trailing white space is allowed, but anything else after the value fails: in "01" the number
    // ends after the 0 and the 1 is left over.
    bool IsOneValue() {
        if (!Value()) return false;
        Space();
        return at_ == text_.size();
    }

private:
    bool Eat(wchar_t c) {
        if (at_ == text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void Space() {
        while (at_ < text_.size() && std::wstring_view(L" \t\r\n").find(text_[at_]) != std::wstring_view::npos)
            ++at_;
    }
    bool Word(std::wstring_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool Digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= L'0' && text_[at_] <= L'9')
            ++at_;
        return at_ > start;
    }
    // After a leading 0 no further digit is taken. In the exponent the comma operator drops the
    // result of the sign test, so the sign is optional but at least one digit must follow: "1e5"
    // and "1e-5" pass, "1e" and "1e-" fail.
    bool Number() {
        Eat(L'-');
        if (!Eat(L'0') && !Digits()) return false;
        if (Eat(L'.') && !Digits()) return false;
        if ((Eat(L'e') || Eat(L'E')) && !(Eat(L'+') || Eat(L'-'), Digits())) return false;
        return true;
    }
    bool String() {
        if (!Eat(L'"')) return false;
        while (at_ < text_.size()) {
            const wchar_t c = text_[at_++];
            if (c == L'"') return true;
            // The cast keeps the comparison unsigned where wchar_t is a signed type; a raw control
            // character must be escaped in JSON.
            if (static_cast<std::uint32_t>(c) < 0x20) return false;
            if (c != L'\\') continue;
            if (at_ == text_.size()) return false;
            const wchar_t escape = text_[at_++];
            if (escape == L'u') {
                for (int i = 0; i < 4; ++i, ++at_)
                    if (at_ == text_.size() || !std::iswxdigit(text_[at_])) return false;
            } else if (std::wstring_view(L"\"\\/bfnrt").find(escape) == std::wstring_view::npos) {
                return false;
            }
        }
        return false;
    }
    // Reads the members up to the closing character, the opening one being already consumed. An
    // empty list is accepted only before the first member; after a comma another member is
    // required, so "[1,]" fails when Value meets the bracket and finds no digit.
    template <typename Member>
    bool Sequence(wchar_t close, Member member) {
        Space();
        if (Eat(close)) return true;
        do {
            if (!member()) return false;
            Space();
        } while (Eat(L','));
        return Eat(close);
    }
    bool Value() {
        Space();
        if (at_ == text_.size()) return false;
        switch (text_[at_]) {
            case L'{':
                ++at_;
                return Sequence(L'}', [this] {
                    Space();
                    if (!String()) return false;
                    Space();
                    return Eat(L':') && Value();
                });
            case L'[': ++at_; return Sequence(L']', [this] { return Value(); });
            case L'"': return String();
            case L't': return Word(L"true");
            case L'f': return Word(L"false");
            case L'n': return Word(L"null");
            // Any other character lands here and is refused unless it begins a number.
            default: return Number();
        }
    }

    std::wstring_view text_;
    // Never passes text_.size(): each step forward follows a bounds check or a full match.
    std::size_t at_ = 0;
};

// The one button a command word may reach; 0 for none.
int ButtonOf(const std::wstring& word, bool monitoring) {
    // A word counts only in the states its flags allow: "start" while monitoring gives 0, so a
    // button pressed for it then makes the caller abort.
    struct Command {
        const wchar_t* word;
        int button;
        bool whileMonitoring;
        bool whileStopped;
    };
    static constexpr Command kCommands[] = {
        {L"stop", StartStopButton, true, false}, {L"start", StartStopButton, false, true},
        {L"save", SaveButton, false, true},      {L"test", SelfTestButton, true, true},
        {L"update", UpdateButton, true, true},   {L"clear", ClearButton, true, true},
    };
    for (const Command& command : kCommands)
        if (word == command.word && (monitoring ? command.whileMonitoring : command.whileStopped))
            return command.button;
    return 0;
}

// Checks the boxes after a save or start sent while monitoring is off. A refusal must leave them
// as they were and press nothing; otherwise they must hold the form's lines exactly as sent.
void CheckForm(const std::vector<std::wstring>& lines, bool saving, const Boxes& before, bool refused) {
    const Boxes after = ReadBoxes();
    if (refused) {
        if (after != before || !pressed.empty()) std::abort();
        return;
    }
    // An empty webhook line means keep the current webhook, while "-" clears it, as the comparison
    // below expects.
    const Boxes form{lines[1], lines[2], lines[3], lines[4], lines[5].empty() ? before.webhook : lines[5]};
    if (after.server != form.server || after.first != form.first || after.second != form.second ||
        after.options != form.options)
        std::abort();
    if (after.webhook != (form.webhook == L"-" ? L"" : form.webhook)) std::abort();
    if (!IsValidRestartTime(after.first) || !IsValidRestartTime(after.second)) std::abort();
    // The box keeps the address as typed, so validity is judged on its normalised form. Only a
    // save may leave the address empty; a start needs one.
    if (!IsValidServerAddress(NormaliseServerAddress(after.server)) && !(saving && after.server.empty())) std::abort();
    if (!after.webhook.empty() && after.webhook.rfind(WebhookUrlPrefix(), 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the scene; the rest is the message, as UTF-8.
    const bool monitoring = data[0] & 1;
    // Bit 0 is monitoring and bit 1 the panel, so a first byte of 3 sets both and the values 0 to
    // 3 cover the four scenes.
    const bool shown = data[0] & 2;
    std::wstring text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (text.size() > kMaxMessage) text.resize(kMaxMessage);

    // Inputs share one process, so the simulator, the pressed list and the session are all reset
    // first; otherwise a result could depend on the input before it.
    sim::Reset();
    pressed.clear();
    SetPanelButtonRunner([](int id) { pressed.push_back(id); });
    monitorSession = MonitorSession{};
    monitorSession.monitoringActive = monitoring;
    monitorSession.panelShown = shown;
    // Valid starting values, so that a refused form or a kept webhook has something to be compared
    // with.
    sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
    sim::ControlState(Restart1Edit).text = L"06:00";
    sim::ControlState(WebhookEdit).text = WebhookUrlPrefix() + L"1/abc";
    sim::ControlState(OpenDiscordBox).checked = true;
    const Boxes before = ReadBoxes();

    HandlePanelCommand(kWindow, text);
    const std::vector<std::wstring> lines = Lines(text);
    const std::wstring& word = lines[0];
    if (pressed.size() > 1) std::abort();
    if (!pressed.empty() && pressed[0] != ButtonOf(word, monitoring)) std::abort();
    // Only "ready" may change whether the panel is shown.
    if (word != L"ready" && monitorSession.panelShown != shown) std::abort();
    // One command sends exactly one state message if the panel is shown afterwards, and none if it
    // is hidden. This also makes reading message 0 below valid.
    if (sim::PanelMessages().size() != (monitorSession.panelShown ? 1u : 0u)) std::abort();
    // While monitoring, save and start are not forms: they fall to the other branch, where the
    // boxes must stay unchanged and no notice may be left.
    const bool form = !monitoring && (word == L"save" || word == L"start");
    if (form) {
        // A shown panel receives the notice, and it is then cleared; a hidden
        // one keeps it for the first state message.
        if (shown && !monitorSession.panelNotice.empty()) std::abort();
        const bool refused =
            shown ? sim::PanelMessages()[0].find(kNotice) != std::wstring::npos : !monitorSession.panelNotice.empty();
        CheckForm(lines, word == L"save", before, refused);
    } else if (ReadBoxes() != before || !monitorSession.panelNotice.empty()) {
        std::abort();
    }

    // A final "ready" brings out the full state with whatever text the form put in the boxes, so
    // quotes, backslashes and control characters in it test the escaping. The loop also covers the
    // message sent by the first command.
    HandlePanelCommand(kWindow, L"ready");
    for (const std::wstring& json : sim::PanelMessages())
        if (!JsonReader(json).IsOneValue()) std::abort();
    return 0;
}
