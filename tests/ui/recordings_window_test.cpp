// The recording toggle, opening a recording for replay (airfield and model switched through the
// settings file and the reload handshake), and the recordings window, player bar, pill and screenshot
// note drawn in a headless library context against real recording files.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "capture/screenshot.h"
#include "headless_ui.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "replay/recorder.h"
#include "replay/recording_bytes.h"
#include "replay/recordings_list.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/replay_keys.h"
#include "ui/ui_window.h"

namespace fs = std::filesystem;
using namespace replay_test;

namespace {

// Waits up to 20 s for `done`; true when it came.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a check hook shares with its test. The hook holds it too, so a worker still in the hook after a
// failed assertion ended the test body reads live memory.
struct HookGate {
    std::atomic<int> pieces{0};         // pieces the check reported
    std::atomic<bool> release{false};   // lets the check go on
};

// A check hook that counts the pieces and holds the check after each one until the test releases it
// or the check is asked to stop.
ReplayCheckHook holdingHook(const std::shared_ptr<HookGate>& gate) {
    return [gate](uint64_t, const std::atomic<bool>& stopRequested) {
        ++gate->pieces;
        waitFor([&] { return gate->release.load() || stopRequested.load(); });
    };
}

class RecordingsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRecorderForTests();
        resetReplayPlayerForTests();
        fs::remove_all(recordingsFolder());
        settings.airfield = "beach";
        settings.model = "vortex-nitro";
        settings.mp_pilot_name = "Ann";
        app.settings = &settings;
        app.heliState = &heli;
        app.uiHandOver.scale = 1.0f;
        app.recordings.clear();
        app.selectedRecording = -1;
        app.recordingsListDirty = true;
        app.savedAirfield.clear();
        app.savedModel.clear();
        app.uiHandOver.replayBarHeight = 0.0f;
        app.readback.screenshotCountdown = 0;
        app.screenshotNote = ScreenshotNote{};
        fs::remove(settingsFile());

        takeReplayKeyActions();
        halvex::test::startHeadlessUi();
    }
    void TearDown() override {
        halvex::test::stopHeadlessUi();
        resetRecorderForTests();
        resetReplayPlayerForTests();
        resetScreenshots();
        app.settings = nullptr;
        app.heliState = nullptr;
        fs::remove_all(recordingsFolder());
    }

    static fs::path settingsFile() {
        return fs::path(std::getenv("XDG_CONFIG_HOME")) / "halvex-air" / "halvex-air.cfg";
    }
    static std::string settingsText() { return halvex::test::readFileBytes(settingsFile()); }

    // A hand-made recording of n steady samples in the recordings folder; returns its path.
    static std::string writeRecording(const std::string& name, const HeaderValues& header, int n = 120) {
        const std::string path = recordingsFolder() + name;
        halvex::test::writeFileBytes(path, fileBytes(header, steadyRows(n)));
        return path;
    }
    static RecordingInfo entryFor(const std::string& path) {
        for (const RecordingInfo& info : listRecordings())
            if (info.path == path) return info;
        ADD_FAILURE() << "not listed: " << path;
        return {};
    }

    // Opens the entry as the window does and takes the background check's outcome once it ended.
    void openAndTake(const RecordingInfo& entry) {
        app.openRecordingForReplay(entry);
        ASSERT_TRUE(waitForReplayCheck(20000));
        app.finishOpeningRecording();
        ASSERT_FALSE(isReplayLoading());
    }

    // One UI frame: mouse at `mouse` with the left button as given, the keys pressed (and released)
    // since the last frame as given; `draw` builds.
    void frame(const halvex::test::UiFrame& draw, ImVec2 mouse = ImVec2(-1, -1), bool down = false,
               std::vector<int> keys = {}, bool ctrl = false) {
        for (int k : keys) queueReplayKeyPress(k, ctrl ? KMOD_LCTRL : KMOD_NONE);
        halvex::test::uiFrame(draw, mouse, down);
    }
    // A click at a point: hover, press, release.
    static void click(const halvex::test::UiFrame& draw, ImVec2 at) { halvex::test::clickAt(draw, at); }
    static ImGuiWindow* window(const char* name) { return ImGui::FindWindowByName(name); }
    // The card `id` ("##reccard", "##listcard") of the Flight Recordings window; null when not drawn.
    static ImGuiWindow* recordingsCard(const char* id) {
        const ImGuiWindow* parent = halvex::test::styledWindow("Flight Recordings");
        const std::string part = std::string("/") + id + "_";
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (parent && w->ParentWindow == parent && std::string(w->Name).find(part) != std::string::npos) return w;
        return nullptr;
    }
    // Clicks the round button `id` of the card `card`; false when it could not be hovered.
    static bool clickInCard(const halvex::test::UiFrame& draw, const char* card, const char* id) {
        ImGuiWindow* w = recordingsCard(card);
        return w && halvex::test::clickInWindow([&] { halvex::test::uiFrame(draw); }, w, w->GetID(id), ImVec2(6, 6));
    }
    // The texts that the first window built by `draw` shows in one frame, one a line. The library's
    // text log ends with that window, closing its file.
    static std::string shownTexts(const halvex::test::UiFrame& draw) {
        const fs::path log = fs::path(std::getenv("HOME")) / "shown-texts.txt";
        halvex::test::uiFrame([&] {
            ImGui::LogToFile(-1, log.c_str());
            draw();
            ImGui::LogFinish();
        });
        const std::string text = halvex::test::readFileBytes(log);
        fs::remove(log);
        return text;
    }

    Settings settings;
    HeliState heli;
    InputState input;
};

