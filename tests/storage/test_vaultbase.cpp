// The vault interface: sections, data file names, value escaping and encryption, stream
// post-processing and the path helpers.
#include <gtest/gtest.h>

#include <vector>

#include "StorTestSupport.h"
#include "StorTestVault.h"

// Checks what a storage vault does apart from its file format: choosing a section, working out the
// data file path, escaping and encrypting values, and processing whole streams. The cryptor used
// here adds one to each byte of text and xors integers with 0x55, so results can be worked out by
// hand. Values are encrypted when a cryptor is assigned, the vault is set to encrypted and the
// cryptor's types include that kind of value. Saving encrypts a stream before compressing it, and
// loading undoes both steps in reverse order.
TEST(VaultBase, SectionIndexIsClamped) {
  TStorTestVault v(nullptr);
  TStringList three;
  three.SetText("one\ntwo\nthree\n");
  // Three sections allow the indexes 0 to 2, so 5 is brought down to 2. Anything below zero
  // becomes -1, which means no section and an empty name.
  struct Case {
    Integer Set, Index;
    const char* Name;
  } cases[] = {{5, 2, "three"}, {-7, -1, ""}, {1, 1, "two"}, {0, 0, "one"}, {-1, -1, ""}};
  v.SetSections(&three);
  // Assigning a list selects its first section.
  EXPECT_EQ(v.GetActiveSectionIndex(), 0);
  EXPECT_EQ(v.GetActiveSection(), "one");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Set);
    v.SetActiveSectionIndex(c.Set);
    EXPECT_EQ(v.GetActiveSectionIndex(), c.Index);
    EXPECT_EQ(v.GetActiveSection(), c.Name);
  }
  TStringList none;
  v.SetSections(&none);
  EXPECT_EQ(v.GetActiveSectionIndex(), -1);
  EXPECT_EQ(v.GetActiveSection(), "");
  v.SetActiveSectionIndex(0);
  // With no sections even index 0 is clamped to -1.
  EXPECT_EQ(v.GetActiveSectionIndex(), -1);
  v.SetSections(&three);
  v.SetActiveSection("TWO");  // found without regard to case, kept as given
  EXPECT_EQ(v.GetActiveSectionIndex(), 1);
  EXPECT_EQ(v.GetActiveSection(), "TWO");
  // A name missing from the list is still kept as the active section; the index alone shows that
  // it was not found.
  v.SetActiveSection("missing");
  EXPECT_EQ(v.GetActiveSectionIndex(), -1);
  EXPECT_EQ(v.GetActiveSection(), "missing");
}

TEST(VaultBase, FileNameAndDataFile) {
  TStorTempDir tmp;
  TStorTestVault v(nullptr);
  // Surrounding blanks are trimmed, and under the vault's initial prefix the folder is dropped in
  // favour of the program's own.
  v.SetFileName("  /data/app.ini  ");
  EXPECT_EQ(v.GetFileName(), "app.ini");
  EXPECT_EQ(v.GetDataFile(), VyxStorAppPath() + "app.ini");
  v.SetFilePrefix(ppCustom);
  EXPECT_EQ(v.GetFileName(), "app.ini");  // a new prefix leaves the name alone
  // Under the custom prefix the folder given here stays part of the data file path.
  v.SetFileName(tmp.File("x/app.ini"));
  EXPECT_EQ(v.GetDataFile(), tmp.File("x/app.ini"));

  v.SetFilePrefix(ppDefault);
  // This changes the environment of the whole process, so it is unset again below before other
  // tests run.
  setenv("XDG_DATA_HOME", tmp.Path().c_str(), 1);
  EXPECT_EQ(v.GetDataFile(), tmp.File("MyCompany/app.ini"));
  // Asking for the path has created the company folder as a side effect.
  EXPECT_TRUE(DirectoryExists(tmp.File("MyCompany")));
  EXPECT_FALSE(v.IsCustomDataPath());
  // Setting the path counts as customising it even when it is empty, so there is no fallback to
  // the default and GetDataFile raises.
  v.SetAppDataPath("");
  EXPECT_TRUE(v.IsCustomDataPath());
  try {
    v.GetDataFile();
    ADD_FAILURE();
  } catch (EReadError& E) {
    EXPECT_EQ(E.Message(), "Invalid AppDataPath property.");
  }
  unsetenv("XDG_DATA_HOME");

  // A vault without a file name takes the program's name with the extension .tst.
  TStorTestVault unnamed(nullptr);
  EXPECT_EQ(ExtractFileName(unnamed.GetDataFile()), ChangeFileExt(ExtractFileName(ParamStrSelf()), ".tst"));
}

