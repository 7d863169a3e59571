/*
 * TStrings does its work through the virtual primitives Get, GetCount, Insert, Delete and Clear,
 * so a descendant that supplies those gets lookup, text, delimited and stream conversion from the
 * base. TStringList supplies them over a vector of string and object pairs and replaces several
 * base routines with versions that respect sorting, ownership and events. Bulk operations run
 * inside a counted update bracket, and the change events stay silent until the outermost bracket
 * closes. A sorted list relies on its lines being in CompareStrings order, because Find searches
 * by halves.
 */
#include "Classes_Strings.h"

#include <algorithm>
#include <memory>

#include "Classes_Streams.h"

VYX_IMPLEMENT_CLASS(TStrings)
VYX_IMPLEMENT_CLASS(TStringList)

static const char* const SListIndexError = "List index out of bounds (%d)";
static const char* const SSortedListError = "Operation not allowed on sorted list";
static const char* const SDuplicateString = "String list does not allow duplicates";
static const char* const SListCapacityError = "List capacity out of bounds (%d)";

namespace {
// Ends an update bracket however the block is left.
struct TUpdateGuard {
  TStrings* S;
  explicit TUpdateGuard(TStrings* AS) : S(AS) { S->BeginUpdate(); }
  ~TUpdateGuard() { S->EndUpdate(); }
  // A copy would run EndUpdate a second time for one BeginUpdate and close an outer bracket too
  // early.
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;
};
}  // namespace

// ---- TStrings ----

void TStrings::Error(const String& Msg, Integer Data) { throw EStringListError(Msg, {Data}); }

// The count before the insertion is the index of the new last line, so it has to be read before
// Insert runs.
Integer TStrings::Add(const String& S) {
  Integer result = GetCount();
  Insert(result, S);
  return result;
}

// The object goes to the index that Add reports, not to the end, since an override of Add may
// place the line elsewhere.
Integer TStrings::AddObject(const String& S, TObject* AObject) {
  Integer result = Add(S);
  PutObject(result, AObject);
  return result;
}

void TStrings::AddStrings(TStrings* Strings) {
  if (!Strings) return;
  TUpdateGuard g(this);
  // Counted up front so that adding a list to itself ends.
  const Integer n = Strings->GetCount();
  for (Integer i = 0; i < n; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TStrings*>(Source)) {
    // Assigning a list to itself must stop here, because Clear would empty the source before
    // AddStrings could read it.
    if (src == this) return;
    TUpdateGuard g(this);
    Clear();
    // The separators and the line break travel with the lines. Sorting and duplicate settings of a
    // TStringList are not copied, so a sorted target still arranges the incoming lines its own
    // way.
    FDelimiter = src->FDelimiter;
    FQuoteChar = src->FQuoteChar;
    FNameValueSeparator = src->FNameValueSeparator;
    FStrictDelimiter = src->FStrictDelimiter;
    FLineBreak = src->FLineBreak;
    AddStrings(src);
    return;
  }
  inherited::Assign(Source);
}

void TStrings::BeginUpdate() {
  // The hook runs while the count is still 0. TStringList::Changing fires at count 0, so
  // incrementing first would silence the event that opens the bracket.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // A surplus EndUpdate is ignored, which keeps the count from going negative and upsetting the
  // next bracket.
  if (FUpdateCount <= 0) return;
  // Lowered before the hook is called, so that Changed sees 0 and may fire.
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(Boolean) {}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// The first line and its object are held in locals because the first Put overwrites them. The
// bracket merges the four writes into one notification.
void TStrings::Exchange(Integer Index1, Integer Index2) {
  TUpdateGuard g(this);
  String s = Get(Index1);
  TObject* o = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s);
  PutObject(Index2, o);
}

// NewIndex is the position the line has afterwards. Moving 0 to 2 in A, B, C, D leaves B, C, D
// after the delete, and inserting at 2 gives B, C, A, D.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  TUpdateGuard g(this);
  String s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  // Checked before anything changes, so a bad index cannot lose the line.
  if (NewIndex < 0 || NewIndex >= GetCount()) Error(SListIndexError, NewIndex);
  // Taken out of its slot first, so that a list owning its objects does not free it.
  PutObject(CurIndex, nullptr);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
}

