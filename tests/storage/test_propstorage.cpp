// The properties storage with the form hook: a form built from its text form keeps chosen
// properties (a font, a string list, a collection, a component reference) between runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StorTestForm.h"
#include "StorTestSupport.h"
#include "VyxStorPropertiesStorage.h"
#include "VyxStorXMLVault.h"

namespace {

// Builds the form's text. File goes between quotes unescaped, so the path must not contain an
// apostrophe. Extra is placed inside Storage1 and must be whole property lines, each ending in a
// line break. The designed values matter to the tests: two lines in Memo1, and two columns, the
// first with Width 10 and the second titled 'b'.
String FormText(const String& File, const String& Items, const String& Extra = "") {
  return "object Form1: TStorTestForm\r\n"
         "  Caption = 'Designed'\r\n"
         "  Font.Name = 'Arial'\r\n"
         "  Font.Height = -13\r\n"
         "  OnCreate = FormCreate\r\n"
         "  object Memo1: TStorTestMemo\r\n"
         "    Lines.Strings = (\r\n      'one'\r\n      'two')\r\n"
         "  end\r\n"
         "  object Grid1: TStorTestGrid\r\n"
         "    Columns = <\r\n      item\r\n        Width = 10\r\n      end\r\n      item\r\n        Title = 'b'\r\n      end>\r\n"
         "  end\r\n"
         "  object Link1: TStorTestLink\r\n"
         "    Target = Memo1\r\n"
         "  end\r\n"
         "  object Vault1: TVyxStorXMLVault\r\n"
         "    FileName = '" + File + "'\r\n"
         "    FilePrefix = ppCustom\r\n"
         "  end\r\n"
         "  object Storage1: TVyxStorPropertiesStorage\r\n"
         "    Properties = <" + Items + ">\r\n"
         "    StorageVault = Vault1\r\n" + Extra +
         "  end\r\n"
         "end\r\n";
}

// One entry of Storage1's Properties collection. It starts with a line break and ends without one,
// so entries can be joined directly and an empty Items gives an empty collection.
String Item(const String& Comp, const String& Prop) {
  return "\r\n      item\r\n        PropertyName = '" + Prop + "'\r\n        ComponentName = '" + Comp + "'\r\n      end";
}

const String AllItems = Item("Form1", "Caption") + Item("Form1", "Font") + Item("Form1", "Color") +
                        Item("Memo1", "Lines") + Item("Grid1", "Columns") + Item("Link1", "Target");

// Registration has to come before the read, which creates the child components by class name. The
// text is read into the existing form, and by the time this returns the storage has also loaded
// any values it had saved. The caller owns the form, and destroying it is what saves, so the tests
// end a run by closing a scope.
std::unique_ptr<TStorTestForm> MakeForm(const String& Text) {
  RegisterStorTestClasses();
  auto f = std::make_unique<TStorTestForm>(nullptr);
  ReadComponentFromText(Text, f.get());
  return f;
}

// A literal with NUL bytes in it, whole.
template <size_t N>
String Bytes(const char (&S)[N]) {
  // N counts the literal's terminating NUL, which is dropped. Building the string from the pointer
  // alone would stop at the first NUL inside the data.
  return String(S, N - 1);
}

template <class T>
T* Find(TComponent* Form, const char* Name) {
  // Null both when no component has the name and when it is of another class.
  return dynamic_cast<T*>(Form->FindComponent(Name));
}

}  // namespace

