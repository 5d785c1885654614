// Data pack speed: a whole 64 MiB packed file, and the cipher and LZ4 decoder next to libsodium's and
// liblz4's on the same data.
#include "app/data_pack.h"
#include "packbuilder/pack_builder.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// 64 << 20 is 67,108,864 bytes.
constexpr size_t kBigFile = 64u << 20;

// Content-like bytes: words and numbers of model and config files with some noise, LZ4 ratio ~3.
Bytes contentLike(size_t n) {
    static const char* const words[] = {"v 0.125 -1.5 2.25\n", "vt 0.5 0.75\n", "f 1/2/3 4/5/6 7/8/9\n",
                                        "rotor", "mass=1.2\n", "blade ", "usemtl body\n", "# comment\n"};
    // A fixed seed gives the same bytes on every run, so results stay comparable between runs.
    std::mt19937 rng(42);
    Bytes out;
    // A word and its digits add at most 23 bytes past n (20 for the longest word, 3 digits), so
    // the extra 32 bytes avoid a reallocation.
    out.reserve(n + 32);
    while (out.size() < n) {
        const char* w = words[rng() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
        for (int i = rng() % 4; i > 0; --i) out.push_back(static_cast<unsigned char>('0' + rng() % 10));
    }
    out.resize(n);
    return out;
}

Bytes noise(size_t n) {
    std::mt19937 rng(7);
    Bytes out(n);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

// A pack in the temp folder holding one 64 MiB file per method, opened as the module's pack.
class BigPack {
public:
    BigPack() {
        std::random_device rd;
        // A random suffix keeps two bench runs from sharing or deleting each other's folder.
        dir = std::filesystem::temp_directory_path() / ("halvex-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        const Bytes text = contentLike(kBigFile);
        const Bytes random = noise(kBigFile);
        PackBuilder b;
        b.addFile("model/big_lz4.obj", text.data(), text.size(), PackMethodChoice::Lz4);
        b.addFile("model/big_stored.bin", random.data(), random.size(), PackMethodChoice::Stored);
        const Bytes pack = b.build();
        const auto path = dir / "halvex-air.dat";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(pack.data(), 1, pack.size(), f);
        std::fclose(f);
        // The pack is built and opened before any timing, so only reads are measured.
        openDataPackAt(path.string());
    }
    ~BigPack() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

private:
    std::filesystem::path dir;
};

BigPack& bigPack() {
    // Built once, on first use, by whichever pack benchmark runs first; its destructor removes the
    // folder when the program exits.
    static BigPack pack;
    return pack;
}

void BM_ReadPackedFile64MiB(benchmark::State& state, const char* name) {
    bigPack();
    std::vector<char> out;
    for (auto _ : state) {
        if (!readPackFile(name, out)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Bytes are counted as the file's full 64 MiB per read, so both methods report the rate of
    // file bytes delivered.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBigFile));
}
BENCHMARK_CAPTURE(BM_ReadPackedFile64MiB, lz4, "model/big_lz4.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPackedFile64MiB, stored, "model/big_stored.bin")->Unit(benchmark::kMillisecond);

// ---- Cipher: ours and libsodium's original-layout ChaCha20 over the same buffer ----

void BM_PackCipherXor(benchmark::State& state) {
    Bytes data = noise(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The buffer is XORed in place, so it alternates between two states; each pass does the
        // same work.
        packCipherXor(data.data(), data.size(), 4096, 0x0123456789ABCDEFull);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PackCipherXor)->Arg(64 << 10)->Arg(16 << 20);

void BM_SodiumChaCha20XorIc(benchmark::State& state) {
    // A skip before the loop means the benchmark runs no iterations.
    if (sodium_init() < 0) state.SkipWithError("sodium_init failed");
    Bytes data = noise(static_cast<size_t>(state.range(0)));
    unsigned char key[32] = {1, 2, 3};
    const unsigned char nonce[8] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
    for (auto _ : state) {
        // ChaCha20 works in 64-byte blocks, so a counter of 4096 / 64 = 64 starts the keystream at
        // byte 4096.
        crypto_stream_chacha20_xor_ic(data.data(), data.data(), data.size(), nonce, 4096 / 64, key);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SodiumChaCha20XorIc)->Arg(64 << 10)->Arg(16 << 20);

// ---- LZ4: ours and liblz4's safe decoder on the same block; bytes counted are decoded bytes ----

struct Lz4Data {
    Bytes plain;
    Bytes block;
};

const Lz4Data& lz4Data() {
    // The static lambda runs once, so both LZ4 benchmarks decode the same compressed block.
    static const Lz4Data data = [] {
        Lz4Data d;
        d.plain = contentLike(16u << 20);
        // LZ4_compressBound is the worst-case output size, so compression never runs out of room;
        // the block is then cut to the n bytes used.
        d.block.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(d.plain.size()))));
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(d.plain.data()),
                                           reinterpret_cast<char*>(d.block.data()), static_cast<int>(d.plain.size()),
                                           static_cast<int>(d.block.size()));
        d.block.resize(static_cast<size_t>(n));
        return d;
    }();
    return data;
}

void BM_Lz4DecodeBlock(benchmark::State& state) {
    const Lz4Data& d = lz4Data();
    Bytes out(d.plain.size());
    for (auto _ : state) {
        if (!lz4DecodeBlock(d.block.data(), d.block.size(), out.data(), out.size())) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
    // For example, 16 MiB of plain data and a block of about 5.3 MiB give a ratio of about 3.
    state.counters["ratio"] = static_cast<double>(d.plain.size()) / static_cast<double>(d.block.size());
}
BENCHMARK(BM_Lz4DecodeBlock)->Unit(benchmark::kMillisecond);

void BM_Liblz4DecompressSafe(benchmark::State& state) {
    const Lz4Data& d = lz4Data();
    Bytes out(d.plain.size());
    for (auto _ : state) {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(d.block.data()), reinterpret_cast<char*>(out.data()),
                                          static_cast<int>(d.block.size()), static_cast<int>(out.size()));
        // LZ4_decompress_safe returns the decoded length, or a negative value on a malformed
        // block; anything short of the full size is a failure.
        if (n != static_cast<int>(out.size())) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_Liblz4DecompressSafe)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
