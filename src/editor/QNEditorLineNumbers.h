#pragma once
// Sparse line numbers: the gutter shows line 1, the caret's line and every Step-th line only,
// so that it stays quiet. The add-on filters the gutter text the editor asks for and repaints
// the gutter lines the caret leaves and enters.
//
// The editor is borrowed; if it goes first the add-on only forgets it. Installing connects to
// the editor's gutter-text and status signals, Uninstall disconnects. Gutter texts are filtered
// in connection order: a gutter-text listener connected before this add-on has its text of a
// hidden line cleared, one connected after it sees the empty text. UI thread only.

#include "QNCodeEditor.h"

#include <QObject>
#include <QPointer>

enum TQNLineNumbersMode {
    lnmAll,
    lnmSparse,
};

class TQNEditorLineNumbers : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultStep = 5;

    explicit TQNEditorLineNumbers(QObject* AOwner = nullptr);
    ~TQNEditorLineNumbers() override;

    // Uninstalls from any previous editor first; nullptr leaves the add-on uninstalled.
    void Install(TQNCodeEditor* AEditor);
    void Uninstall();

    TQNCodeEditor* Editor() const { return mEditor; }
    bool Installed() const { return bInstalled; }
    TQNLineNumbersMode Mode() const { return mMode; }
    // A new value repaints the gutter.
    void SetMode(TQNLineNumbersMode Value);
    int Step() const { return mStep; }
    // Below 1 is stored as 1; a new value repaints the gutter.
    void SetStep(int Value);

    bool ShouldShowLineNumber(int Line) const;

private:
    void HandleGutterTextWanted(int Line, QString& Text);
    void HandleStatusChanged(unsigned Changes);
    // A line that shows its number only while the caret is on it.
    void RepaintCaretOnlyLine(int Line);

    QPointer<TQNCodeEditor> mEditor;
    QMetaObject::Connection mGutterTextConnection;
    QMetaObject::Connection mStatusConnection;
    TQNLineNumbersMode mMode = lnmSparse;
    int mStep = DefaultStep;
    int mLastCaretLine = 0;
    bool bInstalled = false;
};
