#pragma once
// Easing and smoothing shared by the animated overlays (welcome, radio card).

// 1 - (1 - x)^3 with x clamped to 0..1: 0 below 0, 1 above 1.
float easeOut(float x);
// value moved toward target by the factor 1 - exp(-rate x dt): frame-rate independent smoothing.
float approachExp(float value, float target, float rate, float dt);