TEST_F(RecordingsUiTest, ToggleStartsWithTheSettingsNamesAndStopsMarkingTheListDirty) {
    app.recordingsListDirty = false;
    app.toggleRecording();
    ASSERT_TRUE(isRecording());
    const std::string path = recordingPath();
    EXPECT_NE(path.find("_vortex-nitro_beach.harec"), std::string::npos) << path;
    for (int i = 0; i < 3; ++i) recordFrame(heli, input, 1.0f / 60.0f);
    app.toggleRecording();
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(app.recordingsListDirty);
    const RecordingInfo info = entryFor(path);
    EXPECT_EQ(info.pilot, "Ann");
    EXPECT_EQ(info.airfield, "beach");
}

TEST_F(RecordingsUiTest, ToggleDoesNotStartDuringAReplayOrAReload) {
    struct Case {
        const char* what;
        int modelReload, airfieldReload;
        bool replay;
    } const cases[] = {
        {"model reload", 1, 0, false}, {"tuning reload", 10, 0, false},
        {"airfield reload", 0, 3, false}, {"replay loaded", 0, 0, true},
    };
    const std::string replayPath = writeRecording("old.harec", HeaderValues{});
    for (const Case& c : cases) {
        heli.modelReload = c.modelReload;
        settings.airfieldReload = c.airfieldReload;
        RecordingInfo info;
        if (c.replay) {
            ASSERT_TRUE(loadReplay(replayPath, info));
        }
        app.toggleRecording();
        EXPECT_FALSE(isRecording()) << c.what;
        unloadReplay();
    }
    // Nor while a recording is checked for a replay.
    heli.modelReload = 0;
    settings.airfieldReload = 0;
    setReplayCheckHookForTests(holdingHook(std::make_shared<HookGate>()));
    beginReplayLoad(replayPath);
    app.toggleRecording();
    EXPECT_FALSE(isRecording()) << "recording checked";
    unloadReplay();
    app.toggleRecording();
    EXPECT_TRUE(isRecording());
}

