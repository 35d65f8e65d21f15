#pragma once
// Strings that any thread may read. A QString made over characters it does not own (a
// literal's, a static table's, another buffer's) is re-created in place by utf16(), so two
// threads reading one such string could race. Whatever leaves the thread that made it (parsed
// files above all) holds strings that own their characters instead: these make them.

#include <QString>
#include <QStringView>

// Text itself when it owns its characters or is empty; otherwise QNSharedText(Text).
QString QNShareableText(const QString& Text);

// The thread's shared copy of a short text (up to kQNMaxPooledTextLength characters, see
// QNTextPool.h), made on first sight: equal texts made on one thread share one allocation. A
// copy of its own for a longer text. The result owns its characters; null for an empty text.
QString QNSharedText(QStringView Text);
