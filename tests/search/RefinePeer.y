/* An independent parser of the refine language, built by bison from the grammar alone, for
   comparing groupings with the library's parser. It writes the postfix code as text:
   "0 w:a 0 w:b 1" for a AND b. */
%define api.prefix {rpeer}
%define api.pure full
%define api.value.type {int}
%define api.token.prefix {TOK_}
%parse-param {RefinePeerState* st}
%lex-param {RefinePeerState* st}

%code requires {
#include <string>
#include <vector>
struct RefinePeerState {
  const char* p;
  std::vector<std::string> pool;
  std::string code;
  int make(std::string s) { pool.push_back(std::move(s)); return int(pool.size()) - 1; }
  const std::string& at(int i) const { return pool[size_t(i)]; }
};
}

%code {
#include "RefinePeer.h"
static int rpeerlex(RPEERSTYPE* lval, RefinePeerState* st);
static void rpeererror(RefinePeerState*, const char*) {}
static std::string bin(RefinePeerState* st, int l, int r, const char* ops) {
  return st->at(l) + " " + st->at(r) + " " + ops;
}
}

%token AND OR NOT NEAR WORD STRING
%left OR
%left AND
%right NOT
%expect 24

%%
query : %empty
      | expr                  { st->code = st->at($1); }
      ;
expr  : expr AND expr         { $$ = st->make(bin(st, $1, $3, "1")); }
      | expr '+' expr         { $$ = st->make(bin(st, $1, $3, "1")); }
      | expr OR expr          { $$ = st->make(bin(st, $1, $3, "2")); }
      | expr '|' expr         { $$ = st->make(bin(st, $1, $3, "2")); }
      | term NEAR term        { $$ = st->make(bin(st, $1, $3, "3")); }
      | NOT expr              { $$ = st->make(st->at($2) + " 4"); }
      | expr '-' expr         { $$ = st->make(bin(st, $1, $3, "4 1")); }
      | '(' expr ')'          { $$ = $2; }
      | term                  { $$ = $1; }
      ;
term  : STRING                { $$ = $1; }
      | WORD                  { $$ = $1; }
      ;
%%

static bool word_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '*' || c == '?' || c >= 192;
}

static int rpeerlex(RPEERSTYPE* lval, RefinePeerState* st) {
  for (;;) {
    unsigned char c = (unsigned char)*st->p;
    if (c == 0) return 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') { ++st->p; continue; }
    if (word_char(c)) {
      std::string w;
      while (word_char((unsigned char)*st->p)) w += *st->p++;
      std::string u = w;
      for (char& ch : u) if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
      if (u == "AND") return TOK_AND;
      if (u == "OR") return TOK_OR;
      if (u == "NOT") return TOK_NOT;
      if (u == "NEAR") return TOK_NEAR;
      *lval = st->make("0 w:" + w);
      return TOK_WORD;
    }
    if (c == '"' || c == '\'') {
      const char* q = st->p + 1;
      while (*q && *q != (char)c) ++q;
      if (*q == (char)c) {
        *lval = st->make("0 w:" + std::string(st->p + 1, q));
        st->p = q + 1;
        return TOK_STRING;
      }
    }
    ++st->p;
    return c;
  }
}

bool RefinePeerParse(const std::string& Expression, std::string& Code) {
  RefinePeerState st;
  st.p = Expression.c_str();
  bool ok = rpeerparse(&st) == 0;
  Code = ok ? st.code : std::string();
  return ok;
}
