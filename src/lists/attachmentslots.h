#pragma once
// The ten attachment slots of the attachment window and the main window's two lists: the names
// (one line per attachment, without gaps) and the paths (line k the file of name k, ten lines).
#include <array>
#include <string>
#include <vector>

inline constexpr int kAttachmentSlots = 10;

// Names are code page 936; paths are the file system's bytes.
struct AttachmentSlots {
  std::array<std::string, kAttachmentSlots> names, paths;
};

// Slot k takes line k of each list; a missing line gives an empty field.
AttachmentSlots SlotsFromLists(const std::vector<std::string>& nameLines,
                               const std::vector<std::string>& pathLines);

// An attachment is a slot with a name; its file, if any, goes with it. A
// slot without a name is empty, even when it still shows a file: a cleared
// name removes the attachment, so that nothing goes into the document that
// the main window's list does not show.
struct AttachmentLists {
  std::vector<std::string> names;  // the attachments' names, in slot order
  std::vector<std::string> paths;  // exactly ten lines: line k the file of name k, else empty
};
AttachmentLists ListsFromSlots(const AttachmentSlots& slotValues);

// The name an attachment takes from its file when none was typed: the file
// name without folder and extension ("/home/u/工作方案.docx" → "工作方案"),
// in the file system's bytes.
std::string NameFromFilePath(const std::string& path);
