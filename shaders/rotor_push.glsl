// The rotor discs' 28 bytes of push constants.
layout(push_constant) uniform DiscPush {
    int kind;           // 0 main disc, 2 tail disc
    float fade;         // 0..1
    float coningSlope;  // tan(coning angle)
    float tiltX;        // height change per model unit along x
    float tiltZ;        // height change per model unit along z
    float angle;        // disc rotation, radians
    float swirl;        // how far the blade pattern is smeared round the disc, radians
} disc;
