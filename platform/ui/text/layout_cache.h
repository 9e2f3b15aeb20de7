#pragma once

// Least-recently-used cache of shaped layouts keyed by everything that affects
// shaping (text, size, weight, width, overflow, spans). Shaping is the
// expensive half of drawing text; a chat frame redraws the same runs every frame.

#include "ui/text/gobject_ptr.h"

#include <pango/pango.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvo_ui {

template <typename T>
class BasicLayoutCache {
public:
    explicit BasicLayoutCache(std::size_t capacity) : m_capacity(capacity) {}

    std::shared_ptr<T> find(std::string const& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            ++m_misses;
            return nullptr;
        }
        ++m_hits;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }

    void insert(std::string key, std::shared_ptr<T> layout)
    {
        if (auto it = m_index.find(key); it != m_index.end()) {
            it->second->second = std::move(layout);
            m_order.splice(m_order.begin(), m_order, it->second);
            return;
        }
        m_order.emplace_front(key, std::move(layout));
        m_index.emplace(std::move(key), m_order.begin());
        while (m_index.size() > m_capacity) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

    std::size_t size() const { return m_index.size(); }
    std::size_t hits() const { return m_hits; }
    std::size_t misses() const { return m_misses; }

private:
    using Entry = std::pair<std::string, std::shared_ptr<T>>;
    std::size_t m_capacity;
    std::list<Entry> m_order; // most recently used first
    std::unordered_map<std::string, typename std::list<Entry>::iterator> m_index;
    std::size_t m_hits = 0;
    std::size_t m_misses = 0;
};

using LayoutCache = BasicLayoutCache<PangoLayout>;

} // namespace orvo_ui
