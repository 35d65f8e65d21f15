#include "QNMainDocuments.h"

#include "QNCodeEditor.h"
#include "QNFindReferencesTypes.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"

void QNFocusActiveEditor(const TQNSynEditDocumentManager& ADocuments)
{
    TQNCodeEditor* editor = ADocuments.ActiveEditor();
    if (editor && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus(Qt::OtherFocusReason);
}

TQNSynEditDocument* QNFindOpenDocumentByIndexFileName(const TQNSynEditDocumentManager& ADocuments,
                                                      const QString& AFileName)
{
    const QString key = NormalizeSymbolFileName(AFileName);
    if (key.isEmpty())
        return nullptr;
    for (int i = 0; i < ADocuments.DocumentCount(); ++i) {
        TQNSynEditDocument* document = ADocuments.DocumentAt(i);
        if (document && NormalizeSymbolFileName(document->IndexFileName()) == key)
            return document;
    }
    return nullptr;
}
