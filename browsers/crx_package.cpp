// CRX3 packages: the theme's files zipped with libzip, signed with OpenSSL.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

#include "browsers/browser_files.h"
#include "browsers/chromium_theme.h"
#include "core/error.h"
#include "files/file_io.h"
#include "graphics/pixels/byte_order.h"

namespace varnel::browsers::chromium {

namespace {

// Packs a list of named files into a signed CRX3 package in memory and looks after the RSA key
// that signs it. packCrx3 has zipArchive build the archive, derives the id from the key's public
// half, signs id and archive together, and puts the header in front. The key comes from
// SigningKey::loadOrCreate, which reads a PEM file or generates a key and saves it. Since the id
// is a hash of the public key, keeping the same key file keeps the same id from one package to the
// next. Failures are raised as errors, so no partial package is returned.
EVP_PKEY* pkey(void* key) { return static_cast<EVP_PKEY*>(key); }

// The package's format version, after its magic "Cr24".
constexpr quint32 kCrxFormatVersion = 3;
// The field numbers of the header's protocol buffer messages, as Chromium's
// crx3.proto names them.
constexpr int kHeaderRsaProof = 2;        // CrxFileHeader.sha256_with_rsa
constexpr int kHeaderSignedData = 10000;  // CrxFileHeader.signed_header_data
// Each message numbers its own fields: 2 here sits inside a proof, so it does not clash with the 2
// of kHeaderRsaProof.
constexpr int kProofPublicKey = 1;        // AsymmetricKeyProof.public_key
constexpr int kProofSignature = 2;        // AsymmetricKeyProof.signature
constexpr int kSignedDataCrxId = 1;       // SignedData.crx_id

// The time every file of the archive carries, so that the same picture gives
// the same package: 1 January 1980 (the earliest time a zip archive holds,
// 315532800 seconds after 1970) and a day, so that no time zone puts it before.
constexpr time_t kZipEpoch = 315532800;
// 315532800 + 86400 = 315619200, which is 2 January 1980 at 00:00 UTC.
constexpr time_t kArchiveFileTime = kZipEpoch + 24 * 60 * 60;

Message cannotMakeArchive(const std::string& why) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot make the theme's archive: %1"), {why}};
}
constexpr const char* kCannotMakeKey = VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot make a signing key for the theme");
constexpr const char* kCannotSign = VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot sign the theme");

// Protocol buffer encoding, as far as the CRX3 header needs it: length-
// delimited fields only.
QByteArray varint(quint64 n) {
    // Seven bits go into each byte, lowest first, and the high bit says that more follow. 300
    // becomes AC 02. The loop tests at its end so that 0 still gives one byte.
    QByteArray out;
    do {
        char b = char(n & 0x7f);
        n >>= 7;
        if (n) b = char(b | 0x80);
        out += b;
    } while (n);
    return out;
}

// The tag is the field number shifted by three bits, with wire type 2 (length-delimited) below it.
// Field 1 with 16 bytes of data gives 0A 10 and then the data; field 10000 has the tag 80002,
// written as 82 F1 04.
QByteArray field(int number, const QByteArray& data) {
    return varint(quint64(number) << 3 | 2) + varint(quint64(data.size())) + data;
}

// A 32-bit number as the package's header holds it: little-endian.
QByteArray uint32Bytes(quint32 v) {
    QByteArray out(4, '\0');
    put32(reinterpret_cast<std::uint8_t*>(out.data()), v);
    return out;
}

QByteArray zipArchive(const QList<QPair<QString, QByteArray>>& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) fail(cannotMakeArchive(zip_error_strerror(&error)));
    // A successful open hands one reference to the archive, and zip_close gives that one up. This
    // extra reference, released by `keep`, lets the finished bytes be read from the buffer after
    // the close.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) fail(cannotMakeArchive(zip_error_strerror(&error)));
    for (const auto& [name, data] : files) {
        // The last argument, 0, leaves ownership of the data with the caller: libzip reads it only
        // when the archive is closed, so `files` must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = s ? zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it still
            // has to be freed here.
            if (s) zip_source_free(s);
            // The text belongs to the archive, so it is copied before zip_discard frees it.
            const std::string why = zip_strerror(archive);
            zip_discard(archive);
            fail(cannotMakeArchive(why));
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), kArchiveFileTime, 0);
    }
    // The compressing and writing into the buffer happen here. A failed close leaves the archive
    // open, hence the discard.
    if (zip_close(archive) < 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        fail(cannotMakeArchive(why));
    }
    QByteArray bytes;
    // A failed open, a size of zero or a short read all leave `bytes` empty, which the check after
    // this block turns into an error.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(size);
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size) bytes.clear();
        }
        zip_source_close(buffer);
    }
    if (bytes.isEmpty()) fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot make the theme's archive"), {}});
    return bytes;
}

}  // namespace

