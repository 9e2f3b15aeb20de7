#include "media/transport.h"

#include <algorithm>

namespace chat::media {

void MediaBookkeeping::publish(MediaKind kind)
{
    if (std::find(m_published.begin(), m_published.end(), kind) == m_published.end())
        m_published.push_back(kind);
}

void MediaBookkeeping::unpublish(MediaKind kind) { std::erase(m_published, kind); }

void MediaBookkeeping::subscribe(std::string const& person, MediaKind kind)
{
    std::pair<std::string, MediaKind> entry{person, kind};
    if (std::find(m_subscriptions.begin(), m_subscriptions.end(), entry) == m_subscriptions.end())
        m_subscriptions.push_back(std::move(entry));
}

} // namespace chat::media
