#pragma once
// The text drop of the main window and the attachment window: text dragged
// from another program lands in the field under the pointer, replacing
// what the field held.
#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/windowside.h"

class QWidget;
class TMOleDragDrop;

// Puts `text` (code page 936) into the field of `dropArea` under the screen
// point `pt`: an edit field (read-only or not), the edit part of a combo
// box, a memo or the body editor. The field's whole content is replaced.
// A point over no field (the window's background, a caption, a button)
// changes nothing. Returns whether a field took the text.
bool DropTextOnField(QWidget* dropArea, QPoint pt, const std::string& text);

// Places the window's drop component on `dropArea` (the window's client
// panel), owned by its window, with the text drop as its text event.
TMOleDragDrop* InstallTextDrop(QWidget* dropArea);

// The text drop as above, and files: a drop that carries local files goes
// to `onFiles` (UTF-8 paths) alone, without its text (the paths) landing in
// a field as well.
TMOleDragDrop* InstallTextAndFileDrop(QWidget* dropArea,
                                      std::function<void(const std::vector<std::string>& files)> onFiles);