TEST(PropertiesStorage, FormKeepsListedPropertiesBetweenRuns) {
  TStorTempDir tmp;
  // Both runs use the same text, so a value that differs from the designed one in the second run
  // can only have come from the file.
  const String text = FormText(tmp.File("form.xml"), AllItems);
  {
    auto f = MakeForm(text);
    EXPECT_EQ(f->CreateCalls, 1);
    EXPECT_EQ(f->FCaption, "Designed");  // nothing stored yet
    // Holds characters that XML must escape and a lone byte above 0x7F, so the file is well-formed
    // only if the vault encodes them.
    f->FCaption = "Run <1> & caf\xE9";
    f->FFont->SetHeight(-20);
    f->FFont->SetName("Courier New");
    // The double space must survive the file. Line ends need not: Text gives back CR LF where LF
    // went in.
    Find<TStorTestMemo>(f.get(), "Memo1")->FLines->SetText("x\ny  y\nz\n");
    auto* grid = Find<TStorTestGrid>(f.get(), "Grid1");
    grid->Column(0)->FWidth = 99;
    static_cast<TStorTestColumn*>(grid->FColumns->Add())->FTitle = "third";
    Find<TStorTestLink>(f.get(), "Link1")->SetTarget(grid);
    f->FColor = 0x00C0C0C0;  // the default value is stored too
  }  // destroying the form saves through the hook
  // Has to follow the scope above, since the file gets this run's values only when the form is
  // destroyed.
  EXPECT_EQ(XmlLint(tmp.File("form.xml")), "");
  auto f = MakeForm(text);
  EXPECT_EQ(f->CreateCalls, 1);
  EXPECT_EQ(f->FCaption, "Run <1> & caf\xE9");
  EXPECT_EQ(f->FFont->GetHeight(), -20);
  EXPECT_EQ(f->FFont->GetName(), "Courier New");
  EXPECT_EQ(Find<TStorTestMemo>(f.get(), "Memo1")->FLines->Text(), "x\r\ny  y\r\nz\r\n");
  auto* grid = Find<TStorTestGrid>(f.get(), "Grid1");
  ASSERT_EQ(grid->FColumns->Count(), 3);  // replaced, not added to the designed two
  EXPECT_EQ(grid->Column(0)->FWidth, 99);
  EXPECT_EQ(grid->Column(1)->FTitle, "b");
  EXPECT_EQ(grid->Column(2)->FTitle, "third");
  // The pointer is compared with the new form's grid, so the reference must have been stored in a
  // way that finds the component again, not as an address.
  EXPECT_EQ(Find<TStorTestLink>(f.get(), "Link1")->FTarget, grid);
  EXPECT_EQ(f->FColor, 0x00C0C0C0);
}

// Takes three runs: the first stores bold, the second loads it and clears it, and the third must
// not see it. Since a default value is not written, saving has to remove the earlier entry; if it
// stayed in the file, bold would come back.
TEST(PropertiesStorage, PropertyBackAtItsDefaultDoesNotReturn) {
  TStorTempDir tmp;
  const String text = FormText(tmp.File("d.xml"), Item("Form1", "Font"));
  {
    auto f = MakeForm(text);
    f->FFont->SetStyle(TFontStyles{fsBold});
  }
  {
    auto f = MakeForm(text);
    EXPECT_TRUE(f->FFont->GetStyle().Contains(fsBold));
    f->FFont->SetStyle(TFontStyles{});  // the default: no longer written
  }
  auto f = MakeForm(text);
  EXPECT_FALSE(f->FFont->GetStyle().Contains(fsBold));
}

// The text designs two lines and two columns, so a count of 0 in the second run shows that the
// emptiness itself was stored. Had the save left out empty lists, the designed entries would still
// be there.
TEST(PropertiesStorage, EmptyListIsStoredAndEmptiesOnLoad) {
  TStorTempDir tmp;
  const String text = FormText(tmp.File("e.xml"), Item("Memo1", "Lines") + Item("Grid1", "Columns"));
  {
    auto f = MakeForm(text);
    Find<TStorTestMemo>(f.get(), "Memo1")->FLines->Clear();
    Find<TStorTestGrid>(f.get(), "Grid1")->FColumns->Clear();
  }
  auto f = MakeForm(text);
  EXPECT_EQ(Find<TStorTestMemo>(f.get(), "Memo1")->FLines->Count(), 0);
  EXPECT_EQ(Find<TStorTestGrid>(f.get(), "Grid1")->FColumns->Count(), 0);
}

