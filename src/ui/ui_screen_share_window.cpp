// The Screen Sharing window: on/off, the viewer's address and port, the format, the status and how to
// watch the stream.
#include <cstdio>
#include <string>

#include <imgui.h>

#include "app/localisation.h"
#include "capture/screen_share.h"
#include "render/HelloTriangleApplication.h"
#include "ui/screen_share_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_window.h"

namespace {

// The port field takes decimal digits only.
int digitsOnly(ImGuiInputTextCallbackData* data) { return (data->EventChar >= '0' && data->EventChar <= '9') ? 0 : 1; }

}  // namespace

// Does nothing while the window is hidden or there are no settings. The settings are edited in
// place, and applyScreenShareSettings runs after each change.
void HelloTriangleApplication::drawScreenSharingWindow() {
    UiFrameState& frame = uiFrameState();
    if (!frame.showScreenSharingWindow || !settings) return;
    Settings& st = *settings;
    ScreenShareWindowState& state = screenShareWindowState();
    const float s = uiHandOver.scale;
    const float fieldWidth = 230.0f * s;

    // The text fields are filled from the saved stream URL once; after that, the window edits the
    // state's buffers.
    if (!state.fieldsLoaded) loadScreenShareFields(state, st.stream_url);
    {
        ScreenShareRequest request;
        // Checked again every frame against the current text; only the validity is kept, to pick
        // the status colour.
        state.targetValid = screenShareTargetOf(state, request);
    }

    if (beginStyledWindow("Screen Sharing", &frame.showScreenSharingWindow, ImGuiWindowFlags_AlwaysAutoResize)) {
        bool sharing = st.stream_type != 0;
        if (ImGui::Checkbox(tr("Share this screen"), &sharing)) {
            // A nonzero stream_type means sharing, so the checkbox stores 1 or 0.
            st.stream_type = sharing ? 1 : 0;
            applyScreenShareSettings(st, state);
        }

        bool commit = false;
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(tr("Viewer IP address"));
        ImGui::SameLine();
        ImGui::SetNextItemWidth(fieldWidth);
        ImGui::InputText("##ss_ip", state.viewerIpText, sizeof state.viewerIpText, ImGuiInputTextFlags_CharsNoBlank);
        // Applies only when a field loses focus after an edit, not on every keystroke.
        commit |= ImGui::IsItemDeactivatedAfterEdit();
        ImGui::SameLine();
        ImGui::TextUnformatted(tr("Port"));
        ImGui::SameLine();
        ImGui::SetNextItemWidth(0.45f * fieldWidth);
        ImGui::InputText("##ss_port", state.viewerPortText, sizeof state.viewerPortText,
                         ImGuiInputTextFlags_CallbackCharFilter, digitsOnly);
        commit |= ImGui::IsItemDeactivatedAfterEdit();
        if (commit) applyScreenShareSettings(st, state);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(tr("Format"));
        ImGui::SameLine();
        // The second format's label depends on whether H.264 is available.
        const char* transportLabel = isH264Available() ? "TVs / VLC (H.264 in MPEG-TS)" : "TVs / VLC (MPEG-2 in MPEG-TS)";
        const char* formatLabels[] = {"Lowest latency (MJPEG)", transportLabel};
        for (int format = 0; format < 2; ++format) {
            if (format > 0) ImGui::SameLine();
            // Clicking the format that is already chosen applies nothing.
            if (ImGui::RadioButton(tr(formatLabels[format]), st.stream_format == format) && st.stream_format != format) {
                st.stream_format = format;
                applyScreenShareSettings(st, state);
            }
        }

        ImGui::Separator();
        const std::string status = screenShareStatusLine(state.targetValid, st.stream_type != 0, screenShareStatus());
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 2.0f * fieldWidth);
        // An invalid viewer address or port shows the status in red.
        if (!state.targetValid) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", status.c_str());
        else ImGui::TextUnformatted(status.c_str());
        char hint[512];
        // The port is shown as typed. snprintf cuts the hint at 511 characters.
        if (st.stream_format == 0)
            std::snprintf(hint, sizeof hint,
                          tr("Watch on the viewer: ffplay -fflags nobuffer -flags low_delay -framedrop -f mjpeg "
                             "udp://@:%s"),
                          state.viewerPortText);
        else
            std::snprintf(hint, sizeof hint,
                          tr("Watch in VLC (PC, Android TV, Fire TV): Open Network Stream udp://@:%s, network "
                             "caching 100 ms. Or ffplay -fflags nobuffer -flags low_delay udp://@:%s"),
                          state.viewerPortText, state.viewerPortText);
        ImGui::TextDisabled("%s", hint);
        ImGui::PopTextWrapPos();
    }
    // End is called whatever Begin returned, as ImGui requires.
    ImGui::End();
}
