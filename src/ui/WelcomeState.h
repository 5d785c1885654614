#pragma once
// The first-start welcome's animation and choice (members of the application object; main thread).
// Clock values are the user-interface clock in seconds.
#include <array>

// The texts of a LanguageInfo that the welcome card shows.
enum class WelcomeText { Welcome, Prompt, Hint };

// Most languages the welcome shows a flag for.
inline constexpr int kWelcomeMaxLanguages = 16;

struct WelcomeState {
    double welcomeStartTime = -1.0;   // clock at the first drawn frame, -1 = not drawn yet
    double welcomeExitTime = -1.0;    // clock when a language was chosen, -1 = none yet
    int welcomeChoice = -1;           // index of the chosen language, -1 = none
    int greetingIndex = 0;            // language whose greeting is shown
    int previousGreetingIndex = -1;   // language whose greeting fades out, -1 = none
    double greetingSwitchTime = 0.0;  // clock of the last greeting change
    int defaultIndex = 0;             // the current language's flag when the welcome began
    std::array<float, kWelcomeMaxLanguages> flagHover{};  // smoothed hover of each flag, 0..1
    float cardCentreX = 0.0f;         // this frame's card centre line, UI pixels
    float crossfade = 1.0f;           // this frame's greeting crossfade progress, 0..1
};
