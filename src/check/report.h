#pragma once
// The check's report as a text table for people and as JSON for scripts.
#include <string>

#include "check/layoutcheck.h"

namespace check {

std::string ReportTable(const CheckReport& report, Layout layout);
std::string ReportJson(const CheckReport& report, Layout layout);

const char* LayoutName(Layout layout);  // "2012", "template"
// "文种：信函格式（按页面判断）", with "，红头纸套印" when so checked.
std::string KindLine(const CheckReport& report);

}  // namespace check
