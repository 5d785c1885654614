// The Flight Recordings window, the recording toggle, opening a recording for replay, and the replay
// player bar with its timeline.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry/ReloadState.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/game_client.h"
#include "render/HelloTriangleApplication.h"
#include "replay/recorder.h"
#include "replay/recordings_list.h"
#include "replay/replay_player.h"
#include "ui/recordings_logic.h"
#include "ui/replay_keys.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Module state of the window (main thread only).
struct RecordingsWindowState {
    // Compared with isRecording() on each draw, so a recording that stopped while the window
    // showed (by Ctrl+R, or by the recorder itself) marks the list for rereading and the new file
    // appears.
    bool wasRecording = false;                          // a recording ran when the window was last drawn
    // ImGui frame count of the last draw; a gap of more than one frame means the window was closed
    // in between and is now opening again.
    int drawnFrame = -1;                                // library frame in which the window was last drawn
    std::string savedIn;                                // the recordings folder, found when the window opened
    // Emptied when a new recording is asked for and when the window opens again, so an old message
    // does not stay.
    std::string refusal;                                // why the last recording asked for could not replay
};

// A function-local static, built on first call and shared by the window, the open and finish steps
// and their callers on the main thread.
RecordingsWindowState& windowState() {
    static RecordingsWindowState state;
    return state;
}

// A card 620 s of content wide.
void beginRecordingsCard(const char* id, float s) {
    // The card width is 620 s plus the window padding on both sides, so its content area is
    // exactly 620 s; with s = 1 and a padding of 8 it is 636.
    beginCard(id, 620.0f * s + 2.0f * ImGui::GetStyle().WindowPadding.x, 10.0f * s,
              ImGuiWindowFlags_NoScrollWithMouse);
}

// What the player left out of a damaged recording, in the colour of an error.
void showReplayNote() {
    const std::string note = replayNote();
    if (note.empty()) return;
    // A wrap position of 0 wraps at the right edge of the window, so a long note breaks into lines
    // instead of widening the bar.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "%s", note.c_str());
    ImGui::PopTextWrapPos();
}

void disabledTooltip(const char* text) {
    // AllowWhenDisabled lets the tooltip show over a greyed-out button as well, where it tells
    // what the button would do.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// A replay is loaded or playing, or a recording is being checked for one.
bool replayBusy() { return replayMode() != ReplayMode::None || isReplayLoading(); }

}  // namespace

// Stopping marks the list dirty so the saved file is listed on the next draw; starting is refused
// silently when recordingStartAllowed says no.
void HelloTriangleApplication::toggleRecording() {
    if (isRecording()) {
        stopRecording();
        recordingsListDirty = true;
        return;
    }
    // A busy replay is passed as 1, together with the model and airfield reload states, so a
    // recording cannot start during a replay or a pending reload.
    if (!recordingStartAllowed(replayBusy() ? 1 : 0, heliState->modelReload, settings->airfieldReload)) return;
    startRecording(settings->airfield, settings->model, settings->mp_pilot_name);
}

// Starts an asynchronous load only; finishOpeningRecording picks up its outcome in a later frame,
// so a running recording is stopped first and its file is saved and listed.
void HelloTriangleApplication::openRecordingForReplay(const RecordingInfo& entry) {
    if (isRecording()) {
        stopRecording();
        recordingsListDirty = true;
    }
    windowState().refusal.clear();
    std::printf("> Opening recording %s\n", entry.path.c_str());
    beginReplayLoad(entry.path);
}

