// String helpers, the Base64 variant, folder creation and the LZRW1-KH block and chunked stream.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "StorTestSupport.h"
#include "VyxStorCommon.h"

namespace {

using Bytes = std::vector<Byte>;

// Packs one block into a buffer of full size, then cuts it to the length the encoder returns. The
// length travels as a 16-bit Word, so In may hold at most 65535 bytes.
Bytes Compress(const Bytes& In) {
  Bytes out(VyxLZRWBufferSize);
  Word n = VyxLZRWCompress(In.data(), out.data(), Word(In.size()));
  out.resize(n);
  return out;
}

// Inverse of Compress for a good block; for a damaged one the decoder's EReadError passes through
// to the caller.
Bytes Decompress(const Bytes& Block) {
  Bytes out(VyxLZRWBufferSize);
  Word n = VyxLZRWDecompress(Block.data(), out.data(), Word(Block.size()));
  out.resize(n);
  return out;
}

// Returns the complete stream image: a 4-byte total, then for each chunk a 4-byte length and its
// block.
Bytes Chunked(const Bytes& In) {
  TMemoryStream src, dst;
  // An empty vector may hand out a null pointer, so nothing is written for it.
  if (!In.empty()) src.WriteBuffer(In.data(), Int64(In.size()));
  // The write left the position at the end; without this the compressor would find nothing to
  // read.
  src.SetPosition(0);
  VyxStorSaveCompressedStream(&src, &dst, Integer(In.size()));
  const Byte* p = static_cast<const Byte*>(dst.Memory());
  return Bytes(p, p + dst.Size());
}

// Returns what the loader wrote for a stream image, which the tests also use with short and
// damaged images.
Bytes Unchunked(const Bytes& In) {
  TMemoryStream src, dst;
  if (!In.empty()) src.WriteBuffer(In.data(), Int64(In.size()));
  src.SetPosition(0);
  VyxStorLoadCompressedStream(&src, &dst);
  const Byte* p = static_cast<const Byte*>(dst.Memory());
  return Bytes(p, p + dst.Size());
}

// Reads four bytes with the lowest first, so 04 01 00 00 gives 260. At + 3 must lie inside B.
// Widening before the shift keeps the top byte out of a signed int.
uint32_t Le32(const Bytes& B, size_t At) {
  return uint32_t(B[At]) | uint32_t(B[At + 1]) << 8 | uint32_t(B[At + 2]) << 16 | uint32_t(B[At + 3]) << 24;
}

// The same seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(size_t N, unsigned Seed) {
  std::mt19937 g(Seed);
  Bytes b(N);
  for (auto& x : b) x = Byte(g());
  return b;
}

// Text-like data with repeats at all distances, for copies of every length.
Bytes MixedBytes(size_t N, unsigned Seed) {
  std::mt19937 g(Seed);
  const char* words[] = {"vault ", "section ", "key ", "value ", "<tag>", "\r\n", "0123", "         "};
  Bytes b;
  while (b.size() < N) {
    // Of the ten values, 0 to 7 pick a word, 8 adds a run of up to 39 equal bytes and 9 adds a
    // single random byte.
    unsigned r = g() % 10;
    if (r < 8) {
      for (const char* c = words[r]; *c; ++c) b.push_back(Byte(*c));
    } else if (r == 8) {
      b.insert(b.end(), size_t(g() % 40), Byte(g()));
    } else {
      b.push_back(Byte(g()));
    }
  }
  // The last piece may run past N, so the surplus is cut off.
  b.resize(N);
  return b;
}

}  // namespace

