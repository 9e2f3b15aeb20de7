// The sync protocol on the 100,000-message chat document, between two of our
// documents in memory (no network): a full sync to an empty peer, catching up
// after both sides wrote concurrently, and one new message once in step.
// Counters: messages exchanged, bytes on the wire.

#include "chat_workload.h"

#include "crdt/sync.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <optional>

namespace {

std::uint64_t const chat_messages = [] {
    char const* text = std::getenv("CRDT_BENCH_MESSAGES");
    return text ? std::strtoull(text, nullptr, 10) : 100'000;
}();

crdt::Document& chat()
{
    static crdt::Document doc = bench::build_chat(*crdt::ActorId::from_hex("be7c0000000000000000000000000001"), chat_messages);
    return doc;
}

struct Traffic {
    int messages = 0;
    std::size_t bytes = 0;
};

// Runs the protocol until both sides are quiet; false on a refused message.
bool sync(crdt::Document& a, crdt::SyncState& sa, crdt::Document& b, crdt::SyncState& sb, Traffic& traffic)
{
    for (int round = 0; round < 100; ++round) {
        bool quiet = true;
        for (auto [from, fs, to, ts] : { std::tuple{ &a, &sa, &b, &sb }, std::tuple{ &b, &sb, &a, &sa } }) {
            auto message = crdt::generate_sync_message(*from, *fs);
            if (!message)
                continue;
            quiet = false;
            ++traffic.messages;
            traffic.bytes += message->size();
            if (!crdt::receive_sync_message(*to, *ts, *message))
                return false;
        }
        if (quiet)
            return true;
    }
    return false;
}

void report(benchmark::State& state, Traffic const& traffic)
{
    state.counters["messages"] = traffic.messages;
    state.counters["wire_bytes"] = static_cast<double>(traffic.bytes);
}

void BM_SyncChatToEmptyPeer(benchmark::State& state)
{
    auto& full = chat();
    auto const heads = full.heads();
    Traffic traffic;
    for (auto _ : state) {
        traffic = {};
        crdt::Document empty(*crdt::ActorId::from_hex("be7c0000000000000000000000000002"));
        crdt::SyncState sa, sb;
        // The empty side speaks first, as a client joining a document does.
        if (!sync(empty, sb, full, sa, traffic) || empty.heads() != heads)
            state.SkipWithError("sync to the empty peer failed");
        state.PauseTiming();
        { auto discard = std::move(empty); }
        state.ResumeTiming();
    }
    report(state, traffic);
}
BENCHMARK(BM_SyncChatToEmptyPeer)->Unit(benchmark::kMillisecond);

// Both sides hold the document and wrote 100 messages each while apart.
void BM_SyncChatDiverged(benchmark::State& state)
{
    Traffic traffic;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = chat().fork(*crdt::ActorId::from_hex("be7c0000000000000000000000000003"));
        auto b = chat().fork(*crdt::ActorId::from_hex("be7c0000000000000000000000000004"));
        for (std::uint64_t n = 0; n < 100; ++n) {
            bench::send_message(a, chat_messages + n);
            bench::send_message(b, chat_messages + 1000 + n);
        }
        crdt::SyncState sa, sb;
        traffic = {};
        state.ResumeTiming();
        if (!sync(a, sa, b, sb, traffic) || a.heads() != b.heads())
            state.SkipWithError("diverged sync failed");
        state.PauseTiming();
        { auto discard_a = std::move(a), discard_b = std::move(b); }
        state.ResumeTiming();
    }
    report(state, traffic);
}
BENCHMARK(BM_SyncChatDiverged)->Unit(benchmark::kMillisecond)->Iterations(3);

// In step; one side sends a message: what each keystroke-to-peer costs the engine.
void BM_SyncChatOneMessage(benchmark::State& state)
{
    static std::optional<crdt::Document> a, b;
    static crdt::SyncState sa, sb;
    if (!a) {
        a = chat().fork(*crdt::ActorId::from_hex("be7c0000000000000000000000000005"));
        b = chat().fork(*crdt::ActorId::from_hex("be7c0000000000000000000000000006"));
        Traffic warmup;
        sync(*a, sa, *b, sb, warmup);
    }
    std::uint64_t n = chat_messages + 10'000;
    Traffic traffic;
    for (auto _ : state) {
        bench::send_message(*a, n++);
        traffic = {};
        if (!sync(*a, sa, *b, sb, traffic))
            state.SkipWithError("sync of one message failed");
    }
    report(state, traffic);
}
BENCHMARK(BM_SyncChatOneMessage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
