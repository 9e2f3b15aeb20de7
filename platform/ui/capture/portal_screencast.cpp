// The ScreenCast portal conversation: CreateSession, SelectSources, Start and
// OpenPipeWireRemote. Each of the first three answers through a Request
// object's Response signal, so the conversation runs on a thread of its own
// with a private main context and a private bus connection; the connection
// then lives as long as the stream, since the portal ends a session whose
// owner leaves the bus.

#include "ui/capture/remembered_choice.h"
#include "ui/capture/screen_capture.h"
#include "ui/launch/window_loop.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace orvo_ui::capture {
namespace {

constexpr char const* portal_name = "org.freedesktop.portal.Desktop";
constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* screencast = "org.freedesktop.portal.ScreenCast";
constexpr std::uint32_t source_monitor = 1;
constexpr std::uint32_t source_window = 2;
constexpr std::uint32_t persist_until_revoked = 2;
// Restore tokens and persist modes came with version 4 of the interface.
constexpr std::uint32_t persistence_version = 4;

using Answer = base::Result<ScreenStream>;
using Sender = exec::AnswerSender<Answer>;

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

std::string message_of(GError* error)
{
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

std::shared_ptr<GDBusConnection> own(GDBusConnection* bus)
{
    return std::shared_ptr<GDBusConnection>(bus, [](GDBusConnection* b) {
        g_dbus_connection_close(b, nullptr, nullptr, nullptr);
        g_object_unref(b);
    });
}

// A private connection to the session bus: its lifetime is the session's.
base::Result<std::shared_ptr<GDBusConnection>> connect_session_bus()
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) return base::error("no session bus: " + message_of(error));
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error);
    g_free(address);
    if (!bus) return base::error("no session bus: " + message_of(error));
    return own(bus);
}

// Request and session objects live under a path made of our unique name.
std::string object_path(GDBusConnection* bus, char const* kind, std::string const& token)
{
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(portal_path) + "/" + kind + "/" + sender + "/" + token;
}

std::string next_token()
{
    static std::atomic<std::uint64_t> counter{0};
    return "orvo_" + std::to_string(++counter);
}