TEST(PropertiesStorage, StreamForm) {
  RegisterStorTestClasses();
  TStorTestForm form(nullptr);
  form.SetName("Form1");
  form.FCaption = "Hi";
  // The form owns the components made with it as owner and frees them, so these raw pointers are
  // not deleted here.
  auto* memo = new TStorTestMemo(&form);
  memo->SetName("Memo1");
  auto* grid = new TStorTestGrid(&form);
  grid->SetName("Grid1");
  grid->FColumns->Add();
  grid->FColumns->Add();
  static_cast<TStorTestColumn*>(grid->FColumns->Items(1))->FWidth = 5;
  auto* st = new TVyxStorPropertiesStorage(&form);
  st->SetName("Storage1");
  auto add = [&](const char* C, const char* P) {
    auto* it = st->GetProperties()->Add();
    it->SetComponentName(C);
    it->SetPropertyName(P);
  };
  add("Form1", "Caption");
  add("Memo1", "Lines");
  // A path into a collection, with items counted from 0: Item(1) is the second column, whose Width
  // was set to 5 above.
  add("Grid1", "Columns/Item(1)/Width");
  TMemoryStream m;
  st->SaveToStream(&m);
  // The path is split at its last slash: the front joins the component name and Width stands as
  // the property. The byte before each name is its length, such as 0x15, or 21, for
  // Grid1/Columns/Item(1). The literals are kept in separate pieces because a hex escape takes
  // every hex digit after it, so \x07 directly before Caption would swallow the C and a.
  const String expected = Bytes("\x01" "\x06\x05" "Form1" "\x01" "\x07" "Caption" "\x06\x02" "Hi" "\x00"
                                "\x06\x05" "Memo1" "\x01" "\x0D" "Lines.Strings" "\x01\x00" "\x00"
                                "\x06\x15" "Grid1/Columns/Item(1)" "\x01" "\x05" "Width" "\x02\x05" "\x00"
                                "\x00");
  EXPECT_EQ(String(static_cast<const char*>(m.Memory()), size_t(m.Size())), expected);

  // Both values are moved away from what was saved, so the checks after the load can pass only if
  // it really sets them. The memo was saved empty and must lose its new line.
  grid->Column(1)->FWidth = 1;
  memo->FLines->Add("gone");
  // Saving leaves the position at the end of the data, so the stream is rewound before it is read.
  m.SetPosition(0);
  st->LoadFromStream(&m);
  EXPECT_EQ(grid->Column(1)->FWidth, 5);
  EXPECT_EQ(memo->FLines->Count(), 0);
}

