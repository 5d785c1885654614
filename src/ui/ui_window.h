#pragma once
// The styled main window (own title bar, close dot, title-bar dragging, keep-on-screen placement,
// blurred backdrop) and the small shared widgets. Main thread, inside a UI frame.
#include <imgui.h>

#include "ui/IconShape.h"
#include "ui/UiWindowState.h"

// The module's state.
UiWindowState& uiWindowState();
// Back to defaults (scale 1, no drag, no backdrops, no hook). For tests and shutdown.
void resetUiWindowState();
// Sets the UI scale s used by the window frame and widgets.
void setUiWindowScale(float scale);
// Sets the renderer's backdrop drawer (called with a BackdropRect* as the command's user data).
void setBackdropCallback(ImDrawCallback callback, HelloTriangleApplication* app);
// Forgets last frame's backdrop rectangles; called at the start of every UI frame.
void clearBackdropRects();
// True when `data` (null: none) holds a call of `callback`, e.g. a window painting the blurred backdrop.
bool drawDataCalls(const ImDrawData* data, ImDrawCallback callback);
// The window position that keeps a window of `size` at `pos` on a display of `display` below a menu
// bar `menuHeight` high: bottom and right edges pulled in when the window fits, top never above the bar.
ImVec2 keepWindowOnScreen(ImVec2 pos, ImVec2 size, ImVec2 display, float menuHeight);
// Opens a main window titled tr(title) (identity trId(title)); the caller always calls ImGui::End and
// draws contents only when this returns true. The close dot clears *open (when given).
bool beginStyledWindow(const char* title, bool* open, ImGuiWindowFlags flags);
// The fill of a round icon button of `colour`: brightened 1.18 when hovered, 1.35 when active, alpha
// x 0.4 when disabled.
ImVec4 iconButtonFill(ImU32 colour, bool enabled, bool hovered, bool active);
// A round button of `diameter` pixels with `shape` on it; true when an enabled button was clicked.
bool roundIconButton(const char* id, IconShape shape, float diameter, ImU32 colour, bool enabled);
// Moves the layout cursor right so an item of itemWidth is centred in availableWidth.
void centerNextItem(float availableWidth, float itemWidth);
// Opens a card: a bordered child `width` wide (pixels) with the cards' faint background, corners
// rounded by `rounding` pixels, no scroll bar, plus `flags`. The library cannot fit a child to its
// content, so it is as tall as its content was in the last frame. Close it with endCard.
void beginCard(const char* id, float width, float rounding, ImGuiWindowFlags flags);
// Closes the card of beginCard, measuring its content height for the next frame.
void endCard();
// Opens a tuning card `cardWidth` wide whose items are `itemWidth` wide: a card with a 10-pixel
// rounding whose text is scaled by another 0.85; close it with endConfigGroup.
void beginConfigGroup(float cardWidth, float itemWidth, const char* id);
// Closes the card of beginConfigGroup (measuring its height for the next frame) and adds 10 s below.
void endConfigGroup();
