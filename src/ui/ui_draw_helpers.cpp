/*
 * Draws text and shapes straight into an ImGui draw list at any pixel size. Every text helper
 * takes the baked font nearest the asked size from fontNear and scales it to the exact size.
 * forEachWrappedLine splits text into wrapped lines, and both drawCentredWrapped and
 * wrappedLineCount use it, so a counted height matches the drawn one. Gradients are made in two
 * ways: shadeVerticalGradient recolours vertices that an earlier draw call already added, and
 * fillGradientQuad writes its own four vertices. requestCardBackdrop stores a rectangle in the
 * shared window state and queues the renderer's backdrop callback, followed by a render-state
 * reset.
 */
#include "ui/ui_draw_helpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <imgui_internal.h>  // ImDrawList::_Data (the white-pixel UV)

#include "ui/ui_frame.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

ImFont* fontNear(float pixels) {
    ImFont* font = uiFontForSize(uiFonts(), pixels);
    // When uiFontForSize finds no baked font, the current font is used instead, so callers use the
    // result without a null check.
    return font ? font : ImGui::GetFont();
}

ImVec2 textSizeAt(float pixels, const char* text, float wrapWidth) {
    if (!text) return ImVec2(0.0f, 0.0f);
    ImFont* font = fontNear(pixels);
    // Null text gives a zero size. A wrap width of 0 or less is passed as 0, which CalcTextSizeA
    // treats as no wrapping, and FLT_MAX as the maximum width means nothing is cut off.
    return font->CalcTextSizeA(pixels, FLT_MAX, wrapWidth > 0.0f ? wrapWidth : 0.0f, text);
}

void drawTextAt(ImDrawList* draw, float pixels, ImVec2 pos, ImU32 colour, const char* text) {
    // Null or empty text adds nothing to the list.
    if (!text || !*text) return;
    draw->AddText(fontNear(pixels), pixels, pos, colour, text);
}

namespace {

// Splits text into the lines drawn when wrapped at wrapWidth (0: only at line breaks) and hands each
// line's [begin, end) to `line`; returns the number of lines.
template <typename LineFn>
int forEachWrappedLine(ImFont* font, float pixels, const char* text, float wrapWidth, LineFn line) {
    // Maps the baked size to the asked size so the wrap is measured at the drawn size: a 16-px
    // font drawn at 24 px gives 1.5.
    const float scale = pixels / font->FontSize;
    const char* end = text + std::strlen(text);
    const char* s = text;
    int lines = 0;
    while (s < end) {
        // With no wrap width the candidate line runs to the end of the text, so only newlines
        // split it.
        const char* lineEnd = wrapWidth > 0.0f ? font->CalcWordWrapPositionA(scale, s, end, wrapWidth) : end;
        // The search stops at lineEnd, so a newline found before the wrap point ends the line
        // there.
        const char* newline = static_cast<const char*>(std::memchr(s, '\n', size_t(lineEnd - s)));
        if (newline) lineEnd = newline;
        // A newline at s yields an empty line instead of advancing. "a\n\nb" is traced as the
        // lines "a", "" and "b", which gives 3.
        if (lineEnd == s && *s != '\n') ++lineEnd;  // always make progress
        line(s, lineEnd, lines);
        ++lines;
        s = lineEnd;
        // Skip the break and the blanks that the wrap leaves at the start of the next line.
        if (s < end && *s == '\n') ++s;
        while (s < end && (*s == ' ' || *s == '\t')) ++s;
    }
    // Empty text gives 0 lines.
    return lines;
}

}  // namespace

float drawCentredWrapped(ImDrawList* draw, float pixels, float centreX, float top, ImU32 colour, const char* text,
                         float wrapWidth, float lineStep) {
    if (!text) return 0.0f;
    ImFont* font = fontNear(pixels);
    // A lineStep of 0 or less falls back to the pixel size as the line height.
    const float step = lineStep > 0.0f ? lineStep : pixels;
    const int lines = forEachWrappedLine(font, pixels, text, wrapWidth, [&](const char* b, const char* e, int i) {
        // Each line is measured on its own, without wrapping, so that the centring uses its real
        // width.
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, b, e).x;
        // Flooring puts each line on whole pixels. For example, centreX 100 and width 37 give x =
        // floor(81.5) = 81.
        draw->AddText(font, pixels, ImVec2(std::floor(centreX - width / 2.0f), std::floor(top + float(i) * step)),
                      colour, b, e);
    });
    // Empty text draws nothing and returns 0.
    return float(lines) * step;
}

