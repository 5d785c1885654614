/*
 * Collects raw key presses from the event loop in a bounded static queue and turns them into
 * replay actions once per UI frame. queueReplayKeyPress stores scancode and modifiers;
 * takeReplayKeyActions maps each through replayKeyAction, keeps the non-None results in order and
 * empties the queue.
 */
#include "ui/replay_keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace {

// Bounds the queue when no frame drains it for a while.
constexpr size_t kMaxQueued = 64;

struct KeyPress {
    int scancode;
    uint16_t modifiers;
};

std::vector<KeyPress>& queue() {
    static std::vector<KeyPress> presses;
    return presses;
}

}  // namespace

ReplayKeyAction replayKeyAction(int scancode, uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    // Space ignores Shift but is refused with Ctrl or Alt; every other action needs Ctrl alone, so
    // Ctrl+Shift+Left gives None.
    if (scancode == SDL_SCANCODE_SPACE) return !ctrl && !alt ? ReplayKeyAction::TogglePause : ReplayKeyAction::None;
    if (!ctrl || shift || alt) return ReplayKeyAction::None;
    switch (scancode) {
    case SDL_SCANCODE_LEFT: return ReplayKeyAction::Back;
    case SDL_SCANCODE_RIGHT: return ReplayKeyAction::Forward;
    case SDL_SCANCODE_HOME: return ReplayKeyAction::ToStart;
    default: return ReplayKeyAction::None;
    }
}

void queueReplayKeyPress(int scancode, uint16_t modifiers) {
    // Presses beyond the cap are dropped; earlier ones are kept.
    if (queue().size() < kMaxQueued) queue().push_back({scancode, modifiers});
}

std::vector<ReplayKeyAction> takeReplayKeyActions() {
    std::vector<ReplayKeyAction> actions;
    for (const KeyPress& press : queue()) {
        // Presses are mapped when taken, not when queued, so the queue holds raw presses.
        const ReplayKeyAction action = replayKeyAction(press.scancode, press.modifiers);
        if (action != ReplayKeyAction::None) actions.push_back(action);
    }
    // Cleared after mapping, so each press yields at most one action.
    queue().clear();
    return actions;
}
