#include "ui/ui_key_queue.h"

#include <deque>
#include <tuple>

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

namespace {

constexpr size_t kMaxQueued = 256;        // presses and text
constexpr size_t kMaxQueuedReleases = 512;

struct UiKeyQueue {
    std::deque<UiKeyEvent> events;
};

UiKeyQueue& keyQueue() {
    static UiKeyQueue state;
    return state;
}

bool validKey(int scancode) { return scancode >= 0 && scancode < int(IM_ARRAYSIZE(ImGuiIO::KeysDown)); }

}  // namespace

UiKeyEvent uiKeyEventFromSdl(const SDL_Event& event) {
    UiKeyEvent e;
    if (event.type == SDL_TEXTINPUT) {
        e.kind = UiKeyEventKind::Text;
        static_assert(sizeof(event.text.text) == std::tuple_size_v<decltype(e.text)>);
        for (size_t i = 0; i + 1 < e.text.size() && event.text.text[i]; ++i) e.text[i] = event.text.text[i];
        return e;
    }
    e.kind = event.type == SDL_KEYUP ? UiKeyEventKind::Up : UiKeyEventKind::Down;
    e.scancode = int(event.key.keysym.scancode);
    e.modifiers = uint16_t(event.key.keysym.mod);
    return e;
}

void queueUiKeyEvent(const UiKeyEvent& event) {
    std::deque<UiKeyEvent>& events = keyQueue().events;
    if ((event.kind == UiKeyEventKind::Down || event.kind == UiKeyEventKind::Text) && events.size() >= kMaxQueued) return;
    if (events.size() >= kMaxQueuedReleases) return;
    if (event.kind != UiKeyEventKind::Text && !validKey(event.scancode)) return;
    events.push_back(event);
}

std::vector<UiKeyEvent> takeUiKeyEventsForFrame() {
    std::deque<UiKeyEvent>& events = keyQueue().events;
    std::vector<UiKeyEvent> frame;
    bool pressed = false;
    bool typed = false;
    bool lastWasPress = false;
    uint16_t pressModifiers = 0;
    std::vector<int> changed;  // keys that went down or up in this frame
    while (!events.empty()) {
        const UiKeyEvent& e = events.front();
        if (e.kind == UiKeyEventKind::Text) {
            // Text belongs to the press just before it; text of another press waits for its frame.
            if (typed || (pressed && !lastWasPress)) break;
            typed = true;
            lastWasPress = false;
        } else {
            bool seen = false;
            for (int key : changed) seen = seen || key == e.scancode;
            if (seen) break;
            // The library reads the modifiers once a frame: they must stay those of the frame's press
            // (a chord's Ctrl released before its letter waits for the next frame).
            if (pressed && e.modifiers != pressModifiers) break;
            if (e.kind == UiKeyEventKind::Down) {
                if (pressed) break;
                pressed = true;
                pressModifiers = e.modifiers;
            }
            changed.push_back(e.scancode);
            lastWasPress = e.kind == UiKeyEventKind::Down;
        }
        frame.push_back(e);
        events.pop_front();
    }
    return frame;
}

void feedUiKeyEvents(ImGuiIO& io, const std::vector<UiKeyEvent>& events) {
    // The letters the library's text fields use with Ctrl, on the keys that type them.
    // A layout without the letter keeps the key of the US layout.
    const struct {
        ImGuiKey key;
        SDL_Keycode letter;
        SDL_Scancode usKey;
    } letters[] = {{ImGuiKey_A, SDLK_a, SDL_SCANCODE_A}, {ImGuiKey_C, SDLK_c, SDL_SCANCODE_C},
                   {ImGuiKey_V, SDLK_v, SDL_SCANCODE_V}, {ImGuiKey_X, SDLK_x, SDL_SCANCODE_X},
                   {ImGuiKey_Y, SDLK_y, SDL_SCANCODE_Y}, {ImGuiKey_Z, SDLK_z, SDL_SCANCODE_Z}};
    for (const auto& l : letters) {
        const int scancode = int(SDL_GetScancodeFromKey(l.letter));
        io.KeyMap[l.key] = scancode != SDL_SCANCODE_UNKNOWN && validKey(scancode) ? scancode : int(l.usKey);
    }
    for (const UiKeyEvent& e : events) {
        if (e.kind == UiKeyEventKind::Text) {
            std::array<char, std::tuple_size_v<decltype(e.text)> + 1> text{};  // terminated whatever it holds
            for (size_t i = 0; i < e.text.size(); ++i) text[i] = e.text[i];
            io.AddInputCharactersUTF8(text.data());
            continue;
        }
        if (!validKey(e.scancode)) continue;
        io.KeysDown[e.scancode] = e.kind == UiKeyEventKind::Down;
        io.KeyCtrl = (e.modifiers & KMOD_CTRL) != 0;
        io.KeyShift = (e.modifiers & KMOD_SHIFT) != 0;
        io.KeyAlt = (e.modifiers & KMOD_ALT) != 0;
        io.KeySuper = (e.modifiers & KMOD_GUI) != 0;
    }
}

void resetUiKeyQueue() { keyQueue().events.clear(); }
