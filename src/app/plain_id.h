#pragma once
// The test that a name from outside (a peer's model, a server's airfield, a recording's model or
// airfield, a folder name in a settings key) may become part of a content path or a settings key.
#include <string_view>

// True when id is 1..63 bytes of letters, digits, '_', '-' and '.', and holds no "..".
bool isPlainId(std::string_view id);
// True for the bytes a plain id may hold: ASCII letters, digits, '_', '-' and '.'.
bool isPlainIdByte(char c);
