/*
 * Draws the application's own frame over ImGui windows and provides small shared widgets, with all
 * module state in one static UiWindowState. beginStyledWindow opens a window without ImGui's title
 * bar or move, then paints its own bar and close dot, drags by the bar using the drag id and
 * offset kept in the state, holds the window below the menu bar, and queues a backdrop callback
 * whose rectangle lives in the state. clearBackdropRects runs at the start of each frame, because
 * the queued callbacks receive pointers to those rectangles as user data. beginCard and endCard
 * share openCard and cardHeights so that each card is sized by its last frame's content.
 */
#include "ui/ui_window.h"

#include <algorithm>

#include "app/localisation.h"

namespace {

// Design pixels are multiplied by the UI scale before use.
constexpr float kTitleBarHeight = 40.0f;  // design pixels
constexpr float kCloseDotRadius = 7.0f;   // design pixels
constexpr ImU32 kCloseDotColour = IM_COL32(255, 95, 87, 255);

// d is the button diameter and l = 0.22 d the unit of every shape, centred on c. Record ignores
// iconColour and is always red, only dimmer when disabled.
void drawIconShape(ImDrawList* draw, IconShape shape, ImVec2 c, float d, ImU32 iconColour, bool enabled) {
    const float l = 0.22f * d;
    switch (shape) {
    case IconShape::Play:
        draw->AddTriangleFilled(ImVec2(c.x - 0.65f * l, c.y - l), ImVec2(c.x - 0.65f * l, c.y + l),
                                ImVec2(c.x + 0.95f * l, c.y), iconColour);
        break;
    case IconShape::Pause:
        draw->AddRectFilled(ImVec2(c.x - 0.8f * l, c.y - l), ImVec2(c.x - 0.25f * l, c.y + l), iconColour, 0.15f * l);
        draw->AddRectFilled(ImVec2(c.x + 0.25f * l, c.y - l), ImVec2(c.x + 0.8f * l, c.y + l), iconColour, 0.15f * l);
        break;
    case IconShape::Restart:
        draw->AddRectFilled(ImVec2(c.x - 0.95f * l, c.y - 0.9f * l), ImVec2(c.x - 0.6f * l, c.y + 0.9f * l),
                            iconColour);
        draw->AddTriangleFilled(ImVec2(c.x + 0.9f * l, c.y - 0.9f * l), ImVec2(c.x + 0.9f * l, c.y + 0.9f * l),
                                ImVec2(c.x - 0.55f * l, c.y), iconColour);
        break;
    case IconShape::Close: {
        const float u = 0.8f * l;
        const float thickness = std::max(2.0f, 0.08f * d);
        draw->AddLine(ImVec2(c.x - u, c.y - u), ImVec2(c.x + u, c.y + u), iconColour, thickness);
        draw->AddLine(ImVec2(c.x + u, c.y - u), ImVec2(c.x - u, c.y + u), iconColour, thickness);
        break;
    }
    case IconShape::Record:
        draw->AddCircleFilled(c, 1.05f * l, enabled ? IM_COL32(240, 60, 55, 255) : IM_COL32(240, 60, 55, 110), 24);
        break;
    case IconShape::Stop:
        draw->AddRectFilled(ImVec2(c.x - 0.85f * l, c.y - 0.85f * l), ImVec2(c.x + 0.85f * l, c.y + 0.85f * l),
                            iconColour, 0.2f * l);
        break;
    case IconShape::Folder:
        draw->AddRectFilled(ImVec2(c.x - 1.1f * l, c.y - 0.75f * l), ImVec2(c.x - 0.1f * l, c.y - 0.35f * l),
                            iconColour, 0.15f * l);
        draw->AddRectFilled(ImVec2(c.x - 1.1f * l, c.y - 0.5f * l), ImVec2(c.x + 1.1f * l, c.y + 0.85f * l),
                            iconColour, 0.2f * l);
        break;
    }
}

}  // namespace

// A function-local static, created on first use and shared by every function here.
UiWindowState& uiWindowState() {
    static UiWindowState state;
    return state;
}

void resetUiWindowState() { uiWindowState() = UiWindowState{}; }

void setUiWindowScale(float scale) { uiWindowState().scale = scale; }

void setBackdropCallback(ImDrawCallback callback, HelloTriangleApplication* app) {
    uiWindowState().backdropCallback = callback;
    uiWindowState().app = app;
}

void clearBackdropRects() { uiWindowState().backdropRects.clear(); }

// Scans every command of every list. Null, invalid data or a null callback gives false.
bool drawDataCalls(const ImDrawData* data, ImDrawCallback callback) {
    if (!data || !data->Valid || !callback) return false;
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer)
            if (cmd.UserCallback == callback) return true;
    return false;
}

