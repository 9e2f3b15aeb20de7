/*
 * Moves attachments between the chat and background work. open_picker lists files, start_import
 * and drop_file import one, and open_attachment and save_attachment export one, all through
 * answer_in_background on the shared executor. Each listing or import request carries a number
 * taken from app.request_counter. collect_attachment_answers polls the receivers, and on_listing
 * and on_import ignore answers whose number no longer matches the request in flight. A finished
 * import dispatches a SendMessage built by attachment_for, and dropped files wait in waiting_drops
 * while an import is running.
 */
#include "app/attachment_flow.h"

#include "actions/vocabulary/vocabulary.h"
#include "app/attachment_export.h"
#include "app/chat_app.h"
#include "doc/ids.h"
#include "doc/validate_send.h"
#include "ui/exec/one_answer.h"
#include "ui/launch/window_loop.h"

#include <glib.h>

#include <limits>

namespace chat {

namespace {

// The counter is refused at its maximum, so it never wraps around and reuses an earlier request
// number.
constexpr auto counter_exhausted = std::numeric_limits<std::uint64_t>::max();

// Post-increment: the current value is the request's number and the counter moves on by one.
std::uint64_t take_request_number(ChatApp& app) { return app.request_counter++; }

// Sending refuses names with control characters or over 255 bytes; a file
// called that is still worth sharing, so the name is made acceptable instead.
std::string acceptable_name(std::string const& name)
{
    std::string out;
    // Walks whole UTF-8 characters. C0 and C1 controls become U+FFFD, so "a\tb" becomes "a", the
    // three-byte replacement, "b", which is five bytes.
    for (char const* p = name.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        char const* next = g_utf8_next_char(p);
        std::string_view piece(p, static_cast<std::size_t>(next - p));
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) piece = "\xEF\xBF\xBD"; // U+FFFD
        // Stops before a character that would pass the limit, so the name is never cut inside a
        // character.
        if (out.size() + piece.size() > doc::max_attachment_name_bytes) break;
        out += piece;
    }
    // A name that ends up empty still yields a non-empty name.
    return out.empty() ? std::string("file") : out;
}

void on_listing(ChatApp& app, ListingAnswer answer)
{
    // A listing for an earlier request is dropped without a notice.
    if (app.listing_request != answer.request) return;
    app.listing_request.reset();
    // The panel was closed while listing ran, so the files are discarded and the notice reports a
    // cancel.
    if (!app.attach_panel_open) {
        app.attachment_notice = "Attachment picker cancelled";
        return;
    }
    if (auto* reason = std::get_if<std::string>(&answer.files_or_error)) {
        app.attachment_notice = "Attachment picker failed: " + *reason;
        return;
    }
    app.picker_files = std::move(std::get<std::vector<PickerFile>>(answer.files_or_error));
    app.attachment_notice.reset();
}

void on_import(ChatApp& app, crdt::Document& doc, ImportAnswer answer)
{
    // A stale or unexpected import answer leaves the current import slot as it is.
    if (!app.import_in_flight || app.import_in_flight->request != answer.request) {
        app.attachment_notice = "Attachment import discarded: stale result";
        return;
    }
    // The slot is cleared before the outcome is examined, so every answer for the current request
    // frees it and the next queued drop can start.
    auto captured = std::move(*app.import_in_flight);
    app.import_in_flight.reset();
    if (auto* reason = std::get_if<std::string>(&answer.file_or_error)) {
        app.attachment_notice = "Attachment import failed: " + *reason;
        return;
    }
    // Permission is checked again because it may have changed while the import ran in the
    // background.
    if (!app.permissions.check()) {
        app.attachment_notice = "Attachment import cancelled: permission changed";
        return;
    }
    action::SendMessage send;
    // The channel and author are the ones captured when the import started, so switching
    // conversations meanwhile still posts to the original channel.
    send.channel = captured.channel;
    send.id = doc::new_id("m_");
    send.author = captured.person;
    send.ts = timestamp_now();
    send.attachment = attachment_for(std::get<ImportedFile>(answer.file_or_error));
    if (auto posted = app.dispatch_chat_action(doc, send); !posted) {
        app.attachment_notice = "Attachment import failed: " + posted.error();
        return;
    }
    app.timeline_scroll = 0;
    app.attachment_notice = "Attachment shared";
    app.attach_panel_open = false; // done: the message is what to look at now
}

// Runs `job` on the shared executor and wakes the frame loop once its answer is
// in, so a window idle between events still collects it on the next frame.
template<typename Job>
auto answer_in_background(Job job) -> orvo_ui::exec::AnswerReceiver<decltype(job())>
{
    using T = decltype(job());
    auto [sender, receiver] = orvo_ui::exec::one_answer<T>();
    // The one-shot sender is held through a shared pointer inside the submitted lambda.
    auto shared_sender = std::make_shared<orvo_ui::exec::AnswerSender<T>>(std::move(sender));
    orvo_ui::exec::Executor::shared().submit([shared_sender, job = std::move(job)]() mutable {
        shared_sender->send(job());
        // The wake comes after the answer is sent, so the frame it triggers can already take it.
        orvo_ui::launch::wake_frame_loop();
    });
    return receiver;
}

// Takes the answer of `receiver` when it has come; a job that ended without
// answering closes its channel, which clears the receiver as well.
template<typename T>
std::optional<T> poll(std::optional<orvo_ui::exec::AnswerReceiver<T>>& receiver)
{
    if (!receiver) return std::nullopt;
    auto answer = receiver->try_take();
    // Resetting the optional on an answer or a closed channel makes later polls return nothing at
    // once.
    if (answer || receiver->is_closed()) receiver.reset();
    return answer;
}

} // namespace

