/*
 * Timing, layout and choice logic of the welcome screen's language flags, computed from a
 * WelcomeState and a time t in seconds without drawing anything. startWelcome sets the start
 * times; advanceGreeting, called each frame, picks the greeting shown; chooseWelcomeFlag records
 * the choice and starts the exit, which welcomeExitProgress measures from 0 upward and
 * welcomeFinished ends at 1. A negative welcomeExitTime means no exit has started. The remaining
 * helpers turn e (seconds since start) and m (exit progress) into fades, sizes and slides.
 */
#include "ui/welcome_logic.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_anim.h"

// The last matching entry wins; with no match, index 0 is returned.
int languageIndexOf(const std::vector<LanguageInfo>& table, const std::string& code) {
    int found = 0;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].code == code) found = int(i);
    return found;
}

void startWelcome(WelcomeState& state, double t, int defaultIndex) {
    state.welcomeStartTime = t;
    state.greetingSwitchTime = t;
    state.greetingIndex = defaultIndex;
    state.defaultIndex = defaultIndex;
}

float welcomeExitProgress(const WelcomeState& state, double t) {
    if (state.welcomeExitTime < 0.0) return 0.0f;
    // Not clamped: it passes 1 once kWelcomeExitSeconds have elapsed.
    return float((t - state.welcomeExitTime) / kWelcomeExitSeconds);
}

bool welcomeFinished(const WelcomeState& state, double t) {
    return state.welcomeExitTime >= 0.0 && welcomeExitProgress(state, t) >= 1.0f;
}

float welcomeAlpha(const WelcomeState& state, double t) {
    // Fades in through easeOut over the first 0.6 s and out as 1 - m squared; e.g. m = 0.5 leaves
    // 0.75 of the fade-in.
    const float m = std::clamp(welcomeExitProgress(state, t), 0.0f, 1.0f);
    const float e = float(t - state.welcomeStartTime);
    return (1.0f - m * m) * easeOut(e / 0.6f);
}

WelcomeCardGeometry welcomeCardGeometry(float displayW, float displayH, float s, float f, int n, bool hasLogo, float e,
                                        float m) {
    WelcomeCardGeometry g;
    // At least one flag, so the gap count n - 1 is never negative.
    n = std::max(n, 1);
    g.flagCell = 108.0f * s;
    g.flagGap = 30.0f * s;
    g.rowWidth = float(n) * g.flagCell + float(n - 1) * g.flagGap;
    const float room = displayW - 32.0f * s;
    // Example at s 1: six flags give 6 x 108 + 5 x 30 = 798; on an 800-wide display the room is
    // 768, so k = 680 / 798 = 0.852, giving cell 92.0, gap 25.6 and row 680.
    if (g.rowWidth + 88.0f * s > room && g.rowWidth > 0.0f) {
        const float k = std::max(0.0f, room - 88.0f * s) / g.rowWidth;
        g.flagCell *= k;
        g.flagGap *= k;
        g.rowWidth = float(n) * g.flagCell + float(n - 1) * g.flagGap;
    }
    // At least 560 s wide, but never wider than the room.
    g.width = std::min(room, std::max(560.0f * s, g.rowWidth + 88.0f * s));
    g.logoHeight = displayH < 600.0f ? 50.0f * s : 84.0f * s;
    const float I = g.flagCell;
    // Fixed gaps in s, text lines as multiples of the font size f, and the flag row as a multiple
    // of the cell I; a logo adds its height plus 18 s.
    g.height = (hasLogo ? g.logoHeight + 18.0f * s : 0.0f) + 35.2f * s + 1.9f * f + 8.0f * s + 1.15f * f + 30.0f * s +
               1.12f * I + 12.0f * s + 1.02f * f + 0.84f * f + 26.0f * s + 0.84f * f + 30.8f * s;
    g.left = std::floor((displayW - g.width) / 2.0f);
    // The card slides up from 26 s below during the first 0.7 s, and rises a further 10 s as the
    // exit runs.
    const float slide = 26.0f * s * (1.0f - easeOut(e / 0.7f));
    g.top = std::floor(slide - 10.0f * s * m + (displayH - g.height) / 2.0f);
    return g;
}

int hoveredFlag(const WelcomeState& state, int n) {
    int hovered = -1;
    // The last flag whose hover value is above 0.5 wins, and only the first kWelcomeMaxLanguages
    // flags count.
    for (int i = 0; i < std::min(n, kWelcomeMaxLanguages); ++i)
        if (state.flagHover[size_t(i)] > 0.5f) hovered = i;
    return hovered;
}

void advanceGreeting(WelcomeState& state, int n, double t) {
    if (n <= 0) return;
    int target = hoveredFlag(state, n);
    // Priority: the hovered flag, then the chosen one, then a step to the next greeting once
    // kGreetingPeriod has passed.
    if (target < 0 && state.welcomeChoice >= 0) target = state.welcomeChoice;
    if (target < 0) {
        target = state.greetingIndex;
        if (t - state.greetingSwitchTime > kGreetingPeriod) target = (state.greetingIndex + 1) % n;
    }
    // The previous index is kept so the two greetings can be crossfaded from greetingSwitchTime.
    if (target != state.greetingIndex) {
        state.previousGreetingIndex = state.greetingIndex;
        state.greetingIndex = target;
        state.greetingSwitchTime = t;
    }
}

float greetingCrossfade(const WelcomeState& state, double t) {
    // The crossfade runs for 0.4 s after each switch.
    return easeOut(float((t - state.greetingSwitchTime) / 0.4));
}

bool chooseWelcomeFlag(WelcomeState& state, int k, int n, double t) {
    // Only the first choice counts, and k must be a valid flag.
    if (state.welcomeChoice >= 0 || k < 0 || k >= n) return false;
    state.welcomeChoice = k;
    state.welcomeExitTime = t;
    return true;
}

int welcomeEnterChoice(const WelcomeState& state, int n, float e) {
    // Enter is ignored until e passes 0.4 s, which a NaN e never does, and after a choice. It
    // picks the hovered flag, else the default.
    if (state.welcomeChoice >= 0 || !(e > 0.4f)) return -1;
    const int hovered = hoveredFlag(state, n);
    return hovered >= 0 ? hovered : state.defaultIndex;
}

// Flag i starts appearing at 0.25 + 0.07 i seconds and is full 0.5 s later; e.g. flag 2 starts at
// 0.39 and is full at 0.89.
float flagAppearance(float e, int i) { return std::clamp(2.0f * (e - 0.25f - 0.07f * float(i)), 0.0f, 1.0f); }

float flagSizeFactor(float a, float h, bool held, bool chosenInExit, float m) {
    const float u = a - 1.0f;
    // The ease-out-back curve: 0 at a = 0, overshoots above 1, then settles at 1 when a = 1. Hover
    // h adds up to 12 percent, holding shrinks the flag to 0.95, and the chosen flag grows to 1.18
    // by m = 0.625 of the exit.
    float g = (1.0f + 2.70158f * u * u * u + 1.70158f * u * u) * (1.0f + 0.12f * h);
    if (held) g *= 0.95f;
    if (chosenInExit) g *= 1.0f + 0.18f * easeOut(std::min(1.0f, 1.6f * m));
    return g;
}
