#pragma once
// The kinds of document and their names: the 文件 format and the special
// formats of GB/T 9704-2012 clause 10 (信函, 命令（令）, 纪要). A file of
// its own, free of Qt and of the generation run, because the layout check
// (vellumark-check) names the kinds too and links nothing of the run.
#include <optional>
#include <string_view>
#include <vector>

namespace gen {

enum class Kind { Document, Letter, Order, Minutes };

struct KindName {
  Kind kind;
  const char* requestName;  // "document", "letter", "order", "minutes"
  const char* windowItem;   // UTF-8: "文件格式", "信函格式", "命令格式", "纪要格式"
};
// In the window's order, the 文件 format first.
const std::vector<KindName>& DocumentKinds();
// The kind a request file or the check's --kind names; none for any other
// name.
std::optional<Kind> KindOfRequestName(std::string_view name);
const char* RequestName(Kind kind);
// The kind's title in the windows and the check's report (UTF-8).
const char* WindowItem(Kind kind);

}  // namespace gen
