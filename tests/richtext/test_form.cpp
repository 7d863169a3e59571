// A label on a shown form, driven by window messages as the mouse would.
#include <gtest/gtest.h>

#include "FakeParser.h"
#include "Forms.h"
#include "VyxTextLabel.h"

namespace {

TEST(LabelOnForm, MouseMessagesFollowLinksBetweenItems) {
  FakeLog().Reset();
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 200, 120);
  auto* C = new TVyxTextContainer(&Form);
  auto* Home = C->GetItems()->Add();
  Home->SetName("home");
  Home->GetLines()->SetText("N 50 10\nL next 30 10");
  auto* Next = C->GetItems()->Add();
  Next->SetName("next");
  Next->GetLines()->SetText("L home 30 10");
  auto* L = new TVyxTextLabel(&Form);
  L->GetTextSettings()->SetParserClass("TFakeParser");
  L->SetParent(&Form);
  L->SetBounds(20, 30, 150, 60);
  L->SetContainer(C);
  L->SetCheckContainerLinks(true);
  L->SetAlignment(agTopRight);  // the document (50 wide) sits at x 100..150 of the label
  Form.Show();
  Application()->ProcessMessages();
  TBitmap* Shot = VyxWindowSnapshot(Form.GetHandle());  // paints what is pending
  delete Shot;

  const HWND W = Form.GetHandle();
  // The link is the second piece: 12 pixels down, at label x 100..130, form x 120..150.
  SendMessage(W, WM_MOUSEMOVE, 0, MAKELPARAM(125, 30 + 15));
  EXPECT_EQ(L->GetCursor(), crHandPoint);
  SendMessage(W, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30 + 15));
  EXPECT_EQ(L->GetCursor(), crDefault);
  SendMessage(W, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(125, 30 + 15));
  SendMessage(W, WM_LBUTTONUP, 0, MAKELPARAM(125, 30 + 15));
  EXPECT_EQ(L->GetIndex(), 1);
  // "next" is one link 30 wide, at label x 120..150 once painted: form x 140..170.
  delete VyxWindowSnapshot(W);
  SendMessage(W, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(155, 30 + 5));
  SendMessage(W, WM_LBUTTONUP, 0, MAKELPARAM(155, 30 + 5));
  EXPECT_EQ(L->GetIndex(), 0);
}

}  // namespace
