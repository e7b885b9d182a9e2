/*
 * Converts between the attachment window's ten fixed slots and the main window's two lists. The
 * two conversions are not inverses: slots without a name are dropped on the way to the lists, and
 * their files with them.
 */
#include "lists/attachmentslots.h"

#include <filesystem>

AttachmentSlots SlotsFromLists(const std::vector<std::string>& nameLines,
                               const std::vector<std::string>& pathLines) {
  AttachmentSlots slotValues;
  // Lines past the tenth are ignored, and missing lines leave the slot's field empty.
  for (size_t k = 0; k < kAttachmentSlots; ++k) {
    if (k < nameLines.size()) slotValues.names[k] = nameLines[k];
    if (k < pathLines.size()) slotValues.paths[k] = pathLines[k];
  }
  return slotValues;
}

AttachmentLists ListsFromSlots(const AttachmentSlots& slotValues) {
  AttachmentLists lists;
  for (size_t k = 0; k < kAttachmentSlots; ++k) {
    if (slotValues.names[k].empty()) continue;
    lists.names.push_back(slotValues.names[k]);
    lists.paths.push_back(slotValues.paths[k]);
  }
  // Paths are packed alongside the names, then padded to ten. For example, names in slots 1 and 3
  // give names {n1, n3} and paths {p1, p3, "", …} with ten lines.
  lists.paths.resize(kAttachmentSlots);
  return lists;
}

std::string NameFromFilePath(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}
