// The classic look of the standard controls, against a golden picture of a small form.
#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VyxImageTest.h"

using namespace ctltest;

class GoldenTest : public ControlsTest {};

TEST_F(GoldenTest, SmallFormWithPanelLabelButtonEditAndCheckBox) {
  auto form = ShownForm(240, 124);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(8, 8, 224, 41);
  panel->SetBevelInner(bvLowered);
  panel->SetCaption("Panel");
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetBounds(8, 62, 40, 13);
  label->SetCaption("&Name:");
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(48, 58, 100, 21);
  edit->SetText("Some text");
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(157, 56, 75, 25);
  button->SetCaption("OK");
  button->SetDefault(true);
  auto* check = new TCheckBox(form.get());
  check->SetParent(form.get());
  check->SetBounds(8, 94, 120, 17);
  check->SetCaption("Check me");
  check->SetChecked(true);
  form->Show();
  Application()->ProcessMessages();
  // No control has the focus, so no focus frame: the picture does not depend on activation.
  SetFocus(form->Handle());
  Application()->ProcessMessages();

  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(form->Handle()));
  ASSERT_TRUE(snap);
  EXPECT_TRUE(vyxtest::MatchesGolden(snap.get(), VYX_TEST_SOURCE_DIR "/golden/small_form.png"));
}
