// Compressed leaves grown one entry at a time: the size the leaf keeps as entries come in must
// be what encoding the page gives, and a leaf must refuse an entry exactly when the encoded
// page would not hold it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "xbase/CdxNode.h"

namespace xbase {
namespace {

struct Entry {
  std::string key;  // key_length bytes
  uint32_t recno;
};

struct GrowCase {
  const char* name;
  int key_length;
  uint8_t pad;
  std::function<std::vector<Entry>(int key_length, uint8_t pad, std::mt19937& rng)> entries;
};

std::string padded(std::string s, int key_length, uint8_t pad) {
  s.resize(static_cast<size_t>(key_length), static_cast<char>(pad));
  return s;
}

std::string random_text(std::mt19937& rng, int max_len, const char* letters) {
  std::string s;
  const size_t nl = std::strlen(letters);
  int n = static_cast<int>(rng() % static_cast<unsigned>(max_len + 1));
  for (int i = 0; i < n; ++i) s.push_back(letters[rng() % nl]);
  return s;
}

int free_bytes(const uint8_t* page) { return page[12] | (page[13] << 8); }

// Inserts every entry at its sorted place in a random order, checking each insert against an
// encoding of the leaf it would give.
void grow(const GrowCase& c, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Entry> entries = c.entries(c.key_length, c.pad, rng);
  std::shuffle(entries.begin(), entries.end(), rng);
  CdxNode leaf;
  leaf.attributes = 3;
  leaf.key_length = c.key_length;
  int taken = 0;
  int refused = 0;
  for (const Entry& e : entries) {
    ASSERT_EQ(e.key.size(), static_cast<size_t>(c.key_length));
    size_t pos = 0;
    while (pos < leaf.size() && (std::memcmp(leaf.key(pos), e.key.data(), e.key.size()) < 0 ||
                                 (std::memcmp(leaf.key(pos), e.key.data(), e.key.size()) == 0 &&
                                  leaf.recnos[pos] < e.recno)))
      ++pos;
    CdxNode expected = leaf;
    expected.keys.insert(pos * e.key.size(), e.key);
    expected.recnos.insert(expected.recnos.begin() + static_cast<std::ptrdiff_t>(pos), e.recno);
    expected.stored = -1;  // changed behind its back: measured afresh
    uint8_t page[kCdxPageSize];
    const bool fits = expected.encode(c.pad, page);
    const bool taken_now =
        leaf.insert_fitting(pos, reinterpret_cast<const uint8_t*>(e.key.data()), e.recno, c.pad);
    ASSERT_EQ(taken_now, fits) << c.name << ": entry " << taken + refused << " recno " << e.recno;
    ASSERT_EQ(expected.fits(c.pad), fits) << c.name;
    if (!taken_now) {
      ++refused;
      continue;
    }
    ++taken;
    ASSERT_EQ(leaf.keys, expected.keys);
    ASSERT_EQ(leaf.recnos, expected.recnos);
    ASSERT_EQ(leaf.leaf_bytes(c.pad), kCdxLeafSpace - free_bytes(page)) << c.name;
    // The same size measured afresh, as after reading the page back.
    CdxNode read;
    ASSERT_TRUE(CdxNode::decode(page, c.key_length, c.pad, read).ok());
    ASSERT_EQ(read.keys, leaf.keys) << c.name;
    ASSERT_EQ(read.recnos, leaf.recnos) << c.name;
    ASSERT_EQ(read.leaf_bytes(c.pad), leaf.leaf_bytes(c.pad)) << c.name;
  }
  // Each case fills its leaf: what was refused was refused for want of room.
  EXPECT_GT(taken, 1) << c.name;
  EXPECT_GT(refused, 0) << c.name;
}

class CdxLeafGrowth : public ::testing::TestWithParam<GrowCase> {};

TEST_P(CdxLeafGrowth, SizeKeptMatchesTheEncodedPage) {
  for (uint32_t seed = 1; seed <= 20; ++seed) grow(GetParam(), seed);
}

std::vector<Entry> distinct(int kl, uint8_t pad, std::mt19937& rng) {
  std::vector<Entry> v;
  for (uint32_t r = 1; r <= 120; ++r)
    v.push_back({padded(random_text(rng, kl, "abcdefghijklmnopqrstuvwxyz"), kl, pad), r});
  return v;
}

// Few letters: long shared beginnings, runs of equal keys, and keys that are nothing but pad.
std::vector<Entry> crowded(int kl, uint8_t pad, std::mt19937& rng) {
  std::vector<Entry> v;
  for (uint32_t r = 1; r <= 300; ++r)
    v.push_back({padded(random_text(rng, kl, "ab "), kl, pad), r});
  return v;
}

std::vector<Entry> equal_keys(int kl, uint8_t pad, std::mt19937& rng) {
  std::vector<Entry> v;
  const std::string k = padded("SAME", kl, pad);
  for (uint32_t r = 1; r <= 300; ++r) v.push_back({k, r * static_cast<uint32_t>(1 + rng() % 3)});
  return v;
}

// Record numbers on both sides of each width the descriptors can have, so that one entry
// widens every descriptor of the page.
std::vector<Entry> widening_recnos(int kl, uint8_t pad, std::mt19937& rng) {
  std::vector<Entry> v;
  const uint32_t edges[] = {255,     256,     4095,     4096,     65535,      65536,
                            1048575, 1048576, 16777215, 16777216, 0xFFFFFFFEu};
  for (uint32_t e : edges) {
    for (uint32_t d = 0; d < 6; ++d) {
      uint32_t r = e - 3 + d;
      v.push_back({padded(random_text(rng, kl / 2, "xyz"), kl, pad), r});
    }
  }
  for (uint32_t r = 1; r <= 60; ++r) v.push_back({padded(random_text(rng, kl, "xyz"), kl, pad), r});
  return v;
}

// Binary keys (numbers, dates): pad 0, and zero bytes inside the key as well.
std::vector<Entry> binary(int kl, uint8_t pad, std::mt19937& rng) {
  std::vector<Entry> v;
  for (uint32_t r = 1; r <= 200; ++r) {
    std::string k(static_cast<size_t>(kl), static_cast<char>(pad));
    for (int i = 0; i < kl; ++i)
      if (rng() % 2) k[static_cast<size_t>(i)] = static_cast<char>(rng() % 3);
    v.push_back({k, r});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, CdxLeafGrowth,
    ::testing::Values(GrowCase{"distinct", 10, ' ', distinct},
                      GrowCase{"distinct_long", 120, ' ', distinct},
                      GrowCase{"crowded", 12, ' ', crowded},
                      GrowCase{"equal_keys", 20, ' ', equal_keys},
                      GrowCase{"widening_recnos", 8, ' ', widening_recnos},
                      GrowCase{"widening_recnos_wide_key", 240, ' ', widening_recnos},
                      GrowCase{"binary", 8, 0, binary}),
    [](const ::testing::TestParamInfo<GrowCase>& i) { return std::string(i.param.name); });

TEST(CdxLeafFill, FillsToTheLastByteAndNoFurther) {
  // Key length 10, record numbers below 256: two bytes a descriptor. Forty full keys that
  // share no first byte take 40 * (10 + 2) = 480 bytes; repeats of the last key only their
  // descriptors.
  CdxNode leaf;
  leaf.attributes = 3;
  leaf.key_length = 10;
  auto put = [&](const std::string& k, uint32_t r) {
    return leaf.insert_fitting(leaf.size(), reinterpret_cast<const uint8_t*>(k.data()), r, ' ');
  };
  std::string last;
  for (uint32_t r = 1; r <= 40; ++r) {
    last = std::string(1, static_cast<char>('A' + r)) + "123456789";
    ASSERT_TRUE(put(last, r));
  }
  for (uint32_t r = 41; r <= 43; ++r) ASSERT_TRUE(put(last, r));
  EXPECT_EQ(leaf.leaf_bytes(' '), kCdxLeafSpace - 2);
  // Record number 256 would widen all 44 descriptors to three bytes.
  EXPECT_FALSE(put(last, 256));
  EXPECT_TRUE(put(last, 44));
  EXPECT_EQ(leaf.leaf_bytes(' '), kCdxLeafSpace);
  uint8_t page[kCdxPageSize];
  ASSERT_TRUE(leaf.encode(' ', page));
  EXPECT_EQ(free_bytes(page), 0);
  EXPECT_FALSE(put(last, 45));
  EXPECT_EQ(leaf.size(), 44u);
}

}  // namespace
}  // namespace xbase
