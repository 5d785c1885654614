// The Graphics page (detail level, display, graphics card, the User values, the restart prompt) and
// the low-frame-rate advice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/graphics_settings.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "ui/graphics_logic.h"

namespace {

// The tooltip of the last item, also while it is disabled.
void itemTooltip(const char* english) {
    // AllowWhenDisabled lets a greyed-out item still explain itself. The English text is
    // translated through tr when it is shown.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(english));
}

// Width of a combo that fits the widest of the texts.
float comboWidthFor(std::span<const std::string> texts) {
    float widest = 0.0f;
    for (const std::string& t : texts) widest = std::max(widest, ImGui::CalcTextSize(t.c_str()).x);
    // Widest text, plus the frame height for the square arrow button, plus the frame padding on
    // both sides.
    return widest + ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().FramePadding.x;
}

std::string fpsLimitLabel(int limit) {
    // 0 means no cap and shows the translated "Unlimited"; any other value, such as 144, shows as
    // "144 FPS".
    return limit == 0 ? std::string(tr("Unlimited")) : std::to_string(limit) + " FPS";
}

std::string gpuChoiceLabel(const GpuChoice& gpu) {
    // deviceType 2 is labelled dedicated and 1 integrated; any other type shows the bare name.
    if (gpu.deviceType == 2) return gpu.name + " (" + tr("dedicated") + ")";
    if (gpu.deviceType == 1) return gpu.name + " (" + tr("integrated") + ")";
    return gpu.name;
}

// Ends the run so the program starts itself again with the settings just written.
void requestRestart(HelloTriangleApplication& a) {
    // The restart flag is set before SDL_QUIT is queued, so the run ends through the usual quit
    // path with the flag already set.
    a.gpuChoice.restartRequested = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

void HelloTriangleApplication::saveGraphicsSettings() {
    // Without settings nothing is saved. The User values are written only while the level is User;
    // otherwise only the level is saved.
    if (!settings) return;
    saveSetting("graphics", std::to_string(settings->graphics));
    if (settings->graphics == GraphicsUser) saveSetting("graphics_user", formatGraphicsUser(settings->graphics_user));
}

void HelloTriangleApplication::drawGraphicsSettings() {
    if (!settings) return;
    Settings& st = *settings;
    const float s = uiHandOver.scale;
    // The wide layout needs a display of at least 900 scaled pixels: at scale 1.5 that is 1350.
    const bool wide = ImGui::GetIO().DisplaySize.x >= 900.0f * s;

    // Detail level.
    const int levelAtStart = st.graphics;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("Detail level"));
    for (int level = 0; level < 4; ++level) {
        // In the wide layout the label and all four buttons share one line. Otherwise the label
        // stands alone and levels 0 to 3 share the next line.
        if (wide || level > 0) ImGui::SameLine();
        const bool clicked = ImGui::RadioButton(tr(kGraphicsLevelNames[size_t(level)]), levelAtStart == level);
        itemTooltip(kGraphicsLevelTips[size_t(level)]);
        // An unclicked button, or a click on the level already chosen, changes nothing.
        if (!clicked || level == levelAtStart) continue;
        if (level == GraphicsUser && !st.graphicsUserRead) {
            // The first User choice starts from what was chosen before, so nothing changes by itself.
            st.graphics_user = graphicsValuesOfLevel(levelAtStart, st.graphics_user);
            // From then on a User choice keeps the User values saved earlier, instead of copying
            // the previous level again.
            st.graphicsUserRead = true;
        }
        st.graphics = level;
        // A level change is saved at once.
        saveGraphicsSettings();
    }

    // Display: these act at once.
    bool vsync = st.vsync;
    // The checkbox edits a copy, so the setting is written and saved only on a real toggle.
    if (ImGui::Checkbox(tr("VSync"), &vsync)) {
        st.vsync = vsync;
        saveSetting("vsync", vsync ? "1" : "0");
        // The swap chain is rebuilt with the new present mode after the next present.
        frameControl.framebufferResized = true;
    }
    itemTooltip("Frames in step with the display - no tearing.");
    if (wide) ImGui::SameLine(0.0f, 36.0f * s);
    {
        // The combo is sized for the longer of the translated "Unlimited" and "240 FPS".
        const std::string widest[] = {tr("Unlimited"), "240 FPS"};
        ImGui::SetNextItemWidth(comboWidthFor(widest));
        if (ImGui::BeginCombo(trId("FPS limit"), fpsLimitLabel(st.fps_cap).c_str())) {
            for (int limit : kFpsLimits) {
                // Picking an entry writes and saves the limit at once.
                if (ImGui::Selectable(fpsLimitLabel(limit).c_str(), limit == st.fps_cap)) {
                    st.fps_cap = limit;
                    saveSetting("fps_cap", std::to_string(limit));
                }
            }
            ImGui::EndCombo();
        }
        itemTooltip("At most this many frames per second - less heat and fan noise. With VSync on, the display's "
                    "rate is the limit anyway.");
    }
    if (wide) ImGui::SameLine(0.0f, 36.0f * s);
    bool showFps = st.show_fps;
    if (ImGui::Checkbox(tr("Show FPS"), &showFps)) {
        st.show_fps = showFps;
        saveSetting("show_fps", showFps ? "1" : "0");
    }
    itemTooltip("Frames per second, in the top right corner.");

    // Graphics card.
    if (gpuChoice.choices.size() >= 2) {
        // When the saved name matches none of the listed cards (empty, or a card that is gone),
        // the preview and the selection fall back to the Automatic entry.
        const bool listed = gpuNameListed(st.gpu, gpuChoice.choices);
        // items[0] is Automatic, so the i-th card's label sits at items[i + 1].
        std::vector<std::string> items{std::string(tr("Automatic")) + " - " + gpuChoice.automaticName};
        for (const GpuChoice& gpu : gpuChoice.choices) items.push_back(gpuChoiceLabel(gpu));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(tr("Graphics card"));
        ImGui::SameLine();
        ImGui::SetNextItemWidth(comboWidthFor(items));
        if (ImGui::BeginCombo("##gpu", listed ? st.gpu.c_str() : items[0].c_str())) {
            // Automatic is stored as the absence of the gpu setting: it is cleared in memory and
            // removed from the store.
            if (ImGui::Selectable(items[0].c_str(), !listed)) {
                st.gpu.clear();
                removeSetting("gpu");
            }
            for (size_t i = 0; i < gpuChoice.choices.size(); ++i) {
                // The index ID keeps two cards with identical labels distinct to ImGui.
                ImGui::PushID(int(i));
                if (ImGui::Selectable(items[i + 1].c_str(), listed && st.gpu == gpuChoice.choices[i].name)) {
                    st.gpu = gpuChoice.choices[i].name;
                    saveSetting("gpu", st.gpu);
                }
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        itemTooltip("The graphics card Halvex Air draws with. Automatic picks the most powerful one - a dedicated "
                    "card before integrated graphics.");
    } else if (!gpuChoice.inUse.empty()) {
        ImGui::Text("%s: %s", tr("Graphics card"), gpuChoice.inUse.c_str());
    }

    // The User values, edited on a copy and saved when any changed.
    if (st.graphics == GraphicsUser) {
        ImGui::Separator();
        // Editing a copy and writing back only when something changed keeps the settings from
        // being saved every frame.
        GraphicsSettings user = st.graphics_user;
        bool changed = false;
        const std::string sizeNames[] = {"3000 m", tr("Low"), tr("Medium"), tr("High"), tr("Very high"), tr("Off")};
        // The value combos share one width, at least 170 scaled pixels.
        const float comboWidth = std::max(170.0f * s, comboWidthFor(sizeNames));

        // The preview comes from graphicsComboPreview's index into entries. A selection marks
        // changed only when it picks a different value.
        const auto graphicsCombo = [&](const char* label, int& value, std::span<const GraphicsChoice> entries) {
            ImGui::SetNextItemWidth(comboWidth);
            const char* preview = tr(entries[graphicsComboPreview(entries, value)].name);
            if (ImGui::BeginCombo(label, preview)) {
                for (const GraphicsChoice& entry : entries) {
                    if (ImGui::Selectable(tr(entry.name), entry.value == value)) {
                        if (entry.value != value) changed = true;
                        value = entry.value;
                    }
                }
                ImGui::EndCombo();
            }
        };
        const auto unsignedCombo = [&](const char* label, uint32_t& value, std::span<const GraphicsChoice> entries) {
            // Clamping to 2^30 keeps the conversion to int from overflowing before the shared
            // combo sees the value.
            int v = int(std::min<uint32_t>(value, 1u << 30));
            graphicsCombo(label, v, entries);
            value = uint32_t(v);
        };
        const auto checkbox = [&](const char* label, bool& value, const char* tip) {
            if (ImGui::Checkbox(tr(label), &value)) changed = true;
            if (tip) itemTooltip(tip);
        };

        bool table = false;
        // In the wide layout the options sit in two columns. When BeginTable fails, the code falls
        // back to stacked headings, just as in the narrow layout.
        if (wide) {
            ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14.0f * s, 0.0f));
            table = ImGui::BeginTable("##gfxcols", 2, ImGuiTableFlags_SizingFixedFit);
            if (table) {
                ImGui::TableSetupColumn("##general");
                ImGui::TableSetupColumn("##terrain");
                ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
                ImGui::TableNextColumn();
                ImGui::TableHeader(tr("General"));
                ImGui::TableNextColumn();
                ImGui::TableHeader(tr("3D airfields"));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
            }
        }
        if (!table) ImGui::TextUnformatted(tr("General"));

        {
            // msaaShown turns the saved sample count into the one shown for this card's maximum. A
            // count of 1 appears as "Off" and the others as e.g. "4x".
            const int shown = msaaShown(user.antialiasing, gpuChoice.maxMsaaSamples);
            char preview[16];
            std::snprintf(preview, sizeof preview, "%dx", shown);
            ImGui::SetNextItemWidth(comboWidth);
            if (ImGui::BeginCombo(trId("Antialiasing (MSAA)"), shown > 1 ? preview : tr("Off"))) {
                for (int n : msaaChoices(gpuChoice.maxMsaaSamples)) {
                    char item[16];
                    std::snprintf(item, sizeof item, "%dx", n);
                    if (ImGui::Selectable(n > 1 ? item : tr("Off"), n == shown)) {
                        if (n != shown) changed = true;
                        user.antialiasing = n;
                    }
                }
                ImGui::EndCombo();
            }
        }
        unsignedCombo(trId("Shadow quality"), user.shadowQuality, kShadowQualityChoices);
        checkbox("Update shadows less often", user.slowShadows,
                 "Faster; the shadow may lag a little behind a fast model.");
        // The checkbox shows the inverse of simpleLighting, and the result is written back
        // inverted.
        bool detailedLighting = !user.simpleLighting;
        checkbox("Detailed lighting and rotor blur", detailedLighting,
                 "Shiny highlights, sun glow, and a gradually blurring main and tail rotor.");
        user.simpleLighting = !detailedLighting;
        graphicsCombo(trId("Model textures"), user.modelTextures, kModelTextureChoices);
        graphicsCombo(trId("Airfield photos"), user.airfieldPhotos, kAirfieldPhotoChoices);
        checkbox("Rotor dust and exhaust smoke", user.rotorDustAndSmoke, nullptr);

        // The terrain options go into the second column, or under their own heading.
        if (table) {
            ImGui::TableNextColumn();
        } else {
            ImGui::Spacing();
            ImGui::TextUnformatted(tr("3D airfields"));
        }
        checkbox("Lighter terrain", user.lighterTerrain, "Fewer trees and simpler ground.");
        checkbox("Pre-rendered terrain", user.preRenderedTerrain,
                 "The landscape is drawn once when the airfield loads - the fastest, but the trees and the water "
                 "stand still.");
        unsignedCombo(trId("Terrain shadows"), user.terrainShadows, kTerrainShadowChoices);
        checkbox("Animated sea waves", user.animatedSea, nullptr);
        if (table) ImGui::EndTable();
        // This pop pairs with the cell-padding push, which happens whenever the layout is wide,
        // whether or not the table began.
        if (wide) ImGui::PopStyleVar();

        ImGui::Spacing();
        ImGui::TextUnformatted(tr("Multiplayer"));
        {
            const char* ranges[] = {"600 m", "3000 m"};
            // Ranges of 1000 m or more show as 3000 m, and shorter ones as 600 m. A choice stores
            // exactly 600 or 3000.
            const int current = user.pilotRange >= 1000.0f ? 1 : 0;
            ImGui::SetNextItemWidth(comboWidth);
            if (ImGui::BeginCombo(trId("Other pilots visible within"), ranges[current])) {
                for (int i = 0; i < 2; ++i) {
                    if (ImGui::Selectable(ranges[i], i == current) && i != current) {
                        user.pilotRange = i == 1 ? 3000.0f : 600.0f;
                        changed = true;
                    }
                }
                ImGui::EndCombo();
            }
        }
        checkbox("Simplified other pilots", user.simplifiedPilots,
                 "Other pilots' models as simple stand-ins - only the pilot you follow is shown in full.");

        // Only a real change is written back and saved.
        if (changed) {
            st.graphics_user = user;
            saveGraphicsSettings();
        }
    }

    // Restart prompt: the renderer keeps the values it started with.
    if (graphicsRestartNeeded(st.graphics, st.graphics_user, activeGraphics, st.gpu, gpuChoice.choices,
                              gpuChoice.automaticName, gpuChoice.inUse)) {
        ImGui::Separator();
        ImGui::TextColored(ImVec4(1.0f, 0.78f, 0.35f, 1.0f), "%s", tr("The changes take effect after a restart."));
        if (wide) ImGui::SameLine(0.0f, 20.0f * s);
        // The button sets the restart flag and queues a quit.
        if (ImGui::Button(tr("Restart Now"))) requestRestart(*this);
    }
}

void HelloTriangleApplication::drawFpsAdvice() {
    // Both the settings and the helicopter state must exist before anything is measured or drawn.
    if (!settings || !heliState) return;
    FpsAdviceState& advice = fpsAdviceState();
    const ImGuiIO& io = ImGui::GetIO();
    const float dt = io.DeltaTime;

    FpsAdviceFrame frame;
    frame.adviceEnabled = settings->fps_advice;
    frame.level = settings->graphics;
    const Uint32 flags = window ? SDL_GetWindowFlags(window) : 0;
    // The window counts as focused only while it has input focus and is not minimised.
    frame.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
    frame.modelLoaded = heliState->partsLoaded;
    frame.reloadsIdle = heliState->modelReload == 0 && settings->airfieldReload == 0;
    frame.firstStart = isFirstStart();
    frame.fpsCap = settings->fps_cap;
    frame.vsync = settings->vsync;
    SDL_DisplayMode mode{};
    // When the display mode cannot be read, refreshHz keeps its default.
    if (window && SDL_GetWindowDisplayMode(window, &mode) == 0) frame.refreshHz = mode.refresh_rate;
    // measureFpsAdvice updates the advice state, including shown. Everything below runs only while
    // the card is shown.
    measureFpsAdvice(advice, frame, dt);
    if (!advice.shown) return;

    const int suggestion = fpsAdviceSuggestion(settings->graphics, settings->graphics_user);
    // With no level to suggest, the card is hidden.
    if (suggestion < 0) {
        advice.shown = false;
        return;
    }
    // e drives both the fade and the slide. At e 0 the card sits 40 scaled pixels right of its
    // place, and at e 1 it is in place.
    const float e = advanceFpsAdviceSlide(advice, dt);
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();

    char primaryLabel[96];
    std::snprintf(primaryLabel, sizeof primaryLabel, tr("Lower to %s and restart"),
                  tr(kGraphicsLevelNames[size_t(suggestion)]));
    // The wanted width fits the two main buttons' labels with their padding and the spacing
    // between them.
    const float wanted = ImGui::CalcTextSize(primaryLabel).x + ImGui::CalcTextSize(tr("Not now")).x + 56.0f * s +
                         style.ItemSpacing.x + 32.0f * s;
    // The width is at least 420 scaled pixels but never wider than the display minus 24. For
    // example, display 1280, scale 1 and wanted 380 give 420.
    const float width = std::min(io.DisplaySize.x - 24.0f * s, std::max(420.0f * s, wanted));
    float y = 10.0f * s + ImGui::GetFrameHeight();
    // With the FPS box shown in the top right corner, the card moves down by one font height plus
    // 22 scaled pixels.
    if (settings->show_fps) y += ImGui::GetFontSize() + 22.0f * s;
    // Pivot (1, 0) anchors the card's top-right corner at this point.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 12.0f * s + (1.0f - e) * 40.0f * s, y), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    // A height of 0 lets the window take its content's height.
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f));

    const float rounding = 14.0f * s;
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, e);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, rounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f * s, 14.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 9.0f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14.0f * s, 7.0f * s));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.055f, 0.07f, 0.11f, 0.9f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1.0f, 1.0f, 1.0f, 0.13f));
    const ImGuiWindowFlags windowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoNav;
    bool primary = false, notNow = false, never = false;
    if (ImGui::Begin("##fpsAdvice", nullptr, windowFlags)) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        // Raw draw-list colours do not take the style alpha, so the accent's alpha is scaled by e
        // by hand.
        const ImU32 accent = IM_COL32(255, 190, 80, int(255.0f * e));
        // The bar is inset by the rounding at the top and bottom so it stays inside the rounded
        // corners.
        draw->AddRectFilled(ImVec2(pos.x, pos.y + rounding), ImVec2(pos.x + 3.5f * s, pos.y + size.y - rounding),
                            accent, 2.0f * s);

        // Gauge with its needle in the low range.
        const float r = 17.0f * s;
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        const ImVec2 centre(cursor.x + r, cursor.y + r + 3.0f * s);
        const float pi = std::numbers::pi_v<float>;
        // A full arc forms the faint dial, and the accent arc over its first part marks the low
        // range.
        draw->PathArcTo(centre, r, 0.85f * pi, 2.15f * pi, 28);
        draw->PathStroke(IM_COL32(255, 255, 255, int(70.0f * e)), 0, 3.0f * s);
        draw->PathArcTo(centre, r, 0.85f * pi, 1.25f * pi, 12);
        draw->PathStroke(accent, 0, 3.0f * s);
        const ImU32 needle = IM_COL32(255, 255, 255, int(235.0f * e));
        draw->AddLine(centre, ImVec2(centre.x - 0.9297765f * 0.72f * r, centre.y - 0.36812454f * 0.72f * r), needle,
                      2.2f * s);
        draw->AddCircleFilled(centre, 2.6f * s, needle);
        // The dummy reserves the gauge's space, so the layout moves past the shapes drawn by hand.
        ImGui::Dummy(ImVec2(2.0f * r, 2.0f * r + 6.0f * s));

        ImGui::SameLine();
        ImGui::BeginGroup();
        // The wrap position keeps the text inside the card beside the gauge, never less than 1
        // pixel.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, size.x - 2.0f * r - 32.0f * s));
        ImGui::TextColored(ImVec4(1.0f, 0.86f, 0.55f, 1.0f), "%s", tr("Low frame rate"));
        char about[200];
        std::snprintf(about, sizeof about,
                      tr("About %d FPS over the last 20 seconds. Lower graphics details will fly much smoother."),
                      int(std::lround(advice.measuredFps)));
        ImGui::TextUnformatted(about);
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();

        ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.16f, 0.5f, 0.92f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.24f, 0.58f, 1.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.12f, 0.42f, 0.8f, 1.0f));
        primary = ImGui::Button(primaryLabel);
        ImGui::PopStyleColor(3);
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1.0f, 1.0f, 1.0f, 0.08f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.16f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 1.0f, 1.0f, 0.22f));
        notNow = ImGui::Button(tr("Not now"));
        ImGui::PopStyleColor(3);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.08f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 1.0f, 1.0f, 0.14f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 0.5f));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * s, 2.0f * s));
        never = ImGui::Button(tr("Don't ask again"));
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(4);
    }
    // End is called whether Begin succeeded or not, as ImGui requires. The pops match the six vars
    // and two colours pushed before Begin.
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(6);

    // The clicks are handled after every push has been popped. At most one acts, in this order.
    if (notNow) {
        advice.shown = false;
        // "Not now" hides the card for this run only, while "Don't ask again" turns off fps_advice
        // and saves that.
        advice.dismissedThisRun = true;
    } else if (never) {
        advice.shown = false;
        settings->fps_advice = false;
        saveSetting("fps_advice", "0");
    } else if (primary) {
        // The suggested level is saved before the restart, so the next run starts with it.
        settings->graphics = suggestion;
        saveSetting("graphics", std::to_string(suggestion));
        advice.shown = false;
        requestRestart(*this);
    }
}
