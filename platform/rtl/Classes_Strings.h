// TStrings and TStringList.
//
// Lines are code-page strings, each with an object slot. Text and the files and streams written
// from a list end every line with CR LF; reading ends a line at CR LF, LF or CR. Names and values
// ("Name=Value", the separator is NameValueSeparator) and IndexOf compare case-insensitively on the
// code page unless CaseSensitive is set.
#pragma once

#include <vector>

#include "Classes_Lists.h"
#include "Classes_Persistent.h"
#include "SysUtils.h"

class TStream;
class TReader;
class TWriter;
class TStringList;

// Negative when the line at Index1 sorts before the one at Index2.
using TStringListSortCompare = Integer (*)(TStringList* List, Integer Index1, Integer Index2);

class TStrings : public TPersistent {
  VYX_CLASS(TStrings, TPersistent)
  ~TStrings() override = default;

  virtual Integer Add(const String& S);  // the index of the new line
  virtual Integer AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  // Copies the lines and objects of another TStrings; other sources go to TPersistent.
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Insert(Integer Index, const String& S) = 0;
  virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);  // the object moves with its line
  // Same count and the same lines, compared by bytes.
  Boolean Equals(TStrings* Strings) const;
  virtual Integer IndexOf(const String& S) const;
  virtual Integer IndexOfName(const String& Name) const;
  virtual Integer IndexOfObject(TObject* AObject) const;
  virtual void LoadFromFile(const String& FileName);
  // Reads from the stream's position to its end; a NUL stays inside its line.
  virtual void LoadFromStream(TStream* Stream);
  // Written to a temporary file that replaces FileName when complete.
  virtual void SaveToFile(const String& FileName) const;
  virtual void SaveToStream(TStream* Stream) const;

  // Lines and objects. Index errors raise EStringListError "List index out of bounds (%d)".
  virtual String Get(Integer Index) const = 0;
  virtual void Put(Integer Index, const String& S);
  String Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const String& S) { Put(Index, S); }
  String operator[](Integer Index) const { return Get(Index); }
  virtual TObject* GetObject(Integer Index) const;
  virtual void PutObject(Integer Index, TObject* AObject);
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
  virtual Integer GetCount() const = 0;
  Integer Count() const { return GetCount(); }
  virtual Integer GetCapacity() const { return GetCount(); }
  Integer Capacity() const { return GetCapacity(); }
  virtual void SetCapacity(Integer NewCapacity);

  // The part of line Index before the first separator; "" for a line without one.
  String GetName(Integer Index) const;
  String Names(Integer Index) const { return GetName(Index); }
  // The part after the first separator of the first line named Name; "" when there is none.
  String GetValue(const String& Name) const;
  String Values(const String& Name) const { return GetValue(Name); }
  // Replaces the value of the first line named Name, or adds "Name=Value"; an empty Value deletes the line.
  void SetValue(const String& Name, const String& Value);
  // The part after the first separator; "" for a line without one.
  String GetValueFromIndex(Integer Index) const;
  String ValueFromIndex(Integer Index) const { return GetValueFromIndex(Index); }
  // Index -1 adds a line; an empty Value deletes line Index.
  void SetValueFromIndex(Integer Index, const String& Value);

  // Every line followed by LineBreak (CR LF).
  virtual String GetTextStr() const;
  // Splits at CR LF, LF or CR; a final line break does not make an empty last line. The text ends
  // at its first NUL, as a C string does.
  virtual void SetTextStr(const String& Value);
  String GetText() const { return GetTextStr(); }
  String Text() const { return GetTextStr(); }
  void SetText(const String& Value) { SetTextStr(Value); }

  // Items separated by Delimiter. Writing quotes (with QuoteChar, inner quotes doubled) the items that
  // hold a delimiter, a quote, or (unless StrictDelimiter) a blank or control character; a single
  // empty line is written as two quotes. Reading takes quoted items as written and, unless
  // StrictDelimiter, ends unquoted items at blanks and control characters as well.
  String GetDelimitedText() const;
  String DelimitedText() const { return GetDelimitedText(); }
  void SetDelimitedText(const String& Value);
  // The delimited text with ',' and '"' and StrictDelimiter off, whatever the list's settings.
  String GetCommaText() const;
  String CommaText() const { return GetCommaText(); }
  void SetCommaText(const String& Value);

  Char GetDelimiter() const { return FDelimiter; }
  Char Delimiter() const { return FDelimiter; }
  void SetDelimiter(Char Value) { FDelimiter = Value; }
  Char GetQuoteChar() const { return FQuoteChar; }
  Char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char Value) { FQuoteChar = Value; }
  Char GetNameValueSeparator() const { return FNameValueSeparator; }
  Char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }
  Boolean GetStrictDelimiter() const { return FStrictDelimiter; }
  Boolean StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(Boolean Value) { FStrictDelimiter = Value; }
  const String& GetLineBreak() const { return FLineBreak; }
  const String& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }

  Integer GetUpdateCount() const { return FUpdateCount; }
  Integer UpdateCount() const { return FUpdateCount; }

 protected:
  TStrings() = default;
  // The comparison of names, IndexOf and sorting: AnsiCompareText here.
  virtual Integer CompareStrings(const String& S1, const String& S2) const;
  // Called by the first BeginUpdate (true) and the last EndUpdate (false).
  virtual void SetUpdateState(Boolean Updating);
  [[noreturn]] static void Error(const String& Msg, Integer Data);
  // Streams the lines as the defined property "Strings" (a list of strings); body in Classes_Streaming.cpp.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);
  String JoinDelimited(Char Delim, Char Quote, Boolean Strict) const;
  void SplitDelimited(const String& Value, Char Delim, Char Quote, Boolean Strict);

  Integer FUpdateCount = 0;
  Char FDelimiter = ',';
  Char FQuoteChar = '"';
  Char FNameValueSeparator = '=';
  Boolean FStrictDelimiter = false;
  String FLineBreak = "\r\n";
};

