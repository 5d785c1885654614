#pragma once
// The symbol roundIconButton draws on its circle.
#include <cstdint>

enum class IconShape : int32_t {
    Play = 0,
    Pause = 1,
    Restart = 2,
    Close = 3,
    Record = 4,
    Stop = 5,
    Folder = 6,
};