TEST_F(RecordingsUiTest, OpeningSwitchesOnlyToBuiltInAirfieldsAndModels) {
    struct Case {
        const char* what;
        const char *airfield, *model;
        const char *savedAirfield, *savedModel;
    } const cases[] = {
        {"same airfield and model: nothing switches", "beach", "vortex-nitro", "", ""},
        {"built-in airfield and model", "lake", "raw-700", "beach", "vortex-nitro"},
        {"unknown airfield, built-in model", "meadow", "il-700", "", "vortex-nitro"},
        {"ids that are paths", "../../x", "../raw-700", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::remove(settingsFile());
        heli.modelReload = 0;
        settings.airfieldReload = 0;
        HeaderValues header;
        header.airfield = c.airfield;
        header.model = c.model;
        const std::string path = writeRecording("r" + std::to_string(n++) + ".harec", header);
        openAndTake(entryFor(path));
        EXPECT_EQ(replayMode(), ReplayMode::Loaded) << c.what;
        EXPECT_EQ(app.savedAirfield, c.savedAirfield) << c.what;
        EXPECT_EQ(app.savedModel, c.savedModel) << c.what;
        const bool airfieldSwitched = *c.savedAirfield != '\0';
        const bool modelSwitched = *c.savedModel != '\0';
        EXPECT_EQ(settings.airfieldReload, airfieldSwitched ? 1 : 0) << c.what;
        EXPECT_EQ(heli.modelReload, modelSwitched ? 1 : 0) << c.what;
        const std::string text = settingsText();
        EXPECT_EQ(text.find(std::string("airfield ") + c.airfield) != std::string::npos, airfieldSwitched) << c.what;
        EXPECT_EQ(text.find(std::string("model ") + c.model) != std::string::npos, modelSwitched) << c.what;
        unloadReplay();
    }
}

TEST_F(RecordingsUiTest, OpeningWhileRecordingStopsItAndARefusedFileChangesNothing) {
    app.toggleRecording();
    ASSERT_TRUE(isRecording());
    const std::string recorded = recordingPath();
    for (int i = 0; i < 5; ++i) recordFrame(heli, input, 1.0f / 60.0f);
    app.recordingsListDirty = false;

    // Times going backwards at the second sample: the player refuses the file, nothing is switched.
    std::vector<Row> rows = steadyRows(10);
    rows[1].time = -1.0f;
    HeaderValues header;
    header.airfield = "snow";
    const std::string damaged = recordingsFolder() + "damaged.harec";
    halvex::test::writeFileBytes(damaged, fileBytes(header, rows));
    RecordingInfo entry;
    entry.path = damaged;
    openAndTake(entry);
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(app.recordingsListDirty);
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_EQ(settings.airfieldReload, 0);
    EXPECT_TRUE(app.savedAirfield.empty());
    EXPECT_EQ(entryFor(recorded).sampleCount, 5u);  // the stopped recording is listed
}

TEST_F(RecordingsUiTest, WindowListsNewestFirstAndTheSelectionFollowsItsFile) {
    HeaderValues older, newer, newest;
    older.startTime = 1000;
    newer.startTime = 2000;
    newest.startTime = 3000;
    writeRecording("a.harec", older);
    const std::string middle = writeRecording("b.harec", newer);
    writeRecording("c.harec", newest);
    bool open = true;
    auto draw = [&] { app.drawFlightRecordingsWindow(&open); };
    frame(draw);
    ASSERT_EQ(app.recordings.size(), 3u);
    EXPECT_EQ(app.recordings[0].fileName, "c.harec");
    EXPECT_EQ(app.recordings[2].fileName, "a.harec");
    EXPECT_FALSE(app.recordingsListDirty);

    app.selectedRecording = 1;  // b.harec
    ASSERT_TRUE(deleteRecording(app.recordings[0].path));
    app.recordingsListDirty = true;
    frame(draw);
    ASSERT_EQ(app.recordings.size(), 2u);
    EXPECT_EQ(app.selectedRecording, 0);
    EXPECT_EQ(app.recordings[0].path, middle);

    ASSERT_TRUE(deleteRecording(middle));
    app.recordingsListDirty = true;
    frame(draw);
    EXPECT_EQ(app.selectedRecording, -1);

    // A recording that ends while the window is open is listed without anyone marking the list.
    app.toggleRecording();
    for (int i = 0; i < 3; ++i) recordFrame(heli, input, 1.0f / 60.0f);
    frame(draw);
    EXPECT_EQ(app.recordings.size(), 1u);  // the running file is not listed
    stopRecording();
    frame(draw);
    frame(draw);
    EXPECT_EQ(app.recordings.size(), 2u);
}

TEST_F(RecordingsUiTest, PillShowsWhileRecordingAndItsButtonStops) {
    auto draw = [&] { app.drawRecordingPill(); };
    frame(draw);
    EXPECT_TRUE(window("##recpill") == nullptr || !window("##recpill")->Active);
    app.toggleRecording();
    for (int i = 0; i < 3; ++i) recordFrame(heli, input, 1.0f / 60.0f);
    app.recordingsListDirty = false;
    frame(draw);
    frame(draw);
    ImGuiWindow* pill = window("##recpill");
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(pill->Active);
    const float fh = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
    EXPECT_NEAR(pill->Pos.x + pill->Size.x, 1600.0f - 14.0f, 1.0f);  // top-right corner
    EXPECT_NEAR(pill->Pos.y, fh + 10.0f, 1.0f);
    // The stop button sits at the pill's right end, centred in its height.
    const ImVec2 button(pill->Pos.x + pill->Size.x - 4.0f - 0.4f * 1.15f * fh, pill->Pos.y + pill->Size.y / 2.0f);
    click(draw, button);
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(app.recordingsListDirty);
    frame(draw);
    EXPECT_FALSE(window("##recpill")->Active);
}

TEST_F(RecordingsUiTest, PlayerBarLoadingLineThenControlsKeysAndTimeline) {
    HeaderValues header;
    const std::string path = writeRecording("p.harec", header, 601);  // 10 s
    auto draw = [&] { app.drawReplayPlayer(); };
    frame(draw);
    EXPECT_EQ(app.uiHandOver.replayBarHeight, 0.0f);

    openAndTake(entryFor(path));
    ASSERT_EQ(replayMode(), ReplayMode::Loaded);
    frame(draw, ImVec2(-1, -1), false, {SDL_SCANCODE_RIGHT}, true);
    EXPECT_GT(app.uiHandOver.replayBarHeight, 18.0f);
    EXPECT_EQ(replayPosition(), 0.0f);  // no key acts while loading

    startReplayPlayback();
    stepReplay(heli, input, 0.0f);
    frame(draw);
    frame(draw);
    ImGuiWindow* bar = window("##player");
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->Pos.y + bar->Size.y, 1000.0f - 18.0f, 1.0f);
    EXPECT_NEAR(bar->Size.x, 980.0f, 1.0f);
    EXPECT_NEAR(app.uiHandOver.replayBarHeight, 18.0f + bar->Size.y, 1e-3f);

    frame(draw, ImVec2(-1, -1), false, {SDL_SCANCODE_RIGHT}, true);
    EXPECT_NEAR(replayPosition(), 5.0f, 1e-4f);
    frame(draw);
    frame(draw, ImVec2(-1, -1), false, {SDL_SCANCODE_LEFT}, true);
    frame(draw);
    frame(draw, ImVec2(-1, -1), false, {SDL_SCANCODE_LEFT}, true);
    EXPECT_EQ(replayPosition(), 0.0f);  // clamped at the start
    const bool paused = isReplayPaused();
    frame(draw);
    frame(draw, ImVec2(-1, -1), false, {SDL_SCANCODE_SPACE});
    EXPECT_NE(isReplayPaused(), paused);

    // The timeline spans the content width at the bottom of the bar: dragging past its right end seeks
    // to the end, to its middle seeks halfway.
    const float fh = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
    const float left = bar->Pos.x + 16.0f;
    const float width = bar->Size.x - 32.0f;
    const float y = bar->Pos.y + bar->Size.y - 10.0f - 0.625f * fh;
    frame(draw, ImVec2(left + width / 2.0f, y), false);
    frame(draw, ImVec2(left + width / 2.0f, y), true);
    EXPECT_NEAR(replayPosition(), 5.0f, 0.05f);
    frame(draw, ImVec2(left + width + 300.0f, y), true);
    EXPECT_NEAR(replayPosition(), replayDuration(), 1e-4f);
    frame(draw, ImVec2(left + width + 300.0f, y), false);
}

