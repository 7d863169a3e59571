/*
 * Checks the shared behavior of the data objects through small probe classes. A setter records a
 * pending change, Apply writes it and then reports it to the log hook, and Refresh drops it and
 * reads the platform value again. Further tests cover the rows and their IDs, the text dump of the
 * published properties, the registry helpers, progress reports and object lifetime under reference
 * counting. Spies and counters in the probes make the order and number of these steps visible.
 */
#include <gtest/gtest.h>

#include "../win/RegTestDir.h"
#include "SysProbe.h"

namespace {

// The arguments of one hook call, kept for later comparison.
struct THookCall {
  TObject* Sender;
  String Key, Old, New;
  TDateTime When;
};

// Collects hook calls. The hook captures the address of the spy, so the spy must stay where it is
// and outlive any call through the hook.
struct THookSpy {
  std::vector<THookCall> Calls;
  TVyxSysChangeLogHook Hook() {
    return [this](TObject* S, const String& K, const String& O, const String& N, TDateTime D) {
      Calls.push_back({S, K, O, N, D});
    };
  }
};

// Writes the change list as "[key old>new]" in list order, so a case can compare keys, values and
// order in one string. An empty list gives an empty string.
String Pending(const TVyxSysChangeList& L) {
  String s;
  for (Integer i = 0; i < L.Count(); ++i) s += "[" + L.Get(i)->Key + " " + L.Get(i)->OldValue + ">" + L.Get(i)->NewValue + "]";
  return s;
}

// A key starts with the value "A" on its first use, which is why the expected texts show "A" as
// the old value.
struct TRecordCase {
  const char* Id;
  std::vector<std::pair<const char*, const char*>> Sets;  // key, new value (old value tracked per key)
  const char* Pending;
};

class ChangeRecording : public ::testing::TestWithParam<TRecordCase> {};

TEST_P(ChangeRecording, KeepsFirstOldAndLatestNew) {
  TProbeObject o;
  std::map<String, String> current;
  for (auto& [k, v] : GetParam().Sets) {
    // RememberChange is handed the value held just before this change, as a real setter would do.
    // For B and then C the second call passes "B" as the old value, and the list must still keep
    // "A".
    String old = current.count(k) ? current[k] : String("A");
    o.RememberChange(k, old, v);
    current[k] = v;
  }
  EXPECT_EQ(Pending(o.Changes()), GetParam().Pending);
}

// Only the net effect per key is kept. A new value equal to the first old one removes the entry,
// and a later change to that key starts a fresh one. A repeated change keeps its place in the
// list: Z, A, Z ends with Z first. Keys differing only in case are separate.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeRecording,
    ::testing::ValuesIn(std::vector<TRecordCase>{
        {"OneChange", {{"K", "B"}}, "[K A>B]"},
        {"TwiceKeepsFirstOld", {{"K", "B"}, {"K", "C"}}, "[K A>C]"},
        {"BackToStartCancels", {{"K", "B"}, {"K", "A"}}, ""},
        {"BackAndAgain", {{"K", "B"}, {"K", "A"}, {"K", "D"}}, "[K A>D]"},
        {"KeysIndependent", {{"K", "B"}, {"L", "C"}, {"K", "A"}}, "[L A>C]"},
        {"KeysCaseSensitive", {{"Mouse:Speed", "B"}, {"mouse:speed", "C"}}, "[Mouse:Speed A>B][mouse:speed A>C]"},
        {"FirstRecordingOrder", {{"Z", "1"}, {"A", "2"}, {"Z", "3"}}, "[Z A>3][A A>2]"},
    }),
    [](const auto& I) { return String(I.param.Id); });