int wrappedLineCount(float pixels, const char* text, float wrapWidth) {
    if (!text) return 1;
    const int lines =
        forEachWrappedLine(fontNear(pixels), pixels, text, wrapWidth, [](const char*, const char*, int) {});
    // Null or empty text still counts as one line, so a caller's reserved height is never zero.
    return lines > 0 ? lines : 1;
}

ImU32 fadedColour(ImU32 colour, float alpha01) {
    // NaN or infinite alpha gives a fully transparent colour, and finite values are clamped to [0,
    // 1].
    const float a = std::isfinite(alpha01) ? std::clamp(alpha01, 0.0f, 1.0f) : 0.0f;
    // Only the alpha byte is replaced, and it is truncated: 0.5 gives ImU32(127.5) = 127.
    return (colour & ~IM_COL32_A_MASK) | (ImU32(a * 255.0f) << IM_COL32_A_SHIFT);
}

void shadeVerticalGradient(ImDrawList* draw, int vertexStart, float y0, float y1, ImU32 top, ImU32 bottom) {
    const ImVec4 a = ImGui::ColorConvertU32ToFloat4(top), b = ImGui::ColorConvertU32ToFloat4(bottom);
    const float span = y1 - y0;
    // A negative vertexStart is treated as 0. The caller takes VtxBuffer.Size before drawing the
    // shape, so only that shape's vertices are recoloured.
    for (int i = std::max(0, vertexStart); i < draw->VtxBuffer.Size; ++i) {
        ImDrawVert& v = draw->VtxBuffer[i];
        // t is the vertex's place between y0 and y1, clamped to [0, 1]. With y0 10 and y1 30, a
        // vertex at 20 gets t 0.5. When y0 equals y1, every vertex takes the top colour.
        const float t = span != 0.0f ? std::clamp((v.pos.y - y0) / span, 0.0f, 1.0f) : 0.0f;
        // Anti-aliased fringe vertices carry alpha 0: keep them transparent.
        const float fringe = float((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
        // The alpha is the gradient's alpha times the vertex's own, so an inner vertex at 255
        // keeps the gradient's full alpha.
        v.col = ImGui::ColorConvertFloat4ToU32(ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                                      a.z + (b.z - a.z) * t, (a.w + (b.w - a.w) * t) * fringe));
    }
}

void fillGradientQuad(ImDrawList* draw, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, ImU32 top, ImU32 bottom) {
    // Sampling the atlas's white texel lets the vertex colours alone decide what is shown.
    const ImVec2 uv = draw->_Data->TexUvWhitePixel;
    draw->PrimReserve(6, 4);
    // This is read before PrimWriteVtx advances _VtxCurrentIdx, so base is the index of vertex a.
    const ImDrawIdx base = ImDrawIdx(draw->_VtxCurrentIdx);
    // Two triangles, a-b-c and a-c-d, cover the quad. The four points must go round its outline in
    // order.
    draw->PrimWriteIdx(base);
    draw->PrimWriteIdx(ImDrawIdx(base + 1));
    draw->PrimWriteIdx(ImDrawIdx(base + 2));
    draw->PrimWriteIdx(base);
    draw->PrimWriteIdx(ImDrawIdx(base + 2));
    draw->PrimWriteIdx(ImDrawIdx(base + 3));
    // Vertices are written in the order the indices name them: a and b take the top colour, c and
    // d the bottom.
    draw->PrimWriteVtx(a, uv, top);
    draw->PrimWriteVtx(b, uv, top);
    draw->PrimWriteVtx(c, uv, bottom);
    draw->PrimWriteVtx(d, uv, bottom);
}

void requestCardBackdrop(ImDrawList* draw, ImVec2 min, ImVec2 max, float rounding) {
    UiWindowState& state = uiWindowState();
    // When the renderer has no backdrop callback, nothing is stored or queued.
    if (!state.backdropCallback) return;
    state.backdropRects.push_back(BackdropRect{state.app, min.x, min.y, max.x, max.y, rounding});
    // The callback receives the address of the stored record as its data. buildUiFrame clears
    // these records at the start of each UI frame.
    draw->AddCallback(state.backdropCallback, &state.backdropRects.back());
    // The reset callback that follows becomes a ResetRenderState step, so the renderer restores
    // its own state after the backdrop callback has changed it.
    draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}
