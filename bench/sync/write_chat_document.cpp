// Writes the chat-shaped document of N messages (default 100,000), one change
// per message as the app would have made them, to FILE.
//   write_chat_document FILE [N]

#include "../crdt/chat_workload.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_chat_document FILE [MESSAGES]\n");
        return 2;
    }
    std::uint64_t const messages = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100'000;
    auto doc = bench::build_chat(*crdt::ActorId::from_hex("be7c0000000000000000000000000001"), messages);
    auto const bytes = doc.save();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "write_chat_document: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
