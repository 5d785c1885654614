#pragma once
// The circle constants in single precision, for the flight model and the world's generators.

// The float nearest to pi.
inline constexpr float kPi = 3.14159265f;
// The float nearest to 2 pi.
inline constexpr float kTwoPi = 6.2831855f;