TEST(SysObject, WriteToLogReportsAndRemoves) {
  TProbeObject o;
  THookSpy spy;
  o.WriteToLog("Nothing");  // no hook and no change: nothing happens
  o.SetChangeLog(spy.Hook());
  o.WriteToLog("Nothing");
  EXPECT_TRUE(spy.Calls.empty());
  o.SetText("B");
  // Two sets before the log call make one entry, from "initial" straight to "C".
  o.SetText("C");
  TDateTime before = Now();
  o.WriteToLog("Probe:Text");
  ASSERT_EQ(spy.Calls.size(), 1u);
  EXPECT_EQ(spy.Calls[0].Sender, &o);
  EXPECT_EQ(spy.Calls[0].Key, "Probe:Text");
  EXPECT_EQ(spy.Calls[0].Old, "initial");
  EXPECT_EQ(spy.Calls[0].New, "C");
  // TDateTime counts days, so 1.0 / SecsPerDay allows one second of difference.
  EXPECT_GE(spy.Calls[0].When, before - 1.0 / SecsPerDay);
  EXPECT_FALSE(o.PropChanged("Probe:Text"));
  // Without a hook the change still leaves the list.
  o.SetChangeLog(nullptr);
  o.SetText("D");
  o.WriteToLog("Probe:Text");
  EXPECT_FALSE(o.PropChanged("Probe:Text"));
}

TEST(SysObject, ApplyWritesFirstAndLogsOnlyWhatWasWritten) {
  TProbeObject o;
  THookSpy spy;
  o.SetChangeLog(spy.Hook());
  o.SetText("B");
  o.FailWrites = true;
  // The exception leaves Apply before the change is logged or removed, so the second Apply below
  // can repeat the write.
  EXPECT_THROW(o.Apply(), ERegistryException);
  EXPECT_TRUE(spy.Calls.empty());            // a failed write is not logged as applied
  EXPECT_TRUE(o.PropChanged("Probe:Text"));  // and stays pending
  o.FailWrites = false;
  o.Apply();
  ASSERT_EQ(spy.Calls.size(), 1u);
  EXPECT_EQ(spy.Calls[0].New, "B");
  EXPECT_EQ(o.Written, std::vector<String>{"B"});
  o.Apply();  // nothing pending: nothing written, nothing logged
  EXPECT_EQ(o.Written.size(), 1u);
  EXPECT_EQ(spy.Calls.size(), 1u);
}

TEST(SysObject, SetAndBackAppliesNothing) {
  TProbeObject o;
  THookSpy spy;
  o.SetChangeLog(spy.Hook());
  o.SetText("X");
  // Returning to the first value cancels the pending change, which leaves Apply with nothing to
  // do.
  o.SetText("initial");
  o.Apply();
  EXPECT_TRUE(o.Written.empty());
  EXPECT_TRUE(spy.Calls.empty());
}

TEST(SysObject, RefreshDropsPendingChangesOfWhatItReads) {
  TProbeObject o;
  THookSpy spy;
  o.SetChangeLog(spy.Hook());
  o.SetText("B");
  // Stands for a change made by someone else while an edit is pending. Refresh takes the platform
  // value and gives up the edit, so the Apply that follows must not write "B" over it.
  o.PlatformText = "changed elsewhere";
  o.Refresh();
  EXPECT_EQ(o.GetText(), "changed elsewhere");
  o.Apply();
  EXPECT_TRUE(o.Written.empty());
  EXPECT_TRUE(spy.Calls.empty());
}

TEST(SysObject, DoLogChainsWithTheContainerAsSender) {
  TProbeObject outer, inner;
  THookSpy spy;
  outer.SetChangeLog(spy.Hook());
  // The inner object logs into the outer one's DoLog, which passes the call on to its own hook.
  // The sender becomes the outer object, while the time travels through unchanged.
  inner.SetChangeLog(TVyxSysChangeLogHook::Bind<&TVyxSysObject::DoLog>(&outer));
  inner.LogChange("K", "1", "2", 40000.0);
  ASSERT_EQ(spy.Calls.size(), 1u);
  EXPECT_EQ(spy.Calls[0].Sender, &outer);
  EXPECT_EQ(spy.Calls[0].When, 40000.0);
}