// Objects are not compared. The test uses the string operator rather than CompareStrings, so lines
// differing in case are unequal here even where IndexOf would match them.
Boolean TStrings::Equals(TStrings* Strings) const {
  if (!Strings) return false;
  const Integer n = GetCount();
  if (n != Strings->GetCount()) return false;
  for (Integer i = 0; i < n; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

Integer TStrings::IndexOf(const String& S) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

Integer TStrings::IndexOfName(const String& Name) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    const String s = Get(i);
    // The name ends at the first separator, so "a=b=c" is named "a". A line without a separator
    // has no name and is passed over, even when its whole text equals Name.
    size_t p = s.find(FNameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

// Passing null finds the first line that has no object.
Integer TStrings::IndexOfObject(TObject* AObject) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

namespace {
// The first N characters of Value as lines, split at CR LF, LF or CR.
void SplitLines(TStrings& Lines, const String& Value, size_t N) {
  Lines.Clear();
  size_t i = 0;
  while (i < N) {
    size_t e = Value.find_first_of("\r\n", i);
    // With no break left the search returns npos, which is larger than N, so this also makes the
    // last line run to the end.
    if (e > N) e = N;
    Lines.Add(Value.substr(i, e - i));
    i = e;
    // Testing CR and then LF takes CR LF as one break. LF followed by CR counts as two: "a\n\rb"
    // gives "a", an empty line and "b".
    if (i < N && Value[i] == '\r') ++i;
    if (i < N && Value[i] == '\n') ++i;
  }
}
}  // namespace

void TStrings::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
  TUpdateGuard g(this);
  Int64 size = Stream->GetSize() - Stream->GetPosition();
  String s;
  if (size > 0) {
    s.resize(size_t(size));
    // The buffer is sized for the rest of the stream and then cut to the number of bytes Read
    // delivered, so no filler bytes become part of a line.
    s.resize(size_t(Stream->Read(s.data(), size)));
  }
  SplitLines(*this, s, s.size());  // a file is read whole, a NUL kept inside its line
}

void TStrings::SaveToFile(const String& FileName) const {
  // The whole text is built before the file routine is called, so an exception from Get happens
  // before any writing starts.
  const String text = GetTextStr();
  VyxWriteFileAtomically(FileName, [&](TStream* Stream) { Stream->WriteString(text); });
}

void TStrings::SaveToStream(TStream* Stream) const { Stream->WriteString(GetTextStr()); }

// Replacement for descendants that have no in-place write. The object is fetched first because
// Delete removes its slot along with the line.
void TStrings::Put(Integer Index, const String& S) {
  TObject* o = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, o);
}

TObject* TStrings::GetObject(Integer) const { return nullptr; }

// The base has nowhere to keep objects, so AddObject and InsertObject on a descendant without its
// own PutObject store just the line.
void TStrings::PutObject(Integer, TObject*) {}

void TStrings::SetCapacity(Integer) {}

String TStrings::GetName(Integer Index) const {
  const String s = Get(Index);
  size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::GetValue(const String& Name) const {
  Integer i = IndexOfName(Name);
  if (i < 0) return String();
  const String s = Get(i);
  // IndexOfName matches lines that contain the separator, so the search succeeds here. The value
  // keeps later separators: "a=b=c" yields "b=c".
  return s.substr(s.find(FNameValueSeparator) + 1);
}

void TStrings::SetValue(const String& Name, const String& Value) {
  Integer i = IndexOfName(Name);
  if (!Value.empty()) {
    // The line is rebuilt with Name as passed in. Setting "key" to 2 on a case-insensitive list
    // holding "Key=1" leaves "key=2".
    String line = Name + FNameValueSeparator + Value;
    if (i < 0) Add(line);
    else Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::GetValueFromIndex(Integer Index) const {
  if (Index < 0) return String();
  const String s = Get(Index);
  size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
  if (!Value.empty()) {
    // The new line starts empty and so has no name; Put then turns it into the separator followed
    // by Value, such as "=x".
    if (Index < 0) Index = Add(String());
    Put(Index, GetName(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

String TStrings::GetTextStr() const {
  const Integer n = GetCount();
  String r;
  for (Integer i = 0; i < n; ++i) {
    r += Get(i);
    // The last line gets its break too. That makes a list with one empty line differ from an empty
    // list, whose text is empty.
    r += FLineBreak;
  }
  return r;
}

void TStrings::SetTextStr(const String& Value) {
  TUpdateGuard g(this);
  SplitLines(*this, Value, std::min(Value.size(), Value.find('\0')));  // the text ends at a NUL
}

String TStrings::GetDelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) { SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter); }

String TStrings::GetCommaText() const { return JoinDelimited(',', '"', false); }

void TStrings::SetCommaText(const String& Value) { SplitDelimited(Value, ',', '"', false); }

String TStrings::JoinDelimited(Char Delim, Char Quote, Boolean Strict) const {
  const Integer n = GetCount();
  // Without the pair of quotes a single empty line would join to the same text as an empty list,
  // and reading it back would lose the line.
  if (n == 1 && Get(0).empty()) return String(2, Quote);
  String r;
  for (Integer i = 0; i < n; ++i) {
    const String s = Get(i);
    bool quote = false;
    for (Char c : s) {
      // The cast to Byte keeps characters above 127 from comparing as negative numbers and being
      // quoted as control characters.
      if (c == Quote || c == Delim || (!Strict && Byte(c) <= ' ')) {
        quote = true;
        break;
      }
    }
    if (i > 0) r += Delim;
    r += quote ? AnsiQuotedStr(s, Quote) : s;
  }
  return r;
}

void TStrings::SplitDelimited(const String& Value, Char Delim, Char Quote, Boolean Strict) {
  TUpdateGuard g(this);
  Clear();
  // The text ends at a NUL, as it does for the character loop this follows; a NUL is neither a
  // blank nor part of an item, so reading on past it would never move.
  const size_t n = std::min(Value.size(), Value.find('\0'));
  auto blank = [&](size_t k) { return !Strict && k < n && Value[k] >= 1 && Byte(Value[k]) <= ' '; };
  size_t p = 0;
  while (blank(p)) ++p;
  // One pass reads one item and the delimiter behind it. Without Strict, the text a, "b ""c""",
  // gives three items: a, then b "c", then an empty one. Text directly after a closing quote
  // starts a new item.
  while (p < n) {
    String s;
    if (Value[p] == Quote) {
      // A doubled quote inside stands for one; an unclosed quote runs to the end.
      ++p;
      while (p < n) {
        if (Value[p] == Quote) {
          if (p + 1 < n && Value[p + 1] == Quote) {
            s += Quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += Value[p++];
      }
    } else {
      size_t b = p;
      while (p < n && Value[p] != Delim && (Strict || Byte(Value[p]) > ' ')) ++p;
      s = Value.substr(b, p - b);
    }
    Add(s);
    while (blank(p)) ++p;
    if (p < n && Value[p] == Delim) {
      // A delimiter at the very end announces one more item, but the loop is about to stop, so the
      // empty item is added here.
      if (p + 1 == n) Add(String());
      ++p;
      while (blank(p)) ++p;
    }
  }
}

// ---- TStringList ----

TStringList::~TStringList() {
  // The handlers are dropped before the objects are freed, so nothing an object's destructor does
  // to the list can raise an event on a list that is going away.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) delete item.FObject;
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(Boolean Updating) {
  if (Updating) Changing();
  else Changed();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Routed through AddObject rather than the inherited path, because that one calls Insert, which a
// sorted list refuses.
Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

// Duplicates matter on a sorted list alone; an unsorted one appends without looking. Find sets
// result whether or not it finds the line, so the insertion point is known in both cases.
Integer TStringList::AddObject(const String& S, TObject* AObject) {
  Integer result;
  if (!FSorted) {
    result = GetCount();
  } else if (Find(S, result)) {
    switch (FDuplicates) {
      case dupIgnore:
        // AObject is not stored in this case, so it does not come under the list's ownership.
        return result;
      case dupError:
        Error(SDuplicateString, 0);
      case dupAccept:
        // The new line goes in front of the existing equal ones, since Find reports the first of
        // them.
        break;
    }
  }
  InsertItem(result, S, AObject);
  return result;
}

void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  Changing();
  // Growth comes in steps that widen with size: 4, 8, 12, 28, 44, 60, 76, 95. SetCapacity raises
  // beyond MaxListSize, and that happens before the line is inserted.
  if (GetCount() == FCapacity) SetCapacity(FCapacity > 64 ? FCapacity + FCapacity / 4 : FCapacity > 8 ? FCapacity + 16 : FCapacity + 4);
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Clear() {
  // An empty list gives back its capacity without firing events, as no line changes.
  if (FList.empty()) {
    SetCapacity(0);
    return;
  }
  Changing();
  // Detached first, so that a destructor that looks at the list sees it empty.
  std::vector<TStringItem> old;
  old.swap(FList);
  FCapacity = 0;
  if (FOwnsObjects)
    for (auto& item : old) delete item.FObject;
  Changed();
}

void TStringList::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  Changing();
  TObject* o = FList[size_t(Index)].FObject;
  FList.erase(FList.begin() + Index);
  // Freed after its line is gone, so a destructor that looks at the list no longer finds the
  // object there.
  if (FOwnsObjects) delete o;
  Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  if (Index1 < 0 || Index1 >= GetCount()) Error(SListIndexError, Index1);
  if (Index2 < 0 || Index2 >= GetCount()) Error(SListIndexError, Index2);
  Changing();
  ExchangeItems(Index1, Index2);
  Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
  // Refused up front: the re-insert would fail after the delete and lose the line.
  if (FSorted && CurIndex != NewIndex) Error(SSortedListError, 0);
  TStrings::Move(CurIndex, NewIndex);
}

// Makes no range check and fires no events; Exchange and DoSort take care of both around it.
void TStringList::ExchangeItems(Integer Index1, Integer Index2) {
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

// An equal line does not stop the search but moves h below it, which leads to the first of
// several. Looking for b in a, b, b, c tests index 1, then 0, and ends with Index 1. On an empty
// list Index is 0.
Boolean TStringList::Find(const String& S, Integer& Index) const {
  Integer l = 0, h = GetCount() - 1;
  Boolean found = false;
  while (l <= h) {
    Integer i = l + (h - l) / 2;
    Integer c = CompareStrings(FList[size_t(i)].FString, S);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) found = true;
    }
  }
  Index = l;
  return found;
}

Integer TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  Integer i;
  return Find(S, i) ? i : -1;
}

String TStringList::Get(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  return FList[size_t(Index)].FString;
}

void TStringList::Put(Integer Index, const String& S) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  Changing();
  FList[size_t(Index)].FString = S;
  Changed();
}

TObject* TStringList::GetObject(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  return FList[size_t(Index)].FObject;
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  Changing();
  // The previous object is not freed, even by an owning list. Move depends on this to detach an
  // object before deleting its line.
  FList[size_t(Index)].FObject = AObject;
  Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
  // Raising below the current count means that lowering the capacity cannot drop lines.
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
  if (NewCapacity < FCapacity) FList.shrink_to_fit();
  FList.reserve(size_t(NewCapacity));
  FCapacity = NewCapacity;
}

void TStringList::QuickSort(Integer L, Integer R, TStringListSortCompare SCompare) {
  // Recurses into the smaller part only, so the depth stays logarithmic.
  while (L < R) {
    Integer i = L, j = R;
    Integer p = L + (R - L) / 2;
    while (i <= j) {
      // The bounds only matter for a compare function that contradicts itself.
      while (i < R && SCompare(this, i, p) < 0) ++i;
      while (j > L && SCompare(this, j, p) > 0) --j;
      if (i <= j) {
        // Items are compared by index inside the list, so the pivot is remembered as a position
        // and must be updated after a swap that involves it.
        if (i != j) {
          ExchangeItems(i, j);
          // The pivot travels with its item.
          if (p == i) p = j;
          else if (p == j) p = i;
        }
        ++i;
        --j;
      }
    }
    // With L 0, j 2, i 4 and R 9, the part 0 to 2 is sorted by recursion and the loop carries on
    // with 4 to 9.
    if (j - L < R - i) {
      if (L < j) QuickSort(L, j, SCompare);
      L = i;
    } else {
      if (i < R) QuickSort(i, R, SCompare);
      R = j;
    }
  }
}

void TStringList::Sort() {
  DoSort([](TStringList* List, Integer Index1, Integer Index2) {
    return List->CompareStrings(List->FList[size_t(Index1)].FString, List->FList[size_t(Index2)].FString);
  });
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
  // Another order would break Find on a sorted list.
  if (!FSorted) DoSort(Compare);
}

void TStringList::DoSort(TStringListSortCompare Compare) {
  // Nothing can change order here, so the events stay silent.
  if (!Compare || GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1, Compare);
  Changed();
}

void TStringList::SetSorted(Boolean Value) {
  if (FSorted == Value) return;
  // The flag goes up after the sort, so IndexOf does not search by halves while the lines are
  // still out of order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(Boolean Value) {
  if (FCaseSensitive == Value) return;
  // Set before sorting, because CompareStrings reads it to choose the new order.
  FCaseSensitive = Value;
  if (FSorted) Sort();
}

// ---- ExtractStrings ----

Integer ExtractStrings(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                       TStrings* Strings) {
  if (!Strings || Content.empty()) return 0;
  // CR and LF are skipped before an item as well as ending one, so blank lines produce nothing.
  const TSysCharSet skip = WhiteSpace + TSysCharSet{'\r', '\n'};
  const TSysCharSet ends = Separators + TSysCharSet{'\r', '\n', '\'', '"'};
  const size_t n = Content.size();
  Integer result = 0;
  Char quote = 0;
  TUpdateGuard g(Strings);
  size_t tail = 0;
  for (;;) {
    while (tail < n && skip.Contains(Content[tail])) ++tail;
    size_t head = tail;
    for (;;) {
      // Outside quotes the scan stops at a separator, a line break or a quote; inside, at quotes
      // alone. A quote of the other kind inside is plain text.
      while (tail < n && (quote ? (Content[tail] != '\'' && Content[tail] != '"') : !ends.Contains(Content[tail])))
        ++tail;
      if (tail < n && (Content[tail] == '\'' || Content[tail] == '"')) {
        if (!quote) quote = Content[tail];
        else if (quote == Content[tail]) quote = 0;
        ++tail;
      } else {
        break;
      }
    }
    // With comma as separator and blank as white space, a, 'b,c',,d gives a, 'b,c' and d. The
    // neighbouring commas enclose nothing, so no item is added for them.
    if (tail > head) {
      Strings->Add(Content.substr(head, tail - head));
      ++result;
    }
    if (tail >= n) break;
    ++tail;
  }
  return result;
}
