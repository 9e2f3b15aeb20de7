// Search on the 100,000-message document.
// Goals: building the catalog ≤ 300 ms; the palette's first results after
// Ctrl+K with a reusable catalog ≤ 50 ms; one keystroke's query ≤ 5 ms p99.
// The catalog's memory is reported as counters (estimated and resident).

#include <benchmark/benchmark.h>

#include "app/search.h"
#include "chat_workload.h"
#include "model/message_cache.h"
#include "model/structure.h"
#include "peak_memory.h"
#include "ui/search/palette.h"

#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <memory>

namespace {

constexpr std::uint64_t message_count = 100000;

// The projected model of the document, as the app holds it after its first frame.
struct Projected {
    crdt::Document doc = bench::build_chat(crdt::ActorId::random(), message_count);
    chat::MessageCache cache;
    chat::Model model;

    Projected()
    {
        model.workspaces = chat::list_workspaces(doc);
        model.categories = chat::list_categories(doc);
        model.channels = chat::list_channels(doc);
        model.people = chat::list_people(doc);
        cache.refresh(doc, model.channels);
        for (auto const& channel : model.channels) {
            model.all_messages.push_back(cache.messages(channel.id));
            model.unread[channel.id] = cache.unread_count(doc, channel.id, "u_0");
        }
        model.content_revision = 1;
    }
};

Projected& projected()
{
    static Projected p;
    return p;
}

chat::SearchSources sources(chat::Model const& m)
{
    return {m.workspaces, m.channels, m.categories, m.all_messages, m.people};
}

void build_catalog(benchmark::State& state)
{
    auto& model = projected().model;
    for (auto _ : state) {
        auto provider = std::make_unique<chat::ChatSearchProvider>(sources(model));
        benchmark::DoNotOptimize(provider.get());
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(message_count));
}

double resident_mb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The memory one catalog (with the provider's copies) holds, estimated from its
// contents, and as the process's resident growth: while it is built (peak) and
// once built (kept).
void catalog_memory(benchmark::State& state)
{
    auto& model = projected().model;
    for (auto _ : state) {
        malloc_trim(0);
        double const before = resident_mb();
        bench::reset_peak_rss();
        auto provider = std::make_unique<chat::ChatSearchProvider>(sources(model));
        state.counters["peak_growth_mb"] = bench::peak_rss_since_reset_mb() - before;
        state.counters["kept_growth_mb"] = resident_mb() - before;
        auto stats = provider->catalog().stats();
        state.counters["catalog_estimate_mb"] = double(stats.approximate_bytes) / (1024 * 1024);
        state.counters["entries"] = double(stats.entries);
        state.counters["postings"] = double(stats.postings);
        state.counters["grams"] = double(stats.grams);
        state.counters["tokens"] = double(stats.tokens);
    }
}

// Ctrl+K with the model unchanged: the kept provider, the suggestions, the
// palette's first query and its first draw.
void palette_first_results(benchmark::State& state)
{
    auto& model = projected().model;
    chat::ChatSearch search;
    search.recent_channels = {"c_001", "c_002", "c_003"};
    (void)chat::search_provider_for(search, model); // the catalog built by an earlier Ctrl+K
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
    orvo_ui::Theme theme = orvo_ui::Theme::dark();
    for (auto _ : state) {
        auto provider = chat::search_provider_for(search, model);
        provider->suggest_conversations(chat::suggested_conversations(model, search.recent_channels));
        orvo_ui::search::Palette palette;
        palette.open({provider});
        cairo_t* cr = cairo_create(surface);
        orvo_ui::Painter painter(cr, theme, {1280, 800});
        palette.draw(painter);
        cairo_destroy(cr);
        benchmark::DoNotOptimize(palette.shown().size());
    }
    cairo_surface_destroy(surface);
}

// One keystroke: the palette's query as a user types, measured per query; p99 in the counters.
void keystroke_query(benchmark::State& state)
{
    auto& model = projected().model;
    auto provider = std::make_shared<chat::ChatSearchProvider>(sources(model));
    orvo_ui::search::Palette palette;
    palette.open({provider});
    std::vector<std::string> const typed = {"overlay review", "thanks call", "from:user 1 ship", "in:channel-7 good",
                                            "shiip", "verla", "User 12", "merged look it"};
    // Wall time, and the thread's own CPU time, which a busy machine does not inflate.
    std::vector<double> ms, cpu_ms;
    auto thread_cpu_ms = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        for (auto const& text : typed) {
            for (std::size_t n = 1; n <= text.size(); ++n) {
                auto start = std::chrono::steady_clock::now();
                double cpu_start = thread_cpu_ms();
                palette.set_query(std::string_view(text).substr(0, n));
                cpu_ms.push_back(thread_cpu_ms() - cpu_start);
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                benchmark::DoNotOptimize(palette.shown().size());
            }
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    auto p99 = [](std::vector<double> const& v) { return v[std::min(v.size() - 1, v.size() * 99 / 100)]; };
    state.counters["keystrokes"] = double(ms.size());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = p99(ms);
    state.counters["max_ms"] = ms.back();
    state.counters["cpu_p50_ms"] = cpu_ms[cpu_ms.size() / 2];
    state.counters["cpu_p99_ms"] = p99(cpu_ms);
}

BENCHMARK(build_catalog)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(catalog_memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(palette_first_results)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke_query)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