// A TStrings that holds its lines.
//
// Sorted lists keep their lines in CompareStrings order: Add and AddObject insert in place (Duplicates
// decides about an equal line: dupIgnore returns the existing index, dupError raises EStringListError
// "String list does not allow duplicates"), while Insert, InsertObject and Put raise EStringListError
// "Operation not allowed on sorted list". OnChanging and OnChange fire around every change, but not
// between BeginUpdate and EndUpdate: EndUpdate fires them once.
class TStringList : public TStrings {
  VYX_CLASS(TStringList, TStrings)
  TStringList() = default;
  explicit TStringList(Boolean AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  ~TStringList() override;

  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  // Binary search of a sorted list: true when S is there, Index the first equal line or where S
  // would be inserted. Meaningless on a list that is not sorted.
  virtual Boolean Find(const String& S, Integer& Index) const;
  Integer IndexOf(const String& S) const override;
  void Insert(Integer Index, const String& S) override;
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;
  virtual void Sort();
  // Sorts with Compare (quicksort, not stable); does nothing on a Sorted list.
  virtual void CustomSort(TStringListSortCompare Compare);

  String Get(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  Integer GetCount() const override { return Integer(FList.size()); }
  Integer GetCapacity() const override { return FCapacity; }
  void SetCapacity(Integer NewCapacity) override;

  TDuplicates GetDuplicates() const { return FDuplicates; }
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  Boolean GetSorted() const { return FSorted; }
  Boolean Sorted() const { return FSorted; }
  void SetSorted(Boolean Value);  // sorts when turned on
  Boolean GetCaseSensitive() const { return FCaseSensitive; }
  Boolean CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(Boolean Value);  // a sorted list is sorted again
  // When true, the list frees the objects of lines it deletes, clears or is destroyed with.
  Boolean GetOwnsObjects() const { return FOwnsObjects; }
  Boolean OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(Boolean Value) { FOwnsObjects = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  Integer CompareStrings(const String& S1, const String& S2) const override;
  virtual void InsertItem(Integer Index, const String& S, TObject* AObject);
  void SetUpdateState(Boolean Updating) override;
  void ExchangeItems(Integer Index1, Integer Index2);

 private:
  struct TStringItem {
    String FString;
    TObject* FObject = nullptr;
  };
  void DoSort(TStringListSortCompare Compare);
  void QuickSort(Integer L, Integer R, TStringListSortCompare SCompare);

  std::vector<TStringItem> FList;
  Integer FCapacity = 0;
  TDuplicates FDuplicates = dupIgnore;
  Boolean FSorted = false;
  Boolean FCaseSensitive = false;
  Boolean FOwnsObjects = false;
};

// Splits Content into Strings at the Separators, skipping the WhiteSpace characters at the start of
// each item; CR and LF separate too. Quotes (' and ") protect separators inside them and are kept.
// Empty items are not added. Returns the number of items added (0 when Strings is nil).
Integer ExtractStrings(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                       TStrings* Strings);
