/*
 * Decides whether a Windows program file bears an Authenticode signature that fits its bytes and
 * whose signer is trusted. Check finds the certificate table through ParseHeaders and takes the
 * PKCS#7 structure out of it. It then compares the digest stored there with the one FileDigest
 * computes, verifies the signature over that stored digest, and last looks at the signer's
 * certificate and its chain. The order matters, as later steps rely on bounds and structure tested
 * earlier. Refusals go through Fail, and Verified is returned at the very end alone.
 */
#include "platform/CodeSignature.h"

#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr std::uint16_t kCertificateRevision = 0x0200;
constexpr std::uint16_t kCertificateTypePkcs = 0x0002;
// Counted from zero, so the file must declare at least five directories.
constexpr int kCertificateDirectory = 4;
// 1 GiB; CheckFile reads the whole file into memory, so the size is tested first.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
const char kIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";

using Bytes = std::basic_string_view<unsigned char>;

// Little-endian reads that fail instead of reading beyond the end.
struct TReader {
    Bytes Data;
    std::optional<std::uint32_t> U16(std::size_t at) const {
        // The first test keeps the subtraction from wrapping. Testing at + 2 against the size
        // could itself overflow for a huge offset.
        if (at > Data.size() || Data.size() - at < 2)
            return std::nullopt;
        return std::uint32_t(Data[at]) | std::uint32_t(Data[at + 1]) << 8;
    }
    std::optional<std::uint32_t> U32(std::size_t at) const {
        if (at > Data.size() || Data.size() - at < 4)
            return std::nullopt;
        return std::uint32_t(Data[at]) | std::uint32_t(Data[at + 1]) << 8 |
               std::uint32_t(Data[at + 2]) << 16 | std::uint32_t(Data[at + 3]) << 24;
    }
};

// Offsets count from the start of the file. The table's offset and size are copied as the file
// states them; Check must test them before FileDigest uses them.
struct TPeLayout {
    std::size_t ChecksumOffset = 0;
    std::size_t DirectoryEntryOffset = 0; // of the certificate table's entry
    std::uint32_t TableOffset = 0;
    std::uint32_t TableSize = 0;
};

TCodeSignatureCheck Fail(const char *reason, TCodeSignatureResult result = TCodeSignatureResult::Bad) {
    // OpenSSL keeps its errors in a queue per thread; left there, they could be taken for the
    // failure of a later, unrelated call.
    ERR_clear_error();
    return {result, QString::fromLatin1(reason)};
}

// The places the digest leaves out; nullopt when the headers are not those of a PE file.
std::optional<TPeLayout> ParseHeaders(const TReader &r, const char *&reason) {
    // Set before the first test because every refusal in this function gives the same reason.
    reason = "not a program file";
    // The size of 0x40 is just enough for the four-byte offset at 0x3C.
    if (r.Data.size() < 0x40 || r.Data[0] != 'M' || r.Data[1] != 'Z')
        return std::nullopt;
    const auto peOffset = r.U32(0x3C);
    // 24 bytes are the four of the "PE" mark and the 20 of the COFF header behind it.
    if (!peOffset || *peOffset > r.Data.size() || r.Data.size() - *peOffset < 24 ||
        std::memcmp(r.Data.data() + *peOffset, "PE\0\0", 4) != 0)
        return std::nullopt;
    const std::size_t coff = *peOffset + 4;
    const auto optionalSize = r.U16(coff + 16);
    const std::size_t optional = coff + 20;
    const auto magic = r.U16(optional);
    if (!optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B))
        return std::nullopt;
    // The 64-bit format has wider fields before the directories, which puts the count and the
    // table 16 bytes further on. The checksum comes earlier and is at 64 in both.
    const bool pe32Plus = *magic == 0x20B;
    const std::size_t countOffset = optional + (pe32Plus ? 108 : 92);
    const std::size_t directories = optional + (pe32Plus ? 112 : 96);
    const auto count = r.U32(countOffset);
    if (!count || *count <= kCertificateDirectory)
        return std::nullopt;
    TPeLayout layout;
    layout.ChecksumOffset = optional + 64;
    // An entry takes 8 bytes. In the 64-bit format this one starts at 112 + 4 * 8 = 144, so the
    // optional header must be at least 152 bytes long.
    layout.DirectoryEntryOffset = directories + std::size_t{kCertificateDirectory} * 8;
    // The directory entry must lie inside the optional header and the file.
    if (layout.DirectoryEntryOffset + 8 > optional + *optionalSize)
        return std::nullopt;
    const auto tableOffset = r.U32(layout.DirectoryEntryOffset);
    const auto tableSize = r.U32(layout.DirectoryEntryOffset + 4);
    if (!tableOffset || !tableSize)
        return std::nullopt;
    layout.TableOffset = *tableOffset;
    layout.TableSize = *tableSize;
    return layout;
}

