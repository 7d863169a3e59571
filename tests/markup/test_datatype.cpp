// The sorted map, the hash table of maps and the pointer stack.
#include <gtest/gtest.h>

#include <vector>

#include "VyxDataType.h"

namespace {

// Reads the keys by index, so the result shows both the map's order and any key held twice.
std::vector<String> Keys(const TVyxMap& M) {
  std::vector<String> R;
  for (Integer I = 0; I < M.Count(); ++I) R.push_back(M.Association(I)->Key());
  return R;
}

struct MapCase {
  const char* Name;
  std::vector<String> Added;
  std::vector<String> Expected;  // the keys by index afterwards
};

class MapAdd : public ::testing::TestWithParam<MapCase> {};

// The key is checked after each Add because adding a known key in other capitals respells it at
// once: "Color" and then "COLOR" leaves the one key "COLOR".
TEST_P(MapAdd, KeepsSortedUniqueKeysInTheLastSpelling) {
  TVyxMap M;
  for (const String& K : GetParam().Added) {
    TVyxAssociation* A = M.Add(K);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Key(), K);
  }
  EXPECT_EQ(Keys(M), GetParam().Expected);
}

// Order ignores case, so "Apple" comes before "banana". Respelling does not move a key. \xC9 and
// \xE9 count as the same letter in two cases, so folding reaches beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapAdd,
    ::testing::Values(
        MapCase{"capitals_respell", {"Color", "COLOR"}, {"COLOR"}},
        MapCase{"any_order", {"pear", "Apple", "fig", "banana"}, {"Apple", "banana", "fig", "pear"}},
        MapCase{"reverse", {"d", "c", "b", "a"}, {"a", "b", "c", "d"}},
        MapCase{"duplicates_between", {"b", "a", "c", "B", "A", "C"}, {"A", "B", "C"}},
        MapCase{"empty_key_first", {"x", "", "a"}, {"", "a", "x"}},
        MapCase{"code_page_letters", {"\xC9t\xE9", "\xE9T\xC9"}, {"\xE9T\xC9"}}),
    [](const auto& I) { return std::string(I.param.Name); });

// The same object comes back, so a pointer kept from the first Add still refers to the key after
// it is respelled.
TEST(Map, AddReturnsTheExistingAssociation) {
  TVyxMap M;
  TVyxAssociation* A = M.Add("mixedCase");
  EXPECT_EQ(M.Add("MIXEDCASE"), A);
  EXPECT_EQ(M.Count(), 1);
}

// On a miss, Index is the place where the key would have to go to keep the order: "e" comes after
// "b" and "d", so 2.
TEST(Map, FindGivesPositionOrInsertionPoint) {
  TVyxMap M;
  for (const char* K : {"b", "d", "f"}) M.Add(K);
  struct { const char* Key; bool Found; Integer Index; } Cases[] = {
      {"a", false, 0}, {"B", true, 0}, {"c", false, 1}, {"d", true, 1},
      {"e", false, 2}, {"F", true, 2}, {"g", false, 3}};
  for (const auto& C : Cases) {
    // Starts at -1, outside every expected result, to show that Find sets it on a miss as well.
    Integer Index = -1;
    EXPECT_EQ(M.Find(C.Key, Index), C.Found) << C.Key;
    EXPECT_EQ(Index, C.Index) << C.Key;
  }
  EXPECT_EQ(M.Items("D"), M.Association(1));
  EXPECT_EQ(M.Items("zz"), nullptr);
}

TEST(Map, EmptyMapFindsNothing) {
  TVyxMap M;
  Integer Index = -1;
  EXPECT_FALSE(M.Find("a", Index));
  EXPECT_EQ(Index, 0);
  EXPECT_EQ(M.Items(""), nullptr);
}

class HashTable : public ::testing::Test {
 protected:
  // The hook is static and so shared by all tables; clearing it keeps one test's table out of the
  // next.
  void TearDown() override { TVyxHashTable::SetFillRandHook(nullptr); }
};

TEST_F(HashTable, StoresUpperCaseAndFindsInAnyCase) {
  TVyxHashTable T(1000, TVyxAssociation::StaticClass());
  TVyxAssociation* A = T.Add("FontTbl");
  EXPECT_EQ(A->Key(), "FONTTBL");
  for (const char* K : {"fonttbl", "FONTTBL", "fOnTtBl", "FontTbl"}) EXPECT_EQ(T.Items(K), A) << K;
  EXPECT_EQ(T.Add("fonttbl"), A);
  // One letter less or more must miss, so the whole key counts, not a prefix.
  EXPECT_EQ(T.Items("fonttb"), nullptr);
  EXPECT_EQ(T.Items("fonttbls"), nullptr);
}