TEST_F(RecordingsUiTest, ClosingThePlayerBringsBackTheAirfieldAndModel) {
    HeaderValues header;
    header.airfield = "valley";
    header.model = "raw-700";
    const std::string path = writeRecording("v.harec", header);
    openAndTake(entryFor(path));
    ASSERT_EQ(app.savedAirfield, "beach");
    // The reloads finish; the settings now name the recording's airfield and model.
    settings.airfieldReload = 0;
    heli.modelReload = 0;
    settings.airfield = "valley";
    settings.model = "raw-700";
    startReplayPlayback();
    auto draw = [&] { app.drawReplayPlayer(); };
    frame(draw);
    frame(draw);
    ImGuiWindow* bar = window("##player");
    ASSERT_NE(bar, nullptr);
    const float fh = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
    const float b = 1.35f * fh;
    // The close button is the last item of the first row, at the right end.
    click(draw, ImVec2(bar->Pos.x + bar->Size.x - 16.0f - b / 2.0f, bar->Pos.y + 10.0f + b / 2.0f));
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_EQ(settings.airfieldReload, 1);
    EXPECT_EQ(heli.modelReload, 1);
    EXPECT_TRUE(app.savedAirfield.empty());
    EXPECT_TRUE(app.savedModel.empty());
    const std::string text = settingsText();
    EXPECT_NE(text.find("airfield beach"), std::string::npos);
    EXPECT_EQ(text.find("airfield valley"), std::string::npos);
    EXPECT_NE(text.find("model vortex-nitro"), std::string::npos);
    frame(draw);
    EXPECT_EQ(app.uiHandOver.replayBarHeight, 0.0f);
}

