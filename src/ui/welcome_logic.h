#pragma once
// The first-start welcome's rules without drawing: timing and fades, the card's geometry, the
// greeting language's cycle, the choice by click or Enter, and the flags' size animation.
#include <string>
#include <vector>

#include "app/LanguageInfo.h"
#include "ui/WelcomeCardGeometry.h"
#include "ui/WelcomeState.h"

// Seconds between two greetings while nothing is hovered or chosen.
inline constexpr double kGreetingPeriod = 2.8;
// Seconds of the exit animation after a choice.
inline constexpr double kWelcomeExitSeconds = 0.45;

// Index of `code` in the table (the last match), else 0.
int languageIndexOf(const std::vector<LanguageInfo>& table, const std::string& code);
// Starts the welcome at clock t: start and switch time t, greeting and default flag = defaultIndex.
void startWelcome(WelcomeState& state, double t, int defaultIndex);
// Exit progress m: 0 before a choice, else (t - exit time) / 0.45 (not clamped).
float welcomeExitProgress(const WelcomeState& state, double t);
// True once the exit animation has run its course: the welcome is over for good.
bool welcomeFinished(const WelcomeState& state, double t);
// The overall alpha A: exit alpha (1 - m^2, 1 before a choice) x easeOut(e / 0.6).
float welcomeAlpha(const WelcomeState& state, double t);
// The card's geometry for n languages on a display of displayW x displayH at UI scale s and font
// size f, e seconds after the start and at exit progress m.
WelcomeCardGeometry welcomeCardGeometry(float displayW, float displayH, float s, float f, int n, bool hasLogo, float e,
                                        float m);
// The last flag whose hover exceeds 0.5, else -1.
int hoveredFlag(const WelcomeState& state, int n);
// Moves the greeting to the hovered flag, else the chosen one, else the next language once 2.8 s
// have passed since the last change; a change remembers the previous greeting and the time.
void advanceGreeting(WelcomeState& state, int n, double t);
// Crossfade progress q of the current greeting: easeOut((t - switch time) / 0.4).
float greetingCrossfade(const WelcomeState& state, double t);
// Chooses flag k at clock t; false (nothing changes) when a choice was already made or k is outside 0..n-1.
bool chooseWelcomeFlag(WelcomeState& state, int k, int n, double t);
// The flag Enter chooses: the hovered one, else the default; -1 while Enter is not accepted (a choice
// was made, or e is 0.4 s or less).
int welcomeEnterChoice(const WelcomeState& state, int n, float e);
// Appearance of flag i at e seconds: clamp(2 (e - 0.25 - 0.07 i), 0, 1).
float flagAppearance(float e, int i);
// Size factor of a flag: ease-out with overshoot of its appearance a, grown by hover h, x 0.95 while
// held, and for the chosen flag during the exit grown by 0.18 easeOut(min(1, 1.6 m)).
float flagSizeFactor(float a, float h, bool held, bool chosenInExit, float m);
