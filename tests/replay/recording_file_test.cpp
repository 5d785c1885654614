/*
 * Checks the fixed binary layout of a recording. The 224-byte header and the 276-byte sample are
 * encoded field by field at set little-endian offsets and decoded back. readRecordingHeader must
 * report how many whole samples a file of a given size can supply. Fixed-size text fields must
 * keep a terminating zero, and isPlausibleSample must reject non-finite, huge or degenerate
 * values. Byte helpers come from recording_bytes.h, and files are written into a ScratchDir.
 */
#include "replay/recording_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "recording_bytes.h"
#include "support/temp_home.h"

using namespace replay_test;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

namespace {

// Every field gets its own distinct value, so a field written at the wrong offset or width fails a
// byte comparison.
TEST(RecordingFile, HeaderBytesAtTheirOffsets) {
    RecordingHeader h;
    std::memcpy(h.magic, kRecordingMagic, 8);
    h.version = 1;
    h.sampleCount = 0x01020304;
    h.sampleRate = 60.0f;
    h.duration = 12.5f;
    h.startTime = -2;  // signed: before 1970
    copyFixedField(h.airfield, sizeof h.airfield, "meadow");
    copyFixedField(h.model, sizeof h.model, "alpha");
    copyFixedField(h.pilot, sizeof h.pilot, "Jana");
    uint8_t raw[kRecordingHeaderBytes];
    encodeRecordingHeader(h, raw);
    // Copied into a std::string so each field can be compared with substr; the bytes hold embedded
    // zeros, hence the explicit length.
    const std::string b(reinterpret_cast<char*>(raw), sizeof raw);

    EXPECT_EQ(b.substr(0, 8), "HXAIRREC");
    EXPECT_EQ(b.substr(8, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(b.substr(12, 4), std::string("\x04\x03\x02\x01", 4));  // little-endian
    EXPECT_EQ(b.substr(16, 4), std::string("\0\0\x70\x42", 4));     // 60.0f
    EXPECT_FLOAT_EQ(getF32(b, 20), 12.5f);
    EXPECT_EQ(getI64(b, 24), -2);
    EXPECT_EQ(getText(b, 32, 32), "meadow");
    EXPECT_EQ(getText(b, 64, 64), "alpha");
    EXPECT_EQ(getText(b, 128, 32), "Jana");
    // Bytes 160 to 223 follow the 32-byte pilot field and must stay zero; with them the header
    // ends at 224.
    EXPECT_EQ(b.substr(160, 64), std::string(64, '\0'));

    RecordingHeader back;
    // Decoding the same bytes must give the values back, including the negative startTime.
    decodeRecordingHeader(raw, back);
    EXPECT_TRUE(isRecordingHeader(back));
    EXPECT_EQ(back.sampleCount, 0x01020304u);
    EXPECT_EQ(back.startTime, -2);
    EXPECT_EQ(fixedFieldText(back.model, sizeof back.model), "alpha");
}

TEST(RecordingFile, SampleWordsAtTheirOffsets) {
    // Each float word gets 1000 + its word number, so a swapped or shifted field shows.
    std::string b(kSampleSize, '\0');
    // 69 four-byte words fill the 276-byte sample, so every word is set.
    for (size_t w = 0; w < 69; ++w) putF32(b, 4 * w, 1000.0f + float(w));
    // The flags word (word 26) is overwritten as an integer, so its float value 1026 never
    // appears; the part slots start at word 27.
    putU32(b, kFlags, 0x003F01FFu);
    RecordingSample s;
    decodeRecordingSample(reinterpret_cast<const uint8_t*>(b.data()), s);

    EXPECT_EQ(s.time, 1000.0f);
    EXPECT_EQ(s.position[0], 1001.0f);
    EXPECT_EQ(s.position[2], 1003.0f);
    EXPECT_EQ(s.velocity[0], 1004.0f);
    EXPECT_EQ(s.attitude[0], 1007.0f);
    EXPECT_EQ(s.attitude[3], 1010.0f);
    EXPECT_EQ(s.mainRotorRpm, 1011.0f);
    EXPECT_EQ(s.tailRotorRpm, 1012.0f);
    EXPECT_EQ(s.spoolUp, 1013.0f);
    EXPECT_EQ(s.mainBladePitch, 1014.0f);
    EXPECT_EQ(s.rotorThrust, 1015.0f);
    EXPECT_EQ(s.mainRotorAngle, 1016.0f);
    EXPECT_EQ(s.tailRotorAngle, 1017.0f);
    EXPECT_EQ(s.tailBladePitch, 1018.0f);
    EXPECT_EQ(s.rollRateCommand, 1019.0f);
    EXPECT_EQ(s.pitchRateCommand, 1020.0f);
    EXPECT_EQ(s.yawRateCommand, 1021.0f);
    EXPECT_EQ(s.rollStick, 1022.0f);
    EXPECT_EQ(s.pitchStick, 1023.0f);
    EXPECT_EQ(s.yawStick, 1024.0f);
    EXPECT_EQ(s.collectiveStick, 1025.0f);
    EXPECT_EQ(s.flags, 0x003F01FFu);
    for (int slot = 0; slot < 6; ++slot) {
        // Each slot takes 7 words, 3 of position then 4 of rotation: slot 2 starts at 1027 + 14 =
        // 1041 and ends at 1047.
        const float first = 1027.0f + 7.0f * float(slot);
        EXPECT_EQ(s.parts[slot].position[0], first) << slot;
        EXPECT_EQ(s.parts[slot].rotation[3], first + 6.0f) << slot;
    }

    uint8_t again[kRecordingSampleBytes];
    encodeRecordingSample(s, again);
    // Re-encoding must give the input back byte for byte, flags word included.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(again), sizeof again), b);
}

// readRecordingHeader's count for a file of a given size and header count.
struct CountCase {
    const char* name;
    size_t fileBytes;
    // A header count of 0 lets the file size alone decide, as the first three cases show.
    uint32_t headerCount;
    uint32_t expected;
};

TEST(RecordingFile, CountsReadableSamplesByHeaderAndSize) {
    // With header count 0 the count is (size − 224) / 276 rounded down, so 1000 bytes give 776 /
    // 276 = 2. Otherwise it is the smaller of the header count and that figure: 300 against 450
    // whole samples gives 300, and 0xFFFFFFFF against 3 gives 3.
    const CountCase cases[] = {
        {"499 bytes: no whole sample", 499, 0, 0},
        {"500 bytes: one sample", 500, 0, 1},
        {"1000 bytes, header count 0: read by size", 1000, 0, 2},
        {"header 300, file 450: the header limits", 224 + 276 * 450, 300, 300},
        {"header 500, file 450: the file limits", 224 + 276 * 450, 500, 450},
        {"trailing partial sample ignored", 224 + 276 * 3 + 100, 0, 3},
        {"huge header count", 224 + 276 * 3, 0xFFFFFFFFu, 3},
    };
    ScratchDir dir;
    for (const CountCase& c : cases) {
        HeaderValues fields;
        fields.headerCount = c.headerCount;
        std::string bytes = headerBytes(fields);
        // Pads the header with zeros, or cuts it, to the case's size.
        bytes.resize(c.fileBytes, '\0');
        writeFileBytes(dir / "f.harec", bytes);
        std::FILE* f = std::fopen((dir / "f.harec").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        RecordingHeader h;
        // 77 is a sentinel that a successful read must replace.
        uint32_t count = 77;
        EXPECT_TRUE(readRecordingHeader(f, h, count)) << c.name;
        EXPECT_EQ(count, c.expected) << c.name;
        // On success the stream stands at the first sample, byte 224, whatever the count.
        EXPECT_EQ(std::ftell(f), 224) << c.name;
        std::fclose(f);
    }
}

TEST(RecordingFile, RejectsWhatIsNotAHeader) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    HeaderValues wrongMagic;
    wrongMagic.magic = "HXAIRPK1";
    HeaderValues wrongVersion;
    wrongVersion.version = 2;
    const Case cases[] = {
        {"empty", ""},
        {"cut inside the header", headerBytes(HeaderValues{}).substr(0, 223)},
        {"other magic", fileBytes(wrongMagic, steadyRows(3))},
        {"other version", fileBytes(wrongVersion, steadyRows(3))},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        writeFileBytes(dir / "f.harec", c.bytes);
        std::FILE* f = std::fopen((dir / "f.harec").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        RecordingHeader h;
        uint32_t count = 77;
        EXPECT_FALSE(readRecordingHeader(f, h, count)) << c.name;
        // A refused file must not touch the caller's count.
        EXPECT_EQ(count, 77u) << c.name << ": count left as it was";
        std::fclose(f);
    }
}

TEST(RecordingFile, FixedFieldsKeepATerminatingZero) {
    char field[32];
    // 40 characters into 32 bytes keep 31 of them plus the zero.
    copyFixedField(field, sizeof field, std::string(40, 'a'));
    EXPECT_EQ(fixedFieldText(field, sizeof field), std::string(31, 'a'));
    EXPECT_EQ(field[31], '\0');
    copyFixedField(field, sizeof field, "ab");
    // A short text is padded with zeros to the end of the field.
    EXPECT_EQ(std::string(field, 4), std::string("ab\0\0", 4));
    // A field without any zero byte is read up to its size, never past it.
    std::memset(field, 'z', sizeof field);
    EXPECT_EQ(fixedFieldText(field, sizeof field), std::string(32, 'z'));
}

TEST(RecordingFile, PlausibleSamplesOnly) {
    RecordingSample ok;
    // All zeros except one attitude component: the smallest sample that passes.
    ok.attitude[3] = 1.0f;
    EXPECT_TRUE(isPlausibleSample(ok));
    RecordingSample s = ok;
    s.time = std::nanf("");
    EXPECT_FALSE(isPlausibleSample(s)) << "NaN time";
    s = ok;
    s.parts[5].rotation[0] = INFINITY;
    // Slot 5 has no present flag, yet its values are still checked.
    EXPECT_FALSE(isPlausibleSample(s)) << "infinity in an absent part slot";
    s = ok;
    s.position[1] = 3e9f;
    EXPECT_FALSE(isPlausibleSample(s)) << "beyond 1e9";
    s = ok;
    s.attitude[3] = 0.0f;
    EXPECT_FALSE(isPlausibleSample(s)) << "zero attitude";
    s = ok;
    // Marks slot 2 as present while its rotation is all zeros; setting one rotation component then
    // makes the sample pass.
    s.flags = SampleFlags::partPresent(2);
    EXPECT_FALSE(isPlausibleSample(s)) << "present part with a zero rotation";
    s.parts[2].rotation[1] = 1.0f;
    EXPECT_TRUE(isPlausibleSample(s));
}

}  // namespace
