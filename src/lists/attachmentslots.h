#pragma once
// The ten attachment slots of the attachment window and the main window's two lists: the names
// (one line per named slot, without gaps) and the paths (one line per slot).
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

struct AttachmentLists {
  std::vector<std::string> names;  // the non-empty names, in slot order
  std::vector<std::string> paths;  // exactly ten lines
};
AttachmentLists ListsFromSlots(const AttachmentSlots& slotValues);
