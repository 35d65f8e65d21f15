#pragma once
// Strings that any thread may read. A QString made over characters it does not own (the
// short-text store's, a literal's, a static table's) is re-created in place by utf16(), so
// two threads reading one such string could race. Whatever leaves the thread that made it
// (parsed files above all) holds strings that own their characters instead: this makes them.

#include <QString>
#include <QStringView>

class TQNParsedFile;
struct TQNToken;

// Text itself when it owns its characters or is empty; otherwise a string with the same
// characters that owns them. Short texts are shared per thread: equal texts made shareable on
// one thread share one allocation, so the words that repeat all over a parse cost one copy,
// and the reference counts of a thread's copies are touched by that thread alone while it
// parses. Thread-safe (each thread has its own table, capped like the short-text store).
QString QNShareableText(const QString& Text);

// The thread's shared copy of a short text (up to kQNMaxPooledTextLength characters), made on
// first sight; a copy of its own for a longer one. The result owns its characters.
QString QNSharedText(QStringView Text);

// Replaces every string of the token that does not own its characters.
void QNMakeShareable(TQNToken& Token);
// The same for every string of the parse: symbols, default values, fold ranges and
// event-manager call sites. TQNParser::ParseText returns files made so.
void QNMakeShareable(TQNParsedFile& File);
