/*
 * Translates HTTP status codes and WinInet error numbers into short texts. Each kind has two
 * parallel vectors, one of codes and one of texts, where equal indexes belong together.
 * VyxInetConstInitialize fills them and VyxInetConstFinalize empties them; the lookups scan the
 * codes and fall back to a text with the number in it, which is also what they give while the
 * tables are empty.
 */
#include "VyxInetConst.h"

// The vector is built on the first call, so use during static initialization of another unit does
// not depend on link order. Callers get the table itself and can change it; a row added here needs
// its text in HTTP_ERROR_STRINGS.
std::vector<Integer>& HTTP_ERROR_CODES() {
  static std::vector<Integer> V;
  return V;
}
std::vector<String>& HTTP_ERROR_STRINGS() {
  static std::vector<String> V;
  return V;
}
std::vector<Integer>& INET_ERROR_CODES() {
  static std::vector<Integer> V;
  return V;
}
std::vector<String>& INET_ERROR_STRINGS() {
  static std::vector<String> V;
  return V;
}

void VyxInetConstInitialize() {
  // 411 is Length Required.
  static const std::pair<Integer, const char*> Http[] = {
      {504, "Gateway timeout"}, {503, "Service unavailable"}, {502, "Bad gateway"}, {501, "Not supported"},
      {500, "Server error"}, {415, "Unsupported media"}, {414, "URI too long"}, {413, "Request too large"},
      {412, "Precond failed"}, {411, "Length required"}, {410, "Gone"}, {409, "HTTP Conflict"},
      {408, "Request timeout"}, {407, "Proxy auth req"}, {406, "None acceptable"}, {405, "Bad method"},
      {404, "File not found"}, {403, "Access forbidden"}, {401, "Access denied"}, {400, "Bad request"}};
  static const char* const Inet[] = {
      "Out of handles", "Timeout", "Extended error", "Internal error", "Invalid URL", "Unrecognized scheme",
      "Name not resolved", "Protocol not found", "Invalid option", "Bad option length", "Option not settable",
      "Shutdown", "Incorrect user name", "Incorrect password", "Login failure", "Invalid operation",
      "Operation cancelled", "Incorrect handle type", "Incorrect handle state", "Not proxy request",
      "Registry value not found", "Bad registry parameter", "No direct access", "No context", "No callback",
      "Request pending", "Incorrect format", "Item not found", "Cannot connect", "Connection aborted",
      "Connection reset", "Force retry", "Invalid proxy request"};
  // Clearing first keeps a second call from adding every row twice.
  VyxInetConstFinalize();
  for (const auto& [Code, Text] : Http) {
    HTTP_ERROR_CODES().push_back(Code);
    HTTP_ERROR_STRINGS().push_back(Text);
  }
  for (Integer I = 0; I < 33; ++I) {
    // The position in Inet decides the code: index 0 is 12001 and index 32 is 12033. Inserting or
    // removing a text shifts all codes after it, and the loop bound must match the array.
    INET_ERROR_CODES().push_back(12001 + I);
    INET_ERROR_STRINGS().push_back(Inet[I]);
  }
  // This code lies outside the consecutive run, so it gets its own row.
  INET_ERROR_CODES().push_back(6);
  INET_ERROR_STRINGS().push_back("Stopped");
}

void VyxInetConstFinalize() {
  HTTP_ERROR_CODES().clear();
  HTTP_ERROR_STRINGS().clear();
  INET_ERROR_CODES().clear();
  INET_ERROR_STRINGS().clear();
}

String GetHTTPError(Integer Code) {
  // The first matching row wins if a code was added twice.
  for (size_t I = 0; I < HTTP_ERROR_CODES().size(); ++I)
    if (HTTP_ERROR_CODES()[I] == Code) return HTTP_ERROR_STRINGS()[I];
  return Format("HTTP Error: %d", {Code});
}

String GetInternetError(Integer Code) {
  for (size_t I = 0; I < INET_ERROR_CODES().size(); ++I)
    if (INET_ERROR_CODES()[I] == Code) return INET_ERROR_STRINGS()[I];
  return Format("Internet Error: %d", {Code});
}
