#pragma once
// A file read as lines of code page 936 text, as the body import and the
// attachment pages take it in. A text file (".txt", in any letter case) is
// read as its encoding says (cp936::FromTextFile) and split into its lines.
// Any other file goes through a separate, unseen word-processor instance
// (Documents.Open, which reads only what its first bytes say is a Word
// document), one paragraph a line (ParagraphLine). Paths are the file
// system's bytes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The longest text file read as lines.
inline constexpr size_t kMaxTextFileBytes = size_t{16} << 20;

namespace wp {
class Document;
}

// Whether the file is read as text: its name ends in ".txt", in any case.
bool IsTextFileName(const std::string& path);

// A text file's lines (TextFileLines), with the file guards of
// ReadFileLines.
std::vector<std::string> ReadTextFileLines(const std::string& path);

// Opens any other file in a word processor of its own, unseen and read
// only, and hands the document to `read`; the word processor is closed
// whether `read` succeeds or not. Fails as Documents.Open does.
void ReadDocument(const std::string& path, const std::function<void(const wp::Document&)>& read);

// The lines of a text file's bytes. Fails with "Cannot open file "%s".
// <reason>" naming `path` when the bytes are not text or hold more lines
// than the word processor opens as paragraphs.
std::vector<std::string> TextFileLines(std::string_view bytes, const std::string& path);

// The lines of a document's paragraph texts, each as ParagraphLine makes it.
std::vector<std::string> DocumentLines(std::vector<std::string> paragraphs);

// Reads the file as lines. Fails with VmError ("Cannot open file "%s".
// <reason>", or the word processor's own error): a file that is missing,
// not an ordinary file (a device, a pipe, a socket), larger than
// kMaxTextFileBytes as text, or not what its name says.
std::vector<std::string> ReadFileLines(const std::string& path);

// The lines joined by `separator`, with none after the last.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator);
