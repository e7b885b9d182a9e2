#include "platform/memolines.h"

QStringList MemoLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0, i = 0;
  while (i < text.size()) {
    QChar c = text[i];
    if (c == '\r' || c == '\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      lines << text.mid(start, i - start);
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

QString MemoText(const QStringList& lines) { return lines.join('\n'); }
