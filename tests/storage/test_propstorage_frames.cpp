// Component names of the properties storage that lead off the owner form: into frames (whose
// controls the frame owns, not the form) and into other open forms.
#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "StdCtrls.h"
#include "VyxStorPropertiesStorage.h"

namespace {

// Checks how a properties storage turns component names into objects, and how it saves and reloads
// their properties through a stream. FramedForm and Control build small trees in which a form owns
// a frame and the frame owns its controls; the storage is owned by the form its names start from.
// A name may also match inside other open forms, so the forms a test keeps alive are part of its
// input. Resetting a form's unique_ptr is how the tests close it, and later lookups must no longer
// find its parts.
struct TFramedForm {
  std::unique_ptr<TForm> Form;
  // Owned by Form, so this pointer is dead once Form is reset or destroyed.
  TFrame* Frame;
};

// A form named Name with a frame FrameName on it; the caller adds the frame's controls.
TFramedForm FramedForm(const String& Name, const String& FrameName) {
  TFramedForm r{std::make_unique<TForm>(nullptr, 0), nullptr};
  r.Form->SetName(Name);
  r.Frame = new TFrame(r.Form.get());
  r.Frame->SetName(FrameName);
  // Owner and parent are separate links: the constructor argument decides who frees the frame, the
  // parent decides what it sits on.
  r.Frame->SetParent(r.Form.get());
  return r;
}

// Makes a T that Owner frees, so callers keep a plain pointer and must not delete it.
template <class T>
T* Control(TComponent* Owner, const String& Name) {
  auto* c = new T(Owner);
  c->SetName(Name);
  // An owner that is no windowed control cannot hold c visually, so it stays the owner only.
  if (auto* w = dynamic_cast<TWinControl*>(Owner)) c->SetParent(w);
  return c;
}

// The component is recorded by its name, not by pointer, so an entry can outlive the component it
// names.
void AddItem(TVyxStorPropertiesStorage* S, const String& Comp, const String& Prop) {
  auto* it = S->GetProperties()->Add();
  it->SetComponentName(Comp);
  it->SetPropertyName(Prop);
}

TEST(PropertiesStorageFrames, NamesResolveIntoFramesAndOtherForms) {
  auto own = FramedForm("MainForm", "Frame1");
  auto* edit = Control<TEdit>(own.Frame, "Edit1");
  auto* direct = Control<TButton>(own.Form.get(), "Button1");
  auto other = FramedForm("Form2", "Frame2");
  auto* label = Control<TButton>(other.Frame, "Deep1");
  auto* button2 = Control<TButton>(other.Form.get(), "Button2");
  auto* st = new TVyxStorPropertiesStorage(own.Form.get());
  st->SetName("Storage1");
  // A name without a dot reaches controls in another form's frame (Deep1) but not one placed
  // directly on another form: Button2 gives null, Form2.Button2 finds it. Naming a form after its
  // own dot, as in Form2.Form2, gives the form itself. Case does not matter, as button1 shows.
  struct {
    const char* Id;
    const char* Name;
    TComponent* Expected;
  } cases[] = {
      {"Root", "MainForm", own.Form.get()},
      {"DirectComponent", "button1", direct},
      {"TheFrameItself", "Frame1", own.Frame},
      {"ComponentOfOwnFrame", "Edit1", edit},
      {"ComponentOfAnotherFormsFrame", "Deep1", label},
      {"OtherFormByName", "Form2.Button2", button2},
      {"OtherFormsFrameByDottedName", "Form2.Frame2", other.Frame},
      {"OtherFormItself", "Form2.Form2", other.Form.get()},
      {"OtherFormUnknownComponent", "Form2.Nope", nullptr},
      {"NotAFormsDirectComponent", "Button2", nullptr},
      {"Unknown", "Ghost", nullptr},
      {"UnknownForm", "Ghost.Button2", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(st->ResolveComponentName(c.Name), c.Expected);
  }
  // Once the other form is closed and freed, its frame's controls are gone from the search.
  other.Form.reset();
  EXPECT_EQ(st->ResolveComponentName("Deep1"), nullptr);
  // The dotted way fails too, because the form named before the dot is no longer open.
  EXPECT_EQ(st->ResolveComponentName("Form2.Button2"), nullptr);
}

TEST(PropertiesStorageFrames, FirstFormInScreenOrderWins) {
  auto a = FramedForm("FormA", "FrameA");
  auto b = FramedForm("FormB", "FrameB");
  auto* inA = Control<TButton>(a.Frame, "Shared");
  auto* inB = Control<TButton>(b.Frame, "Shared");
  auto root = std::make_unique<TForm>(nullptr, 0);
  root->SetName("Root");
  auto* st = new TVyxStorPropertiesStorage(root.get());
  // An index still at -1 means the form was not listed; the two ASSERT_GE lines stop the test
  // before such a value is compared.
  Integer ia = -1, ib = -1;
  for (Integer i = 0; i < Screen()->GetFormCount(); ++i) {
    if (Screen()->GetForm(i) == a.Form.get()) ia = i;
    if (Screen()->GetForm(i) == b.Form.get()) ib = i;
  }
  ASSERT_GE(ia, 0);
  ASSERT_GE(ib, 0);
  // The expected winner is read from the screen's list instead of assumed from creation order:
  // with ia 0 and ib 1 it is inA.
  EXPECT_EQ(st->ResolveComponentName("Shared"), ia < ib ? inA : inB);
}

TEST(PropertiesStorageFrames, FramePropertiesRoundTripThroughTheStream) {
  auto own = FramedForm("MainForm", "Frame1");
  auto* edit = Control<TEdit>(own.Frame, "Edit1");
  auto other = FramedForm("Form2", "Frame2");
  auto* deep = Control<TButton>(other.Frame, "Deep1");
  auto* st = new TVyxStorPropertiesStorage(own.Form.get());
  st->SetName("Storage1");
  AddItem(st, "Edit1", "Text");
  AddItem(st, "Deep1", "Caption");
  AddItem(st, "Frame1", "Width");
  edit->SetText("typed in the frame");
  deep->SetCaption("on the other form");
  own.Frame->SetWidth(222);
  TMemoryStream m;
  st->SaveToStream(&m);
  // Overwriting the three values makes sure that the checks below can only pass through what the
  // load puts back.
  edit->SetText("");
  deep->SetCaption("");
  own.Frame->SetWidth(10);
  // Saving moved the position past the data, so it goes back to the start before reading.
  m.SetPosition(0);
  st->LoadFromStream(&m);
  EXPECT_EQ(edit->GetText(), "typed in the frame");
  EXPECT_EQ(deep->GetCaption(), "on the other form");
  EXPECT_EQ(own.Frame->GetWidth(), 222);

  // With the other form gone its entry names a missing component: an error, or passed over.
  other.Form.reset();
  m.SetPosition(0);
  try {
    st->LoadFromStream(&m);
    ADD_FAILURE() << "a missing frame component must be reported";
  } catch (EFilerError& E) {
    EXPECT_EQ(E.Message(), "Can't find component Deep1");
  }
  // With this flag the same stream loads without an exception, and the cleared Text shows that the
  // entries still present are applied.
  st->SetSkipNotFoundComponents(true);
  edit->SetText("");
  m.SetPosition(0);
  st->LoadFromStream(&m);
  EXPECT_EQ(edit->GetText(), "typed in the frame");
}

}  // namespace
