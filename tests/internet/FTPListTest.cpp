// Directory listing lines of FTP servers: EPLF, Unix, MS-DOS/IIS and VMS.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "VyxFTPList.h"

namespace {

// Year 0 stands for the current year, which is how listings that show a time instead of a year are
// read. Without an hour and minute the result is midnight.
TDateTime At(Integer Y, Integer Mo, Integer D, Integer H = 0, Integer Mi = 0) {
  return EncodeDate(Word(Y == 0 ? CurrentYear() : Y), Word(Mo), Word(D)) + EncodeTime(Word(H), Word(Mi), 0, 0);
}

// Id becomes the test's name. An empty Name means that no file name was obtained, a Date of 0 that
// no date was, and a Size of -1 that the size field was not a number.
struct LineCase {
  const char* Id;
  String Line;
  String Name;
  Int64 Size;
  TDateTime Date;
};

class FtpListLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FtpListLine, GivesNameSizeAndDate) {
  const LineCase& c = GetParam();
  TVyxFTPFileInfo r = VyxWebParseFtpListLine(c.Line);
  EXPECT_EQ(r.FileName, c.Name);
  EXPECT_EQ(r.Size, c.Size);
  // The tolerance is in days, about 0.09 ms, so it absorbs rounding but no wrong minute.
  EXPECT_NEAR(r.Date, c.Date, 1e-9) << DateTimeToStr(r.Date);
}

// EPLF times are seconds since 1970, and 25569 is the TDateTime of that day, so m0 gives exactly
// 25569. Two-digit years fall in both centuries: 00 is 2000 and 99 is 1999. 12:30AM is 0:30, while
// 12:30PM stays 12:30. A date that cannot be read costs the name as well ("yesterday"), but an
// impossible one such as Feb 30 costs only the date. For VMS the version after ";" is dropped and
// the size stays 0.
const LineCase LineCases[] = {
    {"eplf_sample", "+i8388621.48594,m825718503,r,s280,\tdjb.html", "djb.html", 280,
     825718503.0 / 86400 + 25569},
    {"eplf_folder", "+i8388621.50690,m824255907,/,\t514", "514", 0, 824255907.0 / 86400 + 25569},
    {"eplf_name_ends_at_cr", "+s5,\tname\rjunk", "name", 5, 0},
    {"eplf_size_above_4g", "+m0,s5000000000,\tbig.iso", "big.iso", 5000000000LL, 25569},
    {"unix_time_is_this_year", "-rw-r--r--   1 owner  group   1234 Mar  5 14:07 notes.txt", "notes.txt", 1234,
     At(0, 3, 5, 14, 7)},
    {"unix_year_is_midnight", "-rw-r--r--   1 owner  group     99 Dec 31  1999 old.txt", "old.txt", 99,
     At(1999, 12, 31)},
    {"unix_one_digit_hour", "-rw-r--r-- 1 u g 1 jan 9 7:05 lower", "lower", 1, At(0, 1, 9, 7, 5)},
    {"unix_bad_date_no_name", "-rw-r--r--   1 owner group 10 Mar  5 yesterday x", "", 10, 0},
    {"unix_symlink_keeps_target", "lrwxrwxrwx   1 root root 7 Jan  1  2020 bin -> usr/bin", "bin -> usr/bin", 7,
     At(2020, 1, 1)},
    {"unix_size_above_2g", "-rw-r--r-- 1 u g 3000000000 Feb 29  2024 disk.img", "disk.img", 3000000000LL,
     At(2024, 2, 29)},
    {"unix_no_group", "-rw-r--r-- 1 ftp 512 Apr 10 09:30 a b.txt", "a b.txt", 512, At(0, 4, 10, 9, 30)},
    {"unix_folder_word", "drwxr-xr-x folder 0 Nov 11  2011 pub", "pub", 0, At(2011, 11, 11)},
    {"unix_size_no_number", "-rw-r--r-- 1 u g 12x Jan  2  2001 f", "f", -1, At(2001, 1, 2)},
    {"unix_impossible_day", "-rw-r--r-- 1 u g 5 Feb 30  2001 f", "f", 5, 0},
    {"unix_line_end_dropped", "-rw-r--r-- 1 u g 5 Feb  3  2001 f.txt\r\n", "f.txt", 5, At(2001, 2, 3)},
    {"dos_noon_pm", "04-27-00  12:30PM  1024  report.doc", "report.doc", 1024, At(2000, 4, 27, 12, 30)},
    {"dos_midnight_am", "04-27-00  12:30AM  1024  report.doc", "report.doc", 1024, At(2000, 4, 27, 0, 30)},
    {"dos_evening_dir", "12-31-99  09:09PM       <DIR>          Program Files", "Program Files", 0,
     At(1999, 12, 31, 21, 9)},
    {"dos_four_digit_year", "01-02-2003  01:05AM  7  a.txt", "a.txt", 7, At(2003, 1, 2, 1, 5)},
    {"dos_size_above_2g", "10-01-21  11:00AM  4294967296  x.bin", "x.bin", 4294967296LL, At(2021, 10, 1, 11, 0)},
    {"vms_folder", "DOCS.DIR;1  2  30-DEC-1996 17:44 [OWNER] (RWED,RWED,RE,RE)", "DOCS", 0,
     At(1996, 12, 30, 17, 44)},
    {"vms_file", "README.TXT;1        4  14-MAR-2001 16:09 [SYSTEM] (RWED,RWED,RE,)", "README.TXT", 0,
     At(2001, 3, 14, 16, 9)},
    {"vms_no_version", "README.TXT  4  14-MAR-2001 16:09", "", 0, 0},
    {"one_character", "-", "", 0, 0},
    {"empty", "", "", 0, 0},
    {"unix_total_line", "total 42", "", 0, 0},
};
// The Ids serve as test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Styles, FtpListLine, ::testing::ValuesIn(LineCases),
                         [](const auto& I) { return String(I.param.Id); });

