// The user's offline switch in the registry and the published dial-query event.
#include <gtest/gtest.h>

#include "../win/RegTestDir.h"
#include "Registry.h"
#include "TypInfo.h"
#include "VyxURLSupp.h"

namespace {

// Checks the offline flag from both sides: registry text or a raw registry call plays the other
// program, while GetGlobalOffline and SetGlobalOffline are the calls under test. The registry
// tests construct a TTempRegistry before they touch a key and keep it for the whole test. The last
// test uses no registry: it copies an event handler from one options object to another through
// property info and then calls it.
const char* const SettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Opens the key for reading only, because RegOpenKeyEx does not create a missing key as
// RegCreateKeyEx would; the probe cannot cause what it looks for.
bool SettingsKeyExists() {
  HKEY K = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &K) != ERROR_SUCCESS) return false;
  RegCloseKey(K);
  return true;
}

TEST(GlobalOffline, ReadsTheValueAnotherProgramWrote) {
  vyxtest::TTempRegistry Reg;
  Reg.PutFile(HKEY_CURRENT_USER, vyxtest::TTempRegistry::Utf16(
                                     "Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                                     "Settings]\r\n\"GlobalUserOffline\"=dword:00000001\r\n\r\n"));
  EXPECT_TRUE(GetGlobalOffline());
}

TEST(GlobalOffline, WritesTheValueThatOthersRead) {
  vyxtest::TTempRegistry Reg;
  HKEY K = 0;
  // The test creates the key itself, since SetGlobalOffline writes only below a key that is
  // already there.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &K, nullptr),
            ERROR_SUCCESS);
  EXPECT_FALSE(GetGlobalOffline());  // no value yet
  SetGlobalOffline(true);
  // Size goes in as the room in Data, four bytes. The query copies raw bytes whatever their type,
  // so the type is checked on its own.
  DWORD Type = 0, Data = 0, Size = sizeof Data;
  ASSERT_EQ(RegQueryValueEx(K, "GlobalUserOffline", nullptr, &Type, reinterpret_cast<Byte*>(&Data), &Size),
            ERROR_SUCCESS);
  EXPECT_EQ(Type, REG_DWORD);
  EXPECT_EQ(Data, 1u);
  EXPECT_TRUE(GetGlobalOffline());
  // A second process (a fresh cache) sees the same state.
  VyxRegResetCache();
  EXPECT_TRUE(GetGlobalOffline());
  SetGlobalOffline(false);
  EXPECT_FALSE(GetGlobalOffline());
  RegCloseKey(K);
}

TEST(GlobalOffline, WritingNeverCreatesTheKey) {
  vyxtest::TTempRegistry Reg;
  SetGlobalOffline(true);
  EXPECT_FALSE(SettingsKeyExists());
  EXPECT_FALSE(GetGlobalOffline());
}

// The value exists and is not empty, but it is a string. Only a number counts as the switch, so
// "yes" reads as false.
TEST(GlobalOffline, AValueOfAnotherTypeReadsAsOnline) {
  vyxtest::TTempRegistry Reg;
  Reg.PutFile(HKEY_CURRENT_USER, vyxtest::TTempRegistry::Utf16(
                                     "Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                                     "Settings]\r\n\"GlobalUserOffline\"=\"yes\"\r\n\r\n"));
  EXPECT_FALSE(GetGlobalOffline());
}

TEST(InternetOptions, PublishesTheDialQueryEvent) {
  TVyxInternetOptions Options;
  PPropInfo P = GetPropInfo(&Options, "OnInteractiveEvent");
  ASSERT_NE(P, nullptr);
  ASSERT_EQ(P->PropType->Kind, tkMethod);
  // The size is asserted before Params[1] is read; index 0 is the sender and index 1 the action.
  ASSERT_EQ(P->PropType->Data.Params.size(), 2u);
  EXPECT_EQ(P->PropType->Data.Params[1].ParamName, "Action");

  // An event set through the property list is the one the dial check asks.
  int Asked = 0;
  TVyxInternetOptions Source;
  // The lambda holds Asked by reference, so the copy that ends up in Options counts in the same
  // variable.
  Source.OnInteractiveEvent = [&Asked](TObject*, TVyxInternetOptionsInteractiveAction) {
    ++Asked;
    return IR_NO;
  };
  SetMethodValue(&Options, P, GetMethodValue(&Source, GetPropInfo(&Source, "OnInteractiveEvent")));
  ASSERT_TRUE(bool(Options.OnInteractiveEvent));
  EXPECT_EQ(Options.OnInteractiveEvent(&Options, IA_DIAL_QUERY), IR_NO);
  EXPECT_EQ(Asked, 1);
}

}  // namespace
