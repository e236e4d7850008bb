/*
 * Prepares and reads the bytes exchanged with the analytics service: compressing and signing
 * bodies, making event ids and reading the init answer. The functions share no state, so they can
 * be called from different threads. A body is compressed first and signed after, as the signature
 * is over the bytes sent.
 */
#include "platform/analytics/ga_wire.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

namespace rr::platform {

std::string hmacSha256Base64(std::string_view key, std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
         mac.data(), &macLen);
    // Base64 turns each started group of 3 bytes into 4 characters: the 32 bytes of SHA-256 give 4
    // * 11 = 44. The NUL that EVP_EncodeBlock adds lands on the string's own terminator.
    std::string out(4 * ((macLen + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac.data(), int(macLen));
    out.resize(size_t(n));
    return out;
}

namespace {
// windowBits 15 + 16 makes zlib write and read the gzip wrapper instead of the zlib one.
constexpr int kGzipWindow = 15 + 16;
}  // namespace

std::string gzipBytes(std::string_view bytes) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: cannot start a gzip stream");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream; the string is cut to the real length afterwards.
    std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib: gzip did not finish");
    return out;
}

std::string randomUuid() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), int(b.size())) != 1) throw std::runtime_error("no random bytes for an event id");
    // These two bytes carry the UUID's version and variant: 0xff becomes 0x4f in the first and
    // 0xbf in the second.
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += fmt::format("{:02x}", b[i]);
    }
    return s;
}

namespace {
constexpr uint64_t kLastServerTime = 253402300799;  // 9999-12-31 23:59:59 UTC
}  // namespace

std::optional<InitAnswer> readInitAnswer(std::string_view body, int64_t deviceNow) {
    // Parsing without exceptions turns broken text into a discarded value, which is no object and
    // gives nullopt.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    InitAnswer a;
    // A time outside the years 1970 to 9999 is no clock's: the device's time stands.
    if (auto ts = j.find("server_ts"); ts != j.end() && ts->is_number_unsigned() && ts->get<uint64_t>() <= kLastServerTime)
        a.serverOffset = int64_t(ts->get<uint64_t>()) - deviceNow;
    // A value that is not a boolean, such as the string "false", leaves collection on.
    if (auto on = j.find("enabled"); on != j.end() && on->is_boolean()) a.enabled = on->get<bool>();
    return a;
}

}  // namespace rr::platform
