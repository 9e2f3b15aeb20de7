#include "doc/records/call_continuation.h"

#include <algorithm>

namespace chat {

namespace {

bool is_continuation_id(std::string const& id)
{
    if (id.empty() || id.size() > 256) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == ':' || c == '_';
    });
}

} // namespace

bool is_valid_continuation(ChatCallContinuation const& continuation)
{
    return is_continuation_id(continuation.workspace_id) && is_continuation_id(continuation.channel_id) &&
           continuation.media.microphone && !continuation.media.share_audio;
}

} // namespace chat
