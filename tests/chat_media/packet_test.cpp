#include "media/packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace chat::media;
using Bytes = std::vector<std::uint8_t>;

MediaPacket packet(std::size_t sender_bytes, std::size_t payload_bytes)
{
    return MediaPacket{std::string(sender_bytes, 'u'), Bytes(payload_bytes, 7), {1, 500'000'000}, 42,
                       MediaKind::ScreenShare};
}

// The encoding of a packet from "u_me": kind, sequence 7, 1500 ms, the sender and "abc".
Bytes const reference{0x00, 0x07, 0, 0, 0, 0, 0, 0, 0, 0xDC, 0x05, 0, 0, 0, 0, 0, 0,
                      0x04, 0x00, 'u', '_', 'm', 'e', 0x03, 0, 0, 0, 'a', 'b', 'c'};

TEST(MediaPacketCodec, EncodesByteForByte)
{
    MediaPacket const p{"u_me", {'a', 'b', 'c'}, {1, 500'000'000}, 7, MediaKind::Microphone};
    EXPECT_EQ(encode_packet(p), reference);
    EXPECT_EQ(decode_packet(reference), p);
}

TEST(MediaPacketCodec, EncodingChecksValidity)
{
    struct Case {
        char const* name;
        MediaPacket packet;
        bool valid;
    };
    auto late = packet(1, 0);
    late.timestamp = {18'446'744'073'709'551, 615'000'000};
    auto too_late = late;
    too_late.timestamp.nanoseconds = 616'000'000;
    auto unnormalised = packet(1, 0);
    unnormalised.timestamp.nanoseconds = 1'000'000'000;
    Case const cases[] = {
        {"empty sender", packet(0, 1), false},
        {"sender of 256 bytes", packet(256, 1), true},
        {"sender of 257 bytes", packet(257, 1), false},
        {"payload at the media limit", packet(1, 2'097'152), true},
        {"payload one past the limit", packet(1, 2'097'153), false},
        {"empty payload", packet(1, 0), true},
        {"largest timestamp in milliseconds", late, true},
        {"one millisecond past it", too_late, false},
        {"nanoseconds of a whole second", unnormalised, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(is_valid(c.packet), c.valid) << c.name;
        auto const bytes = encode_packet(c.packet);
        EXPECT_EQ(bytes.has_value(), c.valid) << c.name;
        if (bytes) {
            EXPECT_EQ(bytes->size(), 23 + c.packet.sender.size() + c.packet.payload.size()) << c.name;
            EXPECT_EQ(decode_packet(*bytes), c.packet) << c.name;
        }
    }
}

TEST(MediaPacketCodec, DecodingRefusesMalformedBytes)
{
    auto with = [](auto change) {
        Bytes bytes = reference;
        change(bytes);
        return bytes;
    };
    auto sender_of = [](std::size_t length) {
        Bytes bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes.push_back(static_cast<std::uint8_t>(length));
        bytes.push_back(static_cast<std::uint8_t>(length >> 8));
        bytes.insert(bytes.end(), length, 'u');
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        return bytes;
    };
    auto payload_of = [](std::uint32_t length, std::size_t present) {
        Bytes bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 'u'};
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        bytes.insert(bytes.end(), present, 0);
        return bytes;
    };
    struct Case {
        char const* name;
        Bytes bytes;
    };
    Case const cases[] = {
        {"nothing", {}},
        {"kind byte 4", with([](Bytes& b) { b[0] = 4; })},
        {"head cut before the sender length", Bytes(reference.begin(), reference.begin() + 18)},
        {"sender of 0 bytes", sender_of(0)},
        {"sender of 257 bytes", sender_of(257)},
        {"sender that is not UTF-8", with([](Bytes& b) { b[20] = 0xC0; })},
        {"sender cut short", Bytes(reference.begin(), reference.begin() + 21)},
        {"payload length cut short", Bytes(reference.begin(), reference.begin() + 25)},
        {"payload of 2,097,153 bytes", payload_of(2'097'153, 2'097'153)},
        {"payload shorter than announced", with([](Bytes& b) { b.pop_back(); })},
        {"one trailing byte", with([](Bytes& b) { b.push_back(0); })},
    };
    for (auto const& c : cases)
        EXPECT_EQ(decode_packet(c.bytes), std::nullopt) << c.name;

    EXPECT_TRUE(decode_packet(sender_of(256)).has_value());
    EXPECT_TRUE(decode_packet(payload_of(2'097'152, 2'097'152)).has_value());
}

TEST(MediaPacketCodec, TimestampsKeepWholeMilliseconds)
{
    auto p = packet(4, 0);
    p.timestamp = {2, 999'999};
    auto const bytes = encode_packet(p);
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[9], 0xD0); // 2000 = 0x07D0
    EXPECT_EQ((*bytes)[10], 0x07);
    EXPECT_EQ(decode_packet(*bytes)->timestamp, (MediaTimestamp{2, 0}));

    p.timestamp = {1, 500'000'000};
    EXPECT_EQ(decode_packet(*encode_packet(p))->timestamp, (MediaTimestamp{1, 500'000'000}));
}

} // namespace
