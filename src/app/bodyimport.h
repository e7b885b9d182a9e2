#pragma once
// The body import ("导入文件"): the text of a Word document or a text file
// becomes the body editor's text, one line per paragraph. Text is code page
// 936 bytes; paths are UTF-8.
#include <string>
#include <string_view>
#include <vector>

// The body text of a text file's bytes: UTF-8 when the bytes are valid
// UTF-8, else code page 936; cut at the first NUL; lines ended by LF, with
// no line break after the last line.
std::string BodyOfTextFile(std::string_view bytes);

// The body text of a document's paragraphs, one line each (ParagraphLine).
std::string BodyOfParagraphs(const std::vector<std::string>& paragraphs);

// The texts of the paragraphs of a document read by the built-in word
// processor (opened read-only and unseen, then closed).
std::vector<std::string> ReadDocumentParagraphs(const std::string& path);

// Reads the file chosen for the body import and returns the body text: a
// ".txt" file (in any case) as text, every other file as a document. Fails
// with VmError ("Cannot open file "%s". %s", or the word processor's own
// error) and then nothing has been read.
std::string ReadBodyImport(const std::string& path);