// Called every frame by drawReplayPlayer; only a Refused outcome stores a message and only Loaded
// goes on, so every other outcome returns.
void HelloTriangleApplication::finishOpeningRecording() {
    RecordingInfo loaded;
    const ReplayLoadState outcome = pollReplayLoad(loaded);
    if (outcome == ReplayLoadState::Refused) windowState().refusal = replayError();
    if (outcome != ReplayLoadState::Loaded) return;
    std::printf("> Recording opened: %u samples, %.1f s\n", loaded.sampleCount, double(loaded.duration));
    // Nothing may have started meanwhile that a replay excludes.
    if (isRecording()) {
        stopRecording();
        recordingsListDirty = true;
    }
    // The replay was loaded before the connection check, so it is unloaded again here rather than
    // left active.
    if (gameConnectionState() == GameConnectionState::Connected) {
        unloadReplay();
        windowState().refusal = tr("Leave the multiplayer server to replay (its airfield is locked).");
        return;
    }
    // Emptied so that closeReplay later restores only what this replay switched.
    savedAirfield.clear();
    savedModel.clear();
    // The ids come from the file: only a built-in plain id that differs from the current one switches.
    // The reload reads the settings file, so a switch whose setting could not be written is dropped.
    const ReplaySwitch change = replaySwitchFor(loaded.airfield, loaded.model, settings->airfield, settings->model);
    // The current value is kept before the reload is requested, so closeReplay can write it back;
    // when saveSetting fails nothing is kept and no reload is asked for.
    if (change.airfield && saveSetting("airfield", loaded.airfield) == 0) {
        savedAirfield = settings->airfield;
        settings->airfieldReload = ReloadRequested;
    }
    if (change.model && saveSetting("model", loaded.model) == 0) {
        savedModel = settings->model;
        heliState->modelReload = ReloadRequested;
    }
}

// Also the close control of the loading bar, where it abandons a check. Settings are written back
// only when this replay switched them and the write succeeds; the null checks keep a missing
// settings or heli state from being used.
void HelloTriangleApplication::closeReplay() {
    unloadReplay();
    if (!savedAirfield.empty() && saveSetting("airfield", savedAirfield) == 0 && settings)
        settings->airfieldReload = ReloadRequested;
    if (!savedModel.empty() && saveSetting("model", savedModel) == 0 && heliState)
        heliState->modelReload = ReloadRequested;
    // Cleared so that a second close does not restore the old ids again.
    savedAirfield.clear();
    savedModel.clear();
}

