// What Windows' version functions answer for the fixtures, run under Wine by run_wine_probe.sh.
#include <windows.h>
#include <stdio.h>
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Preset to 7 so the printed handle shows whether the size call wrote to it.
    DWORD h = 7;
    SetLastError(0);
    DWORD n = GetFileVersionInfoSizeA(argv[i], &h);
    // Saved before printf, which could change the thread's last error.
    DWORD e = GetLastError();
    printf("%s size=%lu handle=%lu err=%lu\n", argv[i], n, h, e);
    if (!n) continue;
    char* b = malloc(n);
    // A 20-byte buffer shows how a short read is answered; the queries below use only b.
    char small[20];
    SetLastError(0);
    BOOL sm = GetFileVersionInfoA(argv[i], 0, sizeof small, small);
    printf(" small ok=%d err=%lu\n", sm, GetLastError());
    if (!GetFileVersionInfoA(argv[i], 0, n, b)) { printf(" getinfo failed %lu\n", GetLastError()); continue; }
    // Order matters: entries 0 and 1 yield binary data, later ones print as text. The mixed-case
    // fileversion path tests whether lookup ignores case.
    const char* q[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\CompanyName",
                       "\\StringFileInfo\\040904B0\\fileversion", "\\StringFileInfo\\040904b0\\Comments",
                       "\\StringFileInfo\\040904b0\\ProductName", "\\StringFileInfo\\040904b0\\InternalName",
                       "\\StringFileInfo\\040904b0\\Missing", "\\StringFileInfo\\040904b0", "\\StringFileInfo"};
    for (int k = 0; k < 10; ++k) {
      // Reset per query, so len=99 in the output means the call left it untouched.
      void* p = 0; UINT len = 99;
      BOOL ok = VerQueryValueA(b, q[k], &p, &len);
      printf(" %s ok=%d len=%u", q[k], ok, len);
      if (ok && k >= 2) printf(" text=[%s]", (char*)p);
      printf("\n");
    }
  }
  return 0;
}
