#pragma once
// One row of the Model or Airfield Selection list: the content id and the English display name.
struct SelectionEntry {
    const char* id = "";    // folder id under model/ or skybox/
    const char* name = "";  // display name (models: shown as is; airfields: through tr)
};