void HelloTriangleApplication::drawFlightRecordingsWindow(bool* open) {
    RecordingsWindowState& state = windowState();
    // The folder is looked up (and made) when the window opens, not in every frame it shows.
    const int frame = ImGui::GetFrameCount();
    // When the window was last drawn in frame 100 and this is frame 101, it stays open and nothing
    // is reread; in frame 150 it counts as reopened. On the first call drawnFrame is -1.
    if (state.drawnFrame < 0 || frame - state.drawnFrame != 1) {
        state.savedIn = recordingsFolder();
        state.refusal.clear();
    }
    state.drawnFrame = frame;
    // ImGui needs End() after every Begin, even when the window is collapsed or hidden, so the
    // early return still calls it.
    const bool visible = beginStyledWindow("Flight Recordings", open, ImGuiWindowFlags_AlwaysAutoResize);
    if (!visible) {
        ImGui::End();
        return;
    }
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();

    const bool recordingNow = isRecording();
    if (state.wasRecording && !recordingNow) recordingsListDirty = true;
    state.wasRecording = recordingNow;

    if (recordingsListDirty) {
        // The selected file is remembered by path, because the reread list may order or number the
        // files differently and an index would then point at another recording.
        const std::string kept = isValidSelection(selectedRecording, recordings.size())
                                     ? recordings[size_t(selectedRecording)].path
                                     : std::string();
        recordings = listRecordings();
        selectedRecording = selectionAfterReread(recordings, kept);
        recordingsListDirty = false;
    }

    // Read once so that double click, Play and Delete all judge the same state in this frame.
    const bool replayActive = replayBusy();
    const bool connected = gameConnectionState() == GameConnectionState::Connected;
    const float fh = ImGui::GetFrameHeight();

    // Record card.
    beginRecordingsCard("##reccard", s);
    ImGui::TextDisabled("%s", tr("Record"));
    {
        // Button diameter of 1.5 frame heights; the two text lines beside it are centred against
        // it.
        const float d = 1.5f * fh;
        const float rowTop = ImGui::GetCursorPosY();
        bool clicked = false;
        if (recordingNow)
            clicked = roundIconButton("##recbtn", IconShape::Stop, d, IM_COL32(200, 30, 28, 255), true);
        else
            clicked = roundIconButton(
                "##recbtn", IconShape::Record, d, IM_COL32(255, 255, 255, 40),
                recordingStartAllowed(replayBusy() ? 1 : 0, heliState->modelReload, settings->airfieldReload));
        if (clicked) toggleRecording();
        // Read after the click is handled, so the text beside the button already matches the new
        // state in this frame.
        const bool recordingAfter = isRecording();

        ImGui::SameLine();
        const float lines = 2.0f * ImGui::GetTextLineHeight() + style.ItemSpacing.y;
        // Centres the two lines on the button: with d = 30 and lines of 2 × 16 + 4 = 36 the offset
        // would be -3, so it is clamped to 0 and the text starts at the top of the row.
        ImGui::SetCursorPosY(rowTop + std::max(0.0f, (d - lines) / 2.0f));
        ImGui::BeginGroup();
        if (!recordingAfter) {
            ImGui::TextUnformatted(tr("Start recording (Ctrl+R)"));
            ImGui::TextDisabled("%s", replayActive ? tr("Close the replay first.")
                                                   : tr("Your flight: motion, sticks, airfield and model."));
        } else {
            ImGui::TextColored(ImVec4(1.0f, 0.42f, 0.38f, 1.0f), tr("Recording  %s"),
                               formatMinutesSeconds(recordingElapsed()).c_str());
            ImGui::TextDisabled(tr("%s - %s. Stop to save it."), airfieldDisplayName(settings->airfield),
                                settings->model.c_str());
        }
        ImGui::EndGroup();
        // Moves the cursor below the button when the text group is shorter than it, so the next
        // item cannot overlap the button.
        ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), rowTop + d + style.ItemSpacing.y));
        const std::string error = recorderError();
        if (!error.empty()) {
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 620.0f * s);
            ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "%s", error.c_str());
            ImGui::PopTextWrapPos();
        }
    }
    endCard();

    // List card.
    beginRecordingsCard("##listcard", s);
    ImGui::TextDisabled("%s", tr("Recordings"));
    // Each row is a line with spacing plus the cell padding above and below, plus 6 s of extra
    // air.
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing() + 2.0f * style.CellPadding.y + 6.0f * s;
    if (recordings.empty()) {
        ImGui::Dummy(ImVec2(620.0f * s, 4.0f));
        ImGui::TextDisabled("%s", tr("No recordings yet."));
    } else {
        const ImGuiTableFlags flags =
            ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp;
        // recordingsTableRows sets how many rows the table shows; the rest of the list scrolls
        // inside it.
        const ImVec2 size(620.0f * s, recordingsTableRows(recordings.size()) * rowHeight);
        // The scrolling table is a window of its own, and this library version scales a window's font
        // by its own and its parent's factors only: the table's factor keeps the card's text size.
        const ImFont* font = ImGui::GetFont();
        const float baseFontSize = font->FontSize * font->Scale * ImGui::GetIO().FontGlobalScale;
        // Example: a base size of 16 with a current font size of 20 gives a scale of 1.25; a zero
        // base falls back to 1 and avoids a division by zero.
        const float tableFontScale = baseFontSize > 0.0f ? ImGui::GetFontSize() / baseFontSize : 1.0f;
        if (ImGui::BeginTable("##recs", 4, flags, size)) {
            ImGui::SetWindowFontScale(tableFontScale);
            // All start texts are formatted before the columns are set up, because the widest one
            // decides how the date column is sized.
            std::vector<std::string> starts;
            starts.reserve(recordings.size());
            float widestStart = 0.0f;
            for (const RecordingInfo& entry : recordings) {
                starts.push_back(formatStartTime(entry.startTime, "%Y-%m-%d  %H:%M", "?"));
                widestStart = std::max(widestStart, ImGui::CalcTextSize(starts.back().c_str()).x);
            }
            // Freezes the header row, so it stays in view while the rows scroll.
            ImGui::TableSetupScrollFreeze(0, 1);
            // The date keeps its share of the width unless its text needs more: a clipped time of day
            // would leave recordings of one day apart only by their length.
            const float dateShare = 620.0f * s * 1.25f / 3.8f - 2.0f * style.CellPadding.x;
            if (widestStart > dateShare)
                ImGui::TableSetupColumn(tr("Recorded"), ImGuiTableColumnFlags_WidthFixed, widestStart);
            else
                ImGui::TableSetupColumn(tr("Recorded"), ImGuiTableColumnFlags_WidthStretch, 1.25f);
            ImGui::TableSetupColumn(tr("Airfield"), ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableSetupColumn(tr("Model"), ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableSetupColumn(tr("Length"), ImGuiTableColumnFlags_WidthStretch, 0.55f);
            ImGui::TableHeadersRow();
            // inner is the row height without its cell padding; textOffset pushes the plain cells
            // down by half the spare height, so they match the vertically centred selectable.
            const float inner = rowHeight - 2.0f * style.CellPadding.y;
            const float textOffset = std::max(0.0f, (inner - ImGui::GetTextLineHeight()) / 2.0f);
            // The row to open is only noted inside the loop, and opening waits until the table has
            // ended.
            int openIndex = -1;
            for (size_t i = 0; i < recordings.size(); ++i) {
                const RecordingInfo& entry = recordings[i];
                ImGui::TableNextRow(ImGuiTableRowFlags_None, rowHeight);
                // Rows are told apart by index, because two recordings can share the same start
                // text.
                ImGui::PushID(int(i));
                ImGui::TableSetColumnIndex(0);
                const std::string& when = starts[i];
                ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
                const bool selected = selectedRecording == int(i);
                if (ImGui::Selectable(when.c_str(), selected,
                                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick,
                                      ImVec2(0.0f, inner))) {
                    selectedRecording = int(i);
                    // A double click opens it, unless a server session or another replay is under way.
                    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !connected && !replayActive)
                        openIndex = int(i);
                }
                ImGui::PopStyleVar();
                ImGui::TableSetColumnIndex(1);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + textOffset);
                ImGui::TextUnformatted(airfieldDisplayName(entry.airfield));
                ImGui::TableSetColumnIndex(2);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + textOffset);
                ImGui::TextUnformatted(entry.model.c_str());
                ImGui::TableSetColumnIndex(3);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + textOffset);
                ImGui::TextUnformatted(formatMinutesSeconds(entry.duration).c_str());
                ImGui::PopID();
            }
            ImGui::EndTable();
            if (openIndex >= 0) openRecordingForReplay(recordings[size_t(openIndex)]);
        }
    }

    // Buttons under the list.
    {
        // Checked before any indexing, since the selection can be -1 or left over from an older,
        // longer list.
        const bool valid = isValidSelection(selectedRecording, recordings.size());
        const float b = 1.5f * fh;
        const float rowTop = ImGui::GetCursorPosY();
        // Play needs a valid selection, no replay in progress and no server session; Delete below
        // only needs the first two.
        const bool canPlay = valid && !replayActive && !connected;
        if (roundIconButton("##play", IconShape::Play, b, ImGui::GetColorU32(ImGuiCol_ButtonActive), canPlay))
            openRecordingForReplay(recordings[size_t(selectedRecording)]);
        disabledTooltip(tr("Replay"));
        ImGui::SameLine();
        ImGui::SetCursorPosY(rowTop + std::max(0.0f, (b - fh) / 2.0f));
        ImGui::BeginDisabled(!valid || replayActive);
        // Opens the modal by the same translated id that BeginPopupModal uses below; both must
        // match for the modal to show.
        if (ImGui::Button(tr("Delete"))) ImGui::OpenPopup(trId("Delete recording?"));
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::SetCursorPosY(rowTop);
        if (roundIconButton("##folder", IconShape::Folder, b, IM_COL32(255, 255, 255, 40), true)) {
            std::error_code failed;
            // The error_code overload of current_path does not throw; on failure it gives an empty
            // path.
            const std::string url = folderUrl(recordingsFolder(), std::filesystem::current_path(failed).string());
            // SDL_OpenURL hands the folder to the system; a non-zero result means it failed, and
            // the reason is only printed.
            if (SDL_OpenURL(url.c_str()) != 0) std::fprintf(stderr, "Cannot open %s: %s\n", url.c_str(), SDL_GetError());
        }
        disabledTooltip(tr("Open the recordings folder"));
    }
    if (!state.refusal.empty()) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 620.0f * s);
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "%s", state.refusal.c_str());
        ImGui::PopTextWrapPos();
    }
    if (connected) ImGui::TextDisabled("%s", tr("Leave the multiplayer server to replay (its airfield is locked)."));

    if (ImGui::BeginPopupModal(trId("Delete recording?"), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // The list can be reread while the modal is open, so the selection is checked again;
        // without a valid entry the Delete button does nothing.
        if (isValidSelection(selectedRecording, recordings.size())) {
            const RecordingInfo& entry = recordings[size_t(selectedRecording)];
            ImGui::Text(tr("%s\nwill be deleted permanently."), entry.fileName.c_str());
            if (ImGui::Button(tr("Delete"))) {
                deleteRecording(entry.path);
                // The list is reread on the next draw, where the selection is mapped onto the new
                // entries by path.
                recordingsListDirty = true;
                ImGui::CloseCurrentPopup();
            }
        } else {
            ImGui::Button(tr("Delete"));
        }
        ImGui::SameLine();
        if (ImGui::Button(tr("Cancel"))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    endCard();

    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 620.0f * s);
    // Shows the folder found when the window opened, not a fresh lookup in every frame.
    ImGui::TextDisabled(tr("Saved in %s"), state.savedIn.c_str());
    ImGui::PopTextWrapPos();
    ImGui::End();
}

void HelloTriangleApplication::drawReplayPlayer() {
    // Presses made while no replay plays are dropped, so none acts later.
    const std::vector<ReplayKeyAction> keys = takeReplayKeyActions();
    // Polled here rather than in the Flight Recordings window, so a load still finishes while that
    // window is closed.
    finishOpeningRecording();
    const ReplayMode mode = replayMode();
    const bool checking = isReplayLoading();
    if (mode == ReplayMode::None && !checking) {
        // A height of 0 tells the rest of the interface that no player bar takes up screen space.
        uiHandOver.replayBarHeight = 0.0f;
        return;
    }
    const float s = uiHandOver.scale;
    const ImGuiIO& io = ImGui::GetIO();
    // The bar is at most 980 s wide and leaves 20 s on each side; with s = 1 on an 800 px display
    // it gets min(980, 760) = 760, and never less than 1.
    const float width = std::max(1.0f, std::min(980.0f * s, io.DisplaySize.x - 40.0f * s));
    // The pivot (0.5, 1) anchors the middle of the bar's bottom edge 18 s above the bottom of the
    // display.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2.0f, io.DisplaySize.y - 18.0f * s), ImGuiCond_Always,
                            ImVec2(0.5f, 1.0f));
    // The minimum and maximum width are the same, so the width is fixed while the height follows
    // the content.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
    ImGui::SetNextWindowBgAlpha(0.82f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 16.0f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f * s, 10.0f * s));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize;
    const bool shown = ImGui::Begin("##player", nullptr, flags);
    // Both style values only matter when the window begins, so they are popped straight after
    // Begin.
    ImGui::PopStyleVar(2);
    if (shown) {
        const RecordingInfo& info = replayInfo();
        if (checking) {
            // The close control abandons the check, so a slow medium does not hold Play and Record
            // until it ends.
            const float b = 1.35f * ImGui::GetFrameHeight();
            const float rowTop = ImGui::GetCursorPosY();
            ImGui::SetCursorPosY(rowTop + std::max(0.0f, (b - ImGui::GetTextLineHeight()) / 2.0f));
            // The progress fraction becomes a whole percent; for example 0.374 shows as 37 %.
            ImGui::Text(tr("Loading recording... %d %%"), int(replayLoadProgress() * 100.0f));
            ImGui::SameLine();
            // Pushes the close button to the right edge, but never back over the text when the bar
            // is narrow.
            ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - b));
            ImGui::SetCursorPosY(rowTop);
            if (roundIconButton("##close", IconShape::Close, b, IM_COL32(255, 255, 255, 38), true)) closeReplay();
        } else if (mode == ReplayMode::Loaded) {
            ImGui::Text(tr("Replay - loading %s with %s..."), airfieldDisplayName(info.airfield), info.model.c_str());
            showReplayNote();
        } else {
            const ImGuiStyle& style = ImGui::GetStyle();
            const float fh = ImGui::GetFrameHeight();
            const float b = 1.35f * fh;
            const float rowTop = ImGui::GetCursorPosY();
            if (roundIconButton("##restart", IconShape::Restart, b, IM_COL32(255, 255, 255, 38), true)) seekReplay(0.0f);
            ImGui::SameLine();
            const bool paused = isReplayPaused();
            if (roundIconButton("##playpause", paused ? IconShape::Play : IconShape::Pause, b,
                                ImGui::GetColorU32(ImGuiCol_ButtonActive), true))
                setReplayPaused(!paused);
            ImGui::SameLine();
            ImGui::SetCursorPosY(rowTop + std::max(0.0f, (b - ImGui::GetTextLineHeight()) / 2.0f));
            ImGui::Text("%s / %s", formatReplayClock(replayPosition()).c_str(),
                        formatReplayClock(replayDuration()).c_str());

            // The combo is sized for the label "0.25x" plus one frame height and the frame padding
            // on both sides.
            const float comboWidth = ImGui::CalcTextSize("0.25x").x + fh + 2.0f * style.FramePadding.x;
            ImGui::SameLine();
            const float right = ImGui::GetWindowContentRegionMax().x;
            // Places the speed combo and the close button against the right edge, unless the clock
            // text already reaches past that point.
            ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - b - style.ItemSpacing.x - comboWidth));
            ImGui::SetCursorPosY(rowTop + std::max(0.0f, (b - fh) / 2.0f));
            ImGui::SetNextItemWidth(comboWidth);
            // speedOptionIndex maps the current speed to the option whose label the combo shows.
            const size_t current = speedOptionIndex(replaySpeed());
            if (ImGui::BeginCombo("##speed", kReplaySpeedLabels[current], ImGuiComboFlags_NoArrowButton)) {
                for (size_t i = 0; i < kReplaySpeeds.size(); ++i)
                    if (ImGui::Selectable(kReplaySpeedLabels[i], i == current)) setReplaySpeed(kReplaySpeeds[i]);
                ImGui::EndCombo();
            }
            ImGui::SameLine();
            ImGui::SetCursorPosY(rowTop);
            if (roundIconButton("##close", IconShape::Close, b, IM_COL32(255, 255, 255, 38), true)) closeReplay();
            // Moves the cursor below the round buttons, so the info line starts under the whole
            // button row.
            ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), rowTop + b + style.ItemSpacing.y));

            // Checked again, because the close button above may have unloaded the replay in this
            // same frame.
            if (replayMode() != ReplayMode::None) {
                const std::string line =
                    replayInfoLine(formatStartTime(info.startTime, "%Y-%m-%d %H:%M", ""), info.model,
                                   airfieldDisplayName(info.airfield), info.pilot);
                ImGui::TextDisabled("%s", line.c_str());
                showReplayNote();
                drawReplayTimeline(ImGui::GetContentRegionAvail().x);

                // Keys of a playing replay, unless a text field takes the keyboard.
                if (!io.WantTextInput) {
                    for (ReplayKeyAction action : keys) {
                        switch (action) {
                        case ReplayKeyAction::TogglePause: setReplayPaused(!isReplayPaused()); break;
                        // Back and Forward jump five seconds from the current position.
                        case ReplayKeyAction::Back: seekReplay(replayPosition() - 5.0f); break;
                        case ReplayKeyAction::Forward: seekReplay(replayPosition() + 5.0f); break;
                        case ReplayKeyAction::ToStart: seekReplay(0.0f); break;
                        case ReplayKeyAction::None: break;
                        }
                    }
                }
            }
        }
    }
    // Reports the height of the bar plus its 18 s bottom margin, so other parts of the interface
    // can stay clear of it; this also runs when Begin returned false.
    uiHandOver.replayBarHeight = 18.0f * s + ImGui::GetWindowHeight();
    ImGui::End();
}

