#pragma once

// Plays a stream of encoded video units as they arrive (a local camera, say):
// keeps the latest decoded picture and draws it fitted into a rectangle,
// aspect ratio kept, centred.

#include "callstream/codec.h"
#include "callstream/decoder.h"
#include "ui/core/geometry.h"
#include "ui/image/decoded_image.h"
#include "ui/paint/painter.h"

#include <cstdint>
#include <optional>
#include <span>

namespace orvo_ui::widget::video_player {

class VideoPlayer {
public:
    // Decodes one unit; a picture it completes replaces the shown one. A unit
    // of another codec than the last starts a new decoder, which shows
    // nothing new until a key frame. Units that do not decode are ignored.
    void feed_encoded(orvo_callstream::CodecId codec, std::span<std::uint8_t const> unit);

    bool has_picture() const { return m_picture.has_value(); }
    // Forgets the picture (the source stopped); the decoder stays.
    void clear() { m_picture.reset(); }

    // The picture fitted into `r`; nothing at all without a picture.
    void draw(Painter& painter, Rect const& r) const;

private:
    std::optional<orvo_callstream::decoder::VideoDecoder> m_decoder;
    std::optional<image_store::DecodedImage> m_picture;
};

} // namespace orvo_ui::widget::video_player
