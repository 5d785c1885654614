// halvex-contentgen: makes the content the program reads, from the sources in content/.
//   halvex-contentgen model    <font-dir> <content/models/ID> <out/model/ID>
//   halvex-contentgen airfield <font-dir> <content/airfields/ID> <out/skybox>
//   halvex-contentgen misc     <font-dir> <content> <out>
//   halvex-contentgen all      <font-dir> <content> <out>     (everything, jobs in parallel)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "generators.h"

namespace {

// Names are sorted so the job list comes out in the same order on every run. A missing or
// unreadable directory gives an empty list, because the error code stops the iteration instead of
// throwing.
std::vector<std::string> subfolders(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_directory()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Exit code 2 separates bad arguments from a generator failure, which returns 1.
int usage() {
    std::fprintf(stderr,
                 "usage: halvex-contentgen model <font-dir> <model-source> <model-out>\n"
                 "       halvex-contentgen airfield <font-dir> <airfield-source> <skybox-out>\n"
                 "       halvex-contentgen misc <font-dir> <content-dir> <out-root>\n"
                 "       halvex-contentgen all <font-dir> <content-dir> <out-root>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Every command takes exactly four arguments after the program name.
    if (argc != 5) return usage();
    const std::string cmd = argv[1], fonts = argv[2], src = argv[3], out = argv[4];
    if (cmd == "model") return generateModel(fonts, src, out) ? 0 : 1;
    if (cmd == "airfield") return generateAirfield(fonts, src, out) ? 0 : 1;
    if (cmd == "misc") return generateMisc(fonts, src, out) ? 0 : 1;
    if (cmd != "all") return usage();

    // The jobs capture fonts, src and out by reference, which stay valid because every thread is
    // joined before main returns. id is captured by copy because the loop variable does not
    // outlive its iteration.
    std::vector<std::function<bool()>> jobs;
    jobs.push_back([&] { return generateMisc(fonts, src, out); });
    for (const std::string& id : subfolders(src + "/models"))
        jobs.push_back([&, id] { return generateModel(fonts, src + "/models/" + id, out + "/model/" + id); });
    for (const std::string& id : subfolders(src + "/airfields"))
        jobs.push_back([&, id] { return generateAirfield(fonts, src + "/airfields/" + id, out + "/skybox"); });
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    // hardware_concurrency may report 0, so at least one thread runs, and at most four. For
    // example, 0 gives 1 and 16 gives 4.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Each atomic post-increment hands out one job index to exactly one worker, and a
            // worker stops once the index passes jobs.size(). A failed job only clears ok, so the
            // other jobs still run.
            for (size_t i = next++; i < jobs.size(); i = next++)
                if (!jobs[i]()) ok = false;
        });
    for (std::thread& t : pool) t.join();
    return ok ? 0 : 1;
}