SigningKey::SigningKey(void* key) : key_(key) {}
// The source is left with null, which EVP_PKEY_free ignores, so the key is freed once. A
// moved-from object can no longer sign.
SigningKey::SigningKey(SigningKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
SigningKey::~SigningKey() { EVP_PKEY_free(pkey(key_)); }

SigningKey SigningKey::loadOrCreate(const QString& pemPath) {
    const std::string shown = shownArg(pemPath);
    if (const std::optional<QByteArray> read = readBrowserFile(pemPath, BrowserFile::SigningKey)) {
        // A key others can read is no longer the user's alone: whoever read
        // it could sign packages the browser takes for Varnel's theme.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (QFile::permissions(pemPath) & others)
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg",
                                        "%1 can be read by others than its owner; make it private (chmod 600 "
                                        "\"%1\"), or move it away and Varnel makes a new key"),
                  {shown}});
        const QByteArray& pem = *read;
        // The BIO reads straight from `pem` without copying, so it is freed before `pem` goes out
        // of scope.
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
            EVP_PKEY_free(key);
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg",
                                        "%1 holds no RSA private key; move it away and Varnel makes a new one"),
                  {shown}});
        }
        return SigningKey(key);
    }
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    if (!key) fail({kCannotMakeKey, {}});
    // Owning the key from here on means that every failure below frees it; `key` stays usable as
    // long as `made` lives.
    SigningKey made(key);
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher given the PEM text is unencrypted, so loading it again needs no passphrase.
    if (!PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)) {
        BIO_free(bio);
        fail({kCannotMakeKey, {}});
    }
    char* data = nullptr;
    // `data` points into the BIO's own memory, so the BIO may be freed only after the file has
    // been written.
    const long size = BIO_get_mem_data(bio, &data);
    // Only the user may read the key: its folder is made for the user alone,
    // and the file is private from its first byte.
    QDir().mkpath(QFileInfo(pemPath).absolutePath());
    QFile::setPermissions(QFileInfo(pemPath).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    OutputRules privateFile;
    privateFile.newFileMode = 0600;
    privateFile.within = {fileLayerName(QFileInfo(pemPath).absolutePath())};  // not through a link out of it
    OutputFile out(fileLayerName(pemPath), privateFile);
    out.write(0, data, size_t(size));
    const bool written = out.commit();
    BIO_free(bio);
    if (!written) throw Error(msg::cannotCreateFile(shown), out.failure());
    // The next load refuses a file with any group or other permission, so this must stay
    // owner-only.
    QFile::setPermissions(pemPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return made;
}

QByteArray SigningKey::publicKey() const {
    // Given a null pointer, i2d_PUBKEY allocates the output itself; it is copied and then released
    // with OPENSSL_free.
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(pkey(key_), &der);
    if (size <= 0) fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot read the theme's signing key"), {}});
    QByteArray out(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return out;
}

QByteArray SigningKey::sign(const QByteArray& data) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    // The first EVP_DigestSign has no output buffer and only reports the largest signature size,
    // 256 bytes for a 2048-bit key. The second signs and sets the real length, to which the result
    // is cut.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey(key_)) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size())) != 1)
        fail({kCannotSign, {}});
    QByteArray signature(qsizetype(size), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) != 1)
        fail({kCannotSign, {}});
    signature.resize(qsizetype(size));
    return signature;
}

QByteArray packCrx3(const QList<QPair<QString, QByteArray>>& files, const SigningKey& key) {
    const QByteArray archive = zipArchive(files);
    const QByteArray publicKey = key.publicKey();
    // These are the same 16 bytes that extensionId spells as letters, so the two must be derived
    // alike.
    const QByteArray crxId = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(16);
    const QByteArray signedData = field(kSignedDataCrxId, crxId);
    // The length 16 takes in the literal's closing zero byte after its 15 characters, which is
    // part of the signed prefix. The signed data is 18 bytes here: tag, length and the 16-byte id.
    const QByteArray toSign =
        QByteArray("CRX3 SignedData", 16) + uint32Bytes(quint32(signedData.size())) + signedData + archive;
    const QByteArray proof = field(kProofPublicKey, publicKey) + field(kProofSignature, key.sign(toSign));
    const QByteArray header = field(kHeaderRsaProof, proof) + field(kHeaderSignedData, signedData);
    // The archive appended must be byte for byte the one signed above, so it is built once and
    // reused.
    return QByteArray("Cr24") + uint32Bytes(kCrxFormatVersion) + uint32Bytes(quint32(header.size())) + header + archive;
}

}  // namespace varnel::browsers::chromium
