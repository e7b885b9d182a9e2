#include "app/bodyimport.h"
#include "wordprocessor/wordprocessor.h"

std::vector<std::string> ReadDocumentParagraphs(const std::string& path) {
  // A word processor of its own, as the import has always started one; it
  // is closed whether the reading succeeds or not.
  wp::Application app;
  std::vector<std::string> paragraphs;
  try {
    wp::Document document = app.Documents().Open(path, /*readOnly=*/true, /*visible=*/false);
    wp::Paragraphs all = document.Paragraphs();
    const int count = all.Count();
    paragraphs.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) paragraphs.push_back(all.Item(i).Range().Text());
  } catch (...) {
    app.Quit(wp::wdDoNotSaveChanges);
    throw;
  }
  app.Quit(wp::wdDoNotSaveChanges);
  return paragraphs;
}