// This and the deleters below let unique_ptr free the OpenSSL objects, so that the many early
// returns leak nothing.
struct Pkcs7Free {
    void operator()(PKCS7 *p) const { PKCS7_free(p); }
};
struct StoreFree {
    void operator()(X509_STORE *s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX *s) const { X509_STORE_CTX_free(s); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct ObjectFree {
    void operator()(ASN1_OBJECT *o) const { ASN1_OBJECT_free(o); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

// One DER element: its tag, the whole element and its contents. Definite lengths only.
struct TDer {
    int Tag = -1;
    Bytes Whole;
    Bytes Contents;
};

// Takes one element off the front of `in` and leaves `in` as it was on failure. The results are
// views into the caller's memory, which must outlive them.
std::optional<TDer> ReadDer(Bytes &in) {
    if (in.size() < 2)
        return std::nullopt;
    TDer der;
    der.Tag = in[0];
    if ((der.Tag & 0x1F) == 0x1F)
        return std::nullopt; // long tags are not used here
    std::size_t length = in[1], header = 2;
    if (length & 0x80) {
        const std::size_t bytes = length & 0x7F;
        // Zero length bytes would mean an indefinite length. Up to four are read, as in 30 82 01
        // 0A: two length bytes give 266 and the header is 4 bytes long.
        if (bytes == 0 || bytes > 4 || in.size() < 2 + bytes)
            return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            length = length << 8 | in[2 + i];
        header += bytes;
    }
    // The header is known to lie within `in`, so the subtraction cannot wrap; adding header and
    // length could, where size_t has 32 bits.
    if (in.size() - header < length)
        return std::nullopt;
    der.Whole = in.substr(0, header + length);
    der.Contents = in.substr(header, length);
    in.remove_prefix(header + length);
    return der;
}

// SHA-256 or stronger; SHA-1, MD5 and the rest are refused.
const EVP_MD *StrongDigest(int nid) {
    switch (nid) {
    case NID_sha256:
        return EVP_sha256();
    case NID_sha384:
        return EVP_sha384();
    case NID_sha512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

struct TIndirectData {
    const EVP_MD *Digest = nullptr;
    // Points into the PKCS7 object, so it is valid only while that object lives.
    Bytes FileDigest;
};

// SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE, messageDigest DigestInfo }.
std::optional<TIndirectData> ParseIndirectData(Bytes contents) {
    // Each ReadDer call moves `contents` on, so the order of the two lines is the order of the
    // elements, and an empty rest shows that nothing follows them.
    const auto data = ReadDer(contents);
    const auto digestInfo = ReadDer(contents);
    if (!data || data->Tag != 0x30 || !digestInfo || digestInfo->Tag != 0x30 || !contents.empty())
        return std::nullopt;
    Bytes info = digestInfo->Contents;
    const auto algorithm = ReadDer(info);
    const auto digest = ReadDer(info);
    if (!algorithm || algorithm->Tag != 0x30 || !digest || digest->Tag != 0x04 || !info.empty())
        return std::nullopt;
    Bytes alg = algorithm->Contents;
    const auto oid = ReadDer(alg);
    if (!oid || oid->Tag != 0x06)
        return std::nullopt;
    // The decoder wants the element with its tag and length, not just the contents, and moves the
    // pointer it is given.
    const unsigned char *p = oid->Whole.data();
    std::unique_ptr<ASN1_OBJECT, ObjectFree> object(d2i_ASN1_OBJECT(nullptr, &p, long(oid->Whole.size())));
    if (!object)
        return std::nullopt;
    TIndirectData result;
    // An algorithm that is not accepted leaves a null Digest instead of failing, so that Check can
    // give it a reason of its own.
    result.Digest = StrongDigest(OBJ_obj2nid(object.get()));
    result.FileDigest = digest->Contents;
    return result;
}

// Hashes three runs of bytes and skips the checksum, the directory entry and the table, which
// change when a file is signed. With the 32-bit layout, counted from the optional header, the
// middle run goes from 68 to 128, which is 60 bytes. The table must start at or after the end of
// the entry, or the last length would wrap round; Check makes sure of that.
bool FileDigest(const Bytes &file, const TPeLayout &layout, const EVP_MD *md, unsigned char *out,
                unsigned &outLength) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    const std::size_t checksumEnd = layout.ChecksumOffset + 4;
    const std::size_t entryEnd = layout.DirectoryEntryOffset + 8;
    return ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), file.data(), layout.ChecksumOffset) == 1 &&
           EVP_DigestUpdate(ctx.get(), file.data() + checksumEnd,
                            layout.DirectoryEntryOffset - checksumEnd) == 1 &&
           EVP_DigestUpdate(ctx.get(), file.data() + entryEnd, layout.TableOffset - entryEnd) == 1 &&
           EVP_DigestFinal_ex(ctx.get(), out, &outLength) == 1;
}

std::unique_ptr<X509_STORE, StoreFree> TrustStore() {
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1)
        return nullptr;
    const QString extra = TCodeSignature::ExtraTrustFile();
    // The extra file may be absent, but one that exists and cannot be loaded fails the whole
    // store, so a broken file is noticed.
    if (QFileInfo::exists(extra) &&
        X509_STORE_load_file(store.get(), QFile::encodeName(extra).constData()) != 1)
        return nullptr;
    return store;
}

} // namespace

QString TCodeSignature::ExtraTrustFile() {
    return SiteOrProgramPath(QStringLiteral("Certs/codesign-ca.crt"));
}

TCodeSignatureCheck TCodeSignature::CheckFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail("the file cannot be read");
    if (file.size() > kMaxFileSize)
        return Fail("the file is too large");
    return Check(file.readAll());
}