// Example: display 1000 high, menu 30, a 400-high window at y 800 overflows and fits, so y =
// max(30, 600) = 600. A window taller than the display keeps its y, but never above the bar. x is
// only pulled in on right overflow, and a negative x is left as it is.
ImVec2 keepWindowOnScreen(ImVec2 pos, ImVec2 size, ImVec2 display, float menuHeight) {
    ImVec2 out = pos;
    if (pos.y + size.y > display.y && size.y < display.y)
        out.y = std::max(menuHeight, display.y - size.y);
    else
        out.y = std::max(menuHeight, pos.y);
    if (pos.x + size.x > display.x && size.x < display.x) out.x = std::max(0.0f, display.x - size.x);
    return out;
}

bool beginStyledWindow(const char* title, bool* open, ImGuiWindowFlags flags) {
    UiWindowState& state = uiWindowState();
    const float s = state.scale;
    // label is what the bar shows; name is what Begin uses as the window's identity.
    const char* label = tr(title);
    const char* name = trId(title);
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The menu bar's height: the default font unscaled (window font scales do not apply to the bar).
    const ImFont* font = io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0] : nullptr);
    // Example: a 30-pixel default font at global scale 1 with FramePadding.y 9 gives a 48-pixel
    // bar.
    const float menuHeight =
        (font ? font->FontSize * io.FontGlobalScale : ImGui::GetFontSize()) + 2.0f * style.FramePadding.y;
    // ImGui's title bar and moving are turned off; the bar is painted and the dragging done below.
    const bool result = ImGui::Begin(name, open, flags | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
    // The window's font scale persists between frames; setting it first keeps the title the same size
    // in the first frame as in every later one.
    ImGui::SetWindowFontScale(0.85f);

    ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // Applied every frame, so a resized display or a window that grew is pulled back in.
    const ImVec2 kept = keepWindowOnScreen(pos, size, io.DisplaySize, menuHeight);
    if (kept.x != pos.x || kept.y != pos.y) {
        ImGui::SetWindowPos(kept);
        pos = kept;
    }

    const float barHeight = kTitleBarHeight * s;
    const ImVec2 barMax(pos.x + size.x, pos.y + barHeight);
    const ImVec2 dot(pos.x + size.x - 20.0f * s, pos.y + 20.0f * s);
    const float dotRadius = kCloseDotRadius * s;
    const ImVec2 dotMin(dot.x - dotRadius, dot.y - dotRadius);
    const ImVec2 dotMax(dot.x + dotRadius, dot.y + dotRadius);
    // AllowWhenBlockedByActiveItem lets a click on the bar count even while another item holds the
    // mouse.
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
    const ImGuiID id = ImGui::GetID(name);
    // The dot is tested first, so a click on it closes the window and never starts a drag. Its hit
    // area is the square around the dot.
    if (hovered && clicked && ImGui::IsMouseHoveringRect(dotMin, dotMax, true)) {
        if (open) *open = false;
    } else if (hovered && clicked && ImGui::IsMouseHoveringRect(pos, barMax, true)) {
        // Only one window can be dragged at a time, identified by its id; the offset keeps the
        // grab point under the mouse.
        state.windowDragId = id;
        state.windowDragOffset = ImVec2(io.MousePos.x - pos.x, io.MousePos.y - pos.y);
    }
    if (state.windowDragId == id) {
        // Dragging ends when the button is released or the mouse position is invalid. y is kept
        // below the menu bar here; x is left to next frame's keep-on-screen pass.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && ImGui::IsMousePosValid()) {
            const ImVec2 target(io.MousePos.x - state.windowDragOffset.x,
                                std::max(menuHeight, io.MousePos.y - state.windowDragOffset.y));
            if (target.x != pos.x || target.y != pos.y) {
                ImGui::SetWindowPos(target);
                pos = target;
            }
        } else {
            state.windowDragId = 0;
        }
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (state.backdropCallback) {
        // The renderer gets the window's rectangle and rounding; the reset callback after it lets
        // the backend restore its own render state for the commands that follow.
        state.backdropRects.push_back(
            BackdropRect{state.app, pos.x, pos.y, pos.x + size.x, pos.y + size.y, style.WindowRounding});
        draw->AddCallback(state.backdropCallback, &state.backdropRects.back());
        draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    }
    // Drawn after the backdrop callback so the bar lies on top of it; only the top corners are
    // rounded.
    draw->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + barHeight), ImGui::GetColorU32(ImGuiCol_TitleBg),
                        style.WindowRounding, ImDrawFlags_RoundCornersTop);
    draw->AddCircleFilled(ImVec2(pos.x + size.x - 20.0f * s, pos.y + 20.0f * s), dotRadius, kCloseDotColour, 24);
    const ImVec2 text = ImGui::CalcTextSize(label);
    draw->AddText(ImVec2(pos.x + (size.x - text.x) / 2.0f, pos.y + (barHeight - text.y) / 2.0f),
                  ImGui::GetColorU32(ImGuiCol_Text), label);

    // Content starts below the painted bar, not at the top of the window.
    ImGui::SetCursorPos(ImVec2(style.WindowPadding.x, barHeight + style.WindowPadding.y));
    return result;
}

