#pragma once
// Object slots of one helicopter (body, two main blades, two tail blades, two hubs, canopy, gear, boom):
// the matrices that place it (camera_math) and the draw plan that binds them (heli_slots) count them alike.
inline constexpr int kHeliObjectSlots = 10;
