#pragma once
// The check's report as a text table for people and as JSON for scripts.
#include <string>

#include "check/layoutcheck.h"

namespace check {

std::string ReportTable(const CheckReport& report, Layout layout);
std::string ReportJson(const CheckReport& report, Layout layout);

const char* LayoutName(Layout layout);  // "2012", "template"

}  // namespace check