TCodeSignatureCheck TCodeSignature::Check(const QByteArray &bytes) {
    const Bytes file(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
    const TReader r{file};
    const char *reason = nullptr;
    const std::optional<TPeLayout> layout = ParseHeaders(r, reason);
    if (!layout)
        return Fail(reason);
    if (layout->TableOffset == 0 && layout->TableSize == 0)
        return Fail("the file is not signed", TCodeSignatureResult::Unsigned);
    // The table follows the headers and ends the file; its padding to eight bytes lies inside it.
    const std::size_t tableEnd = std::size_t(layout->TableOffset) + layout->TableSize;
    // Keeps FileDigest's last run from getting a negative length and makes the eight bytes of the
    // table's header readable.
    if (layout->TableOffset < layout->DirectoryEntryOffset + 8 || layout->TableSize < 8 ||
        tableEnd > file.size())
        return Fail("the certificate table is out of place");
    // FileDigest stops where the table starts, so bytes after the table would be covered by no
    // digest.
    if (tableEnd != file.size())
        return Fail("bytes follow the certificate table");
    // One WIN_CERTIFICATE fills the table.
    const auto length = r.U32(layout->TableOffset);
    const auto revision = r.U16(layout->TableOffset + 4);
    const auto type = r.U16(layout->TableOffset + 6);
    // The length in the header may leave out the padding: 1234 rounds up to 1240, and the table
    // must then be exactly 1240 bytes.
    if (!length || *length < 8 || *length > layout->TableSize || ((*length + 7) & ~7u) != layout->TableSize)
        return Fail("the certificate table does not hold one signature");
    // Both values can be read without a further test, as the table is known to hold at least eight
    // bytes inside the file.
    if (*revision != kCertificateRevision || *type != kCertificateTypePkcs)
        return Fail("the signature is not of the Authenticode kind");

    const Bytes blob = file.substr(layout->TableOffset + 8, *length - 8);
    const unsigned char *p = blob.data();
    std::unique_ptr<PKCS7, Pkcs7Free> p7(d2i_PKCS7(nullptr, &p, long(blob.size())));
    // The type is tested first because d is a union, and its sign member means something for
    // signed data alone.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign || !p7->d.sign->contents)
        return Fail("the signature cannot be read");
    // d2i_PKCS7 has moved p to the end of what it read. The rest may be nothing but the zero
    // padding.
    for (const unsigned char *q = p; q < blob.data() + blob.size(); ++q)
        if (*q != 0)
            return Fail("bytes follow the signature");
    PKCS7 *inner = p7->d.sign->contents;
    char oid[64] = {};
    // The last argument asks for the dotted number, so the comparison does not depend on whether
    // OpenSSL has a name for the type.
    OBJ_obj2txt(oid, sizeof oid, inner->type, 1);
    if (std::strcmp(oid, kIndirectDataOid) != 0 || !inner->d.other ||
        inner->d.other->type != V_ASN1_SEQUENCE || !inner->d.other->value.sequence)
        return Fail("the signed content is not a file digest");
    const ASN1_STRING *sequence = inner->d.other->value.sequence;
    // For a sequence OpenSSL keeps the complete encoding, tag and length included, which is why
    // ReadDer has to unwrap it once more.
    Bytes signedElement(ASN1_STRING_get0_data(sequence), std::size_t(ASN1_STRING_length(sequence)));
    const auto element = ReadDer(signedElement);
    if (!element || element->Tag != 0x30 || !signedElement.empty())
        return Fail("the signed content cannot be read");
    const auto indirect = ParseIndirectData(element->Contents);
    if (!indirect)
        return Fail("the signed content cannot be read");
    if (!indirect->Digest)
        return Fail("the file digest is weak or unknown");

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digestLength = 0;
    if (!FileDigest(file, *layout, indirect->Digest, digest, digestLength))
        return Fail("the file digest cannot be computed");
    // The lengths must agree before memcmp, which would otherwise read beyond a shorter stored
    // digest.
    if (indirect->FileDigest.size() != digestLength ||
        std::memcmp(indirect->FileDigest.data(), digest, digestLength) != 0)
        return Fail("the file does not match its signature");

    STACK_OF(PKCS7_SIGNER_INFO) *signers = PKCS7_get_signer_info(p7.get());
    // With exactly one signer, the digest algorithm, the signature and the certificate tested
    // below all belong to the same one. The stack is owned by p7 and is not freed here.
    if (!signers || sk_PKCS7_SIGNER_INFO_num(signers) != 1)
        return Fail("the signature has not exactly one signer");
    const PKCS7_SIGNER_INFO *signerInfo = sk_PKCS7_SIGNER_INFO_value(signers, 0);
    if (!signerInfo->digest_alg || !StrongDigest(OBJ_obj2nid(signerInfo->digest_alg->algorithm)))
        return Fail("the signature's digest is weak or unknown");

    // The signature over the content without its outer tag and length.
    std::unique_ptr<BIO, BioFree> content(
        BIO_new_mem_buf(element->Contents.data(), int(element->Contents.size())));
    // PKCS7_NOVERIFY leaves out the certificate chain, so success here means that the signature
    // fits the content, not yet that the signer is trusted.
    if (!content ||
        PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr, PKCS7_BINARY | PKCS7_NOVERIFY) != 1)
        return Fail("the signature does not verify");

    STACK_OF(X509) *signerCerts = PKCS7_get0_signers(p7.get(), nullptr, 0);
    X509 *signer = signerCerts && sk_X509_num(signerCerts) == 1 ? sk_X509_value(signerCerts, 0) : nullptr;
    // The stack is the caller's to free, but the certificates in it belong to p7, so signer stays
    // valid afterwards.
    sk_X509_free(signerCerts);
    if (!signer)
        return Fail("the signer's certificate is missing");
    // The flag has to be tested as well: for a certificate without the extension OpenSSL returns a
    // usage value with every bit set, which would pass the second test.
    if (!(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) ||
        !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
        return Fail("the signer's certificate is not for code signing");
    const auto store = TrustStore();
    std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
    // The certificates that came with the signature serve as possible links of the chain; being in
    // the file does not make them trusted.
    if (!store || !ctx || X509_STORE_CTX_init(ctx.get(), store.get(), signer, p7->d.sign->cert) != 1)
        return Fail("the trust store cannot be read");
    // Code-signing usage is checked above; the library has no purpose of that name.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
    // No time is set in the context, so the certificates' validity is judged by the current time.
    if (X509_verify_cert(ctx.get()) != 1)
        return Fail("the signer is not trusted");
    // Calls that succeed can leave entries in the error queue too.
    ERR_clear_error();
    return {TCodeSignatureResult::Verified, QStringLiteral("verified")};
}
