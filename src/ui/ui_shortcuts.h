#pragma once
// The keyboard shortcuts of the menu bar: letters by the layout's letter (SDL key code), so Ctrl+A is
// the key that types "a" on a French keyboard too; F10 and the slash key by their key code or their
// physical key, so they work on every layout. A chord fires only with exactly its modifiers.
#include "ui/UiKeyPress.h"
#include "ui/UiShortcut.h"

// The action of one key press, or None.
UiShortcut shortcutForKey(const UiKeyPress& press);