TEST(SysObject, RowAccessors) {
  TProbeObject o;
  ASSERT_EQ(o.GetPropertiesCount(), 3);
  EXPECT_EQ(o.GetPropTitle(0), "First");
  EXPECT_EQ(o.GetPropDescription(2), "third row");
  EXPECT_FALSE(o.GetPropAvailability(0));
  // Indexes outside 0 to 2 give an empty text or false instead of raising.
  EXPECT_EQ(o.GetPropText(-1), "");
  EXPECT_EQ(o.GetPropTitle(3), "");
  EXPECT_EQ(o.GetPropDescription(3), "");
  EXPECT_FALSE(o.GetPropAvailability(3));
  EXPECT_EQ(o.GetPropType(0), ptUnknown);
  EXPECT_EQ(Integer(o.GetPropValue(1)), 0);
  o.Refresh();
  EXPECT_TRUE(o.GetPropAvailability(1));
  EXPECT_EQ(o.GetPropText(1), "row1");
  // Only the availability flag is cleared; old texts remain readable, so callers must check
  // availability to know whether a text is current.
  o.Properties()->InvalidateProperties();
  EXPECT_FALSE(o.GetPropAvailability(1));
  EXPECT_EQ(o.GetPropText(1), "row1");  // the text stays
  EXPECT_EQ(o.Properties()->PropertyByID(9), nullptr);
  TVyxSysPropertiesDesc rows;
  // Duplicate IDs are both kept, and a lookup by ID returns the one added first.
  rows.Add(4, "a", "");
  rows.Add(4, "b", "");
  EXPECT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.PropertyByID(4)->Title, "a");
}

TEST(SysObject, DisplayInfoRebuildsRowsInEnumerationOrder) {
  TProbeObject o;
  // Not zero, because the constructor has already registered the rows once.
  Integer n = o.Registrations;
  o.SetDisplayInfo(TProbeInfos{piThird, piFirst});
  EXPECT_EQ(o.Registrations, n + 1);
  ASSERT_EQ(o.GetPropertiesCount(), 2);
  // IDs follow the enumeration and not the position: piThird sits at index 1 but keeps ID 2. The
  // order in which the set was written down has no effect.
  EXPECT_EQ(o.Properties()->GetItem(0)->ID, 0);
  EXPECT_EQ(o.Properties()->GetItem(1)->ID, 2);
  EXPECT_EQ(o.GetPropTitle(1), "Third");
  o.SetDisplayInfo(TProbeInfos{piFirst, piThird});  // equal set: nothing
  EXPECT_EQ(o.Registrations, n + 1);
}

TEST(SysObject, ValuesDump) {
  TProbeObject o;
  TStringList s;
  // Shows that the dump appends to the list and does not clear it first.
  s.Add("kept");
  o.GetValues(&s);
  // Lines follow the order of the published table. The nested object opens out into "Plus.X" and
  // "Plus.Name", the character gives an empty value, the event "UNKNOWN" and the string list its
  // comma text. The null object and DisplayInfo give no line, so sixteen published properties come
  // out as fifteen lines.
  EXPECT_EQ(s.Text(),
            "kept\r\n"
            "Text = initial\r\n"
            "Card = 4294967295\r\n"
            "Neg = -3\r\n"
            "Flag = True\r\n"
            "Status = siEnabled\r\n"
            "Members = [siOther,siDisabled]\r\n"
            "NoMembers = []\r\n"
            "Ratio = 2.5\r\n"
            "When = 45000.5\r\n"
            "Big = 5000000000\r\n"
            "Letter = \r\n"
            "OnThing = UNKNOWN\r\n"
            "Lines = a,\"b c\"\r\n"
            "Plus.X = 7\r\n"
            "Plus.Name = n\r\n");
  // Puts the lines of the second dump at index 0, where the checks below expect them.
  s.Clear();
  o.GetValuesEx(&s);
  EXPECT_EQ(s[0], "Text: String = initial");
  EXPECT_EQ(s[1], "Card: Cardinal = 4294967295");
  EXPECT_EQ(s[5], "Members: TProbeStatusSet = [siOther,siDisabled]");
  EXPECT_EQ(s[8], "When: TDateTime = 45000.5");
  EXPECT_EQ(s[13], "Plus.X: Integer = 7");
  EXPECT_EQ(s.Count(), 15);
}

TEST(SysObject, DumpFilterIsExactAndCaseSensitive) {
  TProbeObject o;
  Boolean cancel = false;
  // The filter sets the flag only on an exact match and otherwise leaves it alone, so one variable
  // serves both calls.
  o.DoFilterProperty("displayinfo", cancel);
  EXPECT_FALSE(cancel);
  o.DoFilterProperty("DisplayInfo", cancel);
  EXPECT_TRUE(cancel);
}

