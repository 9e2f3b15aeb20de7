// Loads one saved document and compacts it again, as the app does on start
// and on rewriting its file; prints one JSON object:
//   load_cpu_ms, load_wall_ms     Document::load
//   load_peak_mb                  peak resident memory while loading (what
//                                 was resident before, the file included)
//   loaded_rss_mb                 resident memory once loaded
//   save_cpu_ms, save_peak_mb     save() of the loaded document
//   load_document FILE

#include "crdt/document.h"
#include "peak_memory.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

double cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wall_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double resident_mb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_document FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::fprintf(stderr, "load_document: cannot read %s\n", argv[1]);
        return 1;
    }
    bench::reset_peak_rss();
    auto const cpu_start = cpu_ms();
    auto const wall_start = wall_ms();
    auto doc = crdt::Document::load(bytes);
    auto const load_cpu = cpu_ms() - cpu_start;
    auto const load_wall = wall_ms() - wall_start;
    if (!doc) {
        std::fprintf(stderr, "load_document: %s\n", doc.error().c_str());
        return 1;
    }
    auto const load_peak = bench::peak_rss_since_reset_mb();
    auto const loaded = resident_mb();
    bench::reset_peak_rss();
    auto const save_start = cpu_ms();
    auto const saved = doc->save();
    auto const save_cpu = cpu_ms() - save_start;
    std::printf("{\"load_cpu_ms\": %.1f, \"load_wall_ms\": %.1f, \"load_peak_mb\": %.1f, \"loaded_rss_mb\": %.1f, "
                "\"save_cpu_ms\": %.1f, \"save_peak_mb\": %.1f, \"same_bytes\": %s}\n",
                load_cpu, load_wall, load_peak, loaded, save_cpu, bench::peak_rss_since_reset_mb(),
                saved == bytes ? "true" : "false");
    return 0;
}
