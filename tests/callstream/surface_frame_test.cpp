/*
 * Checks the wire format of a SurfaceFrame, a fixed header followed by one coded unit. It checks
 * the exact little-endian encoding of a sample and round trips of extreme field values. It also
 * checks the reason given for each frame that encode refuses and each byte string that decode
 * refuses. Errors are matched on part of the message, so each case pins down which check fires
 * rather than the full wording.
 */
#include "callstream/surface_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using orvo_callstream::CodecId;
using orvo_callstream::max_frame_side;
using orvo_callstream::stream::SurfaceFrame;
using Bytes = std::vector<std::uint8_t>;

SurfaceFrame sample()
{
    // The frame number's bytes are all different, so any byte-order mistake shows in the encoding
    // test.
    return {{0x00, 0x00, 0x00, 0x01, 0x65, 0x88}, 0x0102030405060708, 1, 640, 480, true, CodecId::Vp9};
}

TEST(SurfaceFrame, EncodesToTheDocumentedLittleEndianLayout)
{
    auto bytes = sample().encode();
    ASSERT_TRUE(bytes) << bytes.error();
    // The header is 4 magic bytes, then one byte each for version, codec and flags. After those
    // come an 8-byte frame number, a 4-byte stream id, 2-byte width and height, and a 4-byte unit
    // length, 27 bytes in all before the unit.
    Bytes const expected = {
        'O', 'C', 'S', 'F', 1, 2, 1,                    // magic, version, codec, flags
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // frame number
        1, 0, 0, 0,                                     // stream id
        0x80, 0x02, 0xe0, 0x01,                         // 640, 480
        6, 0, 0, 0,                                     // unit length
        0x00, 0x00, 0x00, 0x01, 0x65, 0x88,
    };
    EXPECT_EQ(*bytes, expected);
}

TEST(SurfaceFrame, RoundTripsEveryField)
{
    // Extremes covered: a one-byte unit, the largest frame number and stream id, both sides at
    // max_frame_side, and a 70000-byte unit whose length needs more than two bytes.
    std::vector<SurfaceFrame> const frames = {
        sample(),
        {{0xff}, 0, 1, 1, 1, false, CodecId::H264},
        {Bytes(70000, 0xab), UINT64_MAX, UINT32_MAX, max_frame_side, max_frame_side, true, CodecId::Av1},
        {{1, 2, 3}, 41, 7, 1280, 960, false, CodecId::HevcMain10},
    };
    for (auto const& frame : frames) {
        auto bytes = frame.encode();
        ASSERT_TRUE(bytes) << bytes.error();
        // The encoding is exactly the header plus the unit, with nothing in between or after.
        ASSERT_EQ(bytes->size(), SurfaceFrame::header_size + frame.unit.size());
        auto decoded = SurfaceFrame::decode(*bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, frame) << "frame number " << frame.frame_number;
    }
}

TEST(SurfaceFrame, RefusesToEncodeFramesItCouldNotDecode)
{
    struct Case {
        char const* name;
        std::function<void(SurfaceFrame&)> spoil;
        char const* error_part;
    };
    // Each case spoils one field of the valid sample, mirroring a decode rule from the next test.
    Case const cases[] = {
        {"empty unit", [](SurfaceFrame& f) { f.unit.clear(); }, "empty"},
        {"zero width", [](SurfaceFrame& f) { f.width = 0; }, "size"},
        {"too tall", [](SurfaceFrame& f) { f.height = max_frame_side + 1; }, "size"},
        {"stream id 0", [](SurfaceFrame& f) { f.stream_id = 0; }, "stream id"},
        {"codec 4", [](SurfaceFrame& f) { f.codec = static_cast<CodecId>(4); }, "codec"},
    };
    for (auto const& c : cases) {
        SurfaceFrame frame = sample();
        c.spoil(frame);
        auto bytes = frame.encode();
        ASSERT_FALSE(bytes) << c.name;
        EXPECT_NE(bytes.error().find(c.error_part), std::string::npos) << c.name << ": " << bytes.error();
    }
}

TEST(SurfaceFrame, RefusesMalformedBytesWithAReason)
{
    Bytes const good = *sample().encode();
    // Overwrites bytes at a header offset from the layout above. For example, 5 is the codec, 19
    // the width and 23 the unit length.
    auto with = [&](std::size_t offset, std::vector<std::uint8_t> replacement) {
        Bytes b = good;
        std::copy(replacement.begin(), replacement.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
    Bytes trailing = good;
    trailing.push_back(0);

    struct Case {
        char const* name;
        Bytes bytes;
        char const* error_part;
    };
    // Header-only input fails as truncated, not as too short, because its unit length still
    // promises 6 bytes. The bytes 0x01 0x10 read little-endian give width 4097. Unit length 5
    // leaves one of the six unit bytes over. Flags 0x03 sets a bit besides the key bit.
    Case const cases[] = {
        {"nothing", {}, "shorter than its header"},
        {"header cut short", cut(SurfaceFrame::header_size - 1), "shorter than its header"},
        {"header only", cut(SurfaceFrame::header_size), "truncated"},
        {"unit cut short", cut(good.size() - 1), "truncated"},
        {"a byte after the unit", trailing, "after the unit"},
        {"bad magic", with(0, {'O', 'C', 'S', 'X'}), "magic"},
        {"version 0", with(4, {0}), "version 0"},
        {"version 2", with(4, {2}), "version 2"},
        {"codec 4", with(5, {4}), "codec id 4"},
        {"codec 255", with(5, {255}), "codec id 255"},
        {"unknown flag", with(6, {0x03}), "flags"},
        {"stream id 0", with(15, {0, 0, 0, 0}), "stream id"},
        {"zero width", with(19, {0, 0}), "size"},
        {"zero height", with(21, {0, 0}), "size"},
        {"absurd width", with(19, {0xff, 0xff}), "size"},
        {"width one past the limit", with(19, {0x01, 0x10}), "size"},
        {"empty unit", with(23, {0, 0, 0, 0}), "empty"},
        {"unit length past the end", with(23, {0xff, 0xff, 0xff, 0xff}), "truncated"},
        {"unit length short of the end", with(23, {5, 0, 0, 0}), "after the unit"},
    };
    for (auto const& c : cases) {
        auto frame = SurfaceFrame::decode(c.bytes);
        ASSERT_FALSE(frame) << c.name;
        EXPECT_NE(frame.error().find(c.error_part), std::string::npos) << c.name << ": " << frame.error();
    }
}

} // namespace