TEST(SysObject, TextFunctions) {
  // The names are listed in enumeration order, because the loop casts the index to the enumeration
  // value.
  const char* availability[] = {"UnDefined", "Other", "Unknown", "Running", "Warning", "InTest",
                                "NotApplicable", "PowerOff", "OffLine", "OffDuty", "Degraded", "NotInstalled",
                                "InstallError", "PowerSaveUnknown", "PowerSaveLowPowerMode", "PowerSaveStandby",
                                "PowerCycle", "PowerSaveWarning"};
  for (Integer i = 0; i < Integer(std::size(availability)); ++i)
    EXPECT_EQ(SysAvailabilityToStr(TVyxSysAvailability(i)), availability[i]);
  // Each name comes with a blank in front, so a text that isn't empty starts with one.
  EXPECT_EQ(SysPowerManagementCapabilitiesToStr({pmEnabled, pmPowerStateSettable}), " Enabled PowerStateSettable");
  EXPECT_EQ(SysPowerManagementCapabilitiesToStr({}), "");
  EXPECT_EQ(SysStatusInfoToStr(siNotApplicable), "NotApplicable");
  EXPECT_EQ(TVyxSysObject::BoolToStr(true), "true");
  EXPECT_EQ(VyxSysBoolToStr(false), "false");
}

TEST(SysObject, RegistryHelpers) {
  vyxtest::TTempRegistry reg;
  TProbeObject o;
  EXPECT_FALSE(o.OpenRegistrySubKey("\\Software"));  // nothing open
  o.OpenRegistry(true);
  TRegistry* first = o.Registry();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Access(), KEY_READ);
  // A second call while a registry object is open keeps that object, even with a different
  // argument.
  o.OpenRegistry(false);
  EXPECT_EQ(o.Registry(), first);  // one registry object at a time
  o.SetRegistryRootKey(Cardinal(HKEY_LOCAL_MACHINE));
  // A failed open must not create the key, which the next line checks with a registry object of
  // its own.
  EXPECT_FALSE(o.OpenRegistrySubKey("\\SOFTWARE\\Missing"));
  EXPECT_FALSE(TRegistry().KeyExists("\\SOFTWARE\\Missing"));  // and it was not made
  o.CloseRegistry();
  EXPECT_EQ(o.Registry(), nullptr);
}

TEST(SysObject, InterfacesAndReferenceCount) {
  auto* o = new TProbeObject();
  // The count starts at one, which stands for the owner. Each interface pointer that Supports
  // fills adds another.
  EXPECT_EQ(o->RefCount(), 1);
  TInterfacePtr<IVyxSysPublisher> pub;
  ASSERT_TRUE(Supports(static_cast<TObject*>(o), pub));
  EXPECT_EQ(o->RefCount(), 2);
  EXPECT_EQ(pub->GetPropertiesCount(), 3);
  TInterfacePtr<IVyxSysDescriptor> desc;
  EXPECT_TRUE(Supports(static_cast<TObject*>(o), desc));
  EXPECT_EQ(desc->GetElementTitle(), "Probe");
  EXPECT_FALSE(Supports(static_cast<TObject*>(o), IID_IVyxSysContainer));
  // Destroying directly is refused while interface pointers remain. The owner has to use
  // ReleaseByOwner, after which the last pointer frees the object.
  EXPECT_THROW(o->Destroy(), EInvalidPointer);  // a view still holds it
  desc = nullptr;
  // The owner lets go while the view holds on: the object lives until the view is done.
  o->ReleaseByOwner();
  EXPECT_EQ(pub->GetPropTitle(0), "First");
  pub = nullptr;  // the last reference frees it (the sanitizer build checks)
}

TEST(SysObject, ProgressGoesOnlyToABaseComponentOwner) {
  TProbeComponent c(nullptr);
  std::vector<String> seen;
  c.OnProgress = [&](TObject* S, const String& Caption, Integer Max, Integer Pos) {
    // The handler receives the component as sender, not the data object that made the report.
    EXPECT_EQ(S, &c);
    seen.push_back(Caption + "/" + IntToStr(Max) + "/" + IntToStr(Pos));
  };
  c.Probe()->Refresh();
  EXPECT_EQ(seen, (std::vector<String>{"Probe/100/0", "/100/0"}));
  TProbeObject loose;
  // A persistent object that is not a component. With such an owner the reports are dropped
  // without an error, and the count stays at the two from the first Refresh.
  TProbeNested other;
  loose.SetOwner(&other);
  loose.Refresh();  // no component: nothing to report to
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
