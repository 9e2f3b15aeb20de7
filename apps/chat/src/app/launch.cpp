/*
 * Prepares what the launcher needs to start the chat app: where its data lives, how its document
 * is opened, a root widget holding the local identity and the last open conversation, the blob
 * store with its limits, and a description that hands these functions over. resolve_data_dir is
 * called separately by open_document and make_root_widget, so both use the same directory.
 * launch_description stores the functions themselves, not their results.
 */
#include "app/launch.h"

#include "app/action_handler.h"
#include "app/attachment_export.h"
#include "app/chat_app.h"
#include "app/screenshot.h"
#include "app/sharing.h"
#include "doc/private_state.h"
#include "blobstore/blobstore.h"
#include "identity/xdg_paths.h"
#include "ui/exec/executor.h"
#include "ui/persist/persist.h"

#include <cstdlib>

namespace chat {

std::optional<std::filesystem::path> resolve_data_dir()
{
    // ORVO_CHAT_DATA is used as given, without the "orvo-chat" suffix. Otherwise the XDG data
    // directory, or ~/.local/share when that yields nothing, gets "orvo-chat" appended. Without a
    // home directory there is no data directory at all.
    if (char const* dir = std::getenv("ORVO_CHAT_DATA")) return std::filesystem::path(dir);
    auto base = xdg_paths::data_dir();
    if (!base) {
        auto home = xdg_paths::home();
        if (!home) return std::nullopt;
        base = *home / ".local/share";
    }
    return *base / "orvo-chat";
}

orvo_ui::persist::OpenResult open_document(orvo_ui::persist::AppInfo const& app, orvo_ui::persist::Storage const& storage)
{
    // With a data directory, the document is opened at DOCUMENT_FILE inside it through the
    // migrating open; without one, plain open is used.
    if (auto dir = resolve_data_dir()) return orvo_ui::persist::open_migrating(app, storage, *dir / DOCUMENT_FILE);
    return orvo_ui::persist::open(app, storage);
}

std::unique_ptr<orvo_ui::Widget> make_root_widget()
{
    auto app = std::make_unique<ChatApp>();
    app->interactive = true;
    app->local_times = true;
    auto const data_dir = resolve_data_dir();
    // The identity is made before the inputs receive its id as their author; a missing data
    // directory is passed on as empty.
    app->local_identity = identity_from_environment(data_dir);
    app->private_doc = PrivateDocument::open(data_dir);
    app->restore_profile(); // the name and status chosen on this device outrank the system's
    for (auto* input : {&app->composer, &app->thread_composer, &app->edit_input, &app->rename_input})
        input->set_local_author(app->local_identity.id);
    media::open_media_gate(app->call.media, media::is_desktop_session([](char const* name) { return std::getenv(name); }));
    // A restart reopens where the user was; the first frame repairs what no longer exists.
    auto open = doc::read_open_conversation(app->private_doc.document());
    app->current_workspace = open.workspace;
    app->rail_workspace = open.workspace;
    app->current_channel = open.channel;
    app->open_thread = open.thread;
    app->update_focus(); // typing goes to the main composer from the start
    // A copy handed to an application a day ago has been read by now.
    orvo_ui::exec::Executor::shared().submit(
        [] { remove_stale_opened_copies(opened_copies_dir(), std::chrono::hours(24)); });
    return app;
}

void register_actions(orvo_ui::app::App& app) { register_chat_actions(app.action_registry_mut()); }

orvo_ui::Size default_window_size() { return {1280, 800}; }

void install_blob_store()
{
    zozi::blobstore::FsBlobStoreConfig config;
    config.root = zozi::blobstore::FsBlobStore::default_root().value_or(std::filesystem::path());
    // The limits are 32 MiB per blob, 256 MiB for the whole store, 8192 blobs and a 16 KiB I/O
    // buffer; when default_root has no value, the root is an empty path.
    config.max_blob_bytes = 33'554'432;
    config.max_store_bytes = 268'435'456;
    config.max_blob_count = 8'192;
    config.io_buffer_bytes = 16'384;
    zozi::blobstore::set_store(std::make_shared<zozi::blobstore::FsBlobStore>(std::move(config)));
}

orvo_ui::launch::LaunchDescription launch_description()
{
    orvo_ui::launch::LaunchDescription d;
    d.app_id = APP_ID;
    d.screenshot_scenarios.assign(std::begin(SCENARIO_NAMES), std::end(SCENARIO_NAMES));
    d.make_root_widget = make_root_widget;
    d.take_screenshot = take_screenshot;
    d.register_actions = register_actions;
    d.initial_size = default_window_size;
    d.uses_document = [] { return true; };
    d.open_document = open_document;
    d.sync_options = sharing_options;
    d.borderless = false;
    d.always_on_top = false;
    d.resizable = true;
    d.high_dpi = true;
    return d;
}

} // namespace chat
