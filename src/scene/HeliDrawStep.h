#pragma once
// One command of a helicopter's draw, as planned by planHeliDraw and recorded by recordHeliDraw.
#include <cstdint>

enum class HeliDrawOp : int32_t {
    BindObjectSlot,      // bind set 0 with the dynamic offset of object slot `value` (and set 1)
    DrawPart,            // bind part `value`'s buffers and draw its indices
    BindRotorPipeline,   // the current rotor pipeline
    PushMainDisc,        // the main disc's push constants
    PushTailDisc,        // the tail disc's push constants
    DrawDiscMesh,        // the whole disc mesh
    DrawMainDiscQuad,    // the horizontal unit quad, 6 vertices
    DrawTailDiscQuad,    // the vertical unit quad, 6 vertices
    BindModelPipeline,   // back to the current model pipeline
};

struct HeliDrawStep {
    HeliDrawOp op = HeliDrawOp::DrawPart;
    int32_t value = 0;  // object slot or part index; 0 otherwise

    bool operator==(const HeliDrawStep&) const = default;
};