// Written out at once: the connection may close right after.
void call_no_reply(GDBusConnection* bus, char const* path, char const* interface, char const* method)
{
    g_dbus_connection_call(bus, portal_name, path, interface, method, nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

// Talks to the portal on the calling thread, whose own main context carries
// the signals; it gives up when the requester stops waiting or the portal
// leaves the bus.
class Conversation {
public:
    Conversation(GDBusConnection* bus, Sender const& requester)
        : m_bus(bus), m_requester(requester), m_context(g_main_context_new())
    {
        g_main_context_push_thread_default(m_context);
        // The wait below wakes this often to see whether anyone still waits.
        m_tick = g_timeout_source_new(200);
        g_source_set_callback(m_tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
        g_source_attach(m_tick, m_context);
        m_owner_watch = g_dbus_connection_signal_subscribe(
            m_bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            portal_name, G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, this, nullptr);
    }
    ~Conversation()
    {
        g_dbus_connection_signal_unsubscribe(m_bus, m_owner_watch);
        g_source_destroy(m_tick);
        g_source_unref(m_tick);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    Conversation(Conversation const&) = delete;
    Conversation& operator=(Conversation const&) = delete;

    std::uint32_t property(char const* name, std::uint32_t fallback)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, portal_name, portal_path, "org.freedesktop.DBus.Properties",
                                                      "Get", g_variant_new("(ss)", screencast, name),
                                                      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return fallback;
        }
        Variant held(reply);
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        Variant value(boxed);
        return g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(boxed) : fallback;
    }

    // Calls `method` with a fresh handle token in its options (built by
    // `make`, which must sink the options) and waits for the Request's
    // Response: its results when the user agreed.
    template <typename Make>
    base::Result<Variant> ask(char const* method, Make make)
    {
        auto const token = next_token();
        auto expected = object_path(m_bus, "request", token);
        // Subscribed before the call: the answer may come before the reply.
        m_response = {};
        guint watch = subscribe_response(expected);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, portal_name, portal_path, screencast, method,
                                                      make(token.c_str()), G_VARIANT_TYPE("(o)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply) {
            g_dbus_connection_signal_unsubscribe(m_bus, watch);
            return base::error(std::string(method) + " failed: " + message_of(error));
        }
        char const* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        std::string const request = handle;
        g_variant_unref(reply);
        if (request != expected) { // portals before 0.9 chose their own path
            g_dbus_connection_signal_unsubscribe(m_bus, watch);
            watch = subscribe_response(request);
        }
        while (!m_response.arrived && !m_portal_gone && !m_requester.receiver_gone())
            g_main_context_iteration(m_context, TRUE);
        g_dbus_connection_signal_unsubscribe(m_bus, watch);
        if (!m_response.arrived) {
            if (m_portal_gone) return base::error("the screen-capture portal left the session bus");
            call_no_reply(m_bus, request.c_str(), "org.freedesktop.portal.Request", "Close");
            return base::error("the screen request was withdrawn");
        }
        Variant results(m_response.results);
        switch (m_response.code) {
        case 0: return results;
        case 1: return base::error("the screen choice was cancelled");
        default: return base::error("the desktop refused screen capture");
        }
    }

private:
    struct Response {
        bool arrived = false;
        std::uint32_t code = 2;
        GVariant* results = nullptr;
    };

    guint subscribe_response(std::string const& path)
    {
        return g_dbus_connection_signal_subscribe(m_bus, nullptr, "org.freedesktop.portal.Request", "Response",
                                                  path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, this,
                                                  nullptr);
    }

    static void on_response(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters,
                            gpointer self)
    {
        auto& response = static_cast<Conversation*>(self)->m_response;
        if (response.arrived || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
        g_variant_get(parameters, "(u@a{sv})", &response.code, &response.results);
        response.arrived = true;
    }

    static void on_owner_changed(GDBusConnection*, char const*, char const*, char const*, char const*,
                                 GVariant* parameters, gpointer self)
    {
        char const* new_owner = "";
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)")))
            g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &new_owner);
        if (*new_owner == '\0') static_cast<Conversation*>(self)->m_portal_gone = true;
    }

    GDBusConnection* m_bus;
    Sender const& m_requester;
    GMainContext* m_context;
    GSource* m_tick = nullptr;
    guint m_owner_watch = 0;
    Response m_response;
    bool m_portal_gone = false;
};

GVariant* options_with_token(GVariantBuilder& options, char const* token)
{
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    return g_variant_builder_end(&options);
}

std::optional<std::string> string_result(GVariant* results, char const* key)
{
    char const* value = nullptr;
    if (!g_variant_lookup(results, key, "&s", &value)) return std::nullopt;
    return std::string(value);
}

// The first stream's PipeWire node.
std::optional<std::uint32_t> first_node(GVariant* results)
{
    GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!streams) return std::nullopt;
    Variant held(streams);
    if (g_variant_n_children(streams) == 0) return std::nullopt;
    std::uint32_t node = 0;
    g_variant_get_child(streams, 0, "(u@a{sv})", &node, nullptr);
    return node;
}

base::Result<int> open_pipewire_remote(GDBusConnection* bus, std::string const& session)
{
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE_VARDICT);
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, portal_name, portal_path, screencast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", session.c_str(), &none), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        &fds, nullptr, &error);
    if (!reply) return base::error("OpenPipeWireRemote failed: " + message_of(error));
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    int fd = fds ? g_unix_fd_list_get(fds, index, &error) : -1;
    if (fds) g_object_unref(fds);
    if (fd < 0) return base::error("OpenPipeWireRemote gave no remote: " + message_of(error));
    return fd;
}

struct Granted {
    std::uint32_t node = 0;
    int pipewire_fd = -1;
    std::string session;
};

void close_session(GDBusConnection* bus, std::string const& session)
{
    call_no_reply(bus, session.c_str(), "org.freedesktop.portal.Session", "Close");
}

