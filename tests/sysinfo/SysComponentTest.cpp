/*
 * Checks the component around one system information object and the log in which applied changes
 * end up. Refresh raises OnRefresh, refreshes the object and then raises OnAfterRefresh; if the
 * object throws, the rest is skipped. A change applied on the object goes through the component's
 * DoLog to the TVyxSysLog given to SetLog, which calls OnLog first and then adds a formatted line
 * to its string list. The component and its log may have different owners, so either can be freed
 * while the other lives on.
 */
#include <gtest/gtest.h>

#include "SysProbe.h"
#include "VyxSysLogStrings.h"

namespace {

// Each handler records the object's first text as it finds it: empty in OnRefresh and row0 in
// OnAfterRefresh, which places the object's own refresh between the two events.
TEST(SysComponent, RefreshRaisesEventsAroundTheObjectsRefresh) {
  TProbeComponent c(nullptr);
  std::vector<String> order;
  c.OnRefresh = [&](TObject* S) {
    EXPECT_EQ(S, &c);
    order.push_back("refresh:" + c.Probe()->GetPropText(0));
  };
  c.OnAfterRefresh = [&](TObject*) { order.push_back("after:" + c.Probe()->GetPropText(0)); };
  EXPECT_FALSE(c.GetRetrieved());
  c.Refresh();
  EXPECT_EQ(order, (std::vector<String>{"refresh:", "after:row0"}));
  EXPECT_TRUE(c.GetRetrieved());
}

// Fails the way a registry read does, so the test below can see what Refresh leaves undone.
class TFailingObject : public TProbeObject {
  VYX_CLASS(TFailingObject, TProbeObject)
  void Refresh() override { throw ERegistryException("Failed to get data for 'X'"); }
};
VYX_IMPLEMENT_CLASS(TFailingObject)

class TFailingComponent : public TVyxSysBaseComponent {
  VYX_CLASS(TFailingComponent, TVyxSysBaseComponent)
  explicit TFailingComponent(TComponent* AOwner) : TVyxSysBaseComponent(AOwner) {
    SetSysObject(new TFailingObject());
    InitSysObject();
  }
};
VYX_IMPLEMENT_CLASS(TFailingComponent)

TEST(SysComponent, FailedRefreshSkipsAfterEventAndFlag) {
  TFailingComponent c(nullptr);
  bool after = false;
  c.OnAfterRefresh = [&](TObject*) { after = true; };
  EXPECT_THROW(c.Refresh(), ERegistryException);
  EXPECT_FALSE(after);
  EXPECT_FALSE(c.GetRetrieved());
}

TEST(SysComponent, LoadedRefreshesOnlyWithAutoRetrieve) {
  for (bool autoRetrieve : {false, true}) {
    SCOPED_TRACE(autoRetrieve);
    TProbeComponent c(nullptr);
    Integer refreshes = 0;
    c.OnRefresh = [&](TObject*) { ++refreshes; };
    c.SetAutoRetrieve(autoRetrieve);
    // Puts the component in the state it has while being read from a form, which Loaded then ends.
    c.SetLoading(true);
    c.Loaded();
    EXPECT_EQ(refreshes, autoRetrieve ? 1 : 0);
    // The row is available only if the object was really refreshed, so this checks more than the
    // event count.
    EXPECT_EQ(c.Probe()->GetPropAvailability(0), autoRetrieve);
  }
}

TEST(SysComponent, ElementsAndInterfaces) {
  TProbeComponent c(nullptr);
  EXPECT_EQ(c.GetElementCount(), 1);
  // The component has a single element and returns it for an index past the end too, whereas a
  // collection returns null there.
  EXPECT_EQ(c.GetElement(5), c.Probe());
  EXPECT_EQ(c.GetElementTitle(), "System Information");
  EXPECT_EQ(c.GetElementType(), itSystemInfoGroup);
  TProbeCollection coll(nullptr);
  coll.Add();
  // Containers and publishers exclude each other in these rows: the component and the collection
  // hold elements, the object and the item publish values, and all four describe themselves.
  struct {
    const char* Id;
    TObject* Element;
    bool Container, Descriptor, Publisher;
  } rows[] = {{"component", &c, true, true, false},
              {"object", c.Probe(), false, true, true},
              {"collection", &coll, true, true, false},
              {"item", coll.Items(0), false, true, true}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.Id);
    EXPECT_EQ(Supports(r.Element, IID_IVyxSysContainer), r.Container);
    EXPECT_EQ(Supports(r.Element, IID_IVyxSysDescriptor), r.Descriptor);
    EXPECT_EQ(Supports(r.Element, IID_IVyxSysPublisher), r.Publisher);
  }
  TInterfacePtr<IVyxSysContainer> cont;
  ASSERT_TRUE(Supports(static_cast<TObject*>(&c), cont));
  // The count is 2 while cont holds its reference, so the Supports calls in the loop have left
  // none behind. Being declared after c, cont lets go before c is destroyed.
  EXPECT_EQ(c.RefCount(), 2);
  EXPECT_EQ(cont->GetElement(0), c.Probe());
}

