#pragma once
// The numbering of the main text's paragraphs.
//
// Paragraph numbers are asked for after every insertion, and insertions
// come in runs at one place (thousands of body paragraphs in front of one
// template paragraph, the document filled from the bottom up). A gap buffer
// holds the paragraphs in text order with the free space at the place of
// the last change: looking up a number is constant time, and an insertion
// costs the distance from the previous one, so a run of insertions at one
// place costs time in proportion to its length.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "pugixml.hpp"

namespace wp {

class ParagraphIndex {
 public:
  size_t Size() const { return buffer_.size() - (gapEnd_ - gapStart_); }

  // Paragraph i, from 0.
  pugi::xml_node At(size_t i) const { return i < gapStart_ ? buffer_[i] : buffer_[i + (gapEnd_ - gapStart_)]; }

  // The paragraphs in text order, taken over as they are.
  void Assign(std::vector<pugi::xml_node>&& paragraphs) {
    buffer_ = std::move(paragraphs);
    buffer_.shrink_to_fit();
    gapStart_ = gapEnd_ = buffer_.size();
  }

  // Inserts `node` so that it becomes paragraph i.
  void Insert(size_t i, pugi::xml_node node) {
    MoveGap(i);
    Reserve(1);
    buffer_[gapStart_++] = node;
  }

  void Erase(size_t i) {
    MoveGap(i);
    ++gapEnd_;
  }

  // The number (from 0) of `node`, looked for first at `hint` and then
  // outwards from it; Size() when the node is not a main-text paragraph.
  size_t Find(pugi::xml_node node, size_t hint) const {
    size_t n = Size();
    if (n == 0) return n;
    if (hint >= n) hint = n - 1;
    for (size_t d = 0; d < n; ++d) {
      bool any = false;
      if (hint + d < n) {
        any = true;
        if (At(hint + d) == node) return hint + d;
      }
      if (d <= hint) {
        any = true;
        if (At(hint - d) == node) return hint - d;
      }
      if (!any) break;
    }
    return n;
  }

 private:
  void MoveGap(size_t i) {
    while (gapStart_ > i) buffer_[--gapEnd_] = buffer_[--gapStart_];
    while (gapStart_ < i) buffer_[gapStart_++] = buffer_[gapEnd_++];
  }

  void Reserve(size_t extra) {
    if (gapEnd_ - gapStart_ >= extra) return;
    size_t tail = buffer_.size() - gapEnd_;
    size_t grow = std::max<size_t>(extra, buffer_.size() / 2 + 16);
    buffer_.resize(buffer_.size() + grow);
    // Move the tail to the new end.
    for (size_t k = 0; k < tail; ++k) buffer_[buffer_.size() - 1 - k] = buffer_[gapEnd_ + tail - 1 - k];
    gapEnd_ += grow;
  }

  std::vector<pugi::xml_node> buffer_;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};

}  // namespace wp
