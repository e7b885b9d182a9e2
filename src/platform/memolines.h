#pragma once
// The lines of a multi-line text field, counted the way the program counts
// them everywhere: a break ends a line, a break at the very end adds no
// line, an empty field has no lines.
#include <QString>
#include <QStringList>

QStringList MemoLines(const QString& text);
// The text of a field holding `lines`, one per line.
QString MemoText(const QStringList& lines);
