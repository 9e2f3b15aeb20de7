// crdt-interop-sync-peer: one of our documents as a sync peer the JS oracle
// drives line by line on stdin; each command gets one line on stdout.
//
//   open ACTOR PATH|-    load PATH (or start empty) as ACTOR, with a fresh sync state
//   recv HEX             receive a sync message          -> ok | err TEXT
//   gen                  the next message to send        -> msg HEX | none
//   heads                our heads, sorted               -> heads [HEX...]
//   state                encode_sync_state               -> state HEX
//   reset                the state after a lost connection
//   put KEY VALUE        a string under a root key, committed
//   save PATH            the whole document

#include "crdt/hex.h"
#include "crdt/sync.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Peer {
    crdt::Document doc;
    crdt::SyncState state;
};

std::string run(std::optional<Peer>& peer, std::string const& line)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "open") {
        std::string actor_hex, path;
        in >> actor_hex >> path;
        auto actor = crdt::ActorId::from_hex(actor_hex);
        if (!actor) return "err bad actor";
        if (path == "-") {
            peer.emplace(Peer{ crdt::Document(*actor), {} });
            return "ok";
        }
        std::ifstream file(path, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto doc = crdt::Document::load(bytes, *actor);
        if (!doc) return "err " + doc.error();
        peer.emplace(Peer{ std::move(*doc), {} });
        return "ok";
    }
    if (!peer) return "err no document open";
    if (command == "recv") {
        std::string text;
        in >> text;
        auto bytes = crdt::decode_hex(text);
        if (!bytes) return "err bad hex";
        auto received = crdt::receive_sync_message(peer->doc, peer->state, *bytes);
        return received ? "ok" : "err " + received.error();
    }
    if (command == "gen") {
        auto message = crdt::generate_sync_message(peer->doc, peer->state);
        return message ? "msg " + crdt::encode_hex(*message) : "none";
    }
    if (command == "heads") {
        std::string out = "heads";
        for (auto const& head : peer->doc.heads()) out += " " + head.to_hex();
        return out;
    }
    if (command == "state") return "state " + crdt::encode_hex(crdt::encode_sync_state(peer->state));
    if (command == "reset") {
        peer->state = *crdt::decode_sync_state(crdt::encode_sync_state(peer->state));
        return "ok";
    }
    if (command == "put") {
        std::string key, value;
        in >> key >> value;
        auto put = peer->doc.put(crdt::Document::root(), key, value);
        if (!put) return "err " + put.error();
        peer->doc.commit();
        return "ok";
    }
    if (command == "save") {
        std::string path;
        in >> path;
        auto bytes = peer->doc.save();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return out ? "ok" : "err cannot write " + path;
    }
    return "err unknown command " + command;
}

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::optional<Peer> peer;
    std::string line;
    while (std::getline(std::cin, line)) {
        auto reply = run(peer, line);
        // One line per answer: error texts never span lines.
        for (auto& c : reply)
            if (c == '\n') c = ' ';
        std::cout << reply << '\n' << std::flush;
    }
    return 0;
}
