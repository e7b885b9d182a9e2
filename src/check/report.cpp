#include "check/report.h"

#include <nlohmann/json.hpp>

#include "generation/kindnames.h"

namespace check {
namespace {

// Columns line up by display width: a Chinese character takes two cells.
size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  for (char32_t c : FromUtf8(utf8)) width += (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xFFDC))) ? 2 : 1;
  return width;
}

std::string Pad(const std::string& text, size_t width) {
  const size_t w = DisplayWidth(text);
  return text + std::string(w < width ? width - w : 0, ' ');
}

}  // namespace

std::string KindLine(const CheckReport& report) {
  return std::string("文种：") + gen::WindowItem(report.kind) + (report.kindDetected ? "（按页面判断）" : "（按指定）") +
         (report.preprinted ? "，红头纸套印" : "");
}

const char* LayoutName(Layout layout) { return layout == Layout::Standard2012 ? "2012" : "template"; }

std::string ReportTable(const CheckReport& report, Layout layout) {
  std::vector<std::array<std::string, 6>> rows;
  rows.push_back({"规则", "条款", "实测", "要求", "结果", "页"});
  for (const RuleResult& r : report.results)
    rows.push_back({r.name, r.clause, r.measured, r.expected, VerdictText(r.verdict), r.page ? std::to_string(r.page) : "-"});
  std::array<size_t, 6> widths{};
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  std::string out = "版式检查：" + report.path + "（" +
                    (layout == Layout::Standard2012 ? "GB/T 9704-2012 版式" : "模板版式") + "，共 " +
                    std::to_string(report.document.pages.size()) + " 页）\n";
  out += KindLine(report) + "\n";
  for (const std::string& notice : report.notices) out += "注意：" + notice + "\n";
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "  " : "") + (i + 1 < row.size() ? Pad(row[i], widths[i]) : row[i]);
    out += line + "\n";
  }
  int failed = 0;
  for (const RuleResult& r : report.results) failed += r.verdict == Verdict::Fail ? 1 : 0;
  out += failed ? "结论：" + std::to_string(failed) + " 条必须遵守的规则不通过。\n" : "结论：必须遵守的规则全部通过。\n";
  return out;
}

std::string ReportJson(const CheckReport& report, Layout layout) {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const RuleResult& r : report.results) {
    nlohmann::ordered_json marks = nlohmann::ordered_json::array();
    for (const Mark& m : r.marks)
      marks.push_back({{"page", m.page}, {"label", m.label}, {"box", {m.box.x0, m.box.y0, m.box.x1, m.box.y1}}});
    rules.push_back({{"id", r.id},
                     {"rule", r.name},
                     {"clause", r.clause},
                     {"measured", r.measured},
                     {"expected", r.expected},
                     {"verdict", VerdictKey(r.verdict)},
                     {"required", r.required},
                     {"page", r.page},
                     {"marks", marks}});
  }
  nlohmann::ordered_json out = {{"file", report.path},
                                {"layout", LayoutName(layout)},
                                {"kind", gen::RequestName(report.kind)},
                                {"kindDetected", report.kindDetected},
                                {"preprinted", report.preprinted},
                                {"pages", report.document.pages.size()},
                                {"pass", AllRequiredPass(report.results)},
                                {"notices", report.notices},
                                {"rules", rules}};
  return out.dump(2) + "\n";
}

}  // namespace check