TEST(VaultBase, SlashHelpers) {
  EXPECT_EQ(VyxStorSlashAdd(""), "/");
  // Blanks count as ordinary characters here, although VyxStorEmpty treats a string of blanks as
  // empty.
  EXPECT_EQ(VyxStorSlashAdd("  "), "  /");
  EXPECT_EQ(VyxStorSlashAdd("/a"), "/a/");
  EXPECT_EQ(VyxStorSlashAdd("/a/"), "/a/");
  EXPECT_EQ(VyxStorSlashRemove("/a/"), "/a");
  EXPECT_EQ(VyxStorSlashRemove("/a"), "/a");
  EXPECT_EQ(VyxStorSlashRemove(""), "");
  EXPECT_TRUE(VyxStorEmpty("   "));
  EXPECT_FALSE(VyxStorEmpty(" x "));
}

TEST(VaultBase, EscapeRoundTripsEveryByte) {
  TStorTestVault v(nullptr);
  // Control characters and quotes become a percent sign with two lower-case hex digits. The
  // percent sign must be escaped as well, giving %25, or a literal one would be read back as the
  // start of an escape.
  EXPECT_EQ(v.EncryptString("a\rb\"100%"), "a%0db%22100%25");
  EXPECT_EQ(v.EncryptString("plain text"), "plain text");
  EXPECT_EQ(v.DecryptString("%0D%0a"), "\r\n");
  String all;
  // Starts at 1 because a NUL would end the text when it is unescaped.
  for (int c = 1; c < 256; ++c) all += Char(c);
  String enc = v.EncryptString(all);
  for (char c : enc) EXPECT_FALSE(Byte(c) < 0x20 || c == '"');
  EXPECT_EQ(v.DecryptString(enc), all);
  // The NUL byte ends the text that is unescaped.
  EXPECT_EQ(v.DecryptString(String("ab\0cd", 5)), "ab");
}

TEST(VaultBase, BadEscapesAreRefused) {
  TStorTestVault v(nullptr);
  // These are a percent sign with fewer than two characters after it, or with characters that are
  // no hex digits.
  for (const char* bad : {"%", "a%", "a%4", "%zz", "%4g"}) {
    SCOPED_TRACE(bad);
    String r = "untouched";
    EXPECT_FALSE(v.TryDecryptString(bad, r));
    // On failure the Try form leaves the caller's variable as it was, while DecryptString throws
    // for the same input.
    EXPECT_EQ(r, "untouched");
    EXPECT_THROW(v.DecryptString(bad), EConvertError);
  }
}

TEST(VaultBase, EncryptionIsGated) {
  // One cryptor serves all rows, so its types are set anew before it is assigned to a row's vault.
  TStorTestCryptor c(nullptr);
  struct Case {
    const char* Id;
    bool Assigned, Encrypted;
    TVyxStorCryptTypes Types;
    bool Strings, Integers;
  } cases[] = {
      {"all on", true, true, {ctString, ctInteger}, true, true},
      {"strings only", true, true, {ctString}, true, false},
      {"no types", true, true, {}, false, false},
      {"not encrypted", true, false, {ctString, ctInteger}, false, false},
      {"no cryptor", false, true, {ctString, ctInteger}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Id);
    TStorTestVault v(nullptr);
    c.CryptTypes = k.Types;
    v.SetStorageCryptor(k.Assigned ? &c : nullptr);
    v.SetEncrypted(k.Encrypted);
    EXPECT_EQ(v.EncryptString("abc"), k.Strings ? "bcd" : "abc");
    // Reading back must work with encryption off too, when both directions pass the value through.
    EXPECT_EQ(v.DecryptString(v.EncryptString("xyz")), "xyz");
    // 5 ^ 0x55 is 0x50, so an encrypted 5 becomes 80.
    EXPECT_EQ(v.EncryptInteger(5), k.Integers ? (5 ^ 0x55) : 5);
    EXPECT_EQ(v.DecryptInteger(v.EncryptInteger(-9)), -9);
    EXPECT_EQ(v.DecryptInt64(v.EncryptInt64(Int64(1) << 40)), Int64(1) << 40);
    v.SetStorageCryptor(nullptr);
  }
}