TEST_F(RecordingsUiTest, QuittingDuringAReplayBringsBackThePilotsAirfieldAndModel) {
    struct Case {
        const char* what;
        bool playing;  // the reloads finished and the replay plays; else it is still loading
    } const cases[] = {{"while loading", false}, {"while playing", true}};
    for (const Case& c : cases) {
        settings.airfield = "beach";
        settings.model = "vortex-nitro";
        settings.airfieldReload = 0;
        heli.modelReload = 0;
        HeaderValues header;
        header.airfield = "valley";
        header.model = "raw-700";
        openAndTake(entryFor(writeRecording("q.harec", header)));
        ASSERT_EQ(replayMode(), ReplayMode::Loaded) << c.what;
        ASSERT_NE(settingsText().find("airfield valley"), std::string::npos) << c.what;
        if (c.playing) {
            settings.airfieldReload = 0;
            heli.modelReload = 0;
            startReplayPlayback();
        }
        closeReplayBeforeExit();
        EXPECT_EQ(replayMode(), ReplayMode::None) << c.what;
        const std::string text = settingsText();
        EXPECT_NE(text.find("airfield beach"), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("airfield valley"), std::string::npos) << c.what;
        EXPECT_NE(text.find("model vortex-nitro"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("model raw-700"), std::string::npos) << c.what;
        EXPECT_TRUE(app.savedAirfield.empty()) << c.what;
        EXPECT_TRUE(app.savedModel.empty()) << c.what;
    }
    // Without a replay the way out writes nothing.
    fs::remove(settingsFile());
    closeReplayBeforeExit();
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(RecordingsUiTest, WindowSaysWhyARecordingCannotBeReplayed) {
    // One whole sample, then a damaged one: listed, but the player refuses it.
    std::vector<Row> rows = steadyRows(2);
    std::string bytes = fileBytes(HeaderValues{}, rows);
    putF32(bytes, 224 + 276 + kPosition, 3e38f);
    const std::string path = recordingsFolder() + "broken.harec";
    halvex::test::writeFileBytes(path, bytes);
    bool open = true;
    auto draw = [&] { app.drawFlightRecordingsWindow(&open); };
    frame(draw);
    ASSERT_EQ(app.recordings.size(), 1u);
    EXPECT_EQ(shownTexts(draw).find("Can't load"), std::string::npos);
    app.selectedRecording = 0;
    openAndTake(app.recordings[0]);
    ASSERT_EQ(replayMode(), ReplayMode::None);
    const std::string shown = shownTexts(draw);
    EXPECT_NE(shown.find("Can't load " + path + ": a number out of range in sample 1"), std::string::npos) << shown;
    // The reason stays while the window stays open and goes when it opens again.
    EXPECT_NE(shownTexts(draw).find("Can't load"), std::string::npos);
    halvex::test::uiFrame([] {});
    EXPECT_EQ(shownTexts(draw).find("Can't load"), std::string::npos);
}

TEST_F(RecordingsUiTest, OpeningShowsTheCheckAndSwitchesOnlyOnceTheRecordingLoaded) {
    const auto gate = std::make_shared<HookGate>();
    setReplayCheckHookForTests(holdingHook(gate));
    HeaderValues header;
    header.airfield = "valley";
    header.model = "raw-700";
    const std::string path = writeRecording("v.harec", header);
    bool open = true;
    auto draw = [&] {
        app.drawReplayPlayer();
        app.drawFlightRecordingsWindow(&open);
    };
    frame(draw);
    app.openRecordingForReplay(entryFor(path));
    ASSERT_TRUE(waitFor([&] { return gate->pieces.load() > 0; }));

    // While the file is checked: the progress line, nothing switched, no recording can start.
    const std::string shown = shownTexts(draw);
    EXPECT_NE(shown.find("Loading recording... "), std::string::npos) << shown;
    const std::string windowShown = shownTexts([&] { app.drawFlightRecordingsWindow(&open); });
    EXPECT_NE(windowShown.find("Close the replay first."), std::string::npos) << windowShown;
    EXPECT_GT(app.uiHandOver.replayBarHeight, 18.0f);
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_TRUE(app.savedAirfield.empty());
    EXPECT_EQ(settings.airfieldReload, 0);
    EXPECT_EQ(heli.modelReload, 0);
    EXPECT_EQ(settingsText().find("valley"), std::string::npos);
    app.toggleRecording();
    EXPECT_FALSE(isRecording());

    gate->release = true;
    ASSERT_TRUE(waitForReplayCheck(20000));
    frame(draw);
    EXPECT_EQ(replayMode(), ReplayMode::Loaded);
    EXPECT_EQ(app.savedAirfield, "beach");
    EXPECT_EQ(app.savedModel, "vortex-nitro");
    EXPECT_EQ(settings.airfieldReload, 1);
    EXPECT_EQ(heli.modelReload, 1);
    EXPECT_NE(settingsText().find("airfield valley"), std::string::npos);
    EXPECT_NE(shownTexts(draw).find("Replay - loading"), std::string::npos);
}

TEST_F(RecordingsUiTest, QuittingWhileARecordingIsCheckedEndsTheCheckAndKeepsThePilotsChoice) {
    const auto gate = std::make_shared<HookGate>();
    setReplayCheckHookForTests(holdingHook(gate));
    HeaderValues header;
    header.airfield = "valley";
    header.model = "raw-700";
    app.openRecordingForReplay(entryFor(writeRecording("q.harec", header, 3000)));
    ASSERT_TRUE(waitFor([&] { return gate->pieces.load() > 0; }));
    const auto before = std::chrono::steady_clock::now();
    closeReplayBeforeExit();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(gate->pieces.load(), 1);
    EXPECT_FALSE(isReplayLoading());
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_FALSE(fs::exists(settingsFile())) << settingsText();
    // Nothing is left to take afterwards.
    app.finishOpeningRecording();
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_TRUE(app.savedAirfield.empty());
}

TEST_F(RecordingsUiTest, TheBarsCloseAbandonsACheckSwitchingNothingAndFreesPlayAndRecord) {
    const auto gate = std::make_shared<HookGate>();
    setReplayCheckHookForTests(holdingHook(gate));
    HeaderValues header;
    header.airfield = "valley";
    header.model = "raw-700";
    const std::string path = writeRecording("v.harec", header, 3000);  // three pieces
    bool open = true;
    auto draw = [&] {
        app.drawReplayPlayer();
        app.drawFlightRecordingsWindow(&open);
    };
    frame(draw);
    ASSERT_EQ(app.recordings.size(), 1u);
    app.selectedRecording = 0;
    app.openRecordingForReplay(app.recordings[0]);
    ASSERT_TRUE(waitFor([&] { return gate->pieces.load() > 0; }));
    frame(draw);
    frame(draw);
    ImGuiWindow* bar = window("##player");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Active);
    EXPECT_NEAR(bar->Size.x, 980.0f, 1.0f);
    EXPECT_NE(shownTexts(draw).find("Loading recording... "), std::string::npos);

    // The close control ends the loading row at the bar's right end, as it ends the playing row.
    const float fh = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
    const float b = 1.35f * fh;
    click(draw, ImVec2(bar->Pos.x + bar->Size.x - 16.0f - b / 2.0f, bar->Pos.y + 10.0f + b / 2.0f));
    ASSERT_FALSE(isReplayLoading());
    EXPECT_EQ(gate->pieces.load(), 1);  // abandoned after the piece it held, not read to the end
    frame(draw);
    frame(draw);
    EXPECT_EQ(app.uiHandOver.replayBarHeight, 0.0f);
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_TRUE(app.savedAirfield.empty());
    EXPECT_TRUE(app.savedModel.empty());
    EXPECT_EQ(settings.airfieldReload, 0);
    EXPECT_EQ(heli.modelReload, 0);
    EXPECT_FALSE(fs::exists(settingsFile())) << settingsText();
    const std::string shown = shownTexts([&] { app.drawFlightRecordingsWindow(&open); });
    EXPECT_EQ(shown.find("Close the replay first."), std::string::npos) << shown;

    // Record starts a recording again, and Play opens the recording (stopping that recording first).
    ASSERT_TRUE(clickInCard(draw, "##reccard", "##recbtn"));
    EXPECT_TRUE(isRecording());
    ASSERT_TRUE(clickInCard(draw, "##listcard", "##play"));
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(isReplayLoading());
    ASSERT_TRUE(waitForReplayCheck(20000));
    frame(draw);
    EXPECT_EQ(replayMode(), ReplayMode::Loaded) << replayError();
    EXPECT_EQ(app.savedAirfield, "beach");
    EXPECT_NE(settingsText().find("airfield valley"), std::string::npos);
}

TEST_F(RecordingsUiTest, SavedInIsFoundWhenTheWindowOpensNotEveryFrame) {
    bool open = true;
    auto draw = [&] { app.drawFlightRecordingsWindow(&open); };
    const std::string folder = recordingsFolder();
    frame(draw);
    const std::string shown = shownTexts(draw);
    EXPECT_NE(shown.find("Saved in " + folder), std::string::npos) << shown;
    // While the window stays open, no frame looks at the folders again (or makes them).
    fs::remove_all(folder);
    for (int i = 0; i < 3; ++i) frame(draw);
    EXPECT_FALSE(fs::exists(folder));
    // Closed for a frame and opened again: the folder is found (and made) once more.
    halvex::test::uiFrame([] {});
    frame(draw);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(RecordingsUiTest, PlayerBarSaysWhereADamagedRecordingEnds) {
    std::string bytes = fileBytes(HeaderValues{}, steadyRows(10));
    putF32(bytes, 224 + 276 * 6 + kTime, std::nanf(""));
    const std::string path = recordingsFolder() + "cut.harec";
    halvex::test::writeFileBytes(path, bytes);
    openAndTake(entryFor(path));
    ASSERT_EQ(replayMode(), ReplayMode::Loaded) << replayError();
    auto draw = [&] { app.drawReplayPlayer(); };
    const char* note = "Replaying the part before the damage: a number out of range in sample 6";
    EXPECT_NE(shownTexts(draw).find(note), std::string::npos);
    startReplayPlayback();
    stepReplay(heli, input, 0.0f);
    frame(draw);
    EXPECT_NE(shownTexts(draw).find(note), std::string::npos);
    EXPECT_NEAR(replayDuration(), 5.0f / 60.0f, 1e-6f);
}

TEST_F(RecordingsUiTest, ScreenshotNoteTakesTheWritersOutcomeAndHidesDuringACountdown) {
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    captureScreenshot(4, 4, pixels.data(), 16, true);
    joinScreenshotWriter();
    auto draw = [&] { app.drawScreenshotNote(); };
    frame(draw);
    EXPECT_TRUE(app.screenshotNote.result.saved);
    EXPECT_NEAR(app.screenshotNote.noteUntil - ImGui::GetTime(), 4.0, 0.05);
    ASSERT_NE(window("##screenshotNote"), nullptr);
    EXPECT_TRUE(window("##screenshotNote")->Active);
    app.readback.screenshotCountdown = 2;
    frame(draw);
    EXPECT_FALSE(window("##screenshotNote")->Active);
    app.readback.screenshotCountdown = 0;
    frame(draw);
    EXPECT_TRUE(window("##screenshotNote")->Active);
    fs::remove(app.screenshotNote.result.path);

    // A frame that could not be read back: a not-saved note without a path for 5 s.
    app.noteUnreadableScreenshot();
    frame(draw);
    EXPECT_FALSE(app.screenshotNote.result.saved);
    EXPECT_TRUE(app.screenshotNote.result.path.empty());
    EXPECT_NEAR(app.screenshotNote.noteUntil - ImGui::GetTime(), 5.0, 0.05);
    EXPECT_TRUE(window("##screenshotNote")->Active);
}

}  // namespace
