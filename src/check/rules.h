#pragma once
// The rules of the national format (GB/T 9704-2012) that the layout check
// measures on the printed page, kept as one table: each row names the rule,
// its clause, what it expects, whether the template's own layout must meet
// it, the kinds of document it applies to, and the function that measures
// it.
#include <optional>
#include <string>
#include <vector>

#include "check/pagecontent.h"
#include "check/pagefacts.h"

namespace check {

enum class Layout { Standard2012, Template };

enum class Verdict {
  Pass,
  Fail,
  Warn,         // shown, never a failure: a stand-in font
  NotRequired,  // failed, but the chosen layout departs from the standard here
  NotFound,     // the document has nothing this rule measures
};

// A place on a page that a failing rule points at.
struct Mark {
  int page = 0;
  Box box;
  std::string label;
};

// What one measuring function finds.
struct Finding {
  bool found = true;  // false: nothing to measure
  bool pass = true;
  bool warn = false;
  std::string measured;
  int page = 0;
  std::vector<Mark> marks;  // where it fails
};

struct RuleResult {
  std::string id, name, clause, expected, measured;
  Verdict verdict = Verdict::Pass;
  int page = 0;
  bool required = true;
  std::vector<Mark> marks;
};

using MeasureFn = Finding (*)(const DocumentFacts& facts);

// A set of kinds of document, one bit each.
constexpr unsigned KindBit(Kind kind) { return 1u << static_cast<unsigned>(kind); }
constexpr unsigned kEveryKind = KindBit(Kind::Document) | KindBit(Kind::Letter) | KindBit(Kind::Order) |
                                KindBit(Kind::Minutes);

struct Rule {
  const char* id;
  const char* name;
  const char* clause;
  const char* expected;
  bool requiredInTemplate;
  MeasureFn measure;
  unsigned kinds = kEveryKind;
};

// The rule table, in the order of the report.
const std::vector<Rule>& Rules();

// How a document is checked: the layout of its 文件 format (the special
// formats have the standard's own), its kind (judged from the page when
// unset), and whether it is printed for head paper that carries its red
// parts (mark, separator, a letter's double lines) already.
struct CheckOptions {
  CheckOptions(Layout layout = Layout::Standard2012) : layout(layout) {}  // NOLINT: a layout alone is options
  Layout layout;
  std::optional<Kind> kind;
  bool preprinted = false;
};

// The rules of the document's kind, measured.
std::vector<RuleResult> CheckRules(const DocumentFacts& facts, Layout layout);
std::vector<RuleResult> CheckRules(const PrintedDocument& document, const CheckOptions& options);

// True when every required rule passed.
bool AllRequiredPass(const std::vector<RuleResult>& results);

const char* VerdictText(Verdict verdict);  // "通过", "不通过", ...
const char* VerdictKey(Verdict verdict);   // "pass", "fail", ...

}  // namespace check
