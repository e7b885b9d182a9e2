#include "lists/attachmentslots.h"

AttachmentSlots SlotsFromLists(const std::vector<std::string>& nameLines,
                               const std::vector<std::string>& pathLines) {
  AttachmentSlots slotValues;
  for (size_t k = 0; k < kAttachmentSlots; ++k) {
    if (k < nameLines.size()) slotValues.names[k] = nameLines[k];
    if (k < pathLines.size()) slotValues.paths[k] = pathLines[k];
  }
  return slotValues;
}

AttachmentLists ListsFromSlots(const AttachmentSlots& slotValues) {
  AttachmentLists lists;
  for (const auto& name : slotValues.names)
    if (!name.empty()) lists.names.push_back(name);
  lists.paths.assign(slotValues.paths.begin(), slotValues.paths.end());
  return lists;
}
