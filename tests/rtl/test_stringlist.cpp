/*
 * Exercises string lists through their public operations: text splitting and joining, names and
 * values, sorting, delimited text, change events, and the objects attached to lines. Many tests
 * walk a table, building a new list for each case, applying one operation and comparing the lines
 * copied out by LinesOf; SCOPED_TRACE names the case that failed. ErrorOf does the same job for
 * errors, giving class and message as one string. Near the end a minimal TStrings descendant
 * drives the inherited code that TStringList may override, and ExtractStrings is checked on its
 * own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "Classes.h"

namespace {

using Lines = std::vector<String>;

// Reads through the TStrings interface, so it serves any descendant, and returns a vector that the
// test library can compare and print.
Lines LinesOf(const TStrings& S) {
  Lines r;
  for (Integer i = 0; i < S.Count(); ++i) r.push_back(S[i]);
  return r;
}

// Adds the lines one at a time, so a sorted list reorders them and attached handlers see each
// step. Tests that log events therefore fill first and attach afterwards.
void Fill(TStrings& S, const Lines& L) {
  S.Clear();
  for (const String& s : L) S.Add(s);
}

// Returns a fixed text when nothing is raised, which lets a table hold success and failure in the
// same column.
String ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.ClassName() + ": " + E.Message();
  }
  return "no exception";
}

// ---- Text and line breaks ----

TEST(StringList, TextEndsEveryLineWithCrLf) {
  TStringList s;
  EXPECT_EQ(s.Text(), "");
  // The last line gets a break as well, so three lines give three breaks, and the empty one in the
  // middle shows as two in a row.
  Fill(s, {"a", "", "b"});
  EXPECT_EQ(s.Text(), "a\r\n\r\nb\r\n");
}

// A CR directly followed by LF is one break; in the other order they are two, so "a\n\rb" has an
// empty line in the middle. A break ends a line and does not start another: "a\nb\n" is two lines,
// not three.
TEST(StringList, SettingTextSplitsAtCrLfLfOrCr) {
  struct Case {
    const char* Id;
    String Text;
    Lines Expected;
  } cases[] = {
      {"crlf", "a\r\nb", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
      {"lf cr is two breaks", "a\n\rb", {"a", "", "b"}},
      {"cr cr", "a\r\rb", {"a", "", "b"}},
      {"empty", "", {}},
      {"a lone break", "\n", {""}},
      {"nul ends the text", String("a\0b\nc", 5), {"a"}},
      {"nul after a break", String("a\r\n\0b", 5), {"a"}},
      {"nul first", String("\0a", 2), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    // Setting the text must replace this line, even when the new text holds no lines at all.
    s.Add("old");
    s.SetText(c.Text);
    EXPECT_EQ(LinesOf(s), c.Expected);
  }
}

TEST(StringList, SaveToStreamAndLoadFromStream) {
  TStringList s;
  Fill(s, {"one", "two"});
  TMemoryStream m;
  m.WriteString("head:");
  // Writing starts at the stream's current position, after the five bytes already there, and does
  // not rewind.
  s.SaveToStream(&m);
  EXPECT_EQ(String(static_cast<char*>(m.Memory()), size_t(m.Size())), "head:one\r\ntwo\r\n");

  // Loading reads from the stream's position to its end.
  TStringStream in("skip|x\ny\r\nz");
  in.SetPosition(5);
  TStringList t;
  t.LoadFromStream(&in);
  EXPECT_EQ(LinesOf(t), (Lines{"x", "y", "z"}));

  // A stream is read whole: a NUL stays inside its line, unlike setting Text.
  TStringStream nul(String("a\0b\nc", 5));
  t.LoadFromStream(&nul);
  EXPECT_EQ(LinesOf(t), (Lines{String("a\0b", 3), "c"}));
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the X characters in place, so it needs a writable buffer.
    std::string tmpl = testing::TempDir() + "vyxsl.XXXXXX";
    Path = mkdtemp(tmpl.data());
    Path += "/";
  }
  ~TempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
  String Path;
};

TEST(StringList, SaveToFileAndLoadFromFile) {
  TempDir dir;
  const String name = dir.Path + "lines.txt";
  TStringList s;
  // The E9 byte is in the list's code page. Finding it unchanged in the file shows that contents
  // are not converted to UTF-8 on saving.
  Fill(s, {"caf\xE9", "x=1"});
  s.SaveToFile(name);
  std::ifstream f(name, std::ios::binary);
  std::stringstream bytes;
  bytes << f.rdbuf();
  EXPECT_EQ(bytes.str(), "caf\xE9\r\nx=1\r\n");  // the code-page bytes as they stand

  TStringList t;
  t.LoadFromFile(name);
  EXPECT_TRUE(t.Equals(&s));
  EXPECT_THROW(t.LoadFromFile(dir.Path + "missing.txt"), EFOpenError);
  // The file must be opened before the old lines are dropped, or the error would leave an empty
  // list.
  EXPECT_TRUE(t.Equals(&s));  // a failed load keeps the lines
}

// ---- Names and values ----

TEST(StringList, Values) {
  // SetValue looks for the first line whose name matches and rewrites it as name, separator and
  // value, with the name spelled as the caller gave it: "Color=red" set through COLOR becomes
  // "COLOR=blue". An empty value removes the line, and a name that is not found adds one at the
  // end.
  struct Case {
    const char* Id;
    Lines Before;
    String Name, Value;
    Lines After;
  } cases[] = {
      {"new name adds a line", {"a=1"}, "b", "2", {"a=1", "b=2"}},
      {"existing name is replaced in place", {"a=1", "b=2", "c=3"}, "b", "9", {"a=1", "b=9", "c=3"}},
      {"names ignore case", {"Color=red"}, "COLOR", "blue", {"COLOR=blue"}},
      {"the first match wins", {"a=1", "A=2"}, "a", "3", {"a=3", "A=2"}},
      {"empty value deletes", {"a=1", "b=2"}, "a", "", {"b=2"}},
      {"empty value for a missing name does nothing", {"a=1"}, "z", "", {"a=1"}},
      {"a line without separator is not a name", {"a", "a=1"}, "a", "2", {"a", "a=2"}},
      {"value holding the separator", {}, "k", "x=y", {"k=x=y"}},
      {"empty name", {"=v"}, "", "w", {"=w"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    Fill(s, c.Before);
    s.SetValue(c.Name, c.Value);
    EXPECT_EQ(LinesOf(s), c.After);
  }
}

TEST(StringList, ReadingNamesAndValues) {
  TStringList s;
  // Lines split at the first separator only, so the first value is "Value=More". A line without a
  // separator has no name, which differs from "=x", whose name is empty and can be found.
  Fill(s, {"Key=Value=More", "plain", "Empty=", "=x"});
  EXPECT_EQ(s.Values("key"), "Value=More");
  EXPECT_EQ(s.Values("plain"), "");
  EXPECT_EQ(s.Values("missing"), "");
  EXPECT_EQ(s.IndexOfName("EMPTY"), 2);
  EXPECT_EQ(s.IndexOfName("plain"), -1);
  EXPECT_EQ(s.IndexOfName(""), 3);
  EXPECT_EQ(s.Names(0), "Key");
  EXPECT_EQ(s.Names(1), "");
  EXPECT_EQ(s.ValueFromIndex(0), "Value=More");
  EXPECT_EQ(s.ValueFromIndex(1), "");  // no separator, no value
  // An index of -1 is accepted here and gives an empty value, where Get would raise.
  EXPECT_EQ(s.ValueFromIndex(-1), "");
  s.SetValueFromIndex(0, "new");
  EXPECT_EQ(s[0], "Key=new");
  // For the setter, -1 means a new line, built with an empty name: "=added" becomes the fifth.
  s.SetValueFromIndex(-1, "added");
  EXPECT_EQ(s[4], "=added");
  // An empty value deletes the line here as it does in SetValue, so five lines become four.
  s.SetValueFromIndex(2, "");
  EXPECT_EQ(s.Count(), 4);

  // From here on "=" is an ordinary character, so "b=2" no longer has a name.
  s.SetNameValueSeparator(':');
  Fill(s, {"a:1", "b=2"});
  EXPECT_EQ(s.Values("a"), "1");
  EXPECT_EQ(s.IndexOfName("b"), -1);
}

TEST(StringList, ReplacingAValueKeepsTheObject) {
  TStringList s;
  TObject tag;
  s.AddObject("pos=1", &tag);
  // The line is rewritten in place; deleting it and adding another would lose the object attached
  // to it.
  s.SetValue("POS", "2");
  EXPECT_EQ(s[0], "POS=2");
  EXPECT_EQ(s.Objects(0), &tag);
}

TEST(StringList, IndexOfIgnoresCaseUnlessCaseSensitive) {
  TStringList s;
  Fill(s, {"Alpha", "\xC9t\xE9", "beta"});
  EXPECT_EQ(s.IndexOf("ALPHA"), 0);
  // C9 and E9 are the upper and lower case of one letter in the code page, so folding only A to Z
  // would miss this match.
  EXPECT_EQ(s.IndexOf("\xE9T\xC9"), 1);  // the code page's letters fold too
  EXPECT_EQ(s.IndexOf("gamma"), -1);
  s.SetCaseSensitive(true);
  EXPECT_EQ(s.IndexOf("ALPHA"), -1);
  EXPECT_EQ(s.IndexOf("Alpha"), 0);
}

// ---- Sorted lists ----

TEST(StringList, SortedAddInsertsInPlace) {
  TStringList s;
  // Sorting is on before the first Add, so each line goes straight to its place, whatever order
  // they come in.
  s.SetSorted(true);
  for (const char* t : {"pear", "Apple", "fig", "banana"}) s.Add(t);
  EXPECT_EQ(LinesOf(s), (Lines{"Apple", "banana", "fig", "pear"}));
  Integer i = -1;
  EXPECT_TRUE(s.Find("FIG", i));
  EXPECT_EQ(i, 2);
  // "cherry" belongs between "banana" at 1 and "fig" at 2. Find returns false and still sets the
  // index, to the place where an insertion would keep the order.
  EXPECT_FALSE(s.Find("cherry", i));
  EXPECT_EQ(i, 2);  // where it would go
  EXPECT_EQ(s.IndexOf("PEAR"), 3);
}

TEST(StringList, SortedDuplicates) {
  struct Case {
    const char* Id;
    TDuplicates Dup;
    Lines After;
    const char* Error;
  } cases[] = {
      {"ignore", dupIgnore, {"a", "B"}, "no exception"},
      {"accept", dupAccept, {"a", "A", "B"}, "no exception"},
      {"error", dupError, {"a", "B"}, "EStringListError: String list does not allow duplicates"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    s.SetSorted(true);
    s.SetDuplicates(c.Dup);
    s.Add("B");
    s.Add("a");
    // Starts at a value that is not a valid index, so the dupIgnore check below passes only if Add
    // returned the position of the existing line.
    Integer index = -2;
    EXPECT_EQ(ErrorOf([&] { index = s.Add("A"); }), c.Error);
    if (c.Dup == dupIgnore) {
      EXPECT_EQ(index, 0);  // the existing line
    }
    // Under dupAccept "a" and "A" compare as equal, so only the number of lines is checked and not
    // which of the two comes first.
    EXPECT_EQ(LinesOf(s).size(), c.After.size());
    EXPECT_EQ(s.IndexOf("a"), 0);
  }
}

TEST(StringList, SortedListRefusesPositionalChanges) {
  TStringList s;
  // Filled while unsorted, so turning sorting on has to reorder the lines already present.
  Fill(s, {"b", "a"});
  s.SetSorted(true);
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b"}));
  const char* msg = "EStringListError: Operation not allowed on sorted list";
  EXPECT_EQ(ErrorOf([&] { s.Insert(0, "z"); }), msg);
  EXPECT_EQ(ErrorOf([&] { s.InsertObject(0, "z", nullptr); }), msg);
  EXPECT_EQ(ErrorOf([&] { s.Put(0, "z"); }), msg);
  // Refused before the line leaves its place, so nothing is lost.
  EXPECT_EQ(ErrorOf([&] { s.Move(0, 1); }), msg);
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b"}));
}

TEST(StringList, SortOrderIsAnsiCompareText) {
  // A fixed seed makes the 500 lines the same on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char alphabet[] = "aAbBzZ\xE9\xC9\xE0\xC0_ 1-";
  TStringList s;
  for (int i = 0; i < 500; ++i) {
    String t;
    // Counting down to 0 inclusive gives one to four characters: a draw of 3 adds four. The size
    // is reduced by one to keep the terminator out of the alphabet.
    for (int n = int(rng() % 4); n >= 0; --n) t += alphabet[rng() % (sizeof alphabet - 1)];
    s.Add(t);
  }
  s.Sort();
  // Only neighbours are compared. Zero is allowed, since the short random lines often repeat or
  // differ only in case.
  for (Integer i = 1; i < s.Count(); ++i) ASSERT_LE(AnsiCompareText(s[i - 1], s[i]), 0) << i;

  // Case sensitivity changes the ordering itself, so the list must then follow AnsiCompareStr
  // instead of AnsiCompareText.
  s.SetCaseSensitive(true);
  s.SetSorted(true);
  for (Integer i = 1; i < s.Count(); ++i) ASSERT_LE(AnsiCompareStr(s[i - 1], s[i]), 0) << i;
}

TEST(StringList, CustomSortKeepsObjectsWithTheirLines) {
  TStringList s;
  TObject o1, o2, o3;
  s.AddObject("1", &o1);
  s.AddObject("3", &o3);
  s.AddObject("2", &o2);
  // The callback receives two indices, not strings, and reads the lines through the list. Passing
  // B before A reverses the order, giving 3, 2, 1.
  s.CustomSort([](TStringList* L, Integer A, Integer B) { return AnsiCompareText(L->Get(B), L->Get(A)); });
  EXPECT_EQ(LinesOf(s), (Lines{"3", "2", "1"}));
  EXPECT_EQ(s.Objects(0), &o3);
  EXPECT_EQ(s.Objects(2), &o1);
}

// ---- Index errors ----

TEST(StringList, IndexErrorsNameTheIndex) {
  // Each list holds two lines, so 0 and 1 are the valid indices. Insert is tried with 3, because 2
  // would append. Exchange and Move get one good index and one bad, and the message must name the
  // bad one.
  struct Case {
    const char* Id;
    std::function<void(TStringList&)> Op;
    const char* Error;
  } cases[] = {
      {"Get", [](TStringList& s) { s.Get(2); }, "List index out of bounds (2)"},
      {"Get negative", [](TStringList& s) { s.Get(-1); }, "List index out of bounds (-1)"},
      {"Delete", [](TStringList& s) { s.Delete(5); }, "List index out of bounds (5)"},
      {"Put", [](TStringList& s) { s.Put(2, "x"); }, "List index out of bounds (2)"},
      {"Objects", [](TStringList& s) { s.Objects(3); }, "List index out of bounds (3)"},
      {"Insert", [](TStringList& s) { s.Insert(3, "x"); }, "List index out of bounds (3)"},
      {"Exchange", [](TStringList& s) { s.Exchange(0, 2); }, "List index out of bounds (2)"},
      {"Move", [](TStringList& s) { s.Move(0, 2); }, "List index out of bounds (2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    Fill(s, {"a", "b"});
    EXPECT_EQ(ErrorOf([&] { c.Op(s); }), String("EStringListError: ") + c.Error);
    // Move has to check its target before taking the line out, or the error would leave one line
    // fewer.
    EXPECT_EQ(LinesOf(s), (Lines{"a", "b"}));  // nothing lost
  }
}

// ---- Comma and delimited text ----

TEST(StringList, ReadingCommaText) {
  // Blanks and control characters separate items just as commas do, and those around a comma are
  // absorbed, so "  a ,  b  " gives two items. Two commas in a row, or one at either end, produce
  // an empty item. A closing quote ends its item, so the text right after it begins another.
  struct Case {
    const char* Id;
    String Text;
    Lines Expected;
  } cases[] = {
      {"plain", "a,b,c", {"a", "b", "c"}},
      {"a blank separates", "a b", {"a", "b"}},
      {"quoted blank", "\"a b\",c", {"a b", "c"}},
      {"doubled quote", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"empty middle item", "a,,b", {"a", "", "b"}},
      {"trailing delimiter", "a,", {"a", ""}},
      {"leading delimiter", ",a", {"", "a"}},
      {"blanks around items", "  a ,  b  ", {"a", "b"}},
      {"tab and control characters separate", "a\tb\x01" "c", {"a", "b", "c"}},
      {"empty text", "", {}},
      {"only blanks", "   ", {}},
      {"two quotes", "\"\"", {""}},
      {"text after a closing quote is an item", "\"a\"b,c", {"a", "b", "c"}},
      {"unclosed quote runs to the end", "x,\"open, still", {"x", "open, still"}},
      {"quote inside an unquoted item", "a\"b", {"a\"b"}},
      {"line breaks separate", "a\r\nb", {"a", "b"}},
      {"a NUL ends the text", String("a,b\0c,d", 7), {"a", "b"}},
      {"a NUL inside quotes ends the text", String("\"a\0b\",c", 7), {"a"}},
      {"a leading NUL leaves nothing", String("\0a", 2), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    // Even text that yields no items must remove this line.
    s.Add("old");
    s.SetCommaText(c.Text);
    EXPECT_EQ(LinesOf(s), c.Expected);
  }
}

// Hostile text for the delimited-text readers, one fault a file (bad/delimited-*): each is read
// to its end, and reads as the text before its first NUL does.
TEST(StringList, BadDelimitedTextIsReadToItsEnd) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(VYX_TEST_SOURCE_DIR "/bad")) {
    const std::string name = e.path().filename().string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("delimited-", 0) != 0) continue;
    SCOPED_TRACE(name);
    std::ifstream in(e.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const String text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a NUL, find returns npos and substr takes the whole text, so both lists then read
    // the same input.
    const String head = text.substr(0, text.find('\0'));
    TStringList s, t;
    s.SetDelimitedText(text);
    t.SetDelimitedText(head);
    EXPECT_EQ(LinesOf(s), LinesOf(t));
    s.SetCommaText(text);
    t.SetCommaText(head);
    EXPECT_EQ(LinesOf(s), LinesOf(t));
    ++files;
  }
  // With no matching files the loop would check nothing and still pass, so at least one is
  // required.
  EXPECT_GT(files, 0);
}

TEST(StringList, WritingCommaText) {
  // A single empty line is written as two quotes, since an empty result would read back as no
  // lines. Among other items the delimiters already mark the empty place, so no quotes are needed
  // there.
  struct Case {
    const char* Id;
    Lines Items;
    String Expected;
  } cases[] = {
      {"plain", {"a", "b"}, "a,b"},
      {"blank is quoted", {"a b", "c"}, "\"a b\",c"},
      {"quote is quoted and doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {"comma is quoted", {"1,5"}, "\"1,5\""},
      {"control character is quoted", {"a\tb"}, "\"a\tb\""},
      {"one empty line", {""}, "\"\""},
      {"empty among others", {"", "x", ""}, ",x,"},
      {"nothing", {}, ""},
      {"code-page letters need no quotes", {"\xE9t\xE9"}, "\xE9t\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    Fill(s, c.Items);
    EXPECT_EQ(s.CommaText(), c.Expected);
  }
}

TEST(StringList, CommaTextRoundTrips) {
  const Lines lists[] = {
      {"a b", "c,d", "e\"f", "", "g"},
      {"\"", "\"\"", " lead", "trail "},
      {"x", "", ""},
      {"tab\there", "semi;colon", "=", "\xA0nbsp"},
  };
  for (const auto& l : lists) {
    TStringList s, t;
    Fill(s, l);
    // Reading must undo what writing did, so each list holds items that need care: delimiters,
    // quotes, outer blanks, or empty items at the end.
    t.SetCommaText(s.CommaText());
    SCOPED_TRACE(s.CommaText());
    EXPECT_EQ(LinesOf(t), l);
  }
}

TEST(StringList, DelimitedTextUsesTheListsSettings) {
  TStringList s;
  s.SetDelimiter(';');
  s.SetQuoteChar('\'');
  // A blank still separates while the delimiter is ";", so "a b" becomes two items. The comma is
  // now ordinary text, and the single quotes protect the semicolon in "c;d".
  s.SetDelimitedText("a b;'c;d';e,f");
  EXPECT_EQ(LinesOf(s), (Lines{"a", "b", "c;d", "e,f"}));
  EXPECT_EQ(s.DelimitedText(), "a;b;'c;d';e,f");
  EXPECT_EQ(s.CommaText(), "a,b,c;d,\"e,f\"");  // comma text keeps its own settings
  EXPECT_EQ(s.Delimiter(), ';');

  // In strict mode only the delimiter separates: blanks stay in their items when read, and do not
  // cause quoting when written.
  s.SetStrictDelimiter(true);
  s.SetDelimitedText(" a b ;c");
  EXPECT_EQ(LinesOf(s), (Lines{" a b ", "c"}));
  EXPECT_EQ(s.DelimitedText(), " a b ;c");
  s.SetCommaText("x y");  // comma text is never strict
  EXPECT_EQ(LinesOf(s), (Lines{"x", "y"}));
}

// ---- Change events and updates ----

struct EventLog {
  String Log;
  // The handlers keep a pointer to this log, so it must stay in place while attached. "<>" stands
  // for one complete change and "<><>" for two separate ones.
  void Attach(TStringList& S) {
    S.OnChanging = [this](TObject*) { Log += "<"; };
    S.OnChange = [this](TObject*) { Log += ">"; };
  }
};

TEST(StringList, ChangeEvents) {
  // Bulk operations and update brackets must report one change however many lines they touch.
  // Clearing a list that is already empty reports nothing, so two calls log a single pair. A
  // refused Insert logs nothing either: its index is checked before OnChanging fires.
  struct Case {
    const char* Id;
    std::function<void(TStringList&)> Op;
    const char* Log;
  } cases[] = {
      {"Add", [](TStringList& s) { s.Add("x"); }, "<>"},
      {"Delete", [](TStringList& s) { s.Delete(0); }, "<>"},
      {"Put", [](TStringList& s) { s.Put(0, "z"); }, "<>"},
      {"Clear", [](TStringList& s) { s.Clear(); }, "<>"},
      {"Clear of an empty list", [](TStringList& s) { s.Clear(); s.Clear(); }, "<>"},
      {"Text", [](TStringList& s) { s.SetText("1\r\n2\r\n3"); }, "<>"},
      {"CommaText", [](TStringList& s) { s.SetCommaText("1,2"); }, "<>"},
      {"update bracket", [](TStringList& s) { s.BeginUpdate(); s.Add("1"); s.Add("2"); s.EndUpdate(); }, "<>"},
      {"nested brackets",
       [](TStringList& s) {
         s.BeginUpdate();
         s.BeginUpdate();
         s.Add("1");
         s.EndUpdate();
         // The inner EndUpdate only lowers the count. The closing event has to wait for the outer
         // one, which brings it to 0.
         EXPECT_EQ(s.UpdateCount(), 1);
         s.EndUpdate();
       },
       "<>"},
      {"two adds", [](TStringList& s) { s.Add("1"); s.Add("2"); }, "<><>"},
      {"failed add", [](TStringList& s) { try { s.Insert(9, "x"); } catch (const EStringListError&) {} }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    Fill(s, {"a", "b"});
    EventLog log;
    // Attached after Fill, so the two lines added as preparation do not appear in the log.
    log.Attach(s);
    c.Op(s);
    EXPECT_EQ(log.Log, c.Log);
  }
}

TEST(StringList, EventsSeeTheChangeOnlyAfterIt) {
  TStringList s;
  // Starts at -1, a count no list can have, so a handler that never ran would be noticed.
  Integer countBefore = -1, countAfter = -1;
  s.OnChanging = [&](TObject* Sender) { countBefore = static_cast<TStringList*>(Sender)->Count(); };
  s.OnChange = [&](TObject* Sender) { countAfter = static_cast<TStringList*>(Sender)->Count(); };
  s.Add("x");
  EXPECT_EQ(countBefore, 0);
  EXPECT_EQ(countAfter, 1);
}

// ---- Copying, moving, objects ----

TEST(StringList, AssignCopiesLinesAndObjects) {
  TStringList a, b;
  TObject o;
  a.AddObject("one", &o);
  a.Add("two");
  b.Add("old");
  EventLog log;
  log.Attach(b);
  b.Assign(&a);
  EXPECT_EQ(LinesOf(b), (Lines{"one", "two"}));
  EXPECT_EQ(b.Objects(0), &o);
  EXPECT_EQ(log.Log, "<>");  // one change for the whole copy
  // Source and target are the same list here, so a loop that reread the count while adding would
  // never finish.
  b.AddStrings(&b);          // adding a list to itself doubles it
  EXPECT_EQ(LinesOf(b), (Lines{"one", "two", "one", "two"}));
  EXPECT_EQ(b.IndexOfObject(&o), 0);
  // Searching for null finds the first line that has no object, which is "two" at index 1.
  EXPECT_EQ(b.IndexOfObject(nullptr), 1);
  EXPECT_FALSE(a.Equals(&b));
  TStringList c;
  c.Assign(&a);
  EXPECT_TRUE(a.Equals(&c));

  // A bare TPersistent has no lines to offer, so the assignment raises instead of leaving an empty
  // list.
  TPersistent other;
  EXPECT_THROW(a.Assign(&other), EConvertError);
}

TEST(StringList, ExchangeAndMoveCarryObjects) {
  TStringList s;
  TObject o0, o1, o2;
  s.AddObject("0", &o0);
  s.AddObject("1", &o1);
  s.AddObject("2", &o2);
  s.Exchange(0, 2);
  EXPECT_EQ(LinesOf(s), (Lines{"2", "1", "0"}));
  EXPECT_EQ(s.Objects(0), &o2);
  // The target index counts after the line is taken out: removing "2" leaves 1, 0, and inserting
  // at 2 puts it last.
  s.Move(0, 2);
  EXPECT_EQ(LinesOf(s), (Lines{"1", "0", "2"}));
  EXPECT_EQ(s.Objects(2), &o2);
}

class TCounted : public TObject {
 public:
  // Keeps a reference to the caller's counter, raised here and lowered in the destructor, so the
  // counter must outlive every object made with it.
  explicit TCounted(int& Live) : FLive(Live) { ++FLive; }
  ~TCounted() override { --FLive; }

 private:
  int& FLive;
};

TEST(StringList, OwnsObjects) {
  int live = 0;
  {
    // Passing true makes the list the owner: it deletes an object when its line is deleted, when
    // it is cleared, and when it is itself destroyed.
    TStringList s(true);
    for (const char* t : {"a", "b", "c", "d"}) s.AddObject(t, new TCounted(live));
    // A move made of a plain delete and insert would free the object on the way and leave the line
    // with a dangling pointer.
    s.Move(0, 3);  // moving does not free
    EXPECT_EQ(live, 4);
    EXPECT_EQ(LinesOf(s), (Lines{"b", "c", "d", "a"}));
    s.Delete(0);
    EXPECT_EQ(live, 3);
    s.Exchange(0, 1);
    EXPECT_EQ(live, 3);
  }
  // Leaving the block destroyed the list together with the three objects it still held.
  EXPECT_EQ(live, 0);
  TStringList s(true);
  s.AddObject("x", new TCounted(live));
  s.Clear();
  EXPECT_EQ(live, 0);
}

TEST(StringList, CapacityNeverBelowCount) {
  TStringList s;
  s.SetCapacity(10);
  EXPECT_EQ(s.Capacity(), 10);
  for (int i = 0; i < 20; ++i) s.Add(IntToStr(i));
  EXPECT_GE(s.Capacity(), 20);
  // Twenty lines do not fit in 5, so the request raises instead of dropping lines.
  EXPECT_THROW(s.SetCapacity(5), EStringListError);
}

// ---- The base class's own paths, as control lines use them ----

// The least a TStrings descendant writes: lines without objects.
class TPlainLines : public TStrings {
 public:
  // Public so that the test can compare the stored lines directly, without going through the
  // methods it is checking.
  std::vector<String> L;
  String Get(Integer Index) const override {
    if (Index < 0 || Index >= Integer(L.size())) Error("List index out of bounds (%d)", Index);
    return L[size_t(Index)];
  }
  Integer GetCount() const override { return Integer(L.size()); }
  void Clear() override { L.clear(); }
  void Delete(Integer Index) override {
    // Called only for its range check; without it, erase would be given an iterator outside the
    // vector.
    Get(Index);
    L.erase(L.begin() + Index);
  }
  void Insert(Integer Index, const String& S) override {
    // An index equal to the number of lines is allowed and appends, which is one more than Get
    // accepts.
    if (Index < 0 || Index > Integer(L.size())) Error("List index out of bounds (%d)", Index);
    L.insert(L.begin() + Index, S);
  }
};

TEST(Strings, BaseClassOperationsOnAPlainDescendant) {
  TPlainLines p;
  p.SetCommaText("b=2,\"a b\",c");
  EXPECT_EQ(p.L, (Lines{"b=2", "a b", "c"}));
  p.SetValue("B", "3");  // through Put: Delete and InsertObject
  EXPECT_EQ(p.L, (Lines{"B=3", "a b", "c"}));
  // This class has no Exchange or Move of its own, so the inherited versions must manage with the
  // overrides above. Swapping 0 and 2 turns B=3, a b, c into c, a b, B=3.
  p.Exchange(0, 2);
  EXPECT_EQ(p.L, (Lines{"c", "a b", "B=3"}));
  p.Move(2, 0);
  EXPECT_EQ(p.L, (Lines{"B=3", "c", "a b"}));
  EXPECT_EQ(p.IndexOf("C"), 1);
  EXPECT_EQ(p.Text(), "B=3\r\nc\r\na b\r\n");
  EXPECT_EQ(p.CommaText(), "B=3,c,\"a b\"");
  TStringList s;
  s.Assign(&p);
  EXPECT_EQ(LinesOf(s), p.L);
  p.Assign(&s);
  EXPECT_EQ(p.L, LinesOf(s));
  EXPECT_THROW(p.Move(0, 3), EStringListError);
  // The failed move must not have removed the line at 0 first, so all three are still there.
  EXPECT_EQ(p.Count(), 3);
}

// ---- ExtractStrings ----

TEST(ExtractStrings, Cases) {
  // Unlike comma text, empty fields are dropped and quotes are kept in the result, although they
  // still protect separators inside them. The white space set is skipped only at the start of a
  // field, so "  b c" becomes "b c". Line breaks separate even though the separator set does not
  // contain them.
  struct Case {
    const char* Id;
    String Content;
    Lines Expected;
  } cases[] = {
      {"fields", "a,b;c", {"a", "b", "c"}},
      {"leading white space skipped", "  a,  b c", {"a", "b c"}},
      {"empty fields dropped", "a,,b,", {"a", "b"}},
      {"quotes protect and stay", "\"a,b\",'c;d',e", {"\"a,b\"", "'c;d'", "e"}},
      {"line breaks separate", "a\r\nb", {"a", "b"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringList s;
    Integer n = ExtractStrings(TSysCharSet{',', ';'}, TSysCharSet{' '}, c.Content, &s);
    EXPECT_EQ(LinesOf(s), c.Expected);
    // The return value must agree with the number of lines added to the list.
    EXPECT_EQ(n, Integer(c.Expected.size()));
  }
  // Without a list to fill the result is 0, although the text holds two fields.
  EXPECT_EQ(ExtractStrings(TSysCharSet{','}, TSysCharSet{}, "a,b", nullptr), 0);
}

}  // namespace
