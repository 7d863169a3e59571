/*
 * Maps RTF control words to fixed numbers through a hash table filled from one array on first use.
 * A lookup builds the table itself when it is absent, so no start-up call is needed, and one after
 * finalization builds it anew. The lock covers building and freeing; readers use only the atomic
 * pointer, so no lookup may be running during finalization.
 */
#include "VyxRTFLookupTable.h"

#include <atomic>
#include <mutex>

VYX_IMPLEMENT_CLASS(TVyxTerminalAssociation)
VYX_IMPLEMENT_CLASS(TVyxTerminalHashTable)

namespace {

const char* const ControlWords[] = {
#include "VyxRTFControlWords.inc"
};
constexpr Integer ControlWordCount = Integer(sizeof(ControlWords) / sizeof(ControlWords[0]));
// A code is 5 plus the word's position, so the list must hold 906 - 5 + 1 = 902 words.
static_assert(ControlWordCount == VyxRTFLastControlWordCode - VyxRTFFirstControlWordCode + 1);

std::mutex TableLock;
std::atomic<TVyxTerminalHashTable*> Table{nullptr};

}  // namespace

TVyxTerminalHashTable::TVyxTerminalHashTable(Integer MaxSize)
    : TVyxHashTable(MaxSize, TVyxTerminalAssociation::StaticClass()) {}

TVyxTerminalAssociation* TVyxTerminalHashTable::Add(const String& Word, Integer Code) {
  auto* A = static_cast<TVyxTerminalAssociation*>(TVyxHashTable::Add(Word));
  A->SetCode(Code);
  return A;
}

const char* const* VyxRTFControlWords(Integer& Count) {
  Count = ControlWordCount;
  return ControlWords;
}

void MakeRTFLookupTable() {
  if (Table.load(std::memory_order_acquire) != nullptr) return;
  std::lock_guard<std::mutex> Guard(TableLock);
  // Another thread may have built the table while this one waited for the lock.
  if (Table.load(std::memory_order_relaxed) != nullptr) return;
  auto* T = new TVyxTerminalHashTable(1000);
  for (Integer I = 0; I < ControlWordCount; ++I) T->Add(ControlWords[I], VyxRTFFirstControlWordCode + I);
  // Published only when full, so a reader without the lock finds every word.
  Table.store(T, std::memory_order_release);
}

Integer RTFLookup(const String& Word) {
  MakeRTFLookupTable();
  TVyxTerminalAssociation* A = Table.load(std::memory_order_acquire)->Items(Word);
  return A == nullptr ? -1 : A->Code();
}

void VyxRTFLookupTableFinalization() {
  std::lock_guard<std::mutex> Guard(TableLock);
  delete Table.exchange(nullptr);
}