TEST(StorCommon, StringHelpers) {
  String s = "a.b.c";
  // The change is made in place and the result counts it: two dots, so 2.
  EXPECT_EQ(ReplaceChar(s, '.', '/'), 2);
  EXPECT_EQ(s, "a/b/c");
  EXPECT_EQ(DelChar("x-y-z-", '-'), "xyz");
  const TSysCharSet blank{' '};
  // Words and positions both count from 1, and neighbouring blanks do not make empty words: in
  // this text ab starts at 2 and cd at 6.
  EXPECT_EQ(WordPosition(2, " ab  cd", blank), 6);
  EXPECT_EQ(ExtractWord(2, " ab  cd", blank), "cd");
  EXPECT_EQ(WordPosition(1, " ab  cd", blank), 2);
  // Position 0 and an empty string are the answers for a word that does not exist.
  EXPECT_EQ(WordPosition(3, " ab  cd", blank), 0);
  EXPECT_EQ(ExtractWord(3, " ab  cd", blank), "");
  EXPECT_EQ(WordPosition(1, "   ", blank), 0);
  EXPECT_EQ(ExtractWord(1, "one,two", TSysCharSet{','}), "one");
}

TEST(StorCommon, CreateDirsMakesEachLevel) {
  TStorTempDir tmp;
  String deep = tmp.Path() + "/A/B/C";
  // C cannot exist before A and B do, so one call has to work down the path.
  CreateDirs(deep);
  EXPECT_TRUE(DirectoryExists(tmp.Path() + "/A"));
  EXPECT_TRUE(DirectoryExists(deep));
  CreateDirs(deep + "/");  // existing folders are passed over
  CreateDirs("/proc/forbidden/x");  // a folder that cannot be made raises nothing
  EXPECT_FALSE(DirectoryExists("/proc/forbidden"));
}

