#pragma once

// A WebSocket client on libsoup, driven by the GLib main context the frame loop
// iterates: every handler runs on the user-interface thread, between frames.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _GCancellable GCancellable;

namespace orvo_ui::sync {

class WebSocket {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(std::span<std::uint8_t const>)> message;
        // The connection failed or ended; `reason` says why. `faulted` when an
        // open connection ended on an error rather than a close: the peer broke
        // the protocol (an oversized or text message, a bad frame) or the
        // network failed. Called once per connect.
        std::function<void(std::string const& reason, bool faulted)> closed;
    };

    explicit WebSocket(Handlers handlers);
    ~WebSocket();
    WebSocket(WebSocket const&) = delete;
    WebSocket& operator=(WebSocket const&) = delete;

    // ws:// or wss:// (TLS through glib-networking). Messages larger than
    // `max_message_bytes` close the connection.
    void connect(std::string const& url, std::size_t max_message_bytes);
    bool is_open() const;
    // Binary messages only; dropped when not open.
    void send(std::span<std::uint8_t const> bytes);
    // Closes after what was sent goes out, without calling `closed`.
    void close();
    // True once nothing is connecting, open or closing.
    bool finished() const { return !m_connection && !m_cancellable; }

private:
    static void on_connected(void* source, void* result, void* self);
    static void on_message(SoupWebsocketConnection* connection, int type, void* bytes, void* self);
    static void on_closed(SoupWebsocketConnection* connection, void* self);
    static void on_error(SoupWebsocketConnection* connection, void* error, void* self);
    void drop_connection();
    void abandon();

    Handlers m_handlers;
    SoupSession* m_session = nullptr;
    SoupWebsocketConnection* m_connection = nullptr;
    GCancellable* m_cancellable = nullptr;
    std::size_t m_max_message_bytes = 0;
    std::string m_last_error;
    bool m_closing = false;
};

} // namespace orvo_ui::sync
