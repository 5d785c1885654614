#pragma once
// The model's flight and handling parameters: model.cfg keys (see sim/model_cfg.h) and the handling
// settings. Lengths in world units (worldScale per metre), times in seconds, rotor speeds in rpm.
struct FlightParams {
    float mass = 5.2f;                 // mass
    float gravity = 9.81f;             // m/s^2, before world scaling
    float thrustK = 0.0008f;           // thrust per sin(blade pitch) per rpm^2
    float thrustKpumpf = 0.02f;        // stored only
    float dragLin = 4.0f;              // linear drag
    float inflowTau = 0.15f;           // time constant of the thrust lag, s
    float pumpGain = 0.15f;            // collective pump gain
    float heaveDamp = 0.3f;            // axial damping per unit mass
    float dragQuadAxial = 0.004f;
    float dragQuadPlane = 0.002f;
    float maxSpeedAxial = 100.0f;      // world units/s
    float maxSpeedPlane = 130.0f;      // world units/s
    float overspeedDrag = 200.0f;      // cubic drag coefficient scaled by the maximum speeds (no key)
    float worldScale = 4.0f;           // world units per metre
    float areaRadius = 1040.0f;        // flying area around (0, 5, 0), world units (no key)
    float rollRateMax = 5.23598814f;   // full-stick roll rate, rad/s (cyclic_rate, 300 deg/s)
    float pitchRateMax = 5.23598814f;  // full-stick pitch rate, rad/s (cyclic_rate)
    float yawRateMax = 9.59931087f;    // full-stick yaw rate, rad/s (rudder_rate, 550 deg/s)
    float inertiaI = 0.35f;            // rotational inertia of all three axes
    float dampW = 0.8f;                // rotational damping, 1/s
    float govRpm = 2100.0f;            // governor rpm without a headspeed switch (govRpmBase, heli_gov_rpm)
    float govRpmDroop = 100.0f;        // rpm lost at full collective
    float govRpmAccel = 2.0f;          // s for the governor target to run from 0 to govRpm
    float ratedRpm = 2100.0f;          // rated rotor speed (govRpmBase), rpm
    float tailRpmRatio = 3.5f;         // tail rotor rpm per main rotor rpm
    float maxCollectiveDeg = 12.0f;    // blade pitch at full collective, degrees (pitch_range / 10)
    float pitchResponse = 1.0f;        // pitch_response, 1..6
    float crashVel = 15.0f;            // breaking sink speed is crashVel * worldScale / 2.2 world units/s
    // The seven values below return to these defaults before every model.cfg load.
    float hoverInflow = 3.0f;          // induced velocity in hover, m/s
    float rotorProfile = 5.5f;         // profile power at rated rpm, in hover induced power
    float liftDrag = 0.1f;             // lift-induced part of the profile power
    float rotorEnergyTime = 8.0f;      // stored rotor energy, seconds of hover power
    float motorPower = 12.0f;          // maximum motor power, in hover power
    float motorLag = 0.02f;            // motor response time constant, s
    float torqueKick = 1.5f;           // yaw kick per unit change of motor torque
    float cyclicFF = 6.0f;             // cyclic_ff, 5..20; roll and pitch P scaled by cyclicFF / 6
    float rudderFF = 6.0f;             // rudder_ff, 5..20; yaw P scaled by rudderFF / 6
};