TEST(StorCommon, Base64Vectors) {
  // Empty text is encoded as A=== where usual Base64 would give nothing, so an encoded value is
  // never empty. The other rows follow the usual padding: one byte left over ends in two equals
  // signs, two bytes in one.
  struct Case {
    String Plain, Encoded;
  } cases[] = {{"", "A==="}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
               {String("\0\xFF\x10", 3), "AP8Q"}, {"Vyx vault", "Vnl4IHZhdWx0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoded);
    EXPECT_EQ(Base64Encode(c.Plain), c.Encoded);
    EXPECT_EQ(Base64Decode(c.Encoded), c.Plain);
    String strict;
    EXPECT_TRUE(VyxStorTryBase64Decode(c.Encoded, strict));
    EXPECT_EQ(strict, c.Plain);
  }
  // Outside the alphabet a character counts as 61 in the lenient form; the strict form refuses it.
  EXPECT_EQ(Base64Decode("YW*j"), Base64Decode("YW9j"));
  String out;
  // The digit 9 has index 61 in the alphabet (26 + 26 + 9), which explains the equality above; the
  // strict form refuses the same text.
  EXPECT_FALSE(VyxStorTryBase64Decode("YW*j", out));
  // Padding is refused before the end of a group as well.
  EXPECT_FALSE(VyxStorTryBase64Decode("Y=Jj", out));
  // The length must be a multiple of four and not zero; empty input is an error because A===
  // already stands for empty text.
  for (const char* bad : {"", "abc", "abcde", "A=="}) {
    SCOPED_TRACE(bad);
    try {
      Base64Decode(bad);
      ADD_FAILURE() << "no exception";
    } catch (Exception& E) {
      EXPECT_EQ(E.Message(), "Base64ToStr: illegal input length!");
    }
    EXPECT_FALSE(VyxStorTryBase64Decode(bad, out));
  }
}

TEST(StorCommon, HexText) {
  // The length is passed separately because the data begins with a NUL. Output uses upper-case
  // digits, while reading below accepts both cases.
  EXPECT_EQ(VyxStorBinToHex("\x00\xAB\x7f", 3), "00AB7F");
  String b;
  EXPECT_TRUE(VyxStorHexToBin("00ab7F", b));
  EXPECT_EQ(b, String("\x00\xAB\x7F", 3));
  // One digit is only half a byte, and G is no hex digit; both are refused.
  EXPECT_FALSE(VyxStorHexToBin("0", b));
  EXPECT_FALSE(VyxStorHexToBin("0G", b));
}

TEST(StorLZRW, GoldenBlocks) {
  // The first byte tells a stored block (0x80) from a packed one (0x40). A packed block goes on
  // with a 16-bit control word, high byte first, whose bits from the top mark items that are
  // copies or runs instead of literals. In the copy row 0x10 0x00 sets the fourth bit: a, b, c are
  // literals, then 00 33 means distance 3 and length 3 + 3 = 6.
  struct Case {
    const char* Id;
    // In the run row distance 0 marks a run, and its length is held less 16: 0x54 is 84, and 84 +
    // 16 gives the 100 bytes, followed by the byte to repeat.
    Bytes In, Out;
  } cases[] = {
      {"empty", {}, {0x80}},
      {"run of 100", Bytes(100, 'x'), {0x40, 0x80, 0x00, 0x00, 0x00, 0x54, 'x'}},
      {"copy", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}, {0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(Compress(c.In), c.Out);
    EXPECT_EQ(Decompress(c.Out), c.In);
  }
  // The values go up to 16 * 13 = 208 without repeating, so packing would only add control words.
  // The block is stored instead: one marker and 17 bytes make 18.
  Bytes distinct(17);
  for (int i = 0; i < 17; ++i) distinct[size_t(i)] = Byte(i * 13);
  Bytes stored = Compress(distinct);
  ASSERT_EQ(stored.size(), 18u);
  EXPECT_EQ(stored[0], 0x80);
  EXPECT_TRUE(std::equal(distinct.begin(), distinct.end(), stored.begin() + 1));
}

TEST(StorLZRW, ControlWordsEverySixteenItems) {
  // 20 literals then a run: the second control word stands right before items 17 to 21.
  Bytes in;
  for (int i = 0; i < 20; ++i) in.push_back(Byte('A' + i));
  in.insert(in.end(), 40, 'z');
  Bytes out = Compress(in);
  // The marker and first control word take 3 bytes, then come 16 literals, a control word of 2,
  // four literals and a run of 4: 29 in all.
  ASSERT_EQ(out.size(), 3u + 16 + 2 + 4 + 4);
  // Sixteen clear bits mean sixteen literals.
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(out[2], 0x00);
  // Offset 19 is 3 + 16, where the second control word begins. Its bits are used from the top, so
  // the fifth item is 0x08.
  EXPECT_EQ(out[19], 0x08);  // items 17..21: four literals, then the run
  EXPECT_EQ(out[20], 0x00);
  EXPECT_EQ(Decompress(out), in);
}

TEST(StorLZRW, RoundTrips) {
  // The sizes sit on edges of the format: a run's length is held less 16, which makes 15 and 16
  // neighbours on either side, and 32767 is the most that one chunk takes.
  std::vector<std::pair<String, Bytes>> cases = {
      {"one byte", {7}},
      {"three bytes", {1, 2, 3}},
      {"run of 15", Bytes(15, 9)},
      {"run of 16", Bytes(16, 9)},
      {"run of 4095", Bytes(4095, 0)},
      {"run of 4096", Bytes(4096, 0)},
      {"zeros 32767", Bytes(32767, 0)},
      {"random 32767", RandomBytes(32767, 1)},
      {"mixed 32767", MixedBytes(32767, 2)},
  };
  Bytes far = RandomBytes(4095, 3);
  far.insert(far.end(), far.begin(), far.begin() + 18);  // a copy at the longest distance
  cases.push_back({"distance 4095", far});
  for (auto& [id, in] : cases) {
    SCOPED_TRACE(id);
    Bytes block = Compress(in);
    // Input that does not shrink is stored, so the marker byte is the most a block may add.
    EXPECT_LE(block.size(), in.size() + 1);
    EXPECT_EQ(Decompress(block), in);
  }
}

// A random lead-in, then Tail bytes repeating with the given period: copies at every short distance
// (overlapping ones below 8) and every length, at the start of a block and right at its end.
Bytes PeriodicTail(int Period, int Tail, int Lead) {
  Bytes v;
  // A fixed generator in plain 32-bit arithmetic gives the same lead-in everywhere; bits 16 to 23
  // are taken because its low bits repeat quickly.
  uint32_t s = 77;
  for (int i = 0; i < Lead; ++i) {
    s = s * 1103515245u + 12345u;
    v.push_back(Byte(s >> 16));
  }
  Bytes seed;
  // 7 and 26 share no factor, so the letters of one period differ up to 26 of them, and a period
  // of 20 holds no shorter one.
  for (int i = 0; i < Period; ++i) seed.push_back(Byte('a' + (i * 7) % 26));
  for (int i = 0; i < Tail; ++i) v.push_back(seed[size_t(i % Period)]);
  return v;
}

TEST(StorLZRW, ShortDistancesAndBlockEndsRoundTrip) {
  // The encoder's output is part of the format stored files hold: these blocks must stay byte for
  // byte what they were (total size and FNV-1a hash of all of them).
  uint64_t hash = 1469598103934665603ull;
  size_t total = 0;
  // Lead 0 puts the pattern at the start of the block; the other lead leaves exactly 60 bytes, so
  // the tail of 60 ends on the block's limit.
  for (int lead : {0, VyxLZRWMaxSource - 60})
    for (int period = 1; period <= 20; ++period)
      for (int tail : {3, 11, 19, 23, 40, 60}) {
        SCOPED_TRACE("lead " + std::to_string(lead) + " period " + std::to_string(period) + " tail " +
                     std::to_string(tail));
        Bytes in = PeriodicTail(period, tail, lead);
        Bytes block = Compress(in);
        total += block.size();
        // The product is meant to wrap at 64 bits; xor before multiply is what makes this FNV-1a.
        for (Byte b : block) hash = (hash ^ b) * 1099511628211ull;
        ASSERT_EQ(Decompress(block), in);
      }
  // The sums cover 2 * 20 * 6 = 240 blocks. An encoder that picks other matches may still
  // round-trip, but it fails here.
  EXPECT_EQ(total, 3929767u);
  EXPECT_EQ(hash, 1451162594198286963ull);
}

TEST(StorLZRW, ChunkedStream) {
  // No data gives a zero total with no chunk after it.
  EXPECT_EQ(Chunked({}), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(Unchunked({0, 0, 0, 0}).empty());
  EXPECT_TRUE(Unchunked({}).empty());
  // A stream too short to hold the 4-byte total loads as empty instead of raising.
  EXPECT_TRUE(Unchunked({5, 0}).empty());

  Bytes one = Chunked(Bytes(32767, 'q'));
  // The total counts what follows it, and the chunk length counts its block, hence size less 4 and
  // size less 8.
  EXPECT_EQ(Le32(one, 0), one.size() - 4);
  EXPECT_EQ(Le32(one, 4), one.size() - 8);

  Bytes src = Bytes(32767, 'q');
  // This byte makes 32768, one more than a chunk takes, and so forces a second chunk.
  src.push_back('!');
  Bytes two = Chunked(src);
  EXPECT_EQ(Le32(two, 0), two.size() - 4);
  // The second chunk holds the single byte as a stored block.
  EXPECT_EQ(Le32(two, two.size() - 6), 2u);
  // The last six bytes are that chunk: its length 2 in four bytes, the stored marker and the byte
  // itself.
  EXPECT_EQ(two[two.size() - 2], 0x80);
  EXPECT_EQ(two.back(), '!');
  EXPECT_EQ(Unchunked(two), src);

  // 65535 is 2 * 32767 + 1 and leaves a single byte for a third chunk; 65536 no longer fits in 16
  // bits.
  for (size_t n : {size_t(1), size_t(65535), size_t(65536), size_t(100000)}) {
    SCOPED_TRACE(n);
    Bytes data = MixedBytes(n, unsigned(n));
    EXPECT_EQ(Unchunked(Chunked(data)), data);
  }
}

TEST(StorLZRW, DamagedBlocksAreRejected) {
  // In "copy before start" the bytes 01 03 ask for distance 16 with nothing written yet; in "copy
  // beyond output" 00 20 asks for distance 2 after one literal. The row past the block limit has
  // nine runs of 4095 + 16 bytes, 36999 together, more than the 32767 of a full chunk.
  struct Case {
    const char* Id;
    // A control word must be followed by an item: the last two rows end right after one, the final
    // row after a complete group of sixteen literals.
    Bytes Block;
  } cases[] = {
      {"empty block", {}},
      {"stored too long", Bytes(32770, 0x80)},
      {"no control word", {0x40, 0x00}},
      {"copy before start", {0x40, 0x80, 0x00, 0x01, 0x03}},
      {"copy beyond output", {0x40, 0x40, 0x00, 'a', 0x00, 0x20}},
      {"copy cut off", {0x40, 0x80, 0x00, 0x05}},
      {"run cut off", {0x40, 0x80, 0x00, 0x00, 0x00, 0x10}},
      {"run past block limit", {0x40, 0xFF, 0x80, 0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1,
                                0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1,
                                0x00, 0x0F, 0xFF, 1, 0x00, 0x0F, 0xFF, 1}},
      {"second control word cut off", {0x40, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x80}},
      {"control word alone", {0x40, 0x00, 0x00}},
      {"trailing control word", {0x40, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    Bytes out(VyxLZRWBufferSize);
    EXPECT_THROW(VyxLZRWDecompress(c.Block.data(), out.data(), Word(c.Block.size())), EReadError);
  }
}

TEST(StorLZRW, DamagedStreamsAreRejected) {
  // 40000 bytes need two chunks, so a damaged first header leaves real data behind it.
  Bytes good = Chunked(MixedBytes(40000, 9));
  // Patches a copy at offset At without changing its length: offset 0 is the total, offset 4 the
  // first chunk's length.
  auto with = [&](size_t At, std::initializer_list<Byte> B) {
    Bytes r = good;
    std::copy(B.begin(), B.end(), r.begin() + long(At));
    return r;
  };
  struct Case {
    const char* Id;
    // A total of 0xFFFF lies beyond the data, since 40000 bytes pack into at most 40000 + 2
    // markers plus the length fields. A total of 8 ends inside the first chunk.
    Bytes Data;
  } cases[] = {
      {"total beyond data", with(0, {0xFF, 0xFF, 0x00, 0x00})},
      {"total short of chunks", with(0, {0x08, 0x00, 0x00, 0x00})},
      {"chunk length zero", with(4, {0, 0, 0, 0})},
      {"chunk length huge", with(4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"truncated", Bytes(good.begin(), good.end() - 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_THROW(Unchunked(c.Data), EReadError);
  }
  EXPECT_EQ(Unchunked(good), MixedBytes(40000, 9));
}

TEST(StorLZRW, RandomDamageNeverEscapesTheBuffers) {
  // Flipped bytes either decode to something or raise EReadError; the sanitizer build checks
  // that nothing is read or written out of bounds.
  Bytes block = Compress(MixedBytes(20000, 5));
  std::mt19937 g(11);
  for (int round = 0; round < 2000; ++round) {
    Bytes b = block;
    // Index 0 is spared, so the block keeps its marker and the damage falls on control words,
    // items and literals. Two flips can hit the same bit and cancel out.
    for (int k = 0; k < 4; ++k) b[1 + g() % (b.size() - 1)] ^= Byte(1u << (g() % 8));
    Bytes out(VyxLZRWBufferSize);
    try {
      VyxLZRWDecompress(b.data(), out.data(), Word(b.size()));
    } catch (EReadError&) {
    }
  }
}
