#pragma once

// The TLS side of an endpoint: an Ed25519 key generated for this run, a
// self-signed certificate carrying it, and the session setup that makes both
// sides present certificates and lets the endpoint decide, by public key,
// whom to talk to. Certificates are never checked against authorities: the
// key is the identity.

#include "base/result.h"
#include "p2p/endpoint_addr.h"

#include <gnutls/gnutls.h>

#include <memory>
#include <span>
#include <string>

namespace p2p {

class TlsIdentity {
public:
    static base::Result<std::unique_ptr<TlsIdentity>> generate();
    ~TlsIdentity();
    TlsIdentity(TlsIdentity const&) = delete;
    TlsIdentity& operator=(TlsIdentity const&) = delete;

    PublicKey const& public_key() const { return m_public_key; }
    gnutls_certificate_credentials_t credentials() const { return m_credentials; }

private:
    TlsIdentity() = default;

    PublicKey m_public_key{};
    gnutls_certificate_credentials_t m_credentials = nullptr;
};

// TLS 1.3 only, Ed25519 signatures.
inline constexpr char const* tls_priority =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:"
    "-GROUP-ALL:+GROUP-X25519:+GROUP-SECP256R1:-SIGN-ALL:+SIGN-EDDSA-ED25519:%DISABLE_TLS13_COMPAT_MODE";

// The Ed25519 key of the certificate the peer presented in `session`.
base::Result<PublicKey> peer_public_key(gnutls_session_t session);

// The ALPN the handshake settled on, or empty.
std::string selected_alpn(gnutls_session_t session);

} // namespace p2p
