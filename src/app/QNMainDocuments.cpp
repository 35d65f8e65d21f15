/*
 * Two helpers over the document manager: one gives the keyboard focus to the active editor,
 * bringing its window to the front when needed, and the other finds an open document by the
 * normalized key of its index file name.
 */
#include "QNMainDocuments.h"

#include "QNCodeEditor.h"
#include "QNFindReferencesTypes.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNShowWindowInFront.h"

void QNFocusActiveEditor(const TQNDocumentManager& ADocuments)
{
    TQNCodeEditor* editor = ADocuments.ActiveEditor();
    if (!editor || !editor->isEnabled() || editor->focusPolicy() == Qt::NoFocus)
        return;
    if (QWidget* window = editor->window(); window->isVisible() && !window->isActiveWindow())
        QNShowWindowInFront(*window);
    editor->setFocus(Qt::OtherFocusReason);
}

TQNDocument* QNFindOpenDocumentByIndexFileName(const TQNDocumentManager& ADocuments, const QString& AFileName)
{
    // When the name's key comes out empty, no document is returned, even one whose own key is
    // empty too.
    const QString key = NormalizeSymbolFileName(AFileName);
    if (key.isEmpty())
        return nullptr;
    for (int i = 0; i < ADocuments.DocumentCount(); ++i) {
        TQNDocument* document = ADocuments.DocumentAt(i);
        if (document && NormalizeSymbolFileName(document->IndexFileName()) == key)
            return document;
    }
    return nullptr;
}
