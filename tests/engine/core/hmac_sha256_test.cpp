#include "engine/core/hmac_sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/result.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

std::string Hex(const uint8_t* bytes, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < length; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

std::string Sha256Hex(const std::string& text) {
  uint8_t digest[32];
  Sha256(text.data(), uint32_t(text.size()), digest);
  return Hex(digest, 32);
}

std::string HmacHex(const std::string& key, const std::string& message, uint32_t length = 32) {
  uint8_t digest[32] = {};
  EXPECT_EQ(HmacSha256(key.data(), uint32_t(key.size()), message.data(), uint32_t(message.size()),
                       digest, length),
            c_iResultOk);
  return Hex(digest, length);
}

}  // namespace

TEST(Sha256, PublishedDigestsAroundThePaddingBoundaries) {
  struct Case { std::string sText; const char* pDigest; };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.sText), c.pDigest) << c.sText.size();
}

TEST(Sha256, PiecewiseUpdatesMatchOneShot) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + 7);
  const uint32_t pieces[] = {1, 3, 55, 63, 64, 65, 128};
  for (uint32_t total : {0u, 1u, 63u, 64u, 65u, 200u, 300u}) {
    uint8_t expected[32];
    Sha256(data.data(), total, expected);
    for (uint32_t piece : pieces) {
      Sha256State state;
      Sha256Init(state);
      for (uint32_t at = 0; at < total; at += piece)
        Sha256Update(state, data.data() + at, std::min(piece, total - at));
      uint8_t digest[32];
      Sha256Final(state, digest);
      EXPECT_EQ(Hex(digest, 32), Hex(expected, 32)) << total << " in pieces of " << piece;
    }
  }
}

TEST(HmacSha256, Rfc4231Vectors) {
  struct Case { std::string sKey; std::string sMessage; uint32_t uiLength; const char* pDigest; };
  const std::string key131(131, '\xaa');
  std::string key25;
  for (int i = 1; i <= 25; ++i) key25 += char(i);
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", 32,
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", 32,
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), 32,
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {key25, std::string(50, '\xcd'), 32,
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(20, '\x0c'), "Test With Truncation", 16, "a3b6167473100ee06e0c796c2955552b"},
      {key131, "Test Using Larger Than Block-Size Key - Hash Key First", 32,
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {key131,
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be hashed before being used by the HMAC algorithm.",
       32, "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {"", "", 32, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      {"key", "The quick brown fox jumps over the lazy dog", 32,
       "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HmacHex(c.sKey, c.sMessage, c.uiLength), c.pDigest) << c.sMessage;
}

TEST(HmacSha256, KeysLongerThanABlockAreHashedFirst) {
  std::string key64;
  for (int i = 0; i < 64; ++i) key64 += char(i);
  const std::string key65 = key64 + char(64);
  EXPECT_EQ(HmacHex(key64, "msg"), "a5347accf12c5c3edf87ddb44e5b3a1c6957591c7092e527c2e63a5e48f8ebc5");
  EXPECT_EQ(HmacHex(key65, "msg"), "0b4330970a8c3347598324cd9a56100c0c95ad46a30ae4de0011a39cc6c31dfe");
  uint8_t hashed[32];
  Sha256(key65.data(), 65, hashed);
  EXPECT_EQ(HmacHex(std::string(reinterpret_cast<char*>(hashed), 32), "msg"), HmacHex(key65, "msg"));
}

TEST(HmacSha256, OutputLongerThanTheDigestIsRefused) {
  uint8_t out[40];
  std::fill(std::begin(out), std::end(out), 0xEE);
  EXPECT_EQ(HmacSha256("k", 1, "m", 1, out, 33), c_iResultFail);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
}
