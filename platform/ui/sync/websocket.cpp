#include "ui/sync/websocket.h"

#include <libsoup/soup.h>

#include <utility>

namespace orvo_ui::sync {

namespace {
// Pings keep idle connections alive through proxies and NAT; a peer that
// vanished without a word is noticed only when TCP gives up on a send.
constexpr guint keepalive_seconds = 10;
}

WebSocket::WebSocket(Handlers handlers) : m_handlers(std::move(handlers)), m_session(soup_session_new()) {}

WebSocket::~WebSocket()
{
    abandon();
    g_object_unref(m_session);
}

void WebSocket::connect(std::string const& url, std::size_t max_message_bytes)
{
    abandon();
    m_max_message_bytes = max_message_bytes;
    m_last_error.clear();
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (!message) {
        if (m_handlers.closed) m_handlers.closed("not a WebSocket address: " + url, false);
        return;
    }
    m_cancellable = g_cancellable_new();
    soup_session_websocket_connect_async(m_session, message, nullptr, nullptr, G_PRIORITY_DEFAULT, m_cancellable,
                                         reinterpret_cast<GAsyncReadyCallback>(&WebSocket::on_connected), this);
    g_object_unref(message);
}

void WebSocket::on_connected(void* source, void* result, void* self_pointer)
{
    GError* error = nullptr;
    auto* connection = soup_session_websocket_connect_finish(SOUP_SESSION(source), G_ASYNC_RESULT(result), &error);
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error); // the WebSocket may be gone: touch nothing
        return;
    }
    auto* self = static_cast<WebSocket*>(self_pointer);
    g_clear_object(&self->m_cancellable);
    if (!connection) {
        std::string reason = error ? error->message : "connection failed";
        if (error) g_error_free(error);
        if (self->m_handlers.closed) self->m_handlers.closed(reason, false);
        return;
    }
    self->m_connection = connection;
    soup_websocket_connection_set_max_incoming_payload_size(connection, self->m_max_message_bytes);
    soup_websocket_connection_set_keepalive_interval(connection, keepalive_seconds);
    g_signal_connect(connection, "message", G_CALLBACK(&WebSocket::on_message), self);
    g_signal_connect(connection, "closed", G_CALLBACK(&WebSocket::on_closed), self);
    g_signal_connect(connection, "error", G_CALLBACK(&WebSocket::on_error), self);
    if (self->m_handlers.opened) self->m_handlers.opened();
}

void WebSocket::on_message(SoupWebsocketConnection*, int type, void* bytes, void* self_pointer)
{
    auto* self = static_cast<WebSocket*>(self_pointer);
    if (type != SOUP_WEBSOCKET_DATA_BINARY) {
        // The protocol speaks binary only: a text frame means the peer is not what we think.
        self->close();
        if (self->m_handlers.closed) self->m_handlers.closed("the server sent a text message", true);
        return;
    }
    gsize size = 0;
    auto const* data = static_cast<std::uint8_t const*>(g_bytes_get_data(static_cast<GBytes*>(bytes), &size));
    // libsoup limits each frame; a message sent in many frames is checked whole here.
    if (size > self->m_max_message_bytes) {
        self->close();
        if (self->m_handlers.closed) self->m_handlers.closed("the server sent a message over the size limit", true);
        return;
    }
    if (self->m_handlers.message) self->m_handlers.message(std::span(data, size));
}

void WebSocket::on_error(SoupWebsocketConnection*, void* error, void* self_pointer)
{
    static_cast<WebSocket*>(self_pointer)->m_last_error = static_cast<GError*>(error)->message;
}

void WebSocket::on_closed(SoupWebsocketConnection*, void* self_pointer)
{
    auto* self = static_cast<WebSocket*>(self_pointer);
    // libsoup reports what went wrong as an error before closing.
    bool const faulted = !self->m_last_error.empty();
    std::string reason = faulted ? self->m_last_error : "connection closed";
    bool asked = std::exchange(self->m_closing, false);
    self->drop_connection();
    if (!asked && self->m_handlers.closed) self->m_handlers.closed(reason, faulted);
}

bool WebSocket::is_open() const
{
    return m_connection && !m_closing && soup_websocket_connection_get_state(m_connection) == SOUP_WEBSOCKET_STATE_OPEN;
}

void WebSocket::send(std::span<std::uint8_t const> bytes)
{
    if (is_open()) soup_websocket_connection_send_binary(m_connection, bytes.data(), bytes.size());
}

void WebSocket::drop_connection()
{
    if (!m_connection) return;
    g_signal_handlers_disconnect_by_data(m_connection, this);
    g_clear_object(&m_connection);
}

void WebSocket::close()
{
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable);
        g_clear_object(&m_cancellable);
    }
    if (m_connection && !m_closing && soup_websocket_connection_get_state(m_connection) == SOUP_WEBSOCKET_STATE_OPEN) {
        // The connection stays until its "closed" signal: queued messages go out first.
        m_closing = true;
        soup_websocket_connection_close(m_connection, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
        return;
    }
    if (!m_closing) drop_connection();
}

void WebSocket::abandon()
{
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable);
        g_clear_object(&m_cancellable);
    }
    m_closing = false;
    drop_connection();
}

} // namespace orvo_ui::sync
