#pragma once
// One recorded moment of the own helicopter: 276 bytes on disk (69 little-endian words, every one a
// float32 except `flags`), sample i at byte 224 + 276 x i of the file.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kRecordingSampleBytes = 276;   // size of one sample on disk
inline constexpr int kRecordedPartCount = 6;           // wreck part slots, in WreckPart order

// Bits of RecordingSample::flags; every other bit is 0.
struct SampleFlags {
    static constexpr uint32_t Crashed = 0x1;         // HeliState crashed
    static constexpr uint32_t SkidsLost = 0x2;       // landing gear lost
    static constexpr uint32_t CanopyLost = 0x4;
    static constexpr uint32_t TailBoomLost = 0x8;
    static constexpr uint32_t WreckPose = 0x10;      // the wreck simulation drives the pose
    static constexpr uint32_t InWater = 0x20;        // HeliState water-contact latch
    static constexpr uint32_t RescueActive = 0x40;
    static constexpr uint32_t ThrottleHold = 0x80;   // InputState throttle-hold switch
    static constexpr uint32_t Jump = 0x100;          // does not continue the previous sample
    static constexpr uint32_t PartPresent = 0x10000; // << slot: the wreck part slot holds a pose

    // The PartPresent bit of wreck part slot i (0..5).
    static constexpr uint32_t partPresent(int slot) { return PartPresent << slot; }
};

// Pose of one wreck part; all zero when the part is not present.
struct RecordedPart {
    float position[3] = {};   // world units
    float rotation[4] = {};   // quaternion x, y, z, w
};

struct RecordingSample {
    float time = 0.0f;               // s of recording clock; the first sample has 0
    float position[3] = {};          // world units, y up
    float velocity[3] = {};          // world units/s
    float attitude[4] = {};          // unit quaternion x, y, z, w of Ry(yaw) Rx(pitch) Rz(roll)
    float mainRotorRpm = 0.0f;
    float tailRotorRpm = 0.0f;
    float spoolUp = 0.0f;            // 0..1
    float mainBladePitch = 0.0f;     // rad
    float rotorThrust = 0.0f;        // the flight model's pumped main rotor thrust
    float mainRotorAngle = 0.0f;     // turns, decreasing, not wrapped
    float tailRotorAngle = 0.0f;     // turns, decreasing, not wrapped
    float tailBladePitch = 0.0f;     // rad
    float rollRateCommand = 0.0f;    // rad/s
    float pitchRateCommand = 0.0f;   // rad/s
    float yawRateCommand = 0.0f;     // rad/s
    float rollStick = 0.0f;          // -1..1
    float pitchStick = 0.0f;         // -1..1
    float yawStick = 0.0f;           // -1..1
    float collectiveStick = 0.0f;    // -1..1
    uint32_t flags = 0;              // SampleFlags
    RecordedPart parts[kRecordedPartCount];
};
