// The word processor's options reach the documents where the file format
// has a place for them: spelling marks hidden in the document settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "support/wptest.h"

using namespace wptest;

namespace {

// The names of the document settings' elements, in file order, reached
// the way a word processor reaches them: package relationship, main part,
// its settings relationship, with the part's content type declared.
std::vector<std::string> SettingsElements(const std::string& docx) {
  pugi::xml_document rels, types, settings;
  EXPECT_TRUE(LoadPart(docx, "word/_rels/document.xml.rels", rels));
  EXPECT_TRUE(LoadPart(docx, "[Content_Types].xml", types));
  std::string target;
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (std::string(r.attribute("Type").value()) ==
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings")
      target = r.attribute("Target").value();
  if (target.empty()) return {"<no settings relationship>"};
  const std::string part = target[0] == '/' ? target.substr(1) : "word/" + target;
  bool declared = false;
  for (pugi::xml_node o : types.child("Types").children("Override"))
    declared = declared || (std::string(o.attribute("PartName").value()) == "/" + part &&
                            std::string(o.attribute("ContentType").value()) ==
                                "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
  EXPECT_TRUE(declared) << part;
  if (!LoadPart(docx, part, settings)) return {"<no settings part>"};
  std::vector<std::string> names;
  for (pugi::xml_node child : settings.child("w:settings").children()) names.push_back(child.name());
  return names;
}

size_t Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

}  // namespace

TEST(WordProcessorOptions, SpellingOffHidesSpellingErrorsInEveryDocumentItReaches) {
  QTemporaryDir dir;
  const std::string templatePath = WriteTemplate(dir);
  wp::Application app;
  wp::Document before = app.Documents().Add(templatePath);  // open when the option is set
  wp::Document blank = app.Documents().Add("");              // a package without document settings
  app.Options().SetCheckSpellingAsYouType(false);
  wp::Document after = app.Documents().Add(templatePath);    // made after
  app.Options().SetCheckSpellingAsYouType(false);            // set twice: one mark

  for (const wp::Document* doc : {&before, &after}) {
    const auto names = SettingsElements(doc->SaveToBytes());
    EXPECT_EQ(Count(names, "w:hideSpellingErrors"), 1u);
    // The schema's order: after w:zoom, before w:defaultTabStop; the
    // template's other settings stay.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_EQ(at("w:hideSpellingErrors"), at("w:zoom") + 1);
    EXPECT_EQ(at("w:defaultTabStop"), at("w:hideSpellingErrors") + 1);
    EXPECT_EQ(Count(names, "w:evenAndOddHeaders"), 1u);
  }
  EXPECT_EQ(SettingsElements(blank.SaveToBytes()), std::vector<std::string>{"w:hideSpellingErrors"});

  // With the option on, a document keeps the settings it came with.
  wp::Application other;
  const auto untouched = SettingsElements(other.Documents().Add(templatePath).SaveToBytes());
  EXPECT_EQ(Count(untouched, "w:hideSpellingErrors"), 0u);
  EXPECT_EQ(Count(untouched, "w:zoom"), 1u);
}
