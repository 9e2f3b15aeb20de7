#include "ui/sync/document_id.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

namespace orvo_ui::sync {

namespace {

constexpr std::string_view alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::string_view url_prefix = "automerge:";

std::array<std::uint8_t, 4> checksum(std::span<std::uint8_t const> payload)
{
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> first{}, second{};
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, payload.size(), payload.data());
    sha256_digest(&ctx, first.size(), first.data());
    sha256_init(&ctx);
    sha256_update(&ctx, first.size(), first.data());
    sha256_digest(&ctx, second.size(), second.data());
    return {second[0], second[1], second[2], second[3]};
}

std::string base58(std::span<std::uint8_t const> bytes)
{
    auto zeros = std::size_t(std::find_if(bytes.begin(), bytes.end(), [](auto b) { return b != 0; }) - bytes.begin());
    std::vector<std::uint8_t> digits; // base 58, least significant first
    for (auto byte : bytes.subspan(zeros)) {
        unsigned carry = byte;
        for (auto& digit : digits) {
            carry += unsigned(digit) << 8;
            digit = std::uint8_t(carry % 58);
            carry /= 58;
        }
        for (; carry; carry /= 58) digits.push_back(std::uint8_t(carry % 58));
    }
    std::string out(zeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += alphabet[*it];
    return out;
}

base::Result<std::vector<std::uint8_t>> unbase58(std::string_view text)
{
    auto zeros = std::size_t(std::find_if(text.begin(), text.end(), [](char c) { return c != '1'; }) - text.begin());
    std::vector<std::uint8_t> bytes; // base 256, least significant first
    for (char c : text.substr(zeros)) {
        auto value = alphabet.find(c);
        if (value == std::string_view::npos) return base::error("not a base58 character");
        unsigned carry = unsigned(value);
        for (auto& byte : bytes) {
            carry += unsigned(byte) * 58;
            byte = std::uint8_t(carry & 0xff);
            carry >>= 8;
        }
        for (; carry; carry >>= 8) bytes.push_back(std::uint8_t(carry & 0xff));
    }
    std::vector<std::uint8_t> out(zeros, 0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    return out;
}

} // namespace

DocumentId random_document_id()
{
    std::random_device device;
    DocumentId id;
    for (auto& byte : id.bytes) byte = std::uint8_t(device());
    return id;
}

std::string to_base58check(DocumentId const& id)
{
    std::vector<std::uint8_t> payload(id.bytes.begin(), id.bytes.end());
    auto const sum = checksum(payload);
    payload.insert(payload.end(), sum.begin(), sum.end());
    return base58(payload);
}

base::Result<DocumentId> parse_base58check(std::string_view text)
{
    // 20 bytes never take more than 28 digits; longer input is not an id.
    if (text.empty() || text.size() > 28) return base::error("not a document id");
    auto bytes = unbase58(text);
    if (!bytes || bytes->size() != 20) return base::error("not a document id");
    auto const payload = std::span<std::uint8_t const>(*bytes).first(16);
    auto const sum = checksum(payload);
    if (!std::equal(sum.begin(), sum.end(), bytes->begin() + 16)) return base::error("document id checksum mismatch");
    DocumentId id;
    std::copy(payload.begin(), payload.end(), id.bytes.begin());
    return id;
}

std::string document_url(DocumentId const& id) { return std::string(url_prefix) + to_base58check(id); }

base::Result<DocumentId> parse_document_url(std::string_view url)
{
    if (!url.starts_with(url_prefix)) return base::error("not an automerge: URL");
    auto rest = url.substr(url_prefix.size());
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    return parse_base58check(rest);
}

} // namespace orvo_ui::sync
