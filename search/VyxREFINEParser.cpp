#include "VyxREFINEParser.h"

VYX_IMPLEMENT_CLASS(TVyxREFINEParser)

namespace {

using namespace VyxRefineToken;

// Nonterminals.
constexpr Integer query = -1, expr = -2, term = -3;

// LALR(1) tables of the grammar
//   1 query :              2 query : expr
//   3 expr : expr AND expr   4 expr : expr '+' expr   5 expr : expr OR expr   6 expr : expr '|' expr
//   7 expr : term NEAR term  8 expr : NOT expr        9 expr : expr '-' expr  10 expr : '(' expr ')'
//  11 expr : term           12 term : STRING         13 term : WORD
// with OR and AND left-associative (AND tighter), NOT right-associative and tightest, and no
// precedence for '+', '-', '|' or NEAR, whose conflicts resolve to a shift.
//
// States: 0 start, 1 query, 2 expr, 3 term, 4 NOT, 5 '(', 6 STRING, 7 WORD, 8..12 after the
// operator AND '+' OR '|' '-', 13 term NEAR, 14 NOT expr, 15 '(' expr, 16..20 expr op expr,
// 21 term NEAR term, 22 '(' expr ')'.
struct TStateRow {
  Integer Default;
  std::vector<TYAction> Actions;
  std::vector<TYGoto> Gotos;
};

const std::vector<TYAction> Operand = {{NOT, 4}, {'(', 5}, {STRING, 6}, {WORD, 7}};
const std::vector<TYAction> AllOps = {{AND, 8}, {'+', 9}, {OR, 10}, {'|', 11}, {'-', 12}};

std::vector<TYAction> Join(std::vector<TYAction> A, const std::vector<TYAction>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
std::vector<TYAction> Reduce(Integer Rule, std::initializer_list<Integer> On) {
  std::vector<TYAction> A;
  for (Integer T : On) A.push_back({T, -Rule});
  return A;
}

struct TTables {
  std::vector<Integer> yyd, yyal, yyah, yygl, yygh;
  std::vector<TYAction> yya;
  std::vector<TYGoto> yyg;
  std::vector<TYRule> yyr;
  TYParseTables View;
};

const TYParseTables& Tables() {
  static const TTables T = [] {
    const std::vector<TStateRow> Rows = {
        /* 0 */ {0, Join(Operand, Reduce(1, {0})), {{query, 1}, {expr, 2}, {term, 3}}},
        /* 1 */ {0, {{0, 0}}, {}},
        /* 2 */ {0, Join(AllOps, Reduce(2, {0})), {}},
        /* 3 */ {0, Join({{NEAR, 13}}, Reduce(11, {0, ')', AND, OR, '+', '-', '|'})), {}},
        /* 4 */ {0, Operand, {{expr, 14}, {term, 3}}},
        /* 5 */ {0, Operand, {{expr, 15}, {term, 3}}},
        /* 6 */ {12, {}, {}},
        /* 7 */ {13, {}, {}},
        /* 8 */ {0, Operand, {{expr, 16}, {term, 3}}},
        /* 9 */ {0, Operand, {{expr, 17}, {term, 3}}},
        /* 10 */ {0, Operand, {{expr, 18}, {term, 3}}},
        /* 11 */ {0, Operand, {{expr, 19}, {term, 3}}},
        /* 12 */ {0, Operand, {{expr, 20}, {term, 3}}},
        /* 13 */ {0, {{STRING, 6}, {WORD, 7}}, {{term, 21}}},
        /* 14 */ {0, Join({{'+', 9}, {'|', 11}, {'-', 12}}, Reduce(8, {0, ')', AND, OR})), {}},
        /* 15 */ {0, Join({{')', 22}}, AllOps), {}},
        /* 16 */ {0, Join({{'+', 9}, {'|', 11}, {'-', 12}}, Reduce(3, {0, ')', AND, OR})), {}},
        /* 17 */ {0, Join(AllOps, Reduce(4, {0, ')'})), {}},
        /* 18 */ {0, Join({{AND, 8}, {'+', 9}, {'|', 11}, {'-', 12}}, Reduce(5, {0, ')', OR})), {}},
        /* 19 */ {0, Join(AllOps, Reduce(6, {0, ')'})), {}},
        /* 20 */ {0, Join(AllOps, Reduce(9, {0, ')'})), {}},
        /* 21 */ {7, {}, {}},
        /* 22 */ {10, {}, {}},
    };
    TTables R;
    for (const TStateRow& Row : Rows) {
      R.yyd.push_back(Row.Default);
      R.yyal.push_back(Integer(R.yya.size()));
      R.yya.insert(R.yya.end(), Row.Actions.begin(), Row.Actions.end());
      R.yyah.push_back(Integer(R.yya.size()) - 1);
      R.yygl.push_back(Integer(R.yyg.size()));
      R.yyg.insert(R.yyg.end(), Row.Gotos.begin(), Row.Gotos.end());
      R.yygh.push_back(Integer(R.yyg.size()) - 1);
    }
    R.yyr = {{0, 0},    {0, query}, {1, query}, {3, expr}, {3, expr}, {3, expr}, {3, expr},
             {3, expr}, {2, expr},  {3, expr},  {3, expr}, {1, expr}, {1, term}, {1, term}};
    R.View = TYParseTables{R.yyd, R.yya, R.yyal, R.yyah, R.yyg, R.yygl, R.yygh, R.yyr};
    return R;
  }();
  return T.View;
}

// The left operand's list, with the right one's code and then the operator codes appended; the
// action owns the list from then on. Extending the left list in place keeps a long chain of
// operators linear: each step copies only its right operand, never what came before it.
std::unique_ptr<TSegment> Combine(TYValue& L, TYValue* R, std::initializer_list<Byte> Ops) {
  std::unique_ptr<TSegment> S = std::move(L.Segment);
  if (!S) S = std::make_unique<TSegment>();
  if (R && R->Segment) S->AddSegment(R->Segment.get());
  for (Byte Op : Ops) S->AddCode(Variant(Op));
  if (R) R->Segment.reset();
  return S;
}

}  // namespace

Integer TVyxREFINEParser::yyparse() { return yyrunparse(Tables()); }

void TVyxREFINEParser::yyaction(Integer Rule) {
  auto V = [this](Integer K) -> TYValue& { return yyv[size_t(yysp - K)]; };
  switch (Rule) {
    case 1:
      break;
    case 2:
      if (V(0).Segment) Code->AddSegment(V(0).Segment.get());
      break;
    case 3:
    case 4:
      yyval.Segment = Combine(V(2), &V(0), {VyxRefineAndCode});
      break;
    case 5:
    case 6:
      yyval.Segment = Combine(V(2), &V(0), {VyxRefineOrCode});
      break;
    case 7:
      yyval.Segment = Combine(V(2), &V(0), {VyxRefineNearCode});
      break;
    case 8:
      yyval.Segment = Combine(V(0), nullptr, {VyxRefineNotCode});
      break;
    case 9:
      yyval.Segment = Combine(V(2), &V(0), {VyxRefineNotCode, VyxRefineAndCode});
      break;
    case 10:
      yyval = std::move(V(1));
      break;
    case 11:
      yyval = std::move(V(0));
      break;
    case 12:
    case 13:
      yyval.Segment = std::make_unique<TSegment>();
      yyval.Segment->AddCode(Variant(Integer(VyxRefineWordCode)));
      yyval.Segment->AddCode(Variant(V(0).Text));
      break;
  }
}

Boolean VyxRefineCompile(const String& Expression, TSegment* Code, String* Messages) {
  if (Code) Code->Clear();
  TYVCLStream Stream;
  Stream.LoadFromText(Expression);
  TVyxREFINELEXLex Lex(&Stream);
  TVyxREFINEParser Parser(&Lex);
  Boolean Ok = Parser.yyparse() == 0;
  if (Ok && Code) Code->AddSegment(Parser.Code);
  if (Messages) *Messages = Stream.GetOutputText();
  return Ok;
}
