#pragma once
// Code templates: named snippets of UnrealScript picked from a list (TfrmTemplatePicker) and
// inserted at the caret in place of the selection. A template may hold the placeholders
// $SELECTED$ (the selection, inserted as it is), $CLASS$, $STATE$ and $FUNCTION$ (the script's
// class and the state and function around the caret, from the project index's parse) and
// $CARET$ (where the caret lands; the end without one). The snippet takes the caret line's
// indentation and the document's own line breaks.
//
// One add-on per document; it only remembers its editor and the index (borrowed; a destroyed
// editor is forgotten) and hooks no event. The table of 81 templates in 12 groups never changes.
// UI thread only.

#include "QNCodeEditor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TQNProjectIndex;

class TQNTemplateItem {
public:
    TQNTemplateItem(const QString& AGroupName, const QString& AName, const QString& ADescription,
                    const QString& ATemplateText)
        : GroupName(AGroupName), Name(AName), Description(ADescription), TemplateText(ATemplateText)
    {
    }

    QString GroupName;
    QString Name;
    QString Description;
    QString TemplateText; // lines joined by CR LF, indented with tabs
};

using TQNTemplateList = std::vector<std::unique_ptr<TQNTemplateItem>>;

// The built-in table in its order (the picker lists it so).
TQNTemplateList QNCreateDefaultTemplates();

// Text before each line that follows a line break (CR, CR LF or LF), except on empty lines;
// the first line gets none.
QString QNApplyIndentToTemplate(const QString& ATemplate, const QString& AIndent);

class TQNDocumentTemplates : public QObject {
    Q_OBJECT
public:
    explicit TQNDocumentTemplates(QObject* AOwner = nullptr);
    ~TQNDocumentTemplates() override;

    // Remembers the editor and the index; nothing in the editor changes. Installed with an editor.
    void Install(TQNCodeEditor* AEdit, TQNProjectIndex* AIndex);
    void Uninstall();

    // For an installed, writable editor: the picker, then the chosen template is inserted.
    void ExecuteTemplateList();
    // Nothing for nullptr, without an editor or for a read-only editor.
    void InsertTemplate(const TQNTemplateItem* ATemplate);

    // The names $CLASS$, $STATE$ and $FUNCTION$ stand for at the caret; empty without an
    // index, a file name or a parse of the file.
    QString CurrentClassName() const;
    QString EnclosingStateName(int CaretLine) const;
    QString EnclosingFunctionName(int CaretLine) const;

    TQNCodeEditor* Editor() const { return mEditor; }
    void SetEditor(TQNCodeEditor* Value) { Install(Value, mIndex); }
    TQNProjectIndex* ProjectIndex() const { return mIndex; }
    void SetProjectIndex(TQNProjectIndex* Value) { mIndex = Value; }
    const QString& CurrentFileName() const { return mCurrentFileName; }
    void SetCurrentFileName(const QString& Value) { mCurrentFileName = Value; }
    bool Installed() const { return bInstalled; }
    const TQNTemplateList& Templates() const { return mTemplates; }

private:
    QString EnclosingRangeName(int Kind, int CaretLine) const;

    QPointer<TQNCodeEditor> mEditor;
    TQNProjectIndex* mIndex = nullptr;
    QString mCurrentFileName;
    TQNTemplateList mTemplates;
    bool bInstalled = false;
};
