/*
 * Keeps replacement texts in one map under one lock, and looks a text up there by name before
 * falling back to its built-in English. VyxFillText stands apart: it uses neither map nor lock,
 * and scans the text for placeholders itself.
 */
#include "VyxSysConst.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

// Function-local statics are built at first use, so a lookup during another unit's static
// initialization finds them ready.
std::mutex& CatalogueLock() {
  static std::mutex m;
  return m;
}
std::map<String, String>& Replacements() {
  static std::map<String, String> r;
  return r;
}

}  // namespace

TVyxResString::operator String() const { return LoadResString(*this); }

String LoadResString(const TVyxResString& Res) {
  std::lock_guard g(CatalogueLock());
  auto& r = Replacements();
  if (!r.empty()) {
    auto it = r.find(Res.Name);
    if (it != r.end()) return it->second;
  }
  return Res.Text;
}

void VyxSetResString(const String& Name, const String& Text) {
  std::lock_guard g(CatalogueLock());
  Replacements()[Name] = Text;
}

void VyxSetResStrings(TStrings* Lines) {
  if (!Lines) return;
  for (Integer i = 0; i < Lines->Count(); ++i) {
    String line = Lines->Get(i);
    size_t eq = line.find('=');
    if (eq == String::npos || eq == 0) continue;
    // VyxSetResString takes the lock for each line. std::mutex is not recursive, so holding it
    // around this loop would deadlock.
    VyxSetResString(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
}

void VyxResetResStrings() {
  std::lock_guard g(CatalogueLock());
  Replacements().clear();
}

String VyxFillText(const String& Text, std::initializer_list<String> Values) {
  std::vector<String> values(Values);
  String r;
  size_t next = 0;
  size_t i = 0;
  while (i < Text.size()) {
    char c = Text[i];
    if (c != '%') {
      r += c;
      ++i;
      continue;
    }
    if (i + 1 < Text.size() && Text[i + 1] == '%') {
      r += '%';
      i += 2;
      continue;
    }
    // %[index:][-][width][.prec]type
    size_t j = i + 1;
    size_t digitsStart = j;
    while (j < Text.size() && isdigit(Byte(Text[j]))) ++j;
    long index = -1;
    bool tooBig = false;  // an index no argument list can reach: the placeholder stays as written
    if (j < Text.size() && Text[j] == ':' && j > digitsStart) {
      index = 0;
      for (size_t d = digitsStart; d < j; ++d) {
        // The test comes before the multiplication: the largest result is 1000000009, which still
        // fits a 32-bit long.
        if (index > 100000000) tooBig = true;
        else index = index * 10 + (Text[d] - '0');
      }
      ++j;
    } else {
      j = digitsStart;
    }
    if (j < Text.size() && Text[j] == '-') ++j;
    while (j < Text.size() && isdigit(Byte(Text[j]))) ++j;
    if (j < Text.size() && Text[j] == '.') {
      ++j;
      while (j < Text.size() && isdigit(Byte(Text[j]))) ++j;
    }
    if (j < Text.size() && String("dsuxXefgnmp").find(Text[j]) != String::npos) {
      if (tooBig) {
        r.append(Text, i, j + 1 - i);
        i = j + 1;
        continue;
      }
      // An explicit index also moves the running position: "%1:s %s" with a, b, c gives "b c".
      size_t at = index >= 0 ? size_t(index) : next;
      if (at < values.size()) r += values[at];
      next = at + 1;
      i = j + 1;
      continue;
    }
    r += c;  // not a placeholder: the '%' stays
    ++i;
  }
  return r;
}