// Draws a seek bar as wide as the space it is given and one and a quarter frame heights tall, with
// crash marks and a drag knob. Holding the mouse on it seeks, and hovering shows the time under
// the pointer.
void HelloTriangleApplication::drawReplayTimeline(float width) {
    const float s = uiHandOver.scale;
    const float fh = ImGui::GetFrameHeight();
    const float w = std::max(1.0f, width);
    const float h = 1.25f * fh;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // An invisible button catches clicks and drags over the whole bar area, while the bar itself
    // is drawn directly into the draw list.
    ImGui::InvisibleButton("##timeline", ImVec2(w, h));
    const bool held = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    // The duration is at least 0.001 s, so an empty recording cannot cause a division by zero in
    // the position and seek maths.
    const float d = std::max(0.001f, replayDuration());
    const ImGuiIO& io = ImGui::GetIO();
    // While the button stays held, the replay seeks every frame to the time under the pointer, so
    // dragging scrubs through the recording.
    if (held) seekReplay(timelineSeekTime(io.MousePos.x, p.x, w, d));

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float cy = p.y + h / 2.0f;
    // The track is 6 s thick but never thinner than 4 px; half of that is also the corner radius,
    // which makes the ends round.
    const float half = std::max(6.0f * s, 4.0f) / 2.0f;
    draw->AddRectFilled(ImVec2(p.x, cy - half), ImVec2(p.x + w, cy + half), IM_COL32(255, 255, 255, 55), half);
    const float played = p.x + w * timelineFraction(replayPosition(), d);
    draw->AddRectFilled(ImVec2(p.x, cy - half), ImVec2(played, cy + half), ImGui::GetColorU32(ImGuiCol_SliderGrabActive),
                        half);
    const float markHalfWidth = 1.5f * s;
    const float markHalfHeight = 0.32f * h;
    // Each crash is marked by a short red bar, drawn over the track and under the knob.
    for (float t : replayCrashTimes()) {
        const float x = p.x + w * timelineFraction(t, d);
        draw->AddRectFilled(ImVec2(x - markHalfWidth, cy - markHalfHeight), ImVec2(x + markHalfWidth, cy + markHalfHeight),
                            IM_COL32(240, 70, 60, 230), 1.0f);
    }
    // The knob grows from 8 to 9 s when hovered and to 10 s while held.
    const float radius = (held ? 10.0f : hovered ? 9.0f : 8.0f) * s;
    // A slightly larger dark disc is drawn first, under the white knob, as its shadow.
    draw->AddCircleFilled(ImVec2(played, cy), radius + 1.5f, IM_COL32(0, 0, 0, 90), 24);
    draw->AddCircleFilled(ImVec2(played, cy), radius, IM_COL32(255, 255, 255, 255), 24);
    // The tooltip is hidden while dragging, since the knob itself then shows where the replay is.
    if (hovered && !held)
        ImGui::SetTooltip("%s", formatReplayClock(timelineSeekTime(io.MousePos.x, p.x, w, d)).c_str());
}
