// The rules of the recordings window, the replay bar, the recording pill and the screenshot note.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "ui/recordings_logic.h"
#include "ui/replay_keys.h"
#include "ui/screenshot_note_logic.h"

namespace {

// Negative, NaN and infinite times format as zero. Tenths are truncated rather than rounded, so
// 59.99 stays in minute 0 instead of printing 60.0 seconds. Minutes widen past two digits, as with
// 6000.5 s giving 100:00.5.
TEST(RecordingsTimeTexts, MinutesAndSecondsRoundedDown) {
    struct Case {
        float seconds;
        const char* clock;   // %02d:%02d
        const char* replay;  // %02d:%04.1f
    } const cases[] = {
        {0.0f, "00:00", "00:00.0"},
        {-3.0f, "00:00", "00:00.0"},
        {0.7f, "00:00", "00:00.7"},      // a float just below 0.7 still shows 0.7
        {0.34f, "00:00", "00:00.3"},
        {59.99f, "00:59", "00:59.9"},    // rounded down, never up to the next minute
        {60.0f, "01:00", "01:00.0"},
        {65.37f, "01:05", "01:05.3"},
        {5999.0f, "99:59", "99:59.0"},
        {6000.5f, "100:00", "100:00.5"}, // more minute digits above 99
        {std::numeric_limits<float>::quiet_NaN(), "00:00", "00:00.0"},
        {std::numeric_limits<float>::infinity(), "00:00", "00:00.0"},
    };
    // Each time is checked through both the whole-second clock and the tenths replay clock, so
    // their rounding rules stay consistent.
    for (const Case& c : cases) {
        EXPECT_EQ(formatMinutesSeconds(c.seconds), c.clock) << c.seconds;
        EXPECT_EQ(formatReplayClock(c.seconds), c.replay) << c.seconds;
    }
    // The largest times a recording can hold still format.
    EXPECT_EQ(formatMinutesSeconds(1e9f), "16666666:40");
}

// TZ is forced to UTC so local time equals UTC and the expected text holds on any machine. The
// format string passes through unchanged, double space included. A zero timestamp returns the
// placeholder, even an empty one.
TEST(RecordingsTimeTexts, StartTimeInLocalTimeOrThePlaceholder) {
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const int64_t at = 1741372925;  // 2025-03-07 18:42:05 UTC
    EXPECT_EQ(formatStartTime(at, "%Y-%m-%d  %H:%M", "?"), "2025-03-07  18:42");
    EXPECT_EQ(formatStartTime(at, "%Y-%m-%d %H:%M", ""), "2025-03-07 18:42");
    EXPECT_EQ(formatStartTime(0, "%Y-%m-%d  %H:%M", "?"), "?");
    EXPECT_EQ(formatStartTime(0, "%Y-%m-%d %H:%M", ""), "");
    // Restoring or removing TZ and calling tzset again keeps the zone change from leaking into
    // later tests.
    if (oldTz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

// replaySwitchFor compares the recorded ids with the current ones, here beach and vortex-nitro. It
// switches only for a built-in id that differs. Matching is exact: no case folding, no trimming of
// blanks or newlines, and no path forms.
TEST(ReplaySwitch, OnlyBuiltInPlainIdsThatDifferSwitch) {
    struct Case {
        const char* what;
        const char *airfield, *model;  // recorded
        bool switchAirfield, switchModel;
    } const cases[] = {
        {"same airfield and model", "beach", "vortex-nitro", false, false},
        {"other built-in airfield and model", "lake", "raw-700", true, true},
        {"only the airfield", "snow", "vortex-nitro", true, false},
        {"only the model", "beach", "il-700", false, true},
        {"unknown ids stay", "canyon", "alpha", false, false},
        {"case matters", "Lake", "RAW-700", false, false},
        {"paths never switch", "../snow", "../../model/raw-700", false, false},
        {"empty ids", "", "", false, false},
        {"a trailing blank", "lake ", "raw-700\n", false, false},
    };
    for (const Case& c : cases) {
        const ReplaySwitch got = replaySwitchFor(c.airfield, c.model, "beach", "vortex-nitro");
        EXPECT_EQ(got.airfield, c.switchAirfield) << c.what;
        EXPECT_EQ(got.model, c.switchModel) << c.what;
    }
    // Every listed built-in id passes its own check. The two lists stay apart, so a model id is no
    // airfield and an airfield id is no model.
    for (const char* id : kReplayAirfieldIds) EXPECT_TRUE(isReplayAirfieldId(id)) << id;
    for (const char* id : kReplayModelIds) EXPECT_TRUE(isReplayModelId(id)) << id;
    EXPECT_FALSE(isReplayAirfieldId("raw-700"));
    EXPECT_FALSE(isReplayModelId("beach"));
}

// Recording may start only in replay mode 0 with both reload counters at zero. Any non-zero
// counter blocks it, whatever its size.
TEST(RecordingStart, OnlyWithoutReplayOrPendingReload) {
    struct Case {
        int replayMode, modelReload, airfieldReload;
        bool allowed;
    } const cases[] = {
        {0, 0, 0, true}, {1, 0, 0, false}, {2, 0, 0, false}, {0, 1, 0, false},
        {0, 10, 0, false}, {0, 0, 3, false}, {0, 4, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordingStartAllowed(c.replayMode, c.modelReload, c.airfieldReload), c.allowed)
            << c.replayMode << " " << c.modelReload << " " << c.airfieldReload;
}

// An absolute folder is used as is. A relative one is joined to the base with exactly one slash,
// whether or not the base ends in one. Backslashes become slashes, and a leading backslash counts
// as absolute.
TEST(FolderUrl, AbsoluteRelativeAndBackslashes) {
    EXPECT_EQ(folderUrl("/home/ann/Documents/Halvex Air/Recordings/", "/opt/halvex"),
              "file:///home/ann/Documents/Halvex Air/Recordings/");
    EXPECT_EQ(folderUrl("Recordings/", "/opt/halvex"), "file:///opt/halvex/Recordings/");
    EXPECT_EQ(folderUrl("Recordings/", "/opt/halvex/"), "file:///opt/halvex/Recordings/");
    EXPECT_EQ(folderUrl("Recordings\\", ""), "file:///Recordings/");
    EXPECT_EQ(folderUrl("\\srv\\rec\\", "/opt"), "file:///srv/rec/");
}

// The five options are 0.25, 0.5, 1, 2 and 4 at indices 0–4. A speed within 0.001 of one selects
// it, so 0.2505 and 4.0009 match. Any other speed falls back to index 2, the 1x entry.
TEST(ReplaySpeedCombo, PreviewWithinAThousandthElseOneX) {
    struct Case {
        float speed;
        size_t index;
    } const cases[] = {
        {0.25f, 0}, {0.2505f, 0}, {0.5f, 1}, {1.0f, 2}, {2.0f, 3}, {4.0f, 4}, {4.0009f, 4},
        {0.3f, 2}, {0.1f, 2}, {8.0f, 2}, {3.0f, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(speedOptionIndex(c.speed), c.index) << c.speed;
    EXPECT_STREQ(kReplaySpeedLabels[speedOptionIndex(3.0f)], "1x");
}

TEST(RecordingsTable, HeightInRows) {
    struct Case {
        size_t count;
        float rows;
    } const cases[] = {{0, 0.0f}, {1, 4.3f}, {2, 4.3f}, {3, 4.3f}, {5, 6.3f}, {7, 8.3f}, {8, 8.3f}, {200, 8.3f}};
    for (const Case& c : cases) EXPECT_NEAR(recordingsTableRows(c.count), c.rows, 1e-5f) << c.count;
}

// The saved path is looked up by its position in the reread list, which here is deliberately in
// reverse name order. A missing path, an empty path or an empty list gives -1. A selection is
// valid only from 0 to count − 1.
TEST(RecordingsTable, SelectionFollowsItsFile) {
    std::vector<RecordingInfo> list(3);
    list[0].path = "/r/c.harec";
    list[1].path = "/r/b.harec";
    list[2].path = "/r/a.harec";
    EXPECT_EQ(selectionAfterReread(list, "/r/a.harec"), 2);
    EXPECT_EQ(selectionAfterReread(list, "/r/c.harec"), 0);
    EXPECT_EQ(selectionAfterReread(list, "/r/gone.harec"), -1);
    EXPECT_EQ(selectionAfterReread(list, ""), -1);
    EXPECT_EQ(selectionAfterReread({}, "/r/a.harec"), -1);
    EXPECT_TRUE(isValidSelection(0, 3));
    EXPECT_TRUE(isValidSelection(2, 3));
    EXPECT_FALSE(isValidSelection(3, 3));
    EXPECT_FALSE(isValidSelection(-1, 3));
    EXPECT_FALSE(isValidSelection(0, 0));
}

// The track starts at 100 and is 200 wide, so the midpoint 200 maps to 100/200 × 60 = 30 s. Both
// ends clamp. A zero-width track gives 0. timelineFraction clamps time/duration to 0–1, returns 1
// for a zero duration and 0 for NaN.
TEST(ReplayTimeline, SeekClampedToTheRecording) {
    struct Case {
        float mouseX, duration, expected;
    } const cases[] = {
        {100.0f, 60.0f, 0.0f}, {200.0f, 60.0f, 30.0f}, {300.0f, 60.0f, 60.0f},
        {50.0f, 60.0f, 0.0f},     // left of the track
        {900.0f, 60.0f, 60.0f},   // right of the track
        {200.0f, 0.0f, 0.0005f},  // an empty recording counts as 1 ms
    };
    for (const Case& c : cases) EXPECT_NEAR(timelineSeekTime(c.mouseX, 100.0f, 200.0f, c.duration), c.expected, 1e-5f);
    EXPECT_EQ(timelineSeekTime(500.0f, 100.0f, 0.0f, 60.0f), 0.0f);
    EXPECT_NEAR(timelineFraction(15.0f, 60.0f), 0.25f, 1e-6f);
    EXPECT_EQ(timelineFraction(-1.0f, 60.0f), 0.0f);
    EXPECT_EQ(timelineFraction(90.0f, 60.0f), 1.0f);
    EXPECT_EQ(timelineFraction(1.0f, 0.0f), 1.0f);
    EXPECT_EQ(timelineFraction(std::numeric_limits<float>::quiet_NaN(), 60.0f), 0.0f);
}

// Parts are joined with a spaced dash, and the pilot is dropped when empty. An empty start time is
// not dropped, so the line then begins with the separator.
TEST(ReplayInfoLine, PilotOnlyWhenNamed) {
    EXPECT_EQ(replayInfoLine("2025-03-07 18:42", "raw-700", "Lakeside", "Ann"),
              "2025-03-07 18:42  -  raw-700  -  Lakeside  -  Ann");
    EXPECT_EQ(replayInfoLine("", "raw-700", "Lakeside", ""), "  -  raw-700  -  Lakeside");
}

// The pill label is the given word, two spaces and the minutes clock, sharing its clamping and
// extra digits. The dot is lit in the first 0.6 s of each second, so 12.3 is lit and 12.75 is
// dark.
TEST(RecordingPill, LabelBlinkAndGeometry) {
    EXPECT_EQ(recordingPillLabel("REC", 0.0f), "REC  00:00");
    EXPECT_EQ(recordingPillLabel("REC", -2.0f), "REC  00:00");
    EXPECT_EQ(recordingPillLabel("REC", 75.9f), "REC  01:15");
    EXPECT_EQ(recordingPillLabel("REC", 6000.0f), "REC  100:00");
    struct Blink {
        double clock;
        bool lit;
    } const blinks[] = {{0.0, true}, {0.59, true}, {0.6, false}, {0.99, false}, {12.3, true}, {12.75, false}};
    for (const Blink& b : blinks) EXPECT_EQ(recordingPillDotLit(b.clock), b.lit) << b.clock;

    // With scale 0.5 and a 40 font, the pill is 46 high, the dot radius is 7.82 and the button is
    // 36.8 across. The width sums to 7 + 15.64 + 4 + 100 + 5 + 36.8 + 2 = 170.44.
    const float s = 0.5f, fh = 40.0f, label = 100.0f;
    const RecordingPillGeometry g = recordingPillGeometry(s, fh, label);
    EXPECT_NEAR(g.height, 46.0f, 1e-4f);
    EXPECT_NEAR(g.dotRadius, 0.17f * 46.0f, 1e-4f);
    EXPECT_NEAR(g.buttonDiameter, 0.8f * 46.0f, 1e-4f);
    EXPECT_NEAR(g.width, 14 * s + 2 * 0.17f * 46.0f + 8 * s + label + 10 * s + 0.8f * 46.0f + 4 * s, 1e-3f);
    EXPECT_NEAR(g.dotX, 14 * s + 0.17f * 46.0f, 1e-4f);
    EXPECT_NEAR(g.labelX, 14 * s + 2 * 0.17f * 46.0f + 8 * s, 1e-4f);
    EXPECT_NEAR(g.buttonX + g.buttonDiameter + 4 * s, g.width, 1e-4f);  // right-aligned
    EXPECT_NEAR(g.buttonY, g.height - g.buttonY - g.buttonDiameter, 1e-4f);  // equal margins
}

// Space toggles pause when neither Ctrl nor Alt is held. Shift and lock keys are ignored. Left,
// Right and Home act only with Ctrl from either side as the sole real modifier; adding Shift or
// Alt cancels them. Ctrl+Space does nothing.
TEST(ReplayKeys, ChordsWithExactlyCtrlSpaceWithoutCtrlOrAlt) {
    struct Case {
        int scancode;
        uint16_t modifiers;
        ReplayKeyAction action;
    } const cases[] = {
        {SDL_SCANCODE_SPACE, KMOD_NONE, ReplayKeyAction::TogglePause},
        {SDL_SCANCODE_SPACE, KMOD_LSHIFT, ReplayKeyAction::TogglePause},
        {SDL_SCANCODE_SPACE, KMOD_NUM, ReplayKeyAction::TogglePause},   // lock keys do not matter
        {SDL_SCANCODE_SPACE, KMOD_LCTRL, ReplayKeyAction::None},
        {SDL_SCANCODE_LEFT, KMOD_LCTRL, ReplayKeyAction::Back},
        {SDL_SCANCODE_RIGHT, KMOD_RCTRL, ReplayKeyAction::Forward},
        {SDL_SCANCODE_HOME, KMOD_LCTRL | KMOD_CAPS, ReplayKeyAction::ToStart},
        {SDL_SCANCODE_LEFT, KMOD_NONE, ReplayKeyAction::None},
        {SDL_SCANCODE_RIGHT, KMOD_LCTRL | KMOD_LSHIFT, ReplayKeyAction::None},
        {SDL_SCANCODE_HOME, KMOD_LCTRL | KMOD_LALT, ReplayKeyAction::None},
        {SDL_SCANCODE_R, KMOD_LCTRL, ReplayKeyAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replayKeyAction(c.scancode, c.modifiers), c.action) << c.scancode << " " << c.modifiers;
}

// The first take empties anything queued by earlier tests. A key with no action, like A, is
// dropped when queued. Actions come out in order and only once, and the queue holds at most 64
// presses.
TEST(ReplayKeys, QueuedPressesTakenOnceInOrderAndBounded) {
    takeReplayKeyActions();
    queueReplayKeyPress(SDL_SCANCODE_RIGHT, KMOD_LCTRL);
    queueReplayKeyPress(SDL_SCANCODE_A, KMOD_NONE);
    queueReplayKeyPress(SDL_SCANCODE_SPACE, KMOD_NONE);
    EXPECT_EQ(takeReplayKeyActions(),
              (std::vector<ReplayKeyAction>{ReplayKeyAction::Forward, ReplayKeyAction::TogglePause}));
    EXPECT_TRUE(takeReplayKeyActions().empty());
    for (int i = 0; i < 100; ++i) queueReplayKeyPress(SDL_SCANCODE_SPACE, KMOD_NONE);
    EXPECT_EQ(takeReplayKeyActions().size(), 64u);
}

TEST(ScreenshotNote, DurationVisibilityAndFade) {
    ScreenshotResult saved{true, true, "/home/ann/Desktop/x.png"};
    ScreenshotResult failed{false, false, "/home/ann/Documents/Halvex Air/Screenshots"};
    EXPECT_EQ(screenshotNoteSeconds(saved), 4.0);
    EXPECT_EQ(screenshotNoteSeconds(failed), 6.0);
    EXPECT_EQ(kUnreadFrameNoteSeconds, 5.0);
    struct Case {
        double remaining;
        int countdown;
        bool visible;
    } const cases[] = {{1.0, 0, true}, {1.0, 2, false}, {1.0, 1, false}, {0.0, 0, false}, {-1.0, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(screenshotNoteVisible(c.remaining, c.countdown), c.visible);
    EXPECT_FLOAT_EQ(screenshotNoteAlpha(3.0), 1.0f);
    EXPECT_FLOAT_EQ(screenshotNoteAlpha(0.4), 1.0f);
    EXPECT_FLOAT_EQ(screenshotNoteAlpha(0.2), 0.5f);
    EXPECT_FLOAT_EQ(screenshotNoteAlpha(0.0), 0.0f);
    EXPECT_FLOAT_EQ(screenshotNoteAlpha(-2.0), 0.0f);
}

// The Desktop message and a bare file name are chosen when the second flag is set, splitting on
// either slash. Other saves show the full path. Failures show no path line at all.
TEST(ScreenshotNote, MessageAndPathLine) {
    struct Case {
        const char* what;
        ScreenshotResult result;
        const char* message;
        const char* path;
    } const cases[] = {
        {"Desktop: file name only", {true, true, "/home/ann/Desktop/Halvex Air 2025-03-07 18-42-05.png"},
         "Screenshot saved to the Desktop", "Halvex Air 2025-03-07 18-42-05.png"},
        {"Desktop with backslashes", {true, true, "C:\\Users\\ann\\Desktop\\shot.png"},
         "Screenshot saved to the Desktop", "shot.png"},
        {"Documents: full path", {true, false, "/home/ann/Documents/Halvex Air/Screenshots/shot (2).png"},
         "Screenshot saved", "/home/ann/Documents/Halvex Air/Screenshots/shot (2).png"},
        {"failed: no path line", {false, false, "/home/ann/Documents/Halvex Air/Screenshots"},
         "The screenshot could not be saved", ""},
        {"unreadable frame", {false, false, ""}, "The screenshot could not be saved", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(screenshotNoteMessage(c.result), c.message) << c.what;
        EXPECT_EQ(screenshotNotePathLine(c.result), c.path) << c.what;
    }
}

// The wrap width is the smaller of 760·s and the display less 24·s, minus 32·s of padding: at 300
// wide that gives 244. The note is the shorter of text and wrap plus 33 at scale 1, so 200 gives
// 233 and 2000 gives 761.
TEST(ScreenshotNote, WidthFollowsTheLongerLineUpToTheWrap) {
    EXPECT_NEAR(screenshotNoteWrapWidth(1920.0f, 1.0f), 760.0f - 32.0f, 1e-4f);
    EXPECT_NEAR(screenshotNoteWrapWidth(640.0f, 0.5f), 380.0f - 16.0f, 1e-4f);
    EXPECT_NEAR(screenshotNoteWrapWidth(300.0f, 1.0f), 300.0f - 24.0f - 32.0f, 1e-4f);
    EXPECT_NEAR(screenshotNoteWidth(200.0f, 728.0f, 1.0f), 233.0f, 1e-4f);
    EXPECT_NEAR(screenshotNoteWidth(2000.0f, 728.0f, 1.0f), 761.0f, 1e-4f);
}

}  // namespace
