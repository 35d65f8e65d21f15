#pragma once
// What the main window's controllers ask of the open documents beyond the document manager's own
// operations. UI thread only.

#include <QString>

class TQNDocument;
class TQNDocumentManager;

// The active document's editor takes the keyboard focus when there is one that can take it. Its
// window comes to the front when another window has the keys (the references results, the
// Window Inspector), since only the active window's focus takes what is typed.
void QNFocusActiveEditor(const TQNDocumentManager& ADocuments);
// The first open document whose index name has the file's key; null when none.
TQNDocument* QNFindOpenDocumentByIndexFileName(const TQNDocumentManager& ADocuments, const QString& AFileName);
