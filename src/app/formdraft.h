#pragma once
// The main window's form as the clerk left it, kept in the data folder
// (draft.json) so that closing the window loses nothing typed, and the list
// of the documents made last (recent.json). Texts are UTF-8; Qt-free.
#include <map>
#include <optional>
#include <string>
#include <vector>

// Field name → text, one entry per control of the form.
using FormFields = std::map<std::string, std::string>;

// The form, and the form as it stood after the last document was made or
// the form was cleared (what "新建" compares it with).
struct FormDraft {
  FormFields fields;
  std::optional<FormFields> baseline;
};

// The form's file in the data folder.
std::string FormDraftPath(const std::string& dataFolder);

// Writes the draft atomically (the file on disk is the old or the new
// form, never half of one). Fails with a message in Chinese.
void SaveFormDraft(const std::string& path, const FormDraft& draft);

// The saved draft; nothing when no form was saved. A file that cannot be
// read as a form is moved aside to "<path>.damaged" (so the next save does
// not write over what it held) and reported with a message in Chinese.
std::optional<FormDraft> LoadFormDraft(const std::string& path);

// Whether `form` holds work that "新建" would throw away: a field other
// than the kept ones differs from `baseline`, the form as it stood after
// the last document was made or the form was cleared.
bool HoldsUnsavedWork(const FormFields& form, const FormFields& baseline,
                      const std::vector<std::string>& keptFields);

// The documents made last, newest first, at most kRecentDocuments.
constexpr size_t kRecentDocuments = 8;
std::string RecentDocumentsPath(const std::string& dataFolder);
std::vector<std::string> LoadRecentDocuments(const std::string& path);
// Puts `written` first (once), drops the oldest beyond the limit and saves.
std::vector<std::string> RememberRecentDocument(const std::string& path, const std::string& written);