// The local time of a file's modification, to the minute, as a listing shows it.
TDateTime LocalMinute(time_t T) {
  struct tm tm;
  localtime_r(&T, &tm);
  // tm counts years from 1900 and months from 0. Seconds are left out because the listing does not
  // show them.
  return At(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

// GNU ls -l over files whose sizes and times are set here, checked against stat.
TEST(FtpListPeer, GnuLsLinesMatchStat) {
  // A writable array, because mkdtemp puts the generated name into it.
  char Templ[] = "/tmp/vyxftpXXXXXX";
  std::filesystem::path dir = mkdtemp(Templ);
  struct TFileCase {
    const char* Name;
    Int64 Size;
    time_t Age;  // seconds before now; recent files show a time, old ones a year
  } files[] = {{"recent.txt", 1234, 120}, {"old file.dat", 77, 20L * 365 * 86400}, {"huge.img", 5000000000LL, 400L * 86400}};
  // Read once, so that all ages and the later choice between time and year refer to the same
  // moment.
  time_t now = time(nullptr);
  for (const TFileCase& f : files) {
    std::filesystem::path p = dir / f.Name;
    { std::ofstream(p.string()); }
    ASSERT_EQ(truncate(p.c_str(), off_t(f.Size)), 0);  // sparse: no disk used
    // Both the access and the modification time are set, and only after truncate, which would
    // itself renew the modification time.
    struct timeval tv[2] = {{now - f.Age, 0}, {now - f.Age, 0}};
    ASSERT_EQ(utimes(p.c_str(), tv), 0);
  }
  // The C locale keeps the month names English and the date columns in their standard form.
  String cmd = "LC_ALL=C ls -l '" + dir.string() + "'";
  FILE* ls = popen(cmd.c_str(), "r");
  ASSERT_NE(ls, nullptr);
  char buf[4096];
  int seen = 0;
  while (fgets(buf, sizeof buf, ls)) {
    TVyxFTPFileInfo r = VyxWebParseFtpListLine(buf);
    if (r.FileName.empty()) continue;  // "total"
    struct stat st;
    // The file is looked up by the parsed name, so a name cut at the blank in "old file.dat"
    // already fails here.
    ASSERT_EQ(stat((dir / r.FileName).c_str(), &st), 0) << buf;
    EXPECT_EQ(r.Size, Int64(st.st_size)) << buf;
    TDateTime expected = LocalMinute(st.st_mtime);
    // ls changes from time to year at about half a year. The files are 2 minutes, 400 days and
    // some 20 years old, so none is near that limit.
    bool showsYear = now - st.st_mtime > 180L * 86400;
    // A line with a year carries no time, so the parser can only give midnight.
    if (showsYear) expected = Trunc(expected);
    // A time without a year is taken in the current year (listings carry no year for it).
    if (!showsYear && YearOf(expected) != CurrentYear()) continue;
    EXPECT_NEAR(r.Date, expected, 1e-9) << buf;
    ++seen;
  }
  pclose(ls);
  std::filesystem::remove_all(dir);
  // Two of the three are enough: just after New Year the recent file can still date from the old
  // year, and it is then skipped above.
  EXPECT_GE(seen, 2);
}

// LIST lines of python3-pyftpdlib, each with what stat said of its file
// (tests/fixtures/ftplist/make_pyftpdlib.py): name, size, Y-M-D H:M, year 0 for this year.
TEST(FtpListPeer, PyftpdlibLinesMatchStat) {
  std::ifstream f(String(VYX_FIXTURE_DIR) + "/ftplist/pyftpdlib.txt");
  String row;
  int seen = 0;
  while (std::getline(f, row)) {
    std::vector<String> col;
    size_t at = 0, tab;
    while ((tab = row.find('\t', at)) != String::npos) {
      col.push_back(row.substr(at, tab - at));
      at = tab + 1;
    }
    // The last column has no tab after it, so the loop leaves it over. Empty columns are kept,
    // which keeps the count of four reliable.
    col.push_back(row.substr(at));
    ASSERT_EQ(col.size(), 4u) << row;
    Integer y, mo, d, h, mi;
    ASSERT_EQ(sscanf(col[3].c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi), 5) << row;
    TVyxFTPFileInfo r = VyxWebParseFtpListLine(col[0]);
    EXPECT_EQ(r.FileName, col[1]);
    EXPECT_EQ(r.Size, StrToInt64(col[2])) << row;
    // A year of 0 in the fixture passes through At() and becomes the current year, as it does in
    // the parser.
    EXPECT_NEAR(r.Date, At(y, mo, d, h, mi), 1e-9) << row;
    ++seen;
  }
  // An exact count, because a fixture that could not be opened would give no rows and the loop
  // would check nothing.
  EXPECT_EQ(seen, 5);
}

}  // namespace