TEST(PropertiesStorage, ItemsThatDoNotResolve) {
  RegisterStorTestClasses();
  TStorTestForm form(nullptr);
  form.SetName("Form1");
  auto* st = new TVyxStorPropertiesStorage(&form);
  st->SetName("Storage1");
  // One case names an unknown component, the other an unknown property of a known component, each
  // with its own message.
  struct Case {
    const char* Comp;
    const char* Prop;
    const char* Error;
  } cases[] = {{"Nope", "Caption", "Component 'Nope' not found."},
               {"Form1", "Nope", "Property 'Form1.Nope' not exists."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    st->GetProperties()->Clear();
    auto* it = st->GetProperties()->Add();
    it->SetComponentName(c.Comp);
    it->SetPropertyName(c.Prop);
    TMemoryStream m;
    st->SetSkipNotFoundComponents(false);
    try {
      st->SaveToStream(&m);
      // Reached only if the save did not throw.
      ADD_FAILURE();
    } catch (EFilerError& E) {
      EXPECT_EQ(E.Message(), c.Error);
    }
    // Despite its name, the setting also covers the missing property of the second case.
    st->SetSkipNotFoundComponents(true);
    // A fresh stream, so the size counts nothing written by the failed save.
    TMemoryStream s;
    st->SaveToStream(&s);
    EXPECT_EQ(s.Size(), 2);  // an empty list
  }
}

TEST(PropertiesStorage, MissingComponentOnLoad) {
  RegisterStorTestClasses();
  TStorTestForm form(nullptr);
  form.SetName("Form1");
  auto* st = new TVyxStorPropertiesStorage(&form);
  st->SetName("Storage1");
  // Both names are listed, so Gone fails because the component is missing and not because the
  // entry is unlisted.
  for (const char* c : {"Gone", "Form1"}) {
    auto* it = st->GetProperties()->Add();
    it->SetComponentName(c);
    it->SetPropertyName("Caption");
  }
  // A stream naming Gone, then Form1.
  const String data = Bytes("\x01" "\x06\x04" "Gone" "\x01" "\x07" "Caption" "\x06\x01" "x" "\x00"
                            "\x06\x05" "Form1" "\x01" "\x07" "Caption" "\x06\x01" "y" "\x00" "\x00");
  std::vector<String> missing;
  st->OnNotFound = [&](TObject*, const String& Name, Boolean& Raise) {
    missing.push_back(Name);
    // Clearing Raise makes the load skip the entry and go on. With no handler, as in the second
    // half, the load throws.
    Raise = false;
  };
  TStringStream s(data);
  st->LoadFromStream(&s);
  EXPECT_EQ(missing, std::vector<String>{"Gone"});
  EXPECT_EQ(form.FCaption, "y");
  st->OnNotFound = nullptr;
  // The first stream has been read already, so the second load gets its own.
  TStringStream again(data);
  try {
    st->LoadFromStream(&again);
    ADD_FAILURE();
  } catch (EFilerError& E) {
    EXPECT_EQ(E.Message(), "Can't find component Gone");
  }
}

TEST(PropertiesStorage, EditedVaultCannotSetUnlistedProperties) {
  TStorTempDir tmp;
  String file = tmp.File("edit.xml");
  // Only Memo1's Lines is listed; the edits below add properties that are not.
  const String text = FormText(file, Item("Memo1", "Lines"));
  { auto f = MakeForm(text); }
  // Add to the stored Memo1 entry a Hint, and an entry that would retarget Link1.
  String xml = ReadWholeFile(file);
  size_t at = xml.find("</Memo1>");
  ASSERT_NE(at, String::npos);
  // Hint goes inside the entry of a listed component, so the load must filter by property as well
  // as by component. The Link1 entry below covers a component that is not listed at all.
  xml.insert(at, "<Hint Type=\"String\">injected</Hint>");
  // Searched again because the insertion has moved everything behind it.
  at = xml.find("</DATA>");
  xml.insert(at, "<Link1 Type=\"Component\"><Target Type=\"Identifier\">Vault1</Target>"
                 "<OnFire Type=\"Identifier\">FormCreate</OnFire></Link1>");
  WriteWholeFile(file, xml);
  auto f = MakeForm(text);
  EXPECT_EQ(Find<TStorTestMemo>(f.get(), "Memo1")->FHint, "");
  auto* link = Find<TStorTestLink>(f.get(), "Link1");
  // Still the designed target, not the Vault1 named in the edited file.
  EXPECT_EQ(link->FTarget, f->FindComponent("Memo1"));
  EXPECT_FALSE(link->FOnFire.Assigned());
  EXPECT_EQ(Find<TStorTestMemo>(f.get(), "Memo1")->FLines->Count(), 2);
}

TEST(PropertiesStorage, EventsAndOrder) {
  TStorTempDir tmp;
  const String text = FormText(tmp.File("ev.xml"), Item("Form1", "Caption"));
  RegisterStorTestClasses();
  // Built by hand instead of through MakeForm because the close query handler must be in place
  // before the text is read and the storage hooks the form. The text sets no OnCloseQuery, so the
  // read does not replace it.
  auto f = std::make_unique<TStorTestForm>(nullptr);
  std::vector<String> log;
  // Handlers are set before the read finishes: through the form's OnCreate chain.
  f->FOnCloseQuery = [&](TObject*, Boolean& Can) {
    log.push_back("form close query");
    Can = false;
  };
  ReadComponentFromText(text, f.get());
  auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
  ASSERT_TRUE(st->Hooked());
  EXPECT_FALSE(f->CloseQuery());  // the form's own veto still holds
  EXPECT_EQ(log, std::vector<String>{"form close query"});

  log.clear();
  st->OnLoading = [&](TObject*) { log.push_back("loading"); };
  st->OnSaving = [&](TObject*) { log.push_back("saving"); };
  st->OnSaveData = [&](TObject*, TMemoryStream*&) { log.push_back("save data"); };
  st->OnLoadData = [&](TObject*, TMemoryStream*&) { log.push_back("load data"); };
  // Each operation announces itself first and then passes its data stream to the second event.
  st->Save();
  st->Load();
  EXPECT_EQ(log, (std::vector<String>{"saving", "save data", "loading", "load data"}));
  log.clear();
  // A disabled storage must stay silent, firing no events rather than just skipping the file.
  st->SetEnabled(false);
  st->Save();
  st->Load();
  EXPECT_TRUE(log.empty());
  // Enabled again, so that the silence of the next Save is due to the missing vault alone.
  st->SetEnabled(true);
  st->SetStorageVault(nullptr);
  st->Save();
  EXPECT_TRUE(log.empty());
}

TEST(PropertiesStorage, LoadingErrorOfTheHookIsDropped) {
  TStorTempDir tmp;
  RegisterStorTestClasses();
  auto f = std::make_unique<TStorTestForm>(nullptr);
  // With AutoLoad off the hook does not load, yet it still fires OnLoading when the form is
  // created, which is the call counted below.
  ReadComponentFromText(FormText(tmp.File("x.xml"), Item("Form1", "Caption"), "    AutoLoad = False\r\n"), f.get());
  auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
  int calls = 0;
  st->OnLoading = [&](TObject*) {
    ++calls;
    throw Exception("handler failed");
  };
  // Calls the hook's entry point directly, since the handler could only be attached after the
  // read. The handler's exception is swallowed here, while the same exception from an explicit
  // Load reaches the caller.
  EXPECT_NO_THROW(st->OwnerFormCreate(f.get()));
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(st->Load(), Exception);
  EXPECT_EQ(calls, 2);
}

TEST(PropertiesStorage, CustomPropertiesRoundTrip) {
  TStorTempDir tmp;
  const String text = FormText(tmp.File("cp.xml"), Item("Form1", "Caption"));
  {
    auto f = MakeForm(text);
    auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
    // Custom properties are values kept by the storage itself, with no component behind them. The
    // form's text holds none, so the two found in the second run come from the file.
    auto* p = st->GetCustomProperties()->Add();
    p->SetName("LastUser");
    p->SetValue(Variant(String("ann")));
    auto* q = st->GetCustomProperties()->Add();
    q->SetName("Runs");
    q->SetValue(Variant(Integer(3)));
  }
  auto f = MakeForm(text);
  auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
  ASSERT_EQ(st->GetCustomProperties()->Count(), 2);
  EXPECT_EQ(VarToStr(st->GetCustomProperties()->FindItem("LastUser")->GetValue()), "ann");
  EXPECT_EQ(st->GetCustomProperties()->FindItem("Runs")->GetValue().AsInteger(), 3);
}

TEST(PropertiesStorage, FreedVaultIsForgotten) {
  TStorTempDir tmp;
  auto f = MakeForm(FormText(tmp.File("v.xml"), Item("Form1", "Caption")));
  auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
  // The form still owns the storage, which would save through this vault when the form is
  // destroyed, so its pointer must be cleared when the vault goes.
  delete f->FindComponent("Vault1");
  EXPECT_EQ(st->GetStorageVault(), nullptr);
}

TEST(PropertiesStorage, FreedStorageGivesTheFormItsHandlersBack) {
  TStorTempDir tmp;
  auto f = MakeForm(FormText(tmp.File("h.xml"), Item("Form1", "Caption")));
  auto* st = Find<TVyxStorPropertiesStorage>(f.get(), "Storage1");
  // Data gives the object a handler is bound to, so this shows that the hook has put the storage
  // in the form's event.
  EXPECT_EQ(f->FOnDestroy.Data(), static_cast<void*>(st));
  delete st;
  EXPECT_EQ(f->FOnCreate.Data(), static_cast<void*>(f.get()));  // FormCreate again
  // The text assigns no OnDestroy, so giving the handlers back leaves the event empty.
  EXPECT_FALSE(f->FOnDestroy.Assigned());
  f.reset();  // destroying the form calls nothing that is gone
}

TEST(PropertiesStorage, CreationRunsTheFormsHandlerThenLoads) {
  TStorTempDir tmp;
  // The extra line ties the storage's OnLoading to the form's published FormLoading, which logs
  // the caption as it stands at that moment.
  const String text = FormText(tmp.File("order.xml"), Item("Form1", "Caption"), "    OnLoading = FormLoading\r\n");
  {
    auto f = MakeForm(text);
    f->FCaption = "Stored";
  }
  // Log belongs to the new form, so entries from the first run are not in it. Had the stored
  // caption been applied too early, a loading entry would read Stored instead of Designed.
  auto f = MakeForm(text);
  // The hook's own notice, then the load's, and only then the stored caption.
  EXPECT_EQ(f->Log, (std::vector<String>{"form create", "loading, caption Designed", "loading, caption Designed"}));
  EXPECT_EQ(f->FCaption, "Stored");
}