void open_picker(ChatApp& app)
{
    if (!app.permissions.check()) return;
    // A listing already under way just reopens the panel, and no second request is made.
    if (app.listing_request) {
        app.attachment_notice = std::string(loading_attachments_notice);
        app.attach_panel_open = true;
        return;
    }
    if (app.request_counter == counter_exhausted) {
        app.attachment_notice = "Attachment picker unavailable: request counter exhausted";
        return;
    }
    auto n = take_request_number(app);
    app.listing_request = n;
    app.attachment_notice = std::string(loading_attachments_notice);
    app.picker_files.clear();
    app.attach_panel_open = true;
    // attach_dir() is evaluated now, so the job lists the directory that applied when the picker
    // opened.
    app.listing_answers = answer_in_background([dir = attach_dir(), n] { return list_attachments(dir, n); });
}

void pick_file(ChatApp& app, PickerFile const& file)
{
    // Restricts the import to attach_dir. Dropped files start_import without that restriction.
    start_import(app, app.current_channel, file.path, attach_dir());
}

bool start_import(ChatApp& app, std::string channel, std::string path, std::optional<std::filesystem::path> within)
{
    // Only one import runs at a time. A refusal returns false without a notice, except when the
    // counter is exhausted.
    if (!app.permissions.check() || app.import_in_flight) return false;
    if (app.request_counter == counter_exhausted) {
        app.attachment_notice = "Attachment import unavailable: request counter exhausted";
        return false;
    }
    auto n = take_request_number(app);
    app.import_in_flight = ImportInFlight {std::move(channel), app.local_identity.id, n};
    app.attachment_notice = "Preparing attachment…";
    app.import_answers = answer_in_background(
        [path = std::move(path), within = std::move(within), n] { return import_attachment(path, n, within); });
    return true;
}

void collect_attachment_answers(ChatApp& app, crdt::Document& doc)
{
    // Listing answers are handled before import answers within one call.
    if (auto listing = poll(app.listing_answers)) on_listing(app, std::move(*listing));
    if (auto import = poll(app.import_answers)) {
        on_import(app, doc, std::move(*import));
        // A file dropped on the window, or a picker closed by its success, has no
        // picker to say how it went: the notice goes to the footer instead.
        if (!app.attach_panel_open && app.attachment_notice) app.sharing.show_notice(*app.attachment_notice);
    }
    // start_import sets import_in_flight when it succeeds, which ends the loop after one start. A
    // queued drop it refuses is discarded, and the next one is tried.
    while (!app.import_in_flight && !app.waiting_drops.empty()) {
        auto next = std::move(app.waiting_drops.front());
        app.waiting_drops.pop_front();
        start_import(app, std::move(next.channel), std::move(next.path));
    }
    for (auto& receiver : app.export_answers)
        if (auto notice = poll(receiver)) app.sharing.show_notice(std::move(*notice));
    // Receivers emptied by poll are erased once their answers have been taken.
    std::erase_if(app.export_answers, [](auto const& receiver) { return !receiver; });
}

void drop_file(ChatApp& app, std::string path)
{
    // A drop needs a conversation the model knows; the file is not queued otherwise.
    if (app.model.channel(app.current_channel) == nullptr) {
        app.sharing.show_notice("Attachment import failed: no conversation is open");
        return;
    }
    // Several files dropped at once arrive one event each: they wait their turn.
    if (app.import_in_flight || !app.waiting_drops.empty()) {
        // The queue is capped at max_waiting_drops. Beyond that, each extra drop only produces a
        // footer notice.
        if (app.waiting_drops.size() < max_waiting_drops)
            app.waiting_drops.push_back({app.current_channel, std::move(path)});
        else
            app.sharing.show_notice("Attachment import failed: too many files dropped at once");
        return;
    }
    start_import(app, app.current_channel, std::move(path));
}

namespace {

// The stored attachment of a message still in the open conversation.
std::optional<Attachment> shown_attachment(ChatApp const& app, std::string_view msg)
{
    // Only messages the model currently holds count, and one without an attachment gives nothing.
    auto const* message = app.model.message(msg);
    if (!message || !message->attachment) return std::nullopt;
    return *message->attachment;
}

} // namespace

void open_attachment(ChatApp& app, std::string_view msg)
{
    auto attachment = shown_attachment(app, msg);
    if (!attachment) return;
    app.export_answers.push_back(answer_in_background(
        [blob = attachment_blob(*attachment), name = attachment_name(*attachment)]() -> std::string {
            auto opened = open_blob_with_desktop(blob, name, opened_copies_dir());
            return opened ? "Opening " + name + "…" : "Could not open " + name + ": " + opened.error();
        }));
}

void save_attachment(ChatApp& app, std::string_view msg)
{
    auto attachment = shown_attachment(app, msg);
    if (!attachment) return;
    app.export_answers.push_back(answer_in_background(
        [blob = attachment_blob(*attachment), name = attachment_name(*attachment)]() -> std::string {
            auto saved = save_blob_copy(blob, name, downloads_dir());
            // Only the final file name is shown, which tells the user whether a number was added.
            return saved ? "Saved to Downloads as " + saved->filename().string()
                         : "Could not save " + name + ": " + saved.error();
        }));
}

Attachment attachment_for(ImportedFile const& file)
{
    // A video always stays a video. An image needs both sides above zero and within
    // max_attachment_side, so a 0×0 picture or one taller than the limit is shared as a plain
    // file.
    auto name = acceptable_name(file.name);
    if (file.is_video) return VideoAttachment {name, file.key, file.width, file.height, file.size};
    bool sized = file.width > 0 && file.height > 0 && file.width <= doc::max_attachment_side
        && file.height <= doc::max_attachment_side;
    if (sized) return ImageAttachment {name, file.key, file.width, file.height};
    return FileAttachment {name, file.key, file.size};
}

} // namespace chat
