// The multiplayer windows: the pilot list overlay under the menu bar, the adoption of the server's
// airfield, the Server Browser with its password popup, and the Chat window. Main thread only; the
// multiplayer state is read through the game client's and server browser's copying getters.
#include "render/HelloTriangleApplication.h"

#include <SDL_timer.h>

#include <algorithm>

#include "app/entry/ReloadState.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/game_client.h"
#include "net/server_browser.h"
#include "ui/multiplayer_windows_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_window.h"

namespace {

// Half-turn constant for the avatar's shoulder arc. PathArcTo from kPi to 2 * kPi runs from the
// left through the top to the right in ImGui's y-down screen space, so the filled path is the
// upper half of a disc.
constexpr float kPi = 3.14159265358979f;

// Status colours shared by the server-list and connection lines: yellow while a request or
// connection is in progress, green on success, red on failure.
const ImVec4 kStateYellow(1.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kStateGreen(0.3f, 1.0f, 0.3f, 1.0f);
const ImVec4 kStateRed(1.0f, 0.3f, 0.3f, 1.0f);

// What the overlay's rows share within one frame.
struct PilotOverlayContext {
    // Reached for cameraState, so that clicking a row can change the followed pilot.
    HelloTriangleApplication* app = nullptr;
    // Computed once per frame from the frame height and reused for every row.
    PilotOverlayMetrics metrics;
    // Taken from the style's CheckMark colour and handed to pilotRowColours for each row.
    ImU32 accent = 0;
    // Set only after Begin succeeds, and rows are drawn only inside that branch.
    ImDrawList* draw = nullptr;
    // pilotAvatarRow overwrites these three fields before it draws, so drawPilotAvatar always
    // reads the geometry of the row being drawn.
    bool remote = false;  // the row being drawn
    ImVec2 centre{};      // the row's avatar centre
    float radius = 0.0f;  // the row's avatar radius
};

// Draws the avatar symbol of the current row at its centre plus offset.
void drawPilotAvatar(const PilotOverlayContext& ctx, ImVec2 offset, ImU32 colour) {
    // pilotAvatarShape turns the centre, radius and offset into head, shoulder and optional signal
    // geometry. The remote flag is passed along and decides whether the signal mark exists.
    const PilotAvatarShape a =
        pilotAvatarShape(ctx.centre.x, ctx.centre.y, ctx.radius, offset.x, offset.y, ctx.remote);
    ImDrawList* d = ctx.draw;
    d->AddCircleFilled(ImVec2(a.headX, a.headY), a.headRadius, colour, 20);
    // The arc builds a path that PathFillConvex closes and fills, giving the shoulder dome beneath
    // the head.
    d->PathArcTo(ImVec2(a.shouldersX, a.shouldersY), a.shouldersRadius, kPi, 2.0f * kPi, 20);
    d->PathFillConvex(colour);
    // The dot and arcs are drawn only when the shape sets signal; otherwise the avatar is just
    // head and shoulders.
    if (!a.signal) return;
    const ImVec2 dot(a.dotX, a.dotY);
    d->AddCircleFilled(dot, a.dotRadius, colour, 8);
    // Two concentric arcs around the dot sweep from just right of straight up to just below the
    // right-hand side. Each one is stroked open, because flags are 0, so they read as signal
    // waves.
    for (float radius : {a.innerArcRadius, a.outerArcRadius}) {
        d->PathArcTo(dot, radius, -0.45f * kPi, 0.05f * kPi, 12);
        d->PathStroke(colour, 0, a.arcThickness);
    }
}

// One row of the overlay: a selectable that makes the camera follow the pilot, the avatar and the name.
void pilotAvatarRow(PilotOverlayContext& ctx, const char* name, int32_t id, bool remote) {
    const PilotOverlayMetrics& m = ctx.metrics;
    const ImVec2 textSize = ImGui::CalcTextSize(name);
    // The cursor position is taken before the Selectable advances it; the avatar and name are then
    // drawn relative to this top-left corner.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    CameraState* camera = ctx.app->cameraState;
    // The pilot id scopes the shared "##pilot" label. The own pilot uses 0 and each remote pilot
    // uses its id.
    ImGui::PushID(id);
    // followedPilot 0 means the own pilot, matching the id given to the own row. With no camera
    // state, no row shows as selected and clicks change nothing.
    const bool selected = camera != nullptr && camera->followedPilot == id;
    if (ImGui::Selectable("##pilot", selected, 0, ImVec2(pilotRowWidth(m, textSize.x), m.rowHeight)) && camera)
        camera->followedPilot = id;
    // Read straight after the Selectable, because IsItemHovered asks about the last submitted
    // item.
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    const PilotRowColours colours = pilotRowColours(selected, hovered, remote, ctx.accent);
    ctx.remote = remote;
    ctx.centre = ImVec2(p.x + 0.5f * m.avatar, p.y + 0.5f * m.rowHeight);
    ctx.radius = 0.5f * m.avatar;
    // The avatar is drawn four times in translucent black at diagonal offsets, then once in colour
    // on top. This outlines it against any background. For example, an offset o of 1 puts copies
    // at (±1, ±1).
    const float o = avatarShadowOffset(m.avatar);
    const ImVec2 shadowOffsets[4] = {ImVec2(o, o), ImVec2(-o, o), ImVec2(o, -o), ImVec2(-o, -o)};
    for (const ImVec2& offset : shadowOffsets) drawPilotAvatar(ctx, offset, IM_COL32(0, 0, 0, 90));
    drawPilotAvatar(ctx, ImVec2(0.0f, 0.0f), colours.icon);

    // The name starts after the avatar and the gap and is centred vertically. For example, a
    // rowHeight of 24 and a text height of 16 put it 4 pixels below the row top.
    const ImVec2 at(p.x + m.avatar + m.gap, p.y + 0.5f * (m.rowHeight - textSize.y));
    const float q = nameShadowOffset(m.rowHeight);
    const ImVec2 nameOffsets[4] = {ImVec2(q, q), ImVec2(-q, q), ImVec2(q, -q), ImVec2(-q, -q)};
    // The same four-way shadow is used for the name, slightly darker (alpha 110) than the avatar's
    // (90).
    for (const ImVec2& offset : nameOffsets)
        ctx.draw->AddText(ImVec2(at.x + offset.x, at.y + offset.y), IM_COL32(0, 0, 0, 110), name);
    ctx.draw->AddText(at, colours.text, name);
}

// The pilots of one snapshot, kept between frames so taking it allocates nothing after the first.
std::vector<RemotePilot>& snapshotBuffer() {
    // Every user in a frame refills this vector through snapshotRemotePilots before reading it, so
    // none depends on another's earlier contents.
    static std::vector<RemotePilot> pilots;
    return pilots;
}

// Draws the text in the style's disabled colour; the push and pop stay paired, so the colour does
// not leak to later widgets.
void textInDisabledColour(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

}  // namespace

// Draws the pilot list only while connected and while settings exist. The own pilot comes first,
// then one row for each remote pilot in a fresh snapshot.
void HelloTriangleApplication::drawPilotListOverlay() {
    if (gameConnectionState() != GameConnectionState::Connected || settings == nullptr) return;
    std::vector<RemotePilot>& pilots = snapshotBuffer();
    snapshotRemotePilots(pilots);
    // With scale s and frame height f, the window sits 6s from the left and 2s below one frame
    // height. For example, s = 1 and f = 19 give (6, 21).
    const float s = uiHandOver.scale;
    const float f = ImGui::GetFrameHeight();
    PilotOverlayContext ctx;
    ctx.app = this;
    ctx.metrics = pilotOverlayMetrics(f);
    ctx.accent = ImGui::GetColorU32(ImGuiCol_CheckMark);

    ImGui::SetNextWindowPos(ImVec2(6.0f * s, f + 2.0f * s), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    // Zero padding, spacing and border make the rows stack edge to edge in a tight box.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImVec4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    // Clear header colours hide the Selectable's own highlight, so selection and hover show only
    // through the colours from pilotRowColours.
    ImGui::PushStyleColor(ImGuiCol_Header, clear);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, clear);
    // The window has no background and no focus or navigation, so the overlay is drawn over the
    // scene without taking focus. It resizes itself to fit its rows.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavInputs |
                                   ImGuiWindowFlags_NoNavFocus;
    if (ImGui::Begin("##PilotList", nullptr, flags)) {
        ctx.draw = ImGui::GetWindowDrawList();
        pilotAvatarRow(ctx, settings->mp_pilot_name.c_str(), 0, false);
        for (const RemotePilot& pilot : pilots)
            pilotAvatarRow(ctx, pilot.name.c_str(), static_cast<int32_t>(pilot.id), true);
    }
    // End runs whether or not Begin returned true, as ImGui requires. The pops then undo exactly
    // the three colours and three style variables pushed above.
    ImGui::End();
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(3);
}

void HelloTriangleApplication::followServerAirfield() {
    if (settings == nullptr) return;
    // airfieldAppliedForPilotId survives across frames. It is passed into serverAirfieldStep and
    // replaced by the step's result each frame, so one own-pilot id is not handled twice.
    MultiplayerWindowsState& st = multiplayerWindowsState();
    const int connection = gameConnectionState();
    const uint32_t ownId = ownPilotId();
    // The airfield text is only copied out when this frame has something to decide.
    std::string airfield;
    // The airfield is only fetched when connected, with a non-zero own id that has not yet been
    // handled. Otherwise an empty string is passed on.
    if (connection == GameConnectionState::Connected && ownId != 0 && ownId != st.airfieldAppliedForPilotId)
        airfield = serverAirfield();
    const ServerAirfieldStep step = serverAirfieldStep(connection, ownId, st.airfieldAppliedForPilotId, airfield,
                                                       settings->airfield, settings->airfieldReload);
    st.airfieldAppliedForPilotId = step.appliedForPilotId;
    if (step.switchAirfield) {
        // The adopted airfield is saved first, and then a reload is requested, so that the reload
        // reads the new value.
        saveSetting("airfield", airfield);
        settings->airfieldReload = ReloadRequested;
    }
}

void HelloTriangleApplication::drawServerBrowserWindow() {
    MultiplayerWindowsState& st = multiplayerWindowsState();
    UiFrameState& frame = uiFrameState();
    // Closing the window clears serverBrowserWasOpen, so serverListRefreshDue sees the next
    // opening as a fresh one.
    if (!frame.showServerBrowserWindow || settings == nullptr) {
        st.serverBrowserWasOpen = false;
        return;
    }
    // SDL_GetTicks gives milliseconds as a uint32_t. The last refresh time is stored in the same
    // unit.
    const uint32_t now = SDL_GetTicks();
    if (serverListRefreshDue(st.serverBrowserWasOpen, now, st.lastServerListRefresh)) {
        refreshServerList(settings->master_server, settings->master_port);
        st.lastServerListRefresh = now;
    }
    // Set after the refresh check, so the first open frame still sees false.
    st.serverBrowserWasOpen = true;

    if (beginStyledWindow("Multiplayer - Server Browser", &frame.showServerBrowserWindow,
                          ImGuiWindowFlags_AlwaysAutoResize)) {
        const float s = uiHandOver.scale;
        ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), tr("Master server: %s:%d"),
                           settings->master_server.c_str(), int(settings->master_port));

        // The name buffer is filled from settings only once. After that, the buffer is the source
        // of the name and later settings changes are not pulled back in.
        if (!st.pilotNameLoaded) {
            copyToField(st.pilotNameBuffer, sizeof st.pilotNameBuffer, settings->mp_pilot_name);
            st.pilotNameLoaded = true;
        }
        ImGui::TextUnformatted(tr("Pilot Name:"));
        ImGui::SameLine();
        // InputText returns true on every edit, so each keystroke updates and saves the pilot
        // name.
        if (ImGui::InputText("##PilotName", st.pilotNameBuffer, sizeof st.pilotNameBuffer)) {
            settings->mp_pilot_name = st.pilotNameBuffer;
            saveSetting("mp_pilot_name", settings->mp_pilot_name);
        }

        ImGui::Separator();
        // The list state is read once and used for the status text, the error block and the row
        // copy, so all three agree within the frame.
        const int listState = serverListState();
        switch (listState) {
        case ServerListState::Querying:
            ImGui::TextColored(kStateYellow, "%s", tr("Contacting master server..."));
            break;
        case ServerListState::Updated:
            ImGui::TextColored(kStateGreen, "%s", tr("Server list updated"));
            break;
        case ServerListState::Failed:
            // Failed prints nothing here; the error block below reports it.
            break;
        default:
            textInDisabledColour(tr("Not yet refreshed"));
            break;
        }
        // A failure stays in view while the next request runs, so the periodic refresh cannot hide it.
        if (listState == ServerListState::Failed || listState == ServerListState::Querying) {
            const std::string listError = serverListError();
            if (serverListErrorShown(listState, !listError.empty())) {
                ImGui::TextColored(kStateRed, "%s", tr("Error"));
                ImGui::TextWrapped("%s", listError.c_str());
            }
        }

        ImGui::Separator();
        // The rows are copied only on Updated. In every other state the previous rows stay
        // visible, and selectedServerRow keeps indexing them.
        if (listState == ServerListState::Updated) st.shownServers = serverList();
        float tableWidth = 0.0f;
        float tableHeight = 0.0f;
        // serverTableSize writes the table's width and height through the out parameters, from the
        // display height and the scale.
        serverTableSize(ImGui::GetIO().DisplaySize.y, s, tableWidth, tableHeight);
        const ImGuiTableFlags tableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY;
        if (ImGui::BeginTable("##MPServerList", 5, tableFlags, ImVec2(tableWidth, tableHeight))) {
            for (const char* header : {"Name", "Map", "Players", "Address", "Locked"})
                ImGui::TableSetupColumn(tr(header));
            ImGui::TableHeadersRow();
            for (std::size_t i = 0; i < st.shownServers.size(); ++i) {
                const ServerEntry& server = st.shownServers[i];
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                // The label is built by uniqueLabel from the name, a prefix and the row index, so
                // rows with equal names still get distinct ImGui ids.
                const std::string label = uniqueLabel(server.name, "mpsrv", i);
                // SpanAllColumns makes the whole row clickable, not just the Name cell.
                if (ImGui::Selectable(label.c_str(), st.selectedServerRow == int(i),
                                      ImGuiSelectableFlags_SpanAllColumns))
                    st.selectedServerRow = int(i);
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(server.map.c_str());
                ImGui::TableSetColumnIndex(2);
                ImGui::Text("%d / %d", int(server.players), int(server.maxPlayers));
                ImGui::TableSetColumnIndex(3);
                ImGui::Text("%s:%d", server.host.c_str(), int(server.port));
                ImGui::TableSetColumnIndex(4);
                // Unlocked servers leave the Locked cell empty.
                if (server.locked) ImGui::TextUnformatted(tr("Yes"));
            }
            ImGui::EndTable();
        }

        // The join row.
        const int connection = gameConnectionState();
        // joinButtonEnabled weighs the connection state, the selected row and the row count.
        const bool joinEnabled = joinButtonEnabled(connection, st.selectedServerRow, st.shownServers.size());
        ImGui::BeginDisabled(!joinEnabled);
        // joinEnabled is tested again here, so the row index below is used only when
        // joinButtonEnabled accepted it.
        if (ImGui::Button(tr("Join Selected Server")) && joinEnabled) {
            const ServerEntry& server = st.shownServers[std::size_t(st.selectedServerRow)];
            if (server.locked) {
                // For a locked server, the old password is cleared and the chosen entry is copied.
                // The popup then stays tied to that server even if the rows change.
                st.passwordBuffer[0] = '\0';
                st.passwordTarget = server;
                st.passwordTargetSet = true;
                // OpenPopup and BeginPopupModal both use trId("Server Password"), so the modal
                // opens under the same id in this frame.
                ImGui::OpenPopup(trId("Server Password"));
            } else {
                // Unlocked servers are joined at once with an empty password.
                connectGameServer(server.host, server.port, settings->mp_pilot_name, "", settings->model);
            }
        }
        ImGui::EndDisabled();
        if (disconnectShown(connection)) {
            ImGui::SameLine();
            if (ImGui::Button(tr("Disconnect"))) disconnectGameServer();
        }

        if (ImGui::BeginPopupModal(trId("Server Password"), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(tr("This server requires a password."));
            ImGui::InputText("##MPPassword", st.passwordBuffer, sizeof st.passwordBuffer,
                             ImGuiInputTextFlags_Password);
            // The password goes to the server the popup was opened for, even when a refresh has
            // moved the rows meanwhile.
            if (ImGui::Button(tr("Connect")) && st.passwordTargetSet) {
                connectGameServer(st.passwordTarget.host, st.passwordTarget.port, settings->mp_pilot_name,
                                  st.passwordBuffer, settings->model);
                // The whole buffer is zeroed after use or cancel, not just its first character.
                std::fill(std::begin(st.passwordBuffer), std::end(st.passwordBuffer), '\0');
                st.passwordTargetSet = false;
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button(tr("Cancel"))) {
                std::fill(std::begin(st.passwordBuffer), std::end(st.passwordBuffer), '\0');
                st.passwordTargetSet = false;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }

        ImGui::Separator();
        // The connection state was read before the Join and Disconnect buttons, so a click this
        // frame shows up in this line from the next frame on.
        switch (connection) {
        case GameConnectionState::Connecting:
            ImGui::TextColored(kStateYellow, "%s", tr("Connecting..."));
            break;
        case GameConnectionState::Connected: {
            std::vector<RemotePilot>& pilots = snapshotBuffer();
            snapshotRemotePilots(pilots);
            // The count is the remote snapshot's size, so the own pilot is not included.
            ImGui::TextColored(kStateGreen, tr("Connected - airfield: %s - %d other pilot(s) visible"),
                               serverAirfield().c_str(), int(pilots.size()));
            break;
        }
        case GameConnectionState::Rejected:
            ImGui::TextColored(kStateRed, tr("Join rejected: %s"), gameClientError().c_str());
            break;
        case GameConnectionState::Failed:
            ImGui::TextColored(kStateRed, tr("Connection error: %s"), gameClientError().c_str());
            break;
        default:
            textInDisabledColour(tr("Not connected to a game server"));
            break;
        }
    }
    ImGui::End();
}

void HelloTriangleApplication::drawChatWindow() {
    UiFrameState& frame = uiFrameState();
    // Returning before beginStyledWindow means neither Begin nor End runs while the window is
    // hidden.
    if (!frame.showChatWindow || settings == nullptr) return;
    MultiplayerWindowsState& st = multiplayerWindowsState();
    const float s = uiHandOver.scale;
    // FirstUseEver applies the scaled 600 x 400 size only when the window has no saved size.
    ImGui::SetNextWindowSize(ImVec2(600.0f * s, 400.0f * s), ImGuiCond_FirstUseEver);
    if (beginStyledWindow("Multiplayer - Chat", &frame.showChatWindow, 0)) {
        if (gameConnectionState() != GameConnectionState::Connected) {
            textInDisabledColour(tr("Not connected to a game server."));
        } else {
            std::vector<RemotePilot>& pilots = snapshotBuffer();
            snapshotRemotePilots(pilots);
            // The heading count comes from pilotsOnline applied to the number of remote pilots.
            ImGui::Text(tr("Pilots online (%d):"), pilotsOnline(pilots.size()));

            const ImGuiStyle& style = ImGui::GetStyle();
            const ImVec2 avail = ImGui::GetContentRegionAvail();
            // chatLayout splits the available region into the pilot list and log widths and a
            // shared list height. It is given the input row's height, the item spacing and the
            // scale.
            const ChatLayout layout =
                chatLayout(avail.x, avail.y, ImGui::GetFrameHeightWithSpacing(), style.ItemSpacing.x, s);
            CameraState* camera = cameraState;

            ImGui::BeginChild("##ChatPilotList", ImVec2(layout.pilotsWidth, layout.listHeight), true);
            const std::string own = ownPilotLabel(tr("%s (you)"), settings->mp_pilot_name);
            ImGui::PushStyleColor(ImGuiCol_Text, kStateGreen);
            // The own pilot uses follow id 0 and is tinted green; the colour is popped before the
            // remote rows.
            if (ImGui::Selectable(uniqueLabel(own, "you", 0).c_str(), camera && camera->followedPilot == 0) && camera)
                camera->followedPilot = 0;
            ImGui::PopStyleColor();
            for (const RemotePilot& pilot : pilots) {
                const int32_t id = static_cast<int32_t>(pilot.id);
                // Remote rows get labels built from the pilot's id, so equal names still get
                // separate ImGui ids.
                if (ImGui::Selectable(uniqueLabel(pilot.name, "pilot", pilot.id).c_str(),
                                      camera && camera->followedPilot == id) &&
                    camera)
                    camera->followedPilot = id;
            }
            ImGui::EndChild();

            ImGui::SameLine();
            ImGui::BeginChild("##ChatLogRegion", ImVec2(layout.logWidth, layout.listHeight), true);
            for (const ChatLine& line : chatLog())
                ImGui::TextWrapped("%s", chatLogLine(line.time, line.sender, line.text).c_str());
            // This must run inside the log child after its lines are submitted, because the scroll
            // values belong to that child. When chatLogFollows agrees, the log jumps to its bottom
            // so new lines stay in view.
            if (chatLogFollows(ImGui::GetScrollY(), ImGui::GetScrollMaxY())) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();

            // The Send width is the text plus frame padding on both sides plus 20. For example, a
            // 30-pixel text with padding 4 gives 58.
            const float sendWidth = ImGui::CalcTextSize(tr("Send")).x + 2.0f * style.FramePadding.x + 20.0f;
            ImGui::SetNextItemWidth(chatInputWidth(avail.x, sendWidth, style.ItemSpacing.x));
            // SetKeyboardFocusHere focuses the next widget, the input, so after sending the user
            // can keep typing.
            if (st.chatRefocus) {
                ImGui::SetKeyboardFocusHere();
                st.chatRefocus = false;
            }
            const bool enter = ImGui::InputText("##ChatInput", st.chatInputBuffer, sizeof st.chatInputBuffer,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
            ImGui::SameLine();
            const bool clicked = ImGui::Button(tr("Send"), ImVec2(sendWidth, 0.0f));
            // chatSendDue decides from Enter, the button and the buffer's contents.
            if (chatSendDue(enter, clicked, st.chatInputBuffer)) {
                sendChat(st.chatInputBuffer);
                // Clearing the first character empties the string in place for the next message.
                st.chatInputBuffer[0] = '\0';
                st.chatRefocus = true;
            }
        }
    }
    ImGui::End();
}
