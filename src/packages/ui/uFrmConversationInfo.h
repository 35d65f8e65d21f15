#pragma once
// The Conversation Info dialog: every field of one conversation row as text, followed by the
// raw serialized properties of the row's package object, in a read-only editor dressed like
// the program's script editors. The caller creates it for one Execute and frees it afterwards;
// the modal run goes through QNRunModal. UI thread only.

#include "QNConversationsReader.h"

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QWidget;
class TQNCodeEditor;
class TQNHighlighterBase;

// The dialog's text, lines ended by CR LF: sections of "name = value" fields, then the raw
// property dump: the row's own ObjectPropertiesText, else one built now from the package file
// (by object index, else by object reference), else the dump's error, else a line saying that
// there is none. Opens the package file when the row carries no dump of its own; never raises.
QString BuildConversationInfoText(const TQNConversationScanItem& ARow);

class TfrmConversationInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConversationInfo(QWidget* AOwner = nullptr);
    ~TfrmConversationInfo() override;

    // Shows the row's information modally, the editor dressed like AStyleSource when given.
    // True when closed with OK (the button or Esc); false when closed by the window frame.
    bool Execute(const TQNConversationScanItem& ARow, const TQNCodeEditor* AStyleSource = nullptr);
    // Takes the look of ASource: font, colours, gutter, tab handling, extra line spacing,
    // selection and active-line colours, and a copy of its highlighter; stays read-only,
    // without context menu or border.
    void ApplyEditorStyle(const TQNCodeEditor& ASource);

    TQNCodeEditor* InfoEditor() const { return synInfo; }
    QPushButton* OkButton() const { return btnOK; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
    void btnOKClick();

    QWidget* pnlInfo = nullptr;
    QWidget* pnlButtons = nullptr;
    TQNCodeEditor* synInfo = nullptr;
    QPushButton* btnOK = nullptr;
    std::unique_ptr<TQNHighlighterBase> mHighlighter; // synInfo's copy of the style source's
};