base::Result<Granted> converse(std::shared_ptr<GDBusConnection> bus, ScreenCaptureOptions options,
                               Sender const& requester)
{
    Conversation talk(bus.get(), requester);
    auto const session_token = next_token();
    auto created = talk.ask("CreateSession", [&](char const* token) {
        GVariantBuilder o;
        g_variant_builder_init(&o, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&o, "{sv}", "session_handle_token", g_variant_new_string(session_token.c_str()));
        return g_variant_new("(@a{sv})", options_with_token(o, token));
    });
    if (!created) return base::error(created.error());
    auto session = string_result(created->get(), "session_handle");
    if (!session) return base::error("CreateSession answered without a session");
    // From here on the session must end on every way out but success.
    struct Ender {
        std::function<void()> end;
        ~Ender() { if (end) end(); }
    } ender{[&] { close_session(bus.get(), *session); }};

    std::uint32_t types = (options.monitors ? source_monitor : 0) | (options.windows ? source_window : 0);
    types &= talk.property("AvailableSourceTypes", source_monitor | source_window);
    if (types == 0) return base::error("the desktop offers none of the screens asked for");
    bool const persist = options.remember && talk.property("version", 1) >= persistence_version;
    auto const restore = persist ? remembered_choice() : std::nullopt;
    auto selected = talk.ask("SelectSources", [&](char const* token) {
        GVariantBuilder o;
        g_variant_builder_init(&o, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&o, "{sv}", "types", g_variant_new_uint32(types));
        g_variant_builder_add(&o, "{sv}", "multiple", g_variant_new_boolean(false));
        if (persist) g_variant_builder_add(&o, "{sv}", "persist_mode", g_variant_new_uint32(persist_until_revoked));
        if (restore) g_variant_builder_add(&o, "{sv}", "restore_token", g_variant_new_string(restore->c_str()));
        return g_variant_new("(o@a{sv})", session->c_str(), options_with_token(o, token));
    });
    if (!selected) return base::error(selected.error());
    auto started = talk.ask("Start", [&](char const* token) {
        GVariantBuilder o;
        g_variant_builder_init(&o, G_VARIANT_TYPE_VARDICT);
        return g_variant_new("(os@a{sv})", session->c_str(), "", options_with_token(o, token));
    });
    if (!started) return base::error(started.error());
    // A token is good for one restore; the portal hands out the next one here.
    if (persist) remember_choice(string_result(started->get(), "restore_token"));
    auto node = first_node(started->get());
    if (!node) return base::error("the desktop granted no stream");
    auto remote = open_pipewire_remote(bus.get(), *session);
    if (!remote) return base::error(remote.error());
    ender.end = nullptr;
    return Granted{*node, *remote, *session};
}

using Flag = std::shared_ptr<std::atomic<bool>>;

void on_session_closed(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant*, gpointer flag)
{
    static_cast<Flag*>(flag)->get()->store(true);
    launch::wake_frame_loop(); // an idle window would not look until its next event
}

// The stream learns that the desktop closed its session through the default
// main context, which the frame loop serves; so it is subscribed here, after
// the conversation's own context is gone from this thread.
ScreenStream watched_stream(std::shared_ptr<GDBusConnection> bus, Granted granted)
{
    auto closed = std::make_shared<std::atomic<bool>>(false);
    // GDBus owns this copy of the flag and frees it once no signal can arrive.
    auto* held = std::make_unique<Flag>(closed).release();
    guint watch = g_dbus_connection_signal_subscribe(
        bus.get(), nullptr, "org.freedesktop.portal.Session", "Closed", granted.session.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_session_closed, held, [](gpointer flag) { delete static_cast<Flag*>(flag); });
    auto end = [bus, session = granted.session, watch] {
        g_dbus_connection_signal_unsubscribe(bus.get(), watch);
        close_session(bus.get(), session);
    };
    return ScreenStream(granted.node, granted.pipewire_fd, end, [closed] { return closed->load(); });
}

void run_request(ScreenCaptureOptions options, std::shared_ptr<Sender> requester)
{
    auto bus = connect_session_bus();
    auto granted = bus ? converse(*bus, options, *requester) : base::Result<Granted>(base::error(bus.error()));
    Answer answer = granted ? Answer(watched_stream(*bus, std::move(*granted))) : Answer(base::error(granted.error()));
    if (!answer) spdlog::warn("capture: no screen to share: {}", answer.error());
    requester->send(std::move(answer));
    launch::wake_frame_loop();
}

} // namespace

ScreenCaptureAnswer request_screen_capture(ScreenCaptureOptions options)
{
    auto [sender, receiver] = exec::one_answer<Answer>();
    auto requester = std::make_shared<Sender>(std::move(sender));
    std::thread(run_request, options, requester).detach();
    return receiver;
}

} // namespace orvo_ui::capture
