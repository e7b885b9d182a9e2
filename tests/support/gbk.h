#pragma once
// Code page 936 text in tests, written as readable UTF-8: G("附件").
#include <string>

#include "platform/codepage.h"

inline std::string G(const std::string& utf8) { return cp936::FromUtf8(utf8); }
