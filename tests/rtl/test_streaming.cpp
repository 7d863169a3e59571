/*
 * Writes components out as binary or text, reads them back, and compares bytes, field values,
 * event order and error messages. StreamOf and ReadBack carry most round trips: one returns a
 * component's bytes, the other rewinds them and fills a given root or builds a new component. Four
 * tests also compare with fixture files, so a mistake shared by writer and reader can't hide. The
 * class names in a stream must be registered before reading, which both fixtures do in SetUp.
 * Later tests drive TWriter and TReader directly and then set the root, end lists and run the
 * fixups themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes_TextForm.h"
#include "sample_classes.h"

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string and
// no error, so the tests that use it compare or check the result.
String ReadFixture(const String& Name) {
  std::ifstream f(String(VYX_FIXTURE_DIR) + "/streaming/" + Name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Returns the raw bytes of C, which stays the caller's. The length is passed along because the
// data may contain zero bytes.
String StreamOf(TComponent* C) {
  TMemoryStream ms;
  WriteComponentToStream(&ms, C);
  return String(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

// With Into the stream fills that component; without it a new one is created, and the caller has
// to free the result.
TComponent* ReadBack(const String& Bytes, TComponent* Into = nullptr) {
  TMemoryStream ms;
  ms.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
  // Writing left the position at the end, so without this the reader would find nothing.
  ms.SetPosition(0);
  return ReadComponentFromStream(&ms, Into);
}

// Turns bytes into text so that a mismatch is readable in the test output. Going through unsigned
// char keeps bytes above 127 from turning negative.
String Hex(const String& S) {
  String r;
  for (unsigned char c : S) r += Format("%.2x ", {Integer(c)});
  return r;
}

class ComponentStreaming : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSampleClasses(); }
};

// ---- byte-exact against the streams Free Pascal wrote -----------------------------------------

TEST_F(ComponentStreaming, ScalarsMatchIndependentBytes) {
  TScalars s(nullptr);
  s.SetName("Scalars1");
  s.FTiny = 100;
  // The integers are chosen to need different widths: 100 fits 8 bits, -300 needs 16, 70000 needs
  // 32 and 5000000000 needs 64.
  s.FSmall = -300;
  s.FLarge = 70000;
  s.FNegative = -1;
  s.FHuge = 5000000000LL;
  s.FShort = "Hello, world";
  // At 270 characters this is over the 255 that a short string can hold, so the long form is used.
  s.FLong = String(70, 'x') + String(200, 'y');
  // The quote and the line break would need escaping in text, but must pass through the binary
  // form untouched.
  s.FQuoted = "It's\r\ntwo lines";
  s.FOn = true;
  s.FOff = false;
  s.FShade = shDark;
  s.FShades = {shLight, shDeep};
  s.FRatio = 2.5;
  String expected = ReadFixture("scalars.bin");
  // Stops at once if the fixture is missing, instead of comparing with nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Hex(StreamOf(&s)), Hex(expected));

  // Reads the fixture and not the bytes just written, so the reader is tested apart from the
  // writer.
  std::unique_ptr<TComponent> back(ReadBack(expected));
  auto* r = dynamic_cast<TScalars*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name(), "Scalars1");
  EXPECT_EQ(r->FSmall, -300);
  EXPECT_EQ(r->FHuge, 5000000000LL);
  EXPECT_EQ(r->FLong, s.FLong);
  EXPECT_EQ(r->FQuoted, s.FQuoted);
  EXPECT_EQ(r->FShades, s.FShades);
  EXPECT_TRUE(r->FOn);
  EXPECT_EQ(r->FShade, shDark);
  EXPECT_EQ(r->FRatio, 2.5);
}

TEST_F(ComponentStreaming, ContainerMatchesIndependentBytes) {
  TContainer c(nullptr);
  c.SetName("Container1");
  c.FBox->FWidth = 40;
  c.FBox->FLabel = "Inner";
  auto* e = static_cast<TEntry*>(c.FEntries->Add());
  e->FValue = 1;
  e->FText = "one";
  // The second entry keeps its initial values, so an item with nothing set still has to be written
  // and counted.
  c.FEntries->Add();
  c.FLines->Add("first");
  // An empty line must survive in the middle. It shows in Text below as two line breaks in a row.
  c.FLines->Add("");
  c.FLines->Add("third");
  c.FEnabled = false;
  String expected = ReadFixture("container.bin");
  EXPECT_EQ(Hex(StreamOf(&c)), Hex(expected));

  std::unique_ptr<TComponent> back(ReadBack(expected));
  auto* r = dynamic_cast<TContainer*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->FBox->FWidth, 40);
  EXPECT_EQ(r->FBox->FLabel, "Inner");
  ASSERT_EQ(r->FEntries->Count(), 2);
  EXPECT_EQ(static_cast<TEntry*>(r->FEntries->Items(0))->FText, "one");
  EXPECT_EQ(r->FLines->Text(), "first\r\n\r\nthird\r\n");
  EXPECT_EQ(r->FCount, 7);
  EXPECT_FALSE(r->FEnabled);
}

TEST_F(ComponentStreaming, BinaryPropertyMatchesIndependentBytes) {
  TBlob b(nullptr);
  b.SetName("Blob1");
  for (int i = 0; i < 70; ++i) {
    // The product wraps at 256, so a wide range of byte values occurs. The last one, 69 * 7 = 483,
    // is stored as 227.
    Byte v = Byte(i * 7);
    b.FData.WriteBuffer(&v, 1);
  }
  String expected = ReadFixture("blob.bin");
  EXPECT_EQ(Hex(StreamOf(&b)), Hex(expected));
  std::unique_ptr<TComponent> back(ReadBack(expected));
  auto* r = dynamic_cast<TBlob*>(back.get());
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->FData.Size(), 70);
  EXPECT_EQ(static_cast<const Byte*>(r->FData.Memory())[69], Byte(69 * 7));
}

TEST_F(ComponentStreaming, TreeWithReferenceAndEventMatchesIndependentBytes) {
  TPanelRoot root(nullptr);
  root.SetName("Panel1");
  // Children belong to root and are freed with it, so the test deletes neither.
  auto* plain = new TLink(&root);
  plain->SetName("Plain");
  auto* linked = new TLink(&root);
  linked->SetName("Linked");
  // The reference is written as a name, so plain needs its name for the reader to find it.
  linked->SetTarget(plain);
  linked->FOnFire = TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&root);
  linked->FLevel = 3;
  String expected = ReadFixture("tree.bin");
  EXPECT_EQ(Hex(StreamOf(&root)), Hex(expected));

  // Reading into an existing root fills it and adds the two children, in place of building a new
  // root.
  TPanelRoot into(nullptr);
  ReadBack(expected, &into);
  ASSERT_EQ(into.ComponentCount(), 2);
  // The name was written as Plain, so this also shows that the lookup ignores case.
  auto* rPlain = dynamic_cast<TLink*>(into.FindComponent("plain"));
  auto* rLinked = dynamic_cast<TLink*>(into.FindComponent("Linked"));
  ASSERT_TRUE(rPlain && rLinked);
  EXPECT_EQ(rLinked->FTarget, rPlain);
  EXPECT_TRUE(rLinked->TargetSetAtLoaded);  // references are fixed up before Loaded
  EXPECT_EQ(rLinked->LoadedCount, 1);
  EXPECT_EQ(into.LoadedCount, 1);
  EXPECT_FALSE(rLinked->ComponentState().Contains(csLoading));
  // Calling the event shows where it was bound: the sender lands in the Fired list of into, not in
  // that of the root it was written from.
  rLinked->FOnFire(rLinked);
  ASSERT_EQ(into.Fired.size(), 1u);
  EXPECT_EQ(into.Fired[0], rLinked);
}

// ---- every kind through the binary stream and the text form -------------------------------------

void Fill(TKinds& k, TComponent& buddy) {
  // Gives the fields values that a careless conversion would spoil: negative numbers, values above
  // the signed range of their width, and characters outside ASCII. ExpectSame compares the same
  // fields afterwards, so a field added to one belongs in the other.
  k.FInt = -123456;
  k.FByte = 200;
  k.FShortInt = -100;
  k.FSmallInt = -20000;
  k.FWord = 60000;
  k.FCardinal = 0xFFFFFFF0u;
  k.FInt64 = -9000000000LL;
  k.FBool = true;
  k.FVisible = false;
  k.FChar = 'z';
  k.FWideChar = u'\u20AC';
  k.FShade = shDeep;
  k.FShades = {shNone, shDark};
  k.FBits = 0x80000003u;
  k.FSingle = 1.25f;
  // Thirds and sevenths have no exact binary form, so losing even the last digits on the way
  // through text would show up in the comparison.
  k.FDouble = 1.0 / 3.0;
  k.FExtended = 1.0L / 7.0L;
  k.FCurrency = Currency::FromRaw(-12345678);
  k.FWhen = 45000.75;
  // Long enough for the long string form, and ends in a control character and a byte above 127,
  // which the text form can't write as plain letters.
  k.FText = String(300, 'q') + "\x01\xE9";
  k.FWide = u"wide \u00E9\u4E2D";
  k.FVar = Variant(String("var text"));
  k.FTint = tnGreen;
  k.FBox->FWidth = 9;
  k.FBox->FLabel = "boxed";
  static_cast<TEntry*>(k.FEntries->Add())->FValue = 5;
  static_cast<TEntry*>(k.FEntries->Add())->FText = "second";
  k.FLines->Add("alpha");
  k.FLines->Add("beta");
  // The buddy must have a name and share the root with k, since the link is stored by name and
  // looked up again on reading.
  k.SetBuddy(&buddy);
  k.FCoords[0] = 11;
  k.FCoords[1] = -12;
  // The value matters, because the property is conditional: the defaults test below sets it to
  // hide and expects it to be left out.
  k.FHidden = "shown";
}

// Compares field by field. FBuddy is missing on purpose: the two trees have different buddy
// objects, so the caller checks it against the new root.
void ExpectSame(const TKinds& a, const TKinds& b) {
  EXPECT_EQ(a.FInt, b.FInt);
  EXPECT_EQ(a.FByte, b.FByte);
  EXPECT_EQ(a.FShortInt, b.FShortInt);
  EXPECT_EQ(a.FSmallInt, b.FSmallInt);
  EXPECT_EQ(a.FWord, b.FWord);
  EXPECT_EQ(a.FCardinal, b.FCardinal);
  EXPECT_EQ(a.FInt64, b.FInt64);
  EXPECT_EQ(a.FBool, b.FBool);
  EXPECT_EQ(a.FVisible, b.FVisible);
  EXPECT_EQ(a.FChar, b.FChar);
  EXPECT_EQ(a.FWideChar, b.FWideChar);
  EXPECT_EQ(a.FShade, b.FShade);
  EXPECT_EQ(a.FShades, b.FShades);
  EXPECT_EQ(a.FBits, b.FBits);
  EXPECT_EQ(a.FSingle, b.FSingle);
  EXPECT_EQ(a.FDouble, b.FDouble);
  EXPECT_EQ(a.FExtended, b.FExtended);
  EXPECT_EQ(a.FCurrency, b.FCurrency);
  EXPECT_EQ(a.FWhen, b.FWhen);
  EXPECT_EQ(a.FText, b.FText);
  EXPECT_EQ(a.FWide, b.FWide);
  // The variants are compared through their text, so a change of inner type with the same text
  // would pass here.
  EXPECT_EQ(VarToStr(a.FVar), VarToStr(b.FVar));
  EXPECT_EQ(a.FTint, b.FTint);
  EXPECT_EQ(a.FBox->FWidth, b.FBox->FWidth);
  EXPECT_EQ(a.FBox->FLabel, b.FBox->FLabel);
  // Returns from this helper if the counts differ, so the loop doesn't index past the end of b.
  ASSERT_EQ(a.FEntries->Count(), b.FEntries->Count());
  for (Integer i = 0; i < a.FEntries->Count(); ++i) {
    EXPECT_EQ(static_cast<TEntry*>(a.FEntries->Items(i))->FValue, static_cast<TEntry*>(b.FEntries->Items(i))->FValue);
    EXPECT_EQ(static_cast<TEntry*>(a.FEntries->Items(i))->FText, static_cast<TEntry*>(b.FEntries->Items(i))->FText);
  }
  EXPECT_EQ(a.FLines->Text(), b.FLines->Text());
  EXPECT_EQ(a.FCoords[0], b.FCoords[0]);
  EXPECT_EQ(a.FCoords[1], b.FCoords[1]);
  EXPECT_EQ(a.FHidden, b.FHidden);
}

TEST_F(ComponentStreaming, EveryKindRoundTripsThroughBinaryAndText) {
  // Builds a fresh tree for each form, so nothing from the binary pass can help the text pass.
  for (bool viaText : {false, true}) {
    SCOPED_TRACE(viaText ? "text form" : "binary");
    TPanelRoot root(nullptr);
    root.SetName("Root1");
    auto* buddy = new TComponent(&root);
    buddy->SetName("Buddy1");
    auto* k = new TKinds(&root);
    k->SetName("Kinds1");
    Fill(*k, *buddy);

    TPanelRoot into(nullptr);
    if (viaText) {
      String text = WriteComponentToText(&root);
      // A value with a known identifier is written by name and not as a number.
      EXPECT_NE(text.find("Tint = tnGreen"), String::npos) << text;
      ReadComponentFromText(text, &into);
    } else {
      ReadBack(StreamOf(&root), &into);
    }
    auto* r = dynamic_cast<TKinds*>(into.FindComponent("Kinds1"));
    ASSERT_NE(r, nullptr);
    ExpectSame(*k, *r);
    // The link must lead to the buddy in the new tree; pointing at the original would mean the
    // name was not resolved again.
    EXPECT_EQ(r->FBuddy, into.FindComponent("Buddy1"));
  }
}

TEST_F(ComponentStreaming, DefaultsAndStoredFlagsAreHonoured) {
  TPanelRoot root(nullptr);
  root.SetName("Root1");
  auto* k = new TKinds(&root);
  k->SetName("K");
  k->FHidden = "hide";
  k->FNeverStored = 5;
  String text = ObjectBinaryToTextString(StreamOf(&root));
  // Only what differs from its default: Int and AInt64 have none... but Int64 0 is default.
  EXPECT_NE(text.find("Int = 0"), String::npos) << text;
  // Plain substring searches: the space in Shade keeps it from matching Shades, and the dot in Box
  // makes it match nested properties.
  for (const char* absent : {"AInt64", "Visible", "Shade ", "Shades", "Tint", "Hidden", "NeverStored", "Count",
                             "Text", "Box.", "Lines", "Buddy", "OnChange", "Left", "Bool", "ASingle"})
    EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;
  // An empty collection is still written, unlike the empty Lines above.
  EXPECT_NE(text.find("Entries = <>"), String::npos) << text;

  // These look like zero values but differ from the declared defaults, so leaving them out would
  // bring the defaults back on reading.
  k->FVisible = false;
  k->FShade = shNone;
  k->FShades = {};
  k->FTint = 0x123456;
  text = ObjectBinaryToTextString(StreamOf(&root));
  EXPECT_NE(text.find("Visible = False"), String::npos) << text;
  EXPECT_NE(text.find("Shade = shNone"), String::npos) << text;
  EXPECT_NE(text.find("Shades = []"), String::npos) << text;
  // No identifier belongs to this colour, so it is written in decimal: 0x123456 is 1193046.
  EXPECT_NE(text.find("Tint = 1193046"), String::npos) << text;
}

TEST_F(ComponentStreaming, ReferencesAcrossRootsAndToTheRoot) {
  // Names relative to the lookup root: a sibling, the root itself, a component of another root.
  TPanelRoot other(nullptr);
  other.SetName("OtherRoot");
  auto* far = new TComponent(&other);
  far->SetName("Far");
  // Static, so that the lambda can reach it without capturing anything.
  static TPanelRoot* otherPtr = nullptr;
  otherPtr = &other;
  // Called with the name of a root and answers with that root or null. The part after the dot,
  // Far, is then looked up inside it.
  TFindGlobalComponent finder = [](const String& N) -> TComponent* {
    return otherPtr && SameText(N, otherPtr->Name()) ? otherPtr : nullptr;
  };
  RegisterFindGlobalComponentProc(finder);

  TPanelRoot root(nullptr);
  root.SetName("Root1");
  auto* a = new TLink(&root);
  a->SetName("A");
  a->SetTarget(&root);
  auto* b = new TLink(&root);
  b->SetName("B");
  b->SetTarget(far);
  String text = ObjectBinaryToTextString(StreamOf(&root));
  // The root is written as Owner and not by name, so on reading it means whatever root is being
  // filled.
  EXPECT_NE(text.find("Target = Owner"), String::npos) << text;
  EXPECT_NE(text.find("Target = OtherRoot.Far"), String::npos) << text;

  TPanelRoot into(nullptr);
  ReadBack(StreamOf(&root), &into);
  // Owner now stands for into, while B below still leads to the same object in the other root.
  EXPECT_EQ(dynamic_cast<TLink*>(into.FindComponent("A"))->FTarget, &into);
  EXPECT_EQ(dynamic_cast<TLink*>(into.FindComponent("B"))->FTarget, far);
  // The finder refers to a local root, so it is removed before that root goes away.
  UnregisterFindGlobalComponentProc(finder);
  otherPtr = nullptr;
}

TEST_F(ComponentStreaming, UnresolvedReferenceWaitsForGlobalFixup) {
  TPanelRoot into(nullptr);
  ReadComponentFromText(
      "object Root1: TPanelRoot\r\n"
      "  object A: TLink\r\n"
      "    Target = Later.Thing\r\n"
      "  end\r\n"
      "end\r\n",
      &into);
  auto* a = dynamic_cast<TLink*>(into.FindComponent("A"));
  ASSERT_NE(a, nullptr);
  // A name that can't be found yet is no error: the property stays null and the name is kept in a
  // waiting list.
  EXPECT_EQ(a->FTarget, nullptr);
  EXPECT_EQ(GetFixupReferenceNames(&into), (std::vector<String>{"Later.Thing"}));

  static TPanelRoot* later = nullptr;
  TPanelRoot laterRoot(nullptr);
  laterRoot.SetName("Later");
  (new TComponent(&laterRoot))->SetName("Thing");
  later = &laterRoot;
  TFindGlobalComponent finder = [](const String& N) -> TComponent* {
    return later && SameText(N, later->Name()) ? later : nullptr;
  };
  RegisterFindGlobalComponentProc(finder);
  // Goes through the waiting names again. The finder now knows Later, so Thing is found in it, and
  // the entry leaves the list.
  GlobalFixupReferences();
  EXPECT_EQ(a->FTarget, laterRoot.FindComponent("Thing"));
  EXPECT_TRUE(GetFixupReferenceNames(&into).empty());
  UnregisterFindGlobalComponentProc(finder);
  later = nullptr;
}

TEST_F(ComponentStreaming, PendingReferencesGoWithTheirComponent) {
  {
    TPanelRoot into(nullptr);
    ReadComponentFromText("object R: TPanelRoot\r\n object A: TLink\r\n  Target = Nowhere.X\r\n end\r\nend\r\n", &into);
    // The entry refers to a component inside into, so it must vanish when into is destroyed at the
    // end of this block.
    EXPECT_EQ(GetFixupReferenceNames(&into).size(), 1u);
  }
  EXPECT_TRUE(GetFixupReferenceNames(nullptr).empty());  // no dangling entry after the root died
}

TEST_F(ComponentStreaming, LoadedRunsAfterEverythingThenCreation) {
  TPanelRoot into(nullptr);
  std::vector<String> log;
  // While this pointer is set, components add their names to log as they are loaded. It is cleared
  // again once the read is over.
  LoadedLog = &log;
  ReadComponentFromText(
      "object Root1: TPanelRoot\r\n"
      "  object B: TLink\r\n"
      "    Target = C\r\n"  // C comes later in the stream
      "  end\r\n"
      "  object C: TLink\r\n"
      "  end\r\n"
      "end\r\n",
      &into);
  auto* b = dynamic_cast<TLink*>(into.FindComponent("B"));
  ASSERT_NE(b, nullptr);
  // B names C before C exists, so the link can be set only after the whole tree is read, and it
  // still has to come before Loaded.
  EXPECT_TRUE(b->TargetSetAtLoaded);
  EXPECT_EQ(into.Created, 1);
  EXPECT_TRUE(into.CreatedAfterLoaded);
  LoadedLog = nullptr;
  EXPECT_EQ(log, (std::vector<String>{"Root1", "B", "C"}));  // parents first, in stream order
  EXPECT_FALSE(into.ComponentState().Contains(csLoading));
}

TEST_F(ComponentStreaming, GlobalLoadingDefersLoaded) {
  TPanelRoot into(nullptr);
  // Until the matching calls below, components that have been read stay in the loading state, so
  // several roots can be loaded as one group.
  BeginGlobalLoading();
  ReadBack(ObjectTextToBinaryString("object R: TPanelRoot\r\n object A: TLink\r\n end\r\nend\r\n"), &into);
  auto* a = dynamic_cast<TLink*>(into.FindComponent("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LoadedCount, 0);
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  // Notify comes before End: it belongs to the group that End closes. After the pair, Loaded has
  // run once and the flag is gone.
  NotifyGlobalLoading();
  EndGlobalLoading();
  EXPECT_EQ(a->LoadedCount, 1);
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
}

// One faulty text with the message it should raise. Id becomes part of the test name, so it must
// consist of letters, digits or underscores and be unique.
struct ReadErrorCase {
  const char* Id;
  const char* Text;
  const char* Message;
};

// Registers the classes itself, because a parameterised test needs its own base class and can't
// use ComponentStreaming.
class ComponentStreamingErrors : public ::testing::TestWithParam<ReadErrorCase> {
 protected:
  void SetUp() override { RegisterSampleClasses(); }
};

TEST_P(ComponentStreamingErrors, RaiseReadErrors) {
  const auto& c = GetParam();
  TPanelRoot into(nullptr);
  try {
    ReadComponentFromText(c.Text, &into);
    FAIL() << "no error";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), c.Message);
  }
  EXPECT_EQ(into.ComponentCount(), 0);  // a component read in part is not left behind
}

// Each text is a valid root with one fault inside, so the reader has already started on the tree
// when it fails. Some cases sit right at a limit: 256 is one more than a byte holds, and the names
// A and a clash because case is ignored. A class that exists but is no component gets the same
// message as an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentStreamingErrors,
    ::testing::Values(
        ReadErrorCase{"UnknownProperty", "object R: TPanelRoot\r\n object A: TLink\r\n  Nope = 1\r\n end\r\nend\r\n",
                      "Property Nope does not exist"},
        ReadErrorCase{"UnknownClass", "object R: TPanelRoot\r\n object A: TNoSuchClass\r\n end\r\nend\r\n",
                      "Class TNoSuchClass not found"},
        ReadErrorCase{"ClassNotAComponent", "object R: TPanelRoot\r\n object A: TStringList\r\n end\r\nend\r\n",
                      "Class TStringList not found"},
        ReadErrorCase{"WrongValueType", "object R: TPanelRoot\r\n object A: TLink\r\n  Level = 'x'\r\n end\r\nend\r\n",
                      "Invalid property value"},
        ReadErrorCase{"UnknownMethod", "object R: TPanelRoot\r\n object A: TLink\r\n  OnFire = Missing\r\n end\r\nend\r\n",
                      "Invalid property value"},
        ReadErrorCase{"BadPath", "object R: TPanelRoot\r\n object A: TLink\r\n  Level.X = 1\r\n end\r\nend\r\n",
                      "Invalid property path"},
        ReadErrorCase{"OutOfRange", "object R: TPanelRoot\r\n object A: TKinds\r\n  AByte = 256\r\n end\r\nend\r\n",
                      "Invalid property value"},
        ReadErrorCase{"BadEnum", "object R: TPanelRoot\r\n object A: TKinds\r\n  Shade = shPink\r\n end\r\nend\r\n",
                      "Invalid property value"},
        ReadErrorCase{"BadSetElement", "object R: TPanelRoot\r\n object A: TKinds\r\n  Shades = [shPink]\r\n end\r\nend\r\n",
                      "Invalid property value"},
        ReadErrorCase{"ReadOnly", "object R: TPanelRoot\r\n object A: TKinds\r\n  Count = 1\r\n end\r\nend\r\n",
                      "Property Count is read-only"},
        ReadErrorCase{"DuplicateName", "object R: TPanelRoot\r\n object A: TLink\r\n end\r\n object a: TLink\r\n end\r\nend\r\n",
                      "A component named a already exists"}),
    [](const auto& Info) { return String(Info.param.Id); });

// Contrast to the cases above: the same kinds of fault, but with a handler that lets reading go
// on.
TEST_F(ComponentStreaming, OnErrorSkipsTheBadPropertyAndGoesOn) {
  String bin = ObjectTextToBinaryString(
      "object R: TPanelRoot\r\n object A: TKinds\r\n  Nope = 'skipped'\r\n  Shade = shPink\r\n"
      "  Int = 4\r\n  Text = 'after'\r\n end\r\nend\r\n");
  TMemoryStream ms;
  ms.WriteBuffer(bin.data(), Int64(bin.size()));
  ms.SetPosition(0);
  // The reader is built by hand because the helper offers no way to set OnError.
  TReader reader(&ms);
  std::vector<String> messages;
  reader.OnError = [&messages](TReader*, const String& Message, bool& Handled) {
    messages.push_back(Message);
    // Marks the error as dealt with, so the reader drops this one property and continues with the
    // next instead of raising.
    Handled = true;
  };
  TPanelRoot into(nullptr);
  reader.ReadRootComponent(&into);
  EXPECT_EQ(messages, (std::vector<String>{"Property Nope does not exist", "Invalid property value"}));
  auto* a = dynamic_cast<TKinds*>(into.FindComponent("A"));
  ASSERT_NE(a, nullptr);
  // The bad enum name changes nothing, while Int and Text, which follow it, are still read. The
  // reader therefore stepped over the bad values exactly.
  EXPECT_EQ(a->FShade, shLight);  // left as it was
  EXPECT_EQ(a->FInt, 4);
  EXPECT_EQ(a->FText, "after");
}

TEST_F(ComponentStreaming, DamagedStreamsAreRefused) {
  String good = StreamOf([] {
    // Static, because its address is returned and used after the lambda has ended.
    static TScalars s(nullptr);
    s.SetName("S");
    s.FLong = String(400, 'l');
    return &s;
  }());
  // Every truncation fails cleanly; a wrong signature and a huge length are refused.
  for (size_t n = 0; n < good.size(); n += 7) {
    SCOPED_TRACE(n);
    // A cut at any of these lengths must raise a read error. The first round passes an empty
    // stream.
    EXPECT_THROW(std::unique_ptr<TComponent>(ReadBack(good.substr(0, n))), EReadError);
  }
  String badSig = good;
  badSig[0] = 'X';
  EXPECT_THROW(ReadBack(badSig), EReadError);
  String huge = "TPF0\x07TScalars\x01S\x04Long\x0C\xFF\xFF\xFF\x7F";
  EXPECT_THROW(ReadBack(huge), EReadError);
  // Nesting without end is bounded.
  String deep = "TPF0\x0ATPanelRoot\x01R\x00";
  for (int i = 0; i < 2000; ++i) deep += String("\x0ATPanelRoot\x00\x00", 13).substr(0, 12) + String(1, '\0');
  EXPECT_THROW(ReadBack(deep), EFilerError);
}

TEST_F(ComponentStreaming, ValueLayouts) {
  TMemoryStream ms;
  {
    // The inner block destroys the writer before the stream's memory is examined, so nothing it
    // may still hold back is missing.
    TWriter w(&ms);
    // The values sit at the edges of the integer forms: 127 is the largest for 8 bits, -129 just
    // misses them, and 40000 is over the 32767 of 16 bits.
    w.WriteInteger(127);
    w.WriteInteger(-129);
    w.WriteInteger(40000);
    w.WriteInteger(Int64(1) << 40);
    // 255 is the longest string with a one-byte length; one character more switches to a four-byte
    // length.
    w.WriteString(String(255, 'a'));
    w.WriteString(String(256, 'b'));
    // Some identifiers have a tag of their own and are written as that single byte, whatever their
    // case. Others, such as clRed, follow as a length and letters.
    w.WriteIdent("nil");
    w.WriteIdent("Null");
    w.WriteIdent("TRUE");
    w.WriteIdent("clRed");
    w.WriteSingle(1.5f);
    w.WriteCurrency(Currency::FromRaw(15000));
    w.WriteDate(2.0);
    w.WriteWideString(u"\u00E9");
    w.WriteFloat(1.5L);
  }
  const Byte* p = static_cast<const Byte*>(ms.Memory());
  size_t i = 0;
  // Compares the next bytes and moves i past them, so the calls must follow the order of writing.
  // The assertion leaves just the lambda, and i then stays where it was.
  auto expect = [&](std::initializer_list<Byte> bytes, const char* what) {
    for (Byte b : bytes) {
      ASSERT_LT(i, size_t(ms.Size())) << what;
      EXPECT_EQ(p[i], b) << what << " at " << i;
      ++i;
    }
  };
  expect({vaInt8, 127}, "int8");
  // Numbers are stored low byte first: -129 is FF7F, so 7F comes before FF.
  expect({vaInt16, 0x7F, 0xFF}, "int16");
  // 40000 is 9C40, padded to four bytes.
  expect({vaInt32, 0x40, 0x9C, 0, 0}, "int32");
  // Bit 40 is the lowest bit of the sixth byte.
  expect({vaInt64, 0, 0, 0, 0, 0, 1, 0, 0}, "int64");
  expect({vaString, 255}, "short string");
  // Steps over the characters themselves; just the tag and the length are checked.
  i += 255;
  expect({vaLString, 0, 1, 0, 0}, "long string");
  i += 256;
  expect({vaNil, vaNull, vaTrue, vaIdent, 5, 'c', 'l', 'R', 'e', 'd'}, "idents");
  // 1.5 as a 32-bit float is 3FC00000.
  expect({vaSingle, 0, 0, 0xC0, 0x3F}, "single");
  // The raw value 15000 is 3A98, stored in eight bytes.
  expect({vaCurrency, 0x98, 0x3A, 0, 0, 0, 0, 0, 0}, "currency");
  expect({vaDate, 0, 0, 0, 0, 0, 0, 0, 0x40}, "date");
  // The four-byte length counts characters and not bytes: 1, followed by the two bytes of 00E9.
  expect({vaWString, 1, 0, 0, 0, 0xE9, 0}, "wide");
  // The ten-byte form: an eight-byte mantissa with its leading 1 stored, ending in C0, then the
  // exponent 3FFF.
  expect({vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}, "extended");
  // Shows that nothing was written beyond the values listed.
  EXPECT_EQ(i, size_t(ms.Size()));

  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_EQ(r.ReadInteger(), 127);
  EXPECT_EQ(r.ReadInteger(), -129);
  EXPECT_EQ(r.ReadInteger(), 40000);
  // Looks at the tag without consuming it, so the value is still there to be read.
  EXPECT_EQ(r.NextValue(), vaInt64);
  EXPECT_THROW(r.ReadInteger(), EReadError);  // Int64 beyond Integer
  // The failed read has already consumed the Int64, so these two calls pass the two strings and
  // nil comes next.
  r.SkipValue();
  r.SkipValue();
  EXPECT_EQ(r.ReadIdent(), "nil");
  Int64 pos = r.Position();
  EXPECT_EQ(r.ReadIdent(), "Null");
  // Going back makes the same identifier come out again, so the position must take account of what
  // the reader has already buffered.
  r.SetPosition(pos);  // back within the buffer
  EXPECT_EQ(r.ReadIdent(), "Null");
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadIdent(), "clRed");
  EXPECT_EQ(r.ReadSingle(), 1.5f);
  EXPECT_EQ(r.ReadCurrency().Raw, 15000);
  EXPECT_EQ(r.ReadDate(), 2.0);
  EXPECT_EQ(r.ReadWideString(), u"\u00E9");
  EXPECT_EQ(r.ReadFloat(), 1.5L);
}

TEST_F(ComponentStreaming, VariantValues) {
  TMemoryStream ms;
  // Mixes types on purpose, so each element has to carry its own type in the stream.
  Variant arr = VarArrayOf({Variant(1), Variant(String("two")), Variant(true)});
  {
    TWriter w(&ms);
    w.WriteVariant(Variant());
    w.WriteVariant(VarNull());
    w.WriteVariant(Variant(300));
    w.WriteVariant(Variant(2.5));
    w.WriteVariant(arr);
  }
  ms.SetPosition(0);
  TReader r(&ms);
  // Empty and Null are different values and must not be merged on the way.
  EXPECT_TRUE(VarIsEmpty(r.ReadVariant()));
  EXPECT_TRUE(VarIsNull(r.ReadVariant()));
  EXPECT_EQ(r.ReadVariant().AsInteger(), 300);
  EXPECT_EQ(r.ReadVariant().AsDouble(), 2.5);
  Variant back = r.ReadVariant();
  ASSERT_TRUE(VarIsArray(back));
  // Three elements counted from 0 give a high bound of 2, and index 1 is the string.
  EXPECT_EQ(VarArrayHighBound(back, 1), 2);
  EXPECT_EQ(VarToStr(VarArrayGet(back, {1})), "two");
}

TEST_F(ComponentStreaming, DescendentWritesOnlyDifferences) {
  TPanelRoot ancestor(nullptr);
  ancestor.SetName("Root1");
  auto* a = new TLink(&ancestor);
  a->SetName("A");
  a->FLevel = 2;
  TPanelRoot derived(nullptr);
  derived.SetName("Root1");
  auto* d = new TLink(&derived);
  d->SetName("A");
  // Same as in the ancestor, so it is left out although it is not a default value. Tag is the one
  // difference.
  d->FLevel = 2;
  d->SetTag(9);
  TMemoryStream ms;
  WriteDescendentToStream(&ms, &derived, &ancestor);
  String text = ObjectBinaryToTextString(String(static_cast<const char*>(ms.Memory()), size_t(ms.Size())));
  // The two components are matched by their name A, which makes this an inherited entry and not a
  // new one.
  EXPECT_NE(text.find("inherited A: TLink"), String::npos) << text;
  EXPECT_NE(text.find("Tag = 9"), String::npos) << text;
  EXPECT_EQ(text.find("Level"), String::npos) << text;
}

TEST_F(ComponentStreaming, ComponentResFileRoundTrip) {
  char tmpl[] = "/tmp/vyx_streamingXXXXXX";
  // Replaces the X characters in place, so the template must be a writable array and not a pointer
  // to a literal.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  String file = String(tmpl) + "/root.bin";
  TPanelRoot root(nullptr);
  root.SetName("Saved");
  (new TLink(&root))->SetName("L1");
  WriteComponentResFile(file, &root);
  TPanelRoot into(nullptr);
  ReadComponentResFile(file, &into);
  EXPECT_EQ(into.Name(), "Saved");
  EXPECT_NE(into.FindComponent("L1"), nullptr);
  // The file has to go first, because rmdir removes just empty directories.
  std::remove(file.c_str());
  rmdir(tmpl);
}

}  // namespace

namespace {

// A component that carries a component of its own as a published, read-only sub-object.
class TWithSub : public TComponent {
  VYX_CLASS(TWithSub, TComponent)
  VYX_PUBLISHED(TWithSub)
  explicit TWithSub(TComponent* AOwner) : TComponent(AOwner), FSub(new TLink(this)) {
    FSub->SetName("Sub");
    // Marks the link as part of this component. Its properties are then written nested, as in
    // Sub.Level, instead of as a reference to another component.
    FSub->SetSubComponent(true);
  }
  TLink* FSub;
};
VYX_IMPLEMENT_CLASS(TWithSub)
VYX_BEGIN_PUBLISHED(TWithSub)
  VYX_PROP_RO(Sub, FSub),
VYX_END_PUBLISHED

TEST_F(ComponentStreaming, SubComponentsWriteTheirPropertiesNested) {
  // The class is local to this file and not among the sample classes, so the reader would not find
  // it otherwise.
  RegisterClass(TWithSub::StaticClass());
  TPanelRoot root(nullptr);
  root.SetName("R");
  auto* w = new TWithSub(&root);
  w->SetName("W");
  w->FSub->FLevel = 6;
  String bin = StreamOf(&root);
  EXPECT_NE(ObjectBinaryToTextString(bin).find("Sub.Level = 6"), String::npos) << ObjectBinaryToTextString(bin);
  TPanelRoot into(nullptr);
  ReadBack(bin, &into);
  auto* r = dynamic_cast<TWithSub*>(into.FindComponent("W"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->FSub->FLevel, 6);
}

TEST_F(ComponentStreaming, ReadComponentsReadsAListOfSignedComponents) {
  TPanelRoot src(nullptr);
  auto* a = new TLink(&src);
  a->SetName("A");
  a->FLevel = 1;
  auto* b = new TLink(&src);
  b->SetName("B");
  b->SetTarget(a);
  TMemoryStream ms;
  {
    TWriter w(&ms);
    // Tells the writer which root names are relative to, so that the link from B to A can be
    // written as a name.
    w.SetRoot(&src);
    // The casts give the list a single element type, so the loop variable can be a plain component
    // pointer.
    for (TComponent* c : {static_cast<TComponent*>(a), static_cast<TComponent*>(b)}) {
      // Each component in this list carries its own signature, and the end mark after the loop
      // tells the reader where to stop.
      w.WriteSignature();
      w.WriteComponent(c);
    }
    w.WriteListEnd();
  }
  ms.SetPosition(0);
  TPanelRoot into(nullptr);
  std::vector<String> seen;
  TReader r(&ms);
  // The callback receives the components in stream order, with their names already set.
  r.ReadComponents(&into, &into, [&seen](TComponent* C) { seen.push_back(C->Name()); });
  EXPECT_EQ(seen, (std::vector<String>{"A", "B"}));
  auto* rb = dynamic_cast<TLink*>(into.FindComponent("B"));
  ASSERT_NE(rb, nullptr);
  // The link leads to the new A in into and not to the one in src, so the fixups ran as part of
  // this call.
  EXPECT_EQ(rb->FTarget, into.FindComponent("A"));
  EXPECT_EQ(rb->LoadedCount, 1);
}

}  // namespace

namespace {

// Every single-byte change of the independent streams either reads or fails with an exception;
// nothing it makes is left behind on failure (checked under the sanitizers).
TEST_F(ComponentStreaming, CorruptedStreamsFailCleanly) {
  for (const char* name : {"scalars.bin", "container.bin", "blob.bin", "tree.bin"}) {
    SCOPED_TRACE(name);
    String good = ReadFixture(name);
    ASSERT_FALSE(good.empty());
    // Starts after the four bytes of the signature, which have a test of their own.
    for (size_t i = 4; i < good.size(); ++i) {
      // The three changes add one, flip the top bit and, as the sum wraps at 256, subtract one.
      // They turn tags into their neighbours and lengths into slightly or wildly wrong ones.
      for (Byte delta : {Byte(1), Byte(0x80), Byte(0xFF)}) {
        String bad = good;
        bad[i] = char(Byte(bad[i]) + delta);
        try {
          // A changed stream may still be readable, and then the result is freed here.
          std::unique_ptr<TComponent> r(ReadBack(bad));
        } catch (Exception&) {
        }
      }
    }
  }
  // A failed read must also take its waiting references with it, or entries would point at freed
  // components.
  EXPECT_TRUE(GetFixupReferenceNames(nullptr).empty());
}

}  // namespace

namespace {

// A root whose component part does not start the object: method pointers must carry the
// pointer the method expects, not the component's.
struct TPad {
  // The virtual destructor and the array give this base a real size, which pushes the component
  // part away from the start of the object.
  virtual ~TPad() = default;
  Int64 Pad[3] = {1, 2, 3};
};

class TShiftedRoot : public TPad, public TPanelRoot {
  VYX_CLASS(TShiftedRoot, TPanelRoot)
  VYX_PUBLISHED(TShiftedRoot)
  using TPanelRoot::TPanelRoot;
  // Records the pointer the method was called with. If an event were bound with the component's
  // address unadjusted, it would differ from the address of the object.
  void Handle(TObject*) { Seen = this; }
  TShiftedRoot* Seen = nullptr;
};
VYX_IMPLEMENT_CLASS(TShiftedRoot)
VYX_BEGIN_PUBLISHED(TShiftedRoot)
  VYX_METHOD(Handle),
VYX_END_PUBLISHED

TEST_F(ComponentStreaming, EventsBindToTheRightObjectOfAShiftedRoot) {
  TShiftedRoot root(nullptr);
  root.SetName("R");
  auto* l = new TLink(&root);
  l->SetName("L");
  l->FOnFire = TNotifyEvent::Bind<&TShiftedRoot::Handle>(&root);
  String text = ObjectBinaryToTextString(StreamOf(&root));
  // The writer has to recognise the method from the bound pointer and find its published name.
  EXPECT_NE(text.find("OnFire = Handle"), String::npos) << text;

  TShiftedRoot into(nullptr);
  ReadBack(StreamOf(&root), &into);
  auto* r = dynamic_cast<TLink*>(into.FindComponent("L"));
  ASSERT_NE(r, nullptr);
  r->FOnFire(r);
  EXPECT_EQ(into.Seen, &into);
  // Equality covers both the method and the object, so the event read must match one bound
  // directly.
  EXPECT_TRUE(r->FOnFire == TNotifyEvent::Bind<&TShiftedRoot::Handle>(&into));
}

}  // namespace

namespace {

// Properties written and read one by one, without a component header, as stores of settings do.
TEST_F(ComponentStreaming, PropertiesAloneThroughWriterAndReader) {
  TPanelRoot root(nullptr);
  root.SetName("R");
  auto* target = new TLink(&root);
  target->SetName("T");
  auto* src = new TLink(&root);
  src->SetName("S");
  src->SetTarget(target);
  src->FLevel = 8;
  src->FOnFire = TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&root);
  TMemoryStream ms;
  {
    TWriter w(&ms);
    // Both sides need the root: the writer to name the target and the handler, the reader further
    // down to find them again.
    w.SetRoot(&root);
    w.WriteProperties(src);
    // WriteProperties is followed by an end mark written by hand, which the EndOfList loop needs
    // in order to stop.
    w.WriteListEnd();
  }
  ms.SetPosition(0);
  // Has the same root as src, so the names in the stream lead to the same target and the same
  // handler.
  auto* dst = new TLink(&root);
  dst->SetName("D");
  TReader r(&ms);
  r.SetRoot(&root);
  while (!r.EndOfList()) r.ReadProperty(dst);
  r.ReadListEnd();
  // Links are collected by name while reading and set here. No root component is read, so the test
  // makes this call itself.
  r.FixupReferences();
  EXPECT_EQ(dst->FLevel, 8);
  EXPECT_EQ(dst->FTarget, target);
  EXPECT_TRUE(dst->FOnFire == src->FOnFire);
}

}  // namespace

namespace {

TEST_F(ComponentStreaming, TextFormBuildsANewRootUnderAnOwner) {
  TComponent owner(nullptr);
  // There is no component to fill, so a new root is created and given to owner, which also frees
  // it at the end of the test.
  TComponent* c = ReadComponentFromText("object Made: TPanelRoot\r\n  Tag = 3\r\nend\r\n", nullptr, &owner);
  auto* root = dynamic_cast<TPanelRoot*>(c);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Owner(), &owner);
  EXPECT_EQ(owner.FindComponent("made"), root);
  EXPECT_EQ(root->Tag(), 3);
  // The creation hook runs for a root built from text too, exactly once.
  EXPECT_EQ(root->Created, 1);
  // A second root of that name cannot join the same owner; it is freed, not left behind.
  EXPECT_THROW(ReadComponentFromText("object Made: TPanelRoot\r\nend\r\n", nullptr, &owner), EComponentError);
  // Only the first root is left, so the failed second one did not stay with the owner.
  EXPECT_EQ(owner.ComponentCount(), 1);
}

}  // namespace
