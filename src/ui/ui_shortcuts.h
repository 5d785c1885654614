#pragma once
// The keyboard shortcuts of the menu bar on SDL scancodes (the library's key indices) with the Ctrl
// and Shift state: a chord fires only with exactly its modifiers.
#include <vector>

#include "ui/UiShortcut.h"

// The action of one key press, or None.
UiShortcut shortcutForKey(int scancode, bool ctrl, bool shift);
// The actions of the keys pressed in one frame (without repeats), in press order: the chords only
// when `chordsAllowed` (no text input, not the first start), the About box at most once, F10 always.
std::vector<UiShortcut> shortcutsForFrame(const std::vector<int>& pressedScancodes, bool ctrl, bool shift,
                                          bool chordsAllowed);
