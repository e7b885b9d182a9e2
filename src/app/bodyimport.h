#pragma once
// The body import ("导入文件"): the lines of a Word document or a text file
// (ReadFileLines) become the body editor's text. Text is code page 936
// bytes; paths are UTF-8.
#include <string>
#include <vector>

// The body editor's text: the lines separated by LF.
std::string BodyText(const std::vector<std::string>& lines);

// Reads the file chosen for the body import and returns the body text.
// Fails with VmError as ReadFileLines does, and then nothing has been read.
std::string ReadBodyImport(const std::string& path);