TEST(SysComponent, AppliedChangesReachTheLogWithTheirTime) {
  TProbeComponent c(nullptr);
  TVyxSysLog log(nullptr);
  std::vector<String> events;
  log.OnLog = [&](TObject* S, const String& K, const String& O, const String& N, TDateTime D) {
    // The handler gets the log as sender, even though DoLog is called with the probe object.
    EXPECT_EQ(S, &log);
    events.push_back(K + "|" + O + "|" + N + "|" + FloatToStr(D));
  };
  c.DoLog(nullptr, "K", "1", "2", 40000.5);  // no log yet: nothing
  c.SetLog(&log);
  c.DoLog(c.Probe(), "K", "1", "2", 40000.5);
  EXPECT_EQ(events, std::vector<String>{"K|1|2|40000.5"});
  c.Probe()->SetText("changed");
  c.Probe()->Apply();
  ASSERT_EQ(events.size(), 2u);
  // Cut after 23 characters, inside the new value, to keep the varying time out of the comparison.
  EXPECT_EQ(events[1].substr(0, 23), "Probe:Text|initial|chan");
}

TEST(SysComponent, FreedLogIsLetGoEvenOnAnotherOwner) {
  // Each form owns one of the two, so the log can go away without the component's owner taking
  // part; the component has to be told of it and clear its pointer.
  TComponent formA(nullptr), formB(nullptr);
  auto* c = new TProbeComponent(&formA);
  auto* log = new TVyxSysLog(&formB);
  c->SetLog(log);
  delete log;
  EXPECT_EQ(c->GetLog(), nullptr);
  c->Probe()->SetText("x");
  c->Probe()->Apply();  // no dangling log
  EXPECT_EQ(c->Probe()->Written.size(), 1u);
}

// The line is key, colon, old, dash, new and time, and at midnight the time of day is left out.
// Carriage return and line feed become \r and \n, other control characters \x and two upper-case
// hex digits, so one entry stays on one line. A backslash in a value is not doubled.
TEST(SysLog, LineFormat) {
  struct {
    const char* Id;
    const char* Key;
    const char* Old;
    const char* New;
    TDateTime When;
    const char* Line;
  } cases[] = {
      {"Normal", "Keyboard:Speed", "31", "20", 45000.5, "Keyboard:Speed:31 - 20 3/15/2023 12:00:00 PM"},
      {"Midnight", "Mouse:Speed", "1", "2", 45000.0, "Mouse:Speed:1 - 2 3/15/2023"},
      {"EmptyOld", "Modem:UserInit", "", "ATZ", 45000.0, "Modem:UserInit: - ATZ 3/15/2023"},
      // Control characters from values are written out, so a value cannot forge a line.
      {"ForgedLine", "Modem:UserInit", "ATZ", "x 3/15/2023\r\nKeyboard:Speed:1 - 2", 45000.0,
       "Modem:UserInit:ATZ - x 3/15/2023\\r\\nKeyboard:Speed:1 - 2 3/15/2023"},
      {"LoneLineFeed", "K", "a\nb", "c", 45000.0, "K:a\\nb - c 3/15/2023"},
      {"OtherControls", "K\x01", "\t", "\x1b[2J\x7f", 45000.0, "K\\x01:\\x09 - \\x1B[2J\\x7F 3/15/2023"},
      {"BackslashStays", "Path", "C:\\Windows", "D:\\", 45000.0, "Path:C:\\Windows - D:\\ 3/15/2023"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(TVyxSysLog::FormatLine(c.Key, c.Old, c.New, c.When), c.Line);
  }
}

TEST(SysLog, EventFirstThenSinks) {
  TVyxSysLog log(nullptr);
  log.Log("K", "1", "2");  // no sink, no handler: nothing visible
  TStringList lines;
  log.SetLogStrings(&lines);
  Integer seenByHandler = -1;
  log.OnLog = [&](TObject*, const String&, const String&, const String&, TDateTime) { seenByHandler = lines.Count(); };
  log.Log("K", "1", "2", 45000.0);
  EXPECT_EQ(seenByHandler, 0);  // the handler runs before the line is added
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines[0], "K:1 - 2 3/15/2023");
  seenByHandler = -1;
  // Free text goes straight to the list without raising OnLog, so the counter stays at -1.
  log.LogString("free text");
  EXPECT_EQ(seenByHandler, -1);
  EXPECT_EQ(lines[1], "free text");
}

TEST(SysLog, RefusingListLosesOnlyThatLine) {
  TVyxSysLog log(nullptr);
  TStringList sorted;
  sorted.SetSorted(true);
  // With dupError a sorted list raises on a repeated line; LogString must swallow that, so a log
  // that cannot take a line does not break its caller.
  sorted.SetDuplicates(dupError);
  log.SetLogStrings(&sorted);
  log.LogString("same");
  EXPECT_NO_THROW(log.LogString("same"));
  EXPECT_EQ(sorted.Count(), 1);
}

TEST(SysLogStrings, Catalogue) {
  EXPECT_EQ(std::size(VyxSysLogKeys), 76u);
  EXPECT_EQ(String(strCalendarType), "Locale:CalendarType");
  EXPECT_EQ(String(strDecimalSeparator), "Locale:DecimalSeparator");
  EXPECT_EQ(String(strFileAssocDefIcon), "FileAssoc[%d]:DefIconStr");
  EXPECT_EQ(String(strCaretBlinkTime), "Keyboard:CaretBlinkTime");
  // A set drops repeats, so reaching 76 again proves that no two keys share a name.
  std::set<String> names;
  for (auto* k : VyxSysLogKeys) names.insert(k->Name);
  EXPECT_EQ(names.size(), 76u);
}

}  // namespace
