#include "callstream/stream_receiver.h"

namespace orvo_callstream::session {

bool VideoStreamReceiver::accepts(stream::SurfaceFrame const& frame)
{
    StreamShape const shape {frame.codec, frame.width, frame.height, frame.stream_id};
    if (shape != m_shape) {
        m_shape = shape;
        m_decoder.reset();
        m_last_frame_number.reset();
    }
    if (frame.key_frame) {
        // A key frame is a fresh start: the decoder's references are rebuilt
        // from it, whatever came before.
        if (!m_decoder)
            m_decoder.emplace(frame.codec);
        m_last_frame_number = frame.frame_number;
        return true;
    }
    // A delta frame needs every frame since the last key frame.
    bool const follows = m_last_frame_number && *m_last_frame_number + 1 == frame.frame_number;
    if (!follows || !m_decoder) {
        m_last_frame_number.reset();
        return false;
    }
    m_last_frame_number = frame.frame_number;
    return true;
}

std::vector<decoder::DecodedFrame> VideoStreamReceiver::push(std::span<std::uint8_t const> bytes)
{
    std::vector<decoder::DecodedFrame> frames;
    auto frame = stream::SurfaceFrame::decode(bytes);
    if (!frame || !accepts(*frame))
        return frames;
    auto decoded = m_decoder->decode(frame->unit);
    if (!decoded) {
        // The coder's units each give their picture at once; one that gives
        // none is damaged, and the frames after it would predict from it.
        m_last_frame_number.reset();
        return frames;
    }
    frames.push_back(std::move(*decoded));
    return frames;
}

} // namespace orvo_callstream::session
