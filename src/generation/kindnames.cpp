#include "generation/kindnames.h"

namespace gen {

const std::vector<KindName>& DocumentKinds() {
  static const std::vector<KindName> kinds = {
      {Kind::Document, "document", "文件格式"},
      {Kind::Letter, "letter", "信函格式"},
      {Kind::Order, "order", "命令格式"},
      {Kind::Minutes, "minutes", "纪要格式"},
  };
  return kinds;
}

namespace {

const KindName& NameOf(Kind kind) {
  for (const KindName& k : DocumentKinds())
    if (k.kind == kind) return k;
  return DocumentKinds().front();
}

}  // namespace

std::optional<Kind> KindOfRequestName(std::string_view name) {
  for (const KindName& k : DocumentKinds())
    if (name == k.requestName) return k.kind;
  return std::nullopt;
}

const char* RequestName(Kind kind) { return NameOf(kind).requestName; }

const char* WindowItem(Kind kind) { return NameOf(kind).windowItem; }

}  // namespace gen
