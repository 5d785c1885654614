#pragma once
// One choice of a Graphics page combo: the stored value and its English name.
struct GraphicsChoice {
    int value = 0;             // the value stored in GraphicsSettings
    const char* name = "";     // English; shown through tr
};
