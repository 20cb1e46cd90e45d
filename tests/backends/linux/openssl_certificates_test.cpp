#include "backends/linux/openssl_certificates.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <regex>

#include "support/temp_dir.h"

namespace orvessa::backends {
namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

std::unique_ptr<X509, X509Free> readCertificate(const std::filesystem::path& file) {
    const std::string pem = testing::readBytes(file);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return std::unique_ptr<X509, X509Free>(certificate);
}

TEST(OpensslCertificates, MakesAServerCertificateForTheNamesAndAnOwnerOnlyKey) {
    testing::TempDir dir;
    OpensslCertificates certificates;
    const auto cert = dir / "console-cert.pem";
    const auto key = dir / "console-key.pem";
    ASSERT_EQ(certificates.make(cert, key,
                                {"schoolpc", "schoolpc.lan", "localhost", "127.0.0.1", "::1",
                                 "127.0.0.2", "fe80::1%eth0", "bad name, DNS:evil.example"}),
              "");
    struct stat keyStatus {};
    ASSERT_EQ(::stat(key.c_str(), &keyStatus), 0);
    EXPECT_EQ(keyStatus.st_mode & 0777, 0600u);
    EXPECT_EQ(testing::readBytes(key).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              2)
        << "no temporary file is left beside them";

    const auto x509 = readCertificate(cert);
    ASSERT_TRUE(x509);
    EXPECT_EQ(X509_check_host(x509.get(), "schoolpc", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(x509.get(), "schoolpc.lan", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(x509.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(x509.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(x509.get(), "::1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(x509.get(), "127.0.0.2", 0), 1);
    EXPECT_NE(X509_check_host(x509.get(), "evil.example", 0, 0, nullptr), 1)
        << "a name cannot smuggle in another";
    EXPECT_NE(X509_check_host(x509.get(), "otherpc", 0, 0, nullptr), 1);

    char commonName[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(x509.get()), NID_commonName, commonName,
                              sizeof commonName);
    EXPECT_STREQ(commonName, "schoolpc");
    EXPECT_EQ(X509_NAME_cmp(X509_get_issuer_name(x509.get()), X509_get_subject_name(x509.get())),
              0);
    EXPECT_EQ(X509_verify(x509.get(), X509_get0_pubkey(x509.get())), 1) << "self-signed";
    EXPECT_EQ(X509_check_ca(x509.get()), 0) << "not a CA";
    EXPECT_NE(X509_get_key_usage(x509.get()) & KU_DIGITAL_SIGNATURE, 0u);
    EXPECT_NE(X509_get_extended_key_usage(x509.get()) & XKU_SSL_SERVER, 0u);
    EXPECT_EQ(X509_get_signature_nid(x509.get()), NID_ecdsa_with_SHA256);
    EXPECT_EQ(EVP_PKEY_get_bits(X509_get0_pubkey(x509.get())), 256);

    // Valid from a little before now until ten years on.
    int days = 0;
    int seconds = 0;
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notBefore(x509.get())), 1);
    EXPECT_EQ(days, 0);
    EXPECT_LT(seconds, 0);
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(x509.get())), 1);
    EXPECT_GE(days, 3650);
    EXPECT_LE(days, 3653);

    EXPECT_EQ(certificates.checkPair(cert, key), "");
}

TEST(OpensslCertificates, FingerprintsAreStableUpperCaseHexPairsAndDifferPerCertificate) {
    testing::TempDir dir;
    OpensslCertificates certificates;
    ASSERT_EQ(certificates.make(dir / "a.pem", dir / "a-key.pem", {"localhost"}), "");
    ASSERT_EQ(certificates.make(dir / "b.pem", dir / "b-key.pem", {"localhost"}), "");
    std::string error;
    const std::string a = certificates.fingerprint(dir / "a.pem", error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(std::regex_match(a, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}"))) << a;
    EXPECT_EQ(certificates.fingerprint(dir / "a.pem", error), a);
    EXPECT_NE(certificates.fingerprint(dir / "b.pem", error), a) << "each has its own key";

    // The digest is of the certificate's DER form, as browsers show it.
    const auto x509 = readCertificate(dir / "a.pem");
    unsigned char* der = nullptr;
    const int size = i2d_X509(x509.get(), &der);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_Digest(der, static_cast<std::size_t>(size), digest, &digestSize, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    char first[3];
    std::snprintf(first, sizeof first, "%02X", digest[0]);
    char last[3];
    std::snprintf(last, sizeof last, "%02X", digest[digestSize - 1]);
    EXPECT_EQ(a.substr(0, 2), first);
    EXPECT_EQ(a.substr(a.size() - 2), last);

    testing::writeBytes(dir / "junk.pem", "-----BEGIN CERTIFICATE-----\nnope\n");
    for (const char* name : {"junk.pem", "missing.pem"}) {
        error.clear();
        EXPECT_EQ(certificates.fingerprint(dir / name, error), "");
        EXPECT_EQ(error.rfind("证书文件无法读取：", 0), 0u) << error;
    }
}

TEST(OpensslCertificates, CheckPairNamesAMismatchedOrUnreadableKey) {
    testing::TempDir dir;
    OpensslCertificates certificates;
    ASSERT_EQ(certificates.make(dir / "a.pem", dir / "a-key.pem", {"localhost"}), "");
    ASSERT_EQ(certificates.make(dir / "b.pem", dir / "b-key.pem", {"localhost"}), "");
    EXPECT_EQ(certificates.checkPair(dir / "a.pem", dir / "a-key.pem"), "");
    EXPECT_EQ(certificates.checkPair(dir / "a.pem", dir / "b-key.pem"), "私钥与证书不匹配");
    EXPECT_EQ(certificates.checkPair(dir / "a.pem", dir / "missing-key.pem")
                  .rfind("私钥文件无法读取：", 0),
              0u);
    EXPECT_EQ(certificates.checkPair(dir / "missing.pem", dir / "a-key.pem")
                  .rfind("证书文件无法读取：", 0),
              0u);
    EXPECT_EQ(certificates.checkPair(dir / "a.pem", dir / "a.pem").rfind("私钥文件无法读取：", 0),
              0u)
        << "a certificate is no key";
}

TEST(OpensslCertificates, MakingIntoAMissingFolderFailsAndLeavesTheOldPairWhole) {
    testing::TempDir dir;
    OpensslCertificates certificates;
    EXPECT_NE(certificates.make(dir / "none" / "c.pem", dir / "none" / "k.pem", {"localhost"}), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));

    // A key that cannot be replaced keeps the certificate as it was, still matching.
    ASSERT_EQ(certificates.make(dir / "c.pem", dir / "k.pem", {"localhost"}), "");
    const std::string before = testing::readBytes(dir / "c.pem");
    std::filesystem::create_directory(dir / "blocked");
    EXPECT_NE(certificates.make(dir / "c.pem", dir / "blocked", {"localhost"}), "");
    EXPECT_EQ(testing::readBytes(dir / "c.pem"), before);
    EXPECT_EQ(certificates.checkPair(dir / "c.pem", dir / "k.pem"), "");
}

}  // namespace
}  // namespace orvessa::backends