// Example: colour (200, 100, 50) hovered and active uses 1.35, so red 0.784 becomes 1.06 and is
// clipped to 1.0, green 0.392 becomes 0.529. Disabled changes only alpha.
ImVec4 iconButtonFill(ImU32 colour, bool enabled, bool hovered, bool active) {
    ImVec4 fill = ImGui::ColorConvertU32ToFloat4(colour);
    if (!enabled) {
        fill.w *= 0.4f;
        return fill;
    }
    float factor = 1.0f;
    // Active alone and hovered with active both use 1.35; hovered alone uses 1.18.
    if (hovered)
        factor = active ? 1.35f : 1.18f;
    else if (active)
        factor = 1.35f;
    fill.x = std::min(1.0f, fill.x * factor);
    fill.y = std::min(1.0f, fill.y * factor);
    fill.z = std::min(1.0f, fill.z * factor);
    return fill;
}

bool roundIconButton(const char* id, IconShape shape, float diameter, ImU32 colour, bool enabled) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 c(p.x + diameter / 2.0f, p.y + diameter / 2.0f);
    bool clicked = false;
    bool hovered = false;
    bool active = false;
    // A disabled button is still submitted, so it takes the same space and its clicks are
    // swallowed.
    if (enabled) {
        clicked = ImGui::InvisibleButton(id, ImVec2(diameter, diameter));
        hovered = ImGui::IsItemHovered();
        active = ImGui::IsItemActive();
    } else {
        ImGui::BeginDisabled(true);
        ImGui::InvisibleButton(id, ImVec2(diameter, diameter));
        ImGui::EndDisabled();
    }
    const ImVec4 fill = iconButtonFill(colour, enabled, hovered, active);
    const ImU32 iconColour = enabled ? IM_COL32(255, 255, 255, 255) : IM_COL32(255, 255, 255, 110);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddCircleFilled(c, diameter / 2.0f, ImGui::ColorConvertFloat4ToU32(fill), 32);
    drawIconShape(draw, shape, c, diameter, iconColour, enabled);
    return enabled && clicked;
}

void centerNextItem(float availableWidth, float itemWidth) {
    // The cursor never moves left when the item is wider than the space.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (availableWidth - itemWidth) / 2.0f));
}

void beginCard(const char* id, float width, float rounding, ImGuiWindowFlags flags) {
    UiWindowState& state = uiWindowState();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(1.0f, 1.0f, 1.0f, 0.04f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, rounding);
    // No auto-height children in this library version: last frame's measured height, a guess at first.
    const ImGuiID key = ImGui::GetID(id);
    // A card never measured yet starts three frame heights tall and takes its real height one
    // frame later.
    const auto known = state.cardHeights.find(key);
    const float height =
        known != state.cardHeights.end() ? known->second : ImGui::GetFrameHeightWithSpacing() * 3.0f;
    ImGui::BeginChild(id, ImVec2(width, height), true, ImGuiWindowFlags_NoScrollbar | flags);
    // Only one key is kept, so cards cannot be nested; endCard stores the height under it.
    state.openCard = key;
}

void endCard() {
    UiWindowState& state = uiWindowState();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The cursor after the last item, minus the trailing item spacing, plus the bottom padding;
    // kept at least 1.
    const float contentBottom = ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y;
    if (state.openCard) state.cardHeights[state.openCard] = std::max(1.0f, contentBottom);
    state.openCard = 0;
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void beginConfigGroup(float cardWidth, float itemWidth, const char* id) {
    beginCard(id, cardWidth, 10.0f, 0);
    // Applies to the card's child window, whose font scale is separate from its parent's.
    ImGui::SetWindowFontScale(0.85f);
    ImGui::PushItemWidth(itemWidth);
}

void endConfigGroup() {
    ImGui::PopItemWidth();
    endCard();
    // A gap of 10 design pixels under the card.
    ImGui::Dummy(ImVec2(0.0f, 10.0f * uiWindowState().scale));
}
