#include "ui/sync/repo_message.h"

#include <array>
#include <string_view>
#include <utility>

namespace orvo_ui::sync {

namespace {

using json = nlohmann::json;

constexpr std::array<std::pair<RepoMessageType, std::string_view>, 10> type_names{{
    {RepoMessageType::Join, "join"},
    {RepoMessageType::Peer, "peer"},
    {RepoMessageType::Request, "request"},
    {RepoMessageType::Sync, "sync"},
    {RepoMessageType::DocUnavailable, "doc-unavailable"},
    {RepoMessageType::Ephemeral, "ephemeral"},
    {RepoMessageType::Error, "error"},
    {RepoMessageType::Leave, "leave"},
    {RepoMessageType::RemoteHeadsChanged, "remote-heads-changed"},
    {RepoMessageType::RemoteSubscriptionChange, "remote-subscription-change"},
}};

std::string_view name_of(RepoMessageType type)
{
    for (auto const& [t, name] : type_names)
        if (t == type) return name;
    return "sync";
}

bool carries_document(RepoMessageType type)
{
    return type == RepoMessageType::Request || type == RepoMessageType::Sync ||
           type == RepoMessageType::DocUnavailable || type == RepoMessageType::Ephemeral;
}

bool carries_data(RepoMessageType type)
{
    return type == RepoMessageType::Request || type == RepoMessageType::Sync || type == RepoMessageType::Ephemeral;
}

base::Result<std::string> text_field(json const& map, char const* key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return base::error(std::string("missing text field ") + key);
    return it->get<std::string>();
}

// Walks the CBOR without building it and stops past `max_depth` levels: the
// DOM reader recurses once per level, so deep nesting from a peer would
// otherwise exhaust the stack.
class DepthCheck final : public json::json_sax_t {
public:
    static constexpr int max_depth = 32;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++m_depth <= max_depth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --m_depth, true; }
    bool start_array(std::size_t) override { return ++m_depth <= max_depth; }
    bool end_array() override { return --m_depth, true; }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    int m_depth = 0;
};

} // namespace

std::vector<std::uint8_t> encode_repo_message(RepoMessage const& m)
{
    json out = json::object();
    out["type"] = name_of(m.type);
    out["senderId"] = m.sender_id;
    if (m.type != RepoMessageType::Join && m.type != RepoMessageType::Leave) out["targetId"] = m.target_id;
    if (carries_document(m.type)) out["documentId"] = m.document_id;
    if (carries_data(m.type)) out["data"] = json::binary(m.data);
    switch (m.type) {
    case RepoMessageType::Join:
        out["peerMetadata"] = m.peer_metadata;
        out["supportedProtocolVersions"] = m.supported_protocol_versions;
        break;
    case RepoMessageType::Peer:
        out["peerMetadata"] = m.peer_metadata;
        out["selectedProtocolVersion"] = m.selected_protocol_version;
        break;
    case RepoMessageType::Ephemeral:
        out["count"] = m.count;
        out["sessionId"] = m.session_id;
        break;
    case RepoMessageType::Error:
        out["message"] = m.error_message;
        break;
    default:
        break;
    }
    return json::to_cbor(out);
}

base::Result<json> decode_cbor(std::span<std::uint8_t const> bytes)
{
    DepthCheck depth;
    auto input = nlohmann::detail::input_adapter(bytes.begin(), bytes.end());
    nlohmann::detail::binary_reader<json, decltype(input), DepthCheck> reader(std::move(input),
                                                                              json::input_format_t::cbor);
    if (!reader.sax_parse(json::input_format_t::cbor, &depth, true, json::cbor_tag_handler_t::ignore))
        return base::error("not CBOR, or nested too deeply");
    // Tags (typed arrays, dates) are read as their plain values.
    json value = json::from_cbor(bytes.begin(), bytes.end(), true, false, json::cbor_tag_handler_t::ignore);
    if (value.is_discarded()) return base::error("not CBOR");
    return value;
}

base::Result<RepoMessage> decode_repo_message(std::span<std::uint8_t const> bytes)
{
    auto decoded = decode_cbor(bytes);
    if (!decoded) return std::move(decoded).take_error();
    json const& map = *decoded;
    if (!map.is_object()) return base::error("not a CBOR map");
    auto type_name = text_field(map, "type");
    if (!type_name) return std::move(type_name).take_error();
    RepoMessage m;
    bool known = false;
    for (auto const& [t, name] : type_names)
        if (name == *type_name) {
            m.type = t;
            known = true;
        }
    if (!known) return base::error("unknown message type " + *type_name);
    auto sender = text_field(map, "senderId");
    if (!sender) return std::move(sender).take_error();
    m.sender_id = std::move(*sender);
    if (auto target = map.find("targetId"); target != map.end() && target->is_string()) m.target_id = *target;
    if (carries_document(m.type)) {
        auto document = text_field(map, "documentId");
        if (!document) return std::move(document).take_error();
        m.document_id = std::move(*document);
    }
    if (carries_data(m.type)) {
        auto data = map.find("data");
        if (data == map.end() || !data->is_binary()) return base::error("missing binary field data");
        m.data = data->get_binary();
    }
    switch (m.type) {
    case RepoMessageType::Join:
        if (auto versions = map.find("supportedProtocolVersions"); versions != map.end() && versions->is_array())
            for (auto const& v : *versions)
                if (v.is_string()) m.supported_protocol_versions.push_back(v);
        [[fallthrough]];
    case RepoMessageType::Peer:
        if (auto meta = map.find("peerMetadata"); meta != map.end() && meta->is_object()) m.peer_metadata = *meta;
        if (auto version = map.find("selectedProtocolVersion"); version != map.end() && version->is_string())
            m.selected_protocol_version = *version;
        break;
    case RepoMessageType::Ephemeral:
        if (auto count = map.find("count"); count != map.end() && count->is_number_unsigned()) m.count = *count;
        if (auto session = map.find("sessionId"); session != map.end() && session->is_string()) m.session_id = *session;
        break;
    case RepoMessageType::Error:
        if (auto text = map.find("message"); text != map.end() && text->is_string()) m.error_message = *text;
        break;
    default:
        break;
    }
    return m;
}

} // namespace orvo_ui::sync