TEST(VaultBase, BeforeHandlerCanSkipTheCryptor) {
  TStorTestCryptor c(nullptr);
  c.CryptTypes = {ctString};
  TStorTestVault v(nullptr);
  v.SetStorageCryptor(&c);
  v.SetEncrypted(true);
  std::vector<String> log;
  // Both arguments are references: the handler may replace the value and may clear Can to keep it
  // from the cryptor.
  v.OnBeforeStringEncryption = [&](TObject*, String& Value, Boolean& Can) {
    Value = "changed";
    Can = false;
    log.push_back("before");
  };
  v.OnAfterStringEncryption = [&](TObject*, String& Value) { log.push_back("after " + Value); };
  // The replacement passes on unencrypted; had the cryptor run, the result would be "dibohfe". The
  // after handler runs in both cases and sees the final value.
  EXPECT_EQ(v.EncryptString("abc"), "changed");
  EXPECT_EQ(log, (std::vector<String>{"before", "after changed"}));
}

TEST(VaultBase, StreamIsEncryptedThenCompressed) {
  TStorTestCryptor c(nullptr);
  TStorTestVault v(nullptr);
  v.SetStorageCryptor(&c);
  v.SetEncrypted(true);
  v.SetBinaryStream(true);
  std::vector<String> log;
  v.OnBeforeEncryption = [&](TObject*, TMemoryStream*&) { log.push_back("enc"); };
  v.OnAfterDecryption = [&](TObject*, TMemoryStream*&) { log.push_back("dec"); };
  TMemoryStream m;
  String text(2000, 'a');
  m.WriteString(text);
  // The qualified name calls the base class's Save directly, past any override in the test vault.
  v.TVyxAbstractStorageVault::Save(&m);
  EXPECT_LT(m.Size(), 100);  // compressed
  // The block holds the cryptor's output (every byte +1), compressed.
  TMemoryStream plain;
  m.SetPosition(0);
  VyxStorLoadCompressedStream(&m, &plain);
  EXPECT_EQ(String(static_cast<const char*>(plain.Memory()), size_t(plain.Size())), String(2000, 'b'));
  // Works in place: afterwards m holds the plain text instead of the packed block.
  v.TVyxAbstractStorageVault::Load(&m);
  EXPECT_EQ(String(static_cast<const char*>(m.Memory()), size_t(m.Size())), text);
  EXPECT_EQ(log, (std::vector<String>{"enc", "dec"}));

  TMemoryStream empty;
  // With the binary form off no decompression is attempted, so the empty log speaks for the
  // decryption step alone.
  v.SetBinaryStream(false);
  log.clear();
  v.TVyxAbstractStorageVault::Load(&empty);
  EXPECT_TRUE(log.empty());  // nothing to decrypt, no events
}

TEST(VaultBase, CryptorIsForgottenWhenFreed) {
  // Owns both components and frees v when the test ends; c is deleted early, and the vault must
  // drop its pointer by then.
  TComponent owner(nullptr);
  auto* v = new TStorTestVault(&owner);
  auto* c = new TStorTestCryptor(&owner);
  v->SetStorageCryptor(c);
  delete c;
  EXPECT_EQ(v->GetStorageCryptor(), nullptr);
}
