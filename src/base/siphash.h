#pragma once
// SipHash with 1 compression and 3 finalization rounds, the hash behind rulebook fingerprints.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pm {

// Incremental SipHash-c-d over bytes; `finish` may be called once.
template <int C, int D>
class SipHasher {
 public:
  SipHasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept
      : v0_(k0 ^ 0x736f6d6570736575ULL),
        v1_(k1 ^ 0x646f72616e646f6dULL),
        v2_(k0 ^ 0x6c7967656e657261ULL),
        v3_(k1 ^ 0x7465646279746573ULL) {}

  void update(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    for (; n != 0 && (length_ & 7) != 0; --n) push(*p++);
    // Whole words straight from the text: a rulebook's fingerprint covers up to 128 KiB.
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t m;
      std::memcpy(&m, p, sizeof m);
      if constexpr (std::endian::native == std::endian::big) m = std::byteswap(m);
      compress(m);
      length_ += 8;
    }
    for (; n != 0; --n) push(*p++);
  }

  [[nodiscard]] std::uint64_t finish() noexcept {
    compress(tail_ | (static_cast<std::uint64_t>(length_ & 0xFF) << 56));
    v2_ ^= 0xFF;
    for (int i = 0; i < D; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static constexpr std::uint64_t rotl(std::uint64_t x, int b) noexcept {
    return (x << b) | (x >> (64 - b));
  }
  void round() noexcept {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
  void push(unsigned char b) noexcept {
    tail_ |= static_cast<std::uint64_t>(b) << (8 * (length_ & 7));
    ++length_;
    if ((length_ & 7) == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
  void compress(std::uint64_t m) noexcept {
    v3_ ^= m;
    for (int i = 0; i < C; ++i) round();
    v0_ ^= m;
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

using SipHasher13 = SipHasher<1, 3>;

// SipHash-1-3 with both keys zero over `text` followed by one 0xFF byte: the fingerprint of a
// rulebook text, and the hash of a folder path in observations.
[[nodiscard]] inline std::uint64_t text_hash(std::string_view text) noexcept {
  SipHasher13 h;
  h.update(text);
  h.update("\xFF");
  return h.finish();
}

}  // namespace pm
