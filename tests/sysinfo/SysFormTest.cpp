// The parts of the package that meet real forms and controls: centring on the reference monitor,
// and the change log's memo and list-box sinks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"
#include "VyxSysBase.h"
#include "VyxSysLog.h"

namespace {

// Three monitors: the first at the origin, one to its left and one to its right, higher up.
const TRect kFirst(0, 0, 1024, 768);
const TRect kLeft(-1280, 0, 0, 1024);
const TRect kRight(1024, -200, 2944, 880);

class SysFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = VyxGetMonitors();
    VyxSetMonitors({{kFirst, kFirst}, {kLeft, kLeft}, {kRight, kRight}});
    Application()->SetMainForm(nullptr);
  }
  void TearDown() override {
    Application()->SetMainForm(nullptr);
    Application()->ProcessMessages();
    VyxSetMonitors(FSaved);
  }

  static std::unique_ptr<TForm> FormAt(const TRect& R) {
    auto f = std::make_unique<TForm>(nullptr, 0);
    f->SetBoundsRect(R);
    return f;
  }

 private:
  std::vector<TVyxMonitorSpec> FSaved;
};

TEST_F(SysFormTest, CentringUsesTheReferenceMonitorsOwnOrigin) {
  enum TKind { kForm, kChild };
  struct Case {
    const char* Id;
    std::optional<TRect> Main, Active;  // the child's parent is the active form, else the main form
    TKind Kind;
    TRect Child;
    TPoint Expected;
  } cases[] = {
      // No main form: the first monitor.
      {"FormOnFirstMonitor", {}, {}, kForm, TRect(5, 5, 205, 105), TPoint(412, 334)},
      {"FormLargerThanMonitorNotClamped", {}, {}, kForm, TRect(0, 0, 1100, 800), TPoint(-38, -16)},
      // The main form's monitor, whatever monitor the dialog was on before.
      {"FormOnMainFormsMonitor", TRect(1500, 100, 1900, 400), {}, kForm, TRect(10, 10, 210, 110), TPoint(1884, 290)},
      {"FormOnMonitorLeftOfFirst", TRect(-900, 50, -500, 350), {}, kForm, TRect(0, 0, 200, 100), TPoint(-740, 462)},
      // The active form wins over the main form.
      {"ActiveFormBeforeMainForm", TRect(1500, 100, 1900, 400), TRect(-900, 50, -500, 350), kForm,
       TRect(0, 0, 200, 100), TPoint(-740, 462)},
      {"ChildCentredOverParent", TRect(100, 100, 500, 400), {}, kChild, TRect(0, 0, 200, 100), TPoint(200, 200)},
      {"ChildStopsAtTheRightEdge", TRect(2700, 0, 2900, 200), {}, kChild, TRect(0, 0, 300, 200), TPoint(2644, 0)},
      {"ChildStopsAtTheLeftAndTopEdges", TRect(-1400, -100, -1200, 100), {}, kChild, TRect(0, 0, 100, 100),
       TPoint(-1280, 0)},
      {"ChildLargerThanMonitorAtItsOrigin", TRect(2000, 100, 2400, 400), {}, kChild, TRect(0, 0, 2000, 1200),
       TPoint(1024, -200)},
      {"ChildHalvesTowardsZero", TRect(10, 10, 13, 13), {}, kChild, TRect(0, 0, 6, 6), TPoint(9, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    std::unique_ptr<TForm> main, active;
    if (c.Main) {
      main = FormAt(*c.Main);
      Application()->SetMainForm(main.get());
    }
    if (c.Active) {
      active = FormAt(*c.Active);
      active->Show();
      ASSERT_EQ(Screen()->GetActiveForm(), active.get());
    }
    auto child = FormAt(c.Child);
    if (c.Kind == kForm) {
      VyxSysCenterForm(child.get());
    } else {
      VyxSysCenterChild(active ? active.get() : main.get(), child.get());
    }
    EXPECT_EQ(child->GetBoundsRect(), Bounds(c.Expected.X, c.Expected.Y, c.Child.Width(), c.Child.Height()));
    Application()->SetMainForm(nullptr);
  }
}

TEST_F(SysFormTest, CentringWithoutAFormDoesNothing) {
  auto f = FormAt(TRect(7, 8, 107, 108));
  VyxSysCenterForm(nullptr);
  VyxSysCenterChild(nullptr, f.get());
  VyxSysCenterChild(f.get(), nullptr);
  EXPECT_EQ(f->GetBoundsRect(), TRect(7, 8, 107, 108));
}

TEST_F(SysFormTest, LinesReachMemoListBoxAndStringsAfterTheEvent) {
  TForm form(nullptr, 0);
  auto* memo = new TMemo(&form);
  auto* list = new TListBox(&form);
  memo->SetParent(&form);
  list->SetParent(&form);
  TVyxSysLog log(nullptr);
  log.SetLogMemo(memo);
  log.SetLogListBox(list);
  TStringList strings;
  log.SetLogStrings(&strings);
  std::vector<Integer> seen;  // memo and list-box lines when the event runs, then when the list gets the line
  log.OnLog = [&](TObject*, const String&, const String&, const String&, TDateTime) {
    seen.push_back(memo->GetLines()->Count());
    seen.push_back(list->GetItems()->Count());
  };
  strings.OnChange = [&](TObject*) {
    seen.push_back(memo->GetLines()->Count());
    seen.push_back(list->GetItems()->Count());
  };
  log.Log("Keyboard:Speed", "31", "20", 45000.0);
  log.LogString("free text");
  EXPECT_EQ(seen, (std::vector<Integer>{0, 0, 1, 1, 2, 2}));
  for (TStrings* s : {memo->GetLines(), list->GetItems(), static_cast<TStrings*>(&strings)}) {
    ASSERT_EQ(s->Count(), 2);
    EXPECT_EQ(s->Get(0), "Keyboard:Speed:31 - 20 3/15/2023");
    EXPECT_EQ(s->Get(1), "free text");
  }
}

TEST_F(SysFormTest, FreedSinksAreLetGo) {
  // The sinks live on another form than the log, so only free notification can tell the log.
  auto form = std::make_unique<TForm>(nullptr, 0);
  auto* memo = new TMemo(form.get());
  auto* list = new TListBox(form.get());
  auto* spare = new TMemo(form.get());
  TComponent logOwner(nullptr);
  auto* log = new TVyxSysLog(&logOwner);
  log->SetLogMemo(spare);
  log->SetLogMemo(memo);  // the spare is no longer watched nor written
  log->SetLogListBox(list);
  delete memo;
  EXPECT_EQ(log->GetLogMemo(), nullptr);
  EXPECT_EQ(log->GetLogListBox(), list);
  log->Log("Mouse:Speed", "1", "2", 45000.0);
  EXPECT_EQ(list->GetItems()->Count(), 1);
  EXPECT_EQ(spare->GetLines()->Count(), 0);
  delete list;
  EXPECT_EQ(log->GetLogListBox(), nullptr);
  EXPECT_NO_THROW(log->Log("Mouse:Speed", "2", "3"));
  // A log freed before its sink leaves nothing in the sink that points back at it.
  log->SetLogMemo(spare);
  delete log;
  form.reset();
}

}  // namespace
