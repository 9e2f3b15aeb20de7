#include "p2p/tls_identity.h"

#include <gnutls/crypto.h>
#include <gnutls/x509.h>

#include <cstring>
#include <ctime>

namespace p2p {
namespace {

base::Error tls_error(char const* what, int code)
{
    return base::error(std::string(what) + ": " + gnutls_strerror(code));
}

struct Certificate {
    gnutls_x509_crt_t crt = nullptr;
    ~Certificate() { if (crt) gnutls_x509_crt_deinit(crt); }
};

struct PrivateKey {
    gnutls_x509_privkey_t key = nullptr;
    ~PrivateKey() { if (key) gnutls_x509_privkey_deinit(key); }
};

base::Result<PublicKey> ed25519_key_of(gnutls_x509_crt_t crt)
{
    if (gnutls_x509_crt_get_pk_algorithm(crt, nullptr) != GNUTLS_PK_EDDSA_ED25519)
        return base::error("certificate key is not Ed25519");
    gnutls_ecc_curve_t curve{};
    gnutls_datum_t x{};
    gnutls_datum_t y{};
    if (int rc = gnutls_x509_crt_get_pk_ecc_raw(crt, &curve, &x, &y); rc < 0)
        return tls_error("reading certificate key", rc);
    PublicKey key{};
    bool const fits = x.size == key.size();
    if (fits)
        std::memcpy(key.data(), x.data, key.size());
    gnutls_free(x.data);
    gnutls_free(y.data);
    if (!fits)
        return base::error("certificate key has the wrong length");
    return key;
}

} // namespace

base::Result<std::unique_ptr<TlsIdentity>> TlsIdentity::generate()
{
    PrivateKey key;
    Certificate cert;
    int rc = gnutls_x509_privkey_init(&key.key);
    if (rc >= 0) rc = gnutls_x509_privkey_generate(key.key, GNUTLS_PK_EDDSA_ED25519, 0, 0);
    if (rc < 0) return tls_error("generating the key", rc);

    std::uint8_t serial[16];
    gnutls_rnd(GNUTLS_RND_NONCE, serial, sizeof serial);
    serial[0] &= 0x7F;
    auto const now = std::time(nullptr);
    rc = gnutls_x509_crt_init(&cert.crt);
    if (rc >= 0) rc = gnutls_x509_crt_set_version(cert.crt, 3);
    if (rc >= 0) rc = gnutls_x509_crt_set_serial(cert.crt, serial, sizeof serial);
    if (rc >= 0) rc = gnutls_x509_crt_set_activation_time(cert.crt, now - 3600);
    if (rc >= 0) rc = gnutls_x509_crt_set_expiration_time(cert.crt, GNUTLS_X509_NO_WELL_DEFINED_EXPIRATION);
    if (rc >= 0) rc = gnutls_x509_crt_set_key(cert.crt, key.key);
    if (rc >= 0) rc = gnutls_x509_crt_sign2(cert.crt, cert.crt, key.key, GNUTLS_DIG_UNKNOWN, 0);
    if (rc < 0) return tls_error("making the certificate", rc);

    auto public_key = ed25519_key_of(cert.crt);
    if (!public_key) return std::move(public_key).take_error();

    std::unique_ptr<TlsIdentity> identity(new TlsIdentity());
    identity->m_public_key = *public_key;
    rc = gnutls_certificate_allocate_credentials(&identity->m_credentials);
    if (rc >= 0) rc = gnutls_certificate_set_x509_key(identity->m_credentials, &cert.crt, 1, key.key);
    if (rc < 0) return tls_error("setting up credentials", rc);
    return identity;
}

TlsIdentity::~TlsIdentity()
{
    if (m_credentials) gnutls_certificate_free_credentials(m_credentials);
}

base::Result<PublicKey> peer_public_key(gnutls_session_t session)
{
    unsigned count = 0;
    auto const* chain = gnutls_certificate_get_peers(session, &count);
    if (!chain || count == 0)
        return base::error("peer presented no certificate");
    Certificate cert;
    int rc = gnutls_x509_crt_init(&cert.crt);
    if (rc >= 0) rc = gnutls_x509_crt_import(cert.crt, &chain[0], GNUTLS_X509_FMT_DER);
    if (rc < 0) return tls_error("reading the peer certificate", rc);
    return ed25519_key_of(cert.crt);
}

std::string selected_alpn(gnutls_session_t session)
{
    gnutls_datum_t alpn{};
    if (gnutls_alpn_get_selected_protocol(session, &alpn) < 0)
        return {};
    return std::string(reinterpret_cast<char const*>(alpn.data), alpn.size);
}

} // namespace p2p