TEST_F(HashTable, EmptyKeyLandsInBucketZero) {
  TVyxHashTable T(1000, TVyxAssociation::StaticClass());
  EXPECT_EQ(T.Hash(""), 0u);
  TVyxAssociation* A = T.Add("");
  // The count is 1 here because bucket 0 is the highest in use.
  EXPECT_EQ(T.count(), 1);
  ASSERT_NE(T.Bucket(0), nullptr);
  EXPECT_EQ(T.Bucket(0)->Items(""), A);
  EXPECT_EQ(T.Items(""), A);
}

TEST_F(HashTable, CountIsHighestBucketPlusOne) {
  // A one-character key hashes without the table: '<' is (60 * 256 + 61) mod 701 = 700.
  TVyxHashTable T(701, TVyxAssociation::StaticClass());
  // The count is a bound for walking the buckets, not the number of keys: the single key below
  // raises it from 0 to 701.
  EXPECT_EQ(T.count(), 0);
  EXPECT_EQ(T.Hash("<"), 700u);
  T.Add("<");
  EXPECT_EQ(T.count(), 701);
  // Buckets without keys are null, so a walk up to the count has to test each one.
  for (Integer I = 0; I < 700; ++I) ASSERT_EQ(T.Bucket(I), nullptr) << I;
  EXPECT_NE(T.Items("<"), nullptr);
  T.Clear();
  EXPECT_EQ(T.count(), 0);
  EXPECT_EQ(T.Items("<"), nullptr);
}

TEST_F(HashTable, DefaultSubstitutionTableNeverHolds255) {
  // Repeated over twenty tables, since a single one could lack 255 by chance.
  for (int Run = 0; Run < 20; ++Run) {
    TVyxHashTable T(1000, TVyxAssociation::StaticClass());
    for (Byte B : T.Rand()) ASSERT_LT(B, 255);
  }
}

// Expected is the bucket, after the remainder by MaxSize.
struct HashCase {
  const char* Name;
  const char* Key;
  Integer MaxSize;
  Cardinal Expected;
};

class HashWithGivenTable : public ::testing::TestWithParam<HashCase> {
 protected:
  void TearDown() override { TVyxHashTable::SetFillRandHook(nullptr); }
};

// With FRand[i] = 254 - (i mod 255), worked by hand.
TEST_P(HashWithGivenTable, FollowsTheTwoLanes) {
  // Set before T is built so that T gets this table. The remainder by 255 makes entry 255 start
  // over at 254, so this table holds no 255 either.
  TVyxHashTable::SetFillRandHook([](TVyxHashTable::TRandTable& R) {
    for (int I = 0; I < 256; ++I) R[I] = static_cast<Byte>(254 - I % 255);
  });
  TVyxHashTable T(GetParam().MaxSize, TVyxAssociation::StaticClass());
  EXPECT_EQ(T.Hash(GetParam().Key), GetParam().Expected);
}

// The result is h1 * 256 + h2, at most 65535, so a size of 65536 shows it whole; with 1000, "AB"
// goes from 64510 to 510. Hash takes the key as given: "a" counts as 97, not as the 65 of "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, HashWithGivenTable,
    ::testing::Values(
        // 'A'=65, 'B'=66: h1 = R[65^66=3] = 251, h2 = R[66^66=0] = 254.
        HashCase{"two_chars", "AB", 65536, 251u * 256 + 254},
        HashCase{"two_chars_mod", "AB", 1000, (251u * 256 + 254) % 1000},
        // then 'C'=67: h1 = R[251^67=184] = 70, h2 = R[254^67=189] = 65.
        HashCase{"three_chars", "ABC", 65536, 70u * 256 + 65},
        // 255 and 0xFF: h1 = 255, h2 = 0; next 0xFF: h1 = R[0] = 254, h2 = R[255] = 254.
        HashCase{"high_bytes", "\xFF\xFF", 65536, 254u * 256 + 254},
        HashCase{"one_char", "a", 1000, (97u * 256 + 98) % 1000}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST(CustomStack, EdgeCases) {
  TVyxCustomStack S;
  int A = 1, B = 2, C = 3;
  EXPECT_TRUE(S.IsEmpty());
  EXPECT_EQ(S.Pop(), nullptr);
  EXPECT_EQ(S.Top(), nullptr);
  // Setting the top of an empty stack does nothing; it does not push.
  S.SetTop(&A);
  EXPECT_TRUE(S.IsEmpty());
  S.Push(&A);
  EXPECT_EQ(S.Pop(), &A);
  EXPECT_TRUE(S.IsEmpty());
  S.Push(&A);
  S.Push(&B);
  EXPECT_EQ(S.Top(), &B);
  // Replaces B without changing the depth, so C and then A come off.
  S.SetTop(&C);
  EXPECT_EQ(S.Pop(), &C);
  EXPECT_EQ(S.Pop(), &A);
  EXPECT_EQ(S.Pop(), nullptr);
  // A null pointer is a real entry. A null from Pop therefore does not prove that the stack is
  // empty; IsEmpty does.
  S.Push(nullptr);
  EXPECT_FALSE(S.IsEmpty());
  S.Push(&B);
  S.Clear();
  EXPECT_TRUE(S.IsEmpty());
}

}  // namespace
