#include "call_fakes.h"

#include "callstream/encoder.h"
#include "callstream/surface_frame.h"
#include "media/video_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace chat;
using namespace chat::media;
using namespace chat::media::testing;
using orvo_callstream::CodecId;
using orvo_callstream::encoder::VideoEncoder;
using orvo_callstream::stream::SurfaceFrame;

// Runs frames until `done` or about five seconds passed.
template <class Frame, class Done>
bool frames_until(Frame frame, Done done)
{
    for (int i = 0; i < 500 && !done(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

realtime::VideoCodec as_realtime(CodecId codec) { return realtime::VideoCodec(static_cast<std::uint8_t>(codec)); }

// A machine that encodes exactly `codecs` and decodes everything.
realtime::CodecCapabilities encoding(std::vector<CodecId> const& codecs)
{
    realtime::CodecSet set;
    for (auto codec : codecs) set.push_back(as_realtime(codec));
    auto const all = realtime::make_codec_set({realtime::VideoCodec::H264, realtime::VideoCodec::HevcMain10,
                                               realtime::VideoCodec::Vp9, realtime::VideoCodec::Av1});
    return {{}, all, {}, realtime::make_codec_set(std::move(set))};
}

CallParticipant peer(std::string user, std::vector<std::string> hardware, std::vector<std::string> software)
{
    CallParticipant participant;
    participant.user = std::move(user);
    participant.video_decoders = VideoDecoders{std::move(hardware), std::move(software)};
    return participant;
}

// A muted call on a recording transport: whatever goes out is camera video.
struct CameraCall {
    FakeHost host;
    CallSession call;
    RecordingTransport* wire = nullptr;

    explicit CameraCall(std::vector<CodecId> const& encodes)
    {
        auto transport = std::make_unique<RecordingTransport>();
        wire = transport.get();
        call.media.media_transport = std::move(transport);
        call.local_capabilities = encoding(encodes);
        call.local_call.muted = true;
        join_call(call, host, "c_voice");
    }

    bool run_until_sent(std::size_t count)
    {
        return frames_until([&] { maintain_call(call, host); }, [&] { return wire->sent.size() >= count; });
    }
};

// A real unit stream of `count` small pictures from one encoder.
std::vector<orvo_callstream::encoder::EncodedUnit> encoded_units(CodecId codec, int count)
{
    auto encoder = VideoEncoder::create(codec, 64, 48, 30);
    EXPECT_TRUE(encoder) << encoder.error();
    std::vector<orvo_callstream::encoder::EncodedUnit> units;
    std::vector<std::uint8_t> picture(64 * 48 * 4, 0x80);
    for (int i = 0; i < count && encoder; ++i) {
        picture[std::size_t(i) * 4] = std::uint8_t(i * 40); // each picture differs
        auto unit = encoder->encode_unit(picture, std::uint64_t(i) * 33);
        EXPECT_TRUE(unit);
        if (unit && *unit) units.push_back(std::move(**unit));
    }
    return units;
}

TEST(VideoCapture, CameraPipelineText)
{
    EXPECT_EQ(camera_pipeline(640, 480), "autovideosrc ! videoconvert ! videoscale ! "
                                         "video/x-raw,format=RGBA,width=640,height=480 ! "
                                         "appsink name=sink sync=false max-buffers=2 drop=true");
}

TEST(VideoCapture, TheCameraGivesRgbaFramesOfTheAskedSize)
{
    for (auto [width, height] : {std::pair{640u, 480u}, std::pair{320u, 240u}}) {
        auto camera = VideoCapture::start_camera(width, height);
        ASSERT_TRUE(camera);
        std::optional<std::vector<std::uint8_t>> frame;
        ASSERT_TRUE(frames_until([&] { frame = camera->latest_frame(); }, [&] { return frame.has_value(); }));
        EXPECT_EQ(frame->size(), std::size_t(width) * height * 4);
    }
}

struct CodecCase {
    CodecId codec;
    MediaKind kind;
};

std::string case_name(::testing::TestParamInfo<CodecCase> const& info)
{
    static constexpr char const* codecs[] = {"H264", "HevcMain10", "Vp9", "Av1"};
    static constexpr char const* kinds[] = {"Microphone", "CameraUnit", "ScreenShare", "CameraFrame"};
    return std::string(codecs[int(info.param.codec)]) + "_" + kinds[int(info.param.kind)];
}

class CameraSend : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CameraSend, EachCodecSendsItsPacketKindNumberedAndStamped)
{
    auto [codec, kind] = GetParam();
    if (!VideoEncoder::available(codec)) GTEST_SKIP() << "no " << orvo_callstream::codec_name(codec) << " encoder here";
    CameraCall camera({codec});
    ASSERT_TRUE(camera.run_until_sent(3));
    ASSERT_TRUE(camera.call.video.camera_encoder);
    EXPECT_EQ(camera.call.video.camera_encoder->codec(), codec);
    EXPECT_TRUE(camera.call.video.self_view.has_picture());

    auto const& sent = camera.wire->sent;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, kind);
        EXPECT_EQ(sent[i].sender, "u_me");
        EXPECT_EQ(sent[i].sequence, i);
        EXPECT_EQ(sent[i].timestamp, packet_timestamp(i, 33));
        if (kind != MediaKind::CameraFrame) continue;
        auto surface = SurfaceFrame::decode(sent[i].payload);
        ASSERT_TRUE(surface) << surface.error();
        EXPECT_EQ(surface->frame_number, i);
        EXPECT_EQ(surface->stream_id, 1u);
        EXPECT_EQ(surface->codec, codec);
        EXPECT_EQ(surface->width, 640u);
        EXPECT_EQ(surface->height, 480u);
        EXPECT_EQ(surface->key_frame, i == 0);
    }
    // Only the surface-frame path counts frames.
    EXPECT_EQ(camera.call.video.camera_frame_counter, kind == MediaKind::CameraFrame ? sent.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CameraSend,
                         ::testing::Values(CodecCase{CodecId::H264, MediaKind::CameraUnit},
                                         CodecCase{CodecId::HevcMain10, MediaKind::CameraFrame},
                                         CodecCase{CodecId::Vp9, MediaKind::CameraFrame},
                                         CodecCase{CodecId::Av1, MediaKind::CameraFrame}),
                         case_name);

TEST(CallCamera, AudioOnlyOrARefusedGateDropsTheCameraUntilItIsWantedAgain)
{
    enum class Off { AudioOnly, Refused };
    for (auto off : {Off::AudioOnly, Off::Refused}) {
        SCOPED_TRACE(off == Off::AudioOnly ? "audio only" : "refused");
        CameraCall camera({CodecId::H264});
        ASSERT_TRUE(camera.run_until_sent(1));
        ASSERT_TRUE(camera.call.video.camera);

        if (off == Off::AudioOnly)
            toggle_audio_only(camera.call, camera.host);
        else
            camera.host.allowed = false;
        maintain_call(camera.call, camera.host);
        EXPECT_FALSE(camera.call.video.camera);
        EXPECT_FALSE(camera.call.video.camera_encoder);
        auto const sent = camera.wire->sent.size();
        maintain_call(camera.call, camera.host);
        EXPECT_EQ(camera.wire->sent.size(), sent);

        if (off == Off::AudioOnly)
            toggle_audio_only(camera.call, camera.host);
        else
            camera.host.allowed = true;
        maintain_call(camera.call, camera.host);
        EXPECT_TRUE(camera.call.video.camera);
        EXPECT_TRUE(camera.call.video.camera_encoder);
        EXPECT_TRUE(camera.run_until_sent(sent + 1));
    }
}

TEST(CallCamera, WithNoAgreedCodecNothingIsSentAndTheCaptureKeepsRunning)
{
    CameraCall camera({CodecId::H264});
    ASSERT_TRUE(camera.run_until_sent(1));
    // A peer that decodes nothing this machine encodes.
    camera.host.people = {peer("u_mute", {}, {})};
    maintain_call(camera.call, camera.host);
    EXPECT_TRUE(camera.call.video.camera);
    EXPECT_FALSE(camera.call.video.camera_encoder);
    auto const sent = camera.wire->sent.size();
    for (int i = 0; i < 5; ++i) {
        maintain_call(camera.call, camera.host);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(camera.wire->sent.size(), sent);
}

TEST(CallCamera, ANarrowerPeerChangesTheCodecAndTheNextFrameBuildsItsEncoder)
{
    if (!VideoEncoder::available(CodecId::Vp9)) GTEST_SKIP() << "no VP9 encoder on this machine";
    CameraCall camera({CodecId::H264, CodecId::Vp9});
    // One peer decodes VP9 in hardware: VP9 wins over the cheaper H.264.
    camera.host.people = {peer("u_wide", {"vp9"}, {"h264"})};
    ASSERT_TRUE(camera.run_until_sent(1));
    ASSERT_TRUE(camera.call.video.camera_encoder);
    EXPECT_EQ(camera.call.video.camera_encoder->codec(), CodecId::Vp9);
    EXPECT_EQ(camera.wire->sent.back().kind, MediaKind::CameraFrame);

    camera.host.people.push_back(peer("u_narrow", {}, {"h264"}));
    maintain_call(camera.call, camera.host);
    ASSERT_TRUE(camera.call.video.camera_encoder);
    EXPECT_EQ(camera.call.video.camera_encoder->codec(), CodecId::H264);
    auto const sent = camera.wire->sent.size();
    ASSERT_TRUE(camera.run_until_sent(sent + 1));
    EXPECT_EQ(camera.wire->sent.back().kind, MediaKind::CameraUnit);
}

class VideoReceive : public ::testing::TestWithParam<CodecCase> {};

TEST_P(VideoReceive, APeersVideoBecomesTheirLatestPictureAndLeavingClearsItAll)
{
    auto [codec, kind] = GetParam();
    if (!VideoEncoder::available(codec)) GTEST_SKIP() << "no " << orvo_callstream::codec_name(codec) << " encoder here";
    CameraCall camera({CodecId::H264});
    auto& video = camera.call.video;
    auto const& pictures = kind == MediaKind::ScreenShare ? video.screen_frames : video.camera_frames;
    auto const& other = kind == MediaKind::ScreenShare ? video.camera_frames : video.screen_frames;

    std::uint64_t frame_number = 0;
    std::uint64_t sequence = 0;
    std::vector<std::uint64_t> ids;
    for (auto& unit : encoded_units(codec, 3)) {
        auto payload = unit.bytes;
        if (kind != MediaKind::CameraUnit)
            payload = *SurfaceFrame{unit.bytes, frame_number++, 1, 64, 48, unit.key_frame, codec}.encode();
        camera.wire->inbox = {MediaPacket{"u_peer", std::move(payload), {}, sequence++, kind}};
        maintain_call(camera.call, camera.host);
        auto const found = pictures.find("u_peer");
        ASSERT_NE(found, pictures.end());
        EXPECT_EQ(found->second.width, 64u);
        EXPECT_EQ(found->second.height, 48u);
        ASSERT_TRUE(found->second.rgba);
        EXPECT_EQ(found->second.rgba->size(), 64u * 48 * 4);
        ids.push_back(found->second.id);
    }
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids[0] < ids[1] && ids[1] < ids[2]) << "each picture has a new id";
    EXPECT_FALSE(other.contains("u_peer"));

    ASSERT_TRUE(camera.run_until_sent(1)); // the own camera runs too
    leave_call(camera.call, camera.host);
    maintain_call(camera.call, camera.host);
    EXPECT_FALSE(video.camera);
    EXPECT_FALSE(video.camera_encoder);
    EXPECT_EQ(video.camera_frame_counter, 0u);
    EXPECT_TRUE(video.decoders.empty() && video.camera_receivers.empty() && video.screen_receivers.empty());
    EXPECT_TRUE(video.camera_frames.empty() && video.screen_frames.empty());
    EXPECT_FALSE(video.self_view.has_picture());
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoReceive,
                         ::testing::Values(CodecCase{CodecId::H264, MediaKind::CameraUnit},
                                         CodecCase{CodecId::H264, MediaKind::CameraFrame},
                                         CodecCase{CodecId::HevcMain10, MediaKind::CameraFrame},
                                         CodecCase{CodecId::Vp9, MediaKind::CameraFrame},
                                         CodecCase{CodecId::Av1, MediaKind::CameraFrame},
                                         CodecCase{CodecId::Vp9, MediaKind::ScreenShare}),
                         case_name);

} // namespace
