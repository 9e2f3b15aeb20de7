#include "ui/widget/video_player.h"

#include <algorithm>

namespace orvo_ui::widget::video_player {

void VideoPlayer::feed_encoded(orvo_callstream::CodecId codec, std::span<std::uint8_t const> unit)
{
    if (!m_decoder || m_decoder->codec() != codec)
        m_decoder.emplace(codec);
    auto frame = m_decoder->decode(unit);
    if (!frame)
        return;
    auto picture = image_store::DecodedImage::from_rgba(static_cast<int>(frame->width), static_cast<int>(frame->height),
                                                        std::size_t {frame->width} * 4, frame->pixels);
    if (picture)
        m_picture = std::move(*picture);
}

void VideoPlayer::draw(Painter& painter, Rect const& r) const
{
    if (!m_picture || r.empty())
        return;
    double const scale = std::min(r.width / m_picture->width, r.height / m_picture->height);
    double const drawn_w = m_picture->width * scale;
    double const drawn_h = m_picture->height * scale;
    cairo_t* cr = painter.cairo();
    cairo_save(cr);
    cairo_translate(cr, r.x + (r.width - drawn_w) / 2, r.y + (r.height - drawn_h) / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, m_picture->width, m_picture->height);
    cairo_set_source_surface(cr, m_picture->surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Filtering at the edges samples the edge pixels, not transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace orvo_ui::widget::video_player
