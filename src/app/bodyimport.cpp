#include "app/bodyimport.h"

#include "generation/filelines.h"

std::string BodyText(const std::vector<std::string>& lines) { return JoinLines(lines, "\n"); }

std::string ReadBodyImport(const std::string& path) { return BodyText(ReadFileLines(path)); }
