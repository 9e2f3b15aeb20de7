#include "wire_frame/reader.h"

#include <algorithm>
#include <cstring>

namespace wire_frame {

std::optional<FrameError> FrameReader::feed(std::span<std::uint8_t const> chunk,
                                            base::FunctionRef<bool(std::vector<std::uint8_t>&&)> on_frame)
{
    while (!chunk.empty() && !m_stopped) {
        if (!m_in_payload) {
            auto const take = std::min(prefix_size - m_prefix_filled, chunk.size());
            std::memcpy(m_prefix.data() + m_prefix_filled, chunk.data(), take);
            m_prefix_filled += take;
            chunk = chunk.subspan(take);
            if (m_prefix_filled < prefix_size)
                break;
            auto const length = (std::uint32_t{m_prefix[0]} << 24) | (std::uint32_t{m_prefix[1]} << 16)
                | (std::uint32_t{m_prefix[2]} << 8) | std::uint32_t{m_prefix[3]};
            if (auto refused = check_payload_size(length, m_limits)) {
                m_stopped = true;
                return refused;
            }
            m_payload.assign(length, 0);
            m_payload_filled = 0;
            m_in_payload = true;
            continue;
        }
        auto const take = std::min(m_payload.size() - m_payload_filled, chunk.size());
        std::memcpy(m_payload.data() + m_payload_filled, chunk.data(), take);
        m_payload_filled += take;
        chunk = chunk.subspan(take);
        if (m_payload_filled < m_payload.size())
            break;
        m_in_payload = false;
        m_prefix_filled = 0;
        if (!on_frame(std::move(m_payload)))
            m_stopped = true;
        m_payload = {};
    }
    return std::nullopt;
}

std::optional<FrameError> FrameReader::finish() const
{
    if (m_in_payload)
        return FrameError::TruncatedPayload;
    if (m_prefix_filled > 0)
        return FrameError::TruncatedPrefix;
    return std::nullopt;
}

} // namespace wire_frame
