#pragma once
// The dialog that lists the modified documents before the program closes, each with a check
// box (checked at first), and lets the user save the checked ones, close without saving, or
// cancel closing. Rows of untitled documents are olive, of documents whose file is gone maroon,
// of read-only ones grey. Runs through QNRunModal. The documents are borrowed from the document
// manager for the run of the dialog. UI thread only.

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TQNDocument;
class TQNDocumentManager;

enum TQNSaveModifiedDialogResult { smdrCancel, smdrSaveSelected, smdrDiscardAll };

class TfrmSaveModifiedDocuments : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 632;
    static constexpr int ClientHeight = 296;

    explicit TfrmSaveModifiedDocuments(QWidget* AOwner = nullptr);
    ~TfrmSaveModifiedDocuments() override;

    // Lists the manager's modified documents in its order and runs the dialog; closing it any
    // other way than by a button (close box, Esc) is Cancel.
    TQNSaveModifiedDialogResult Execute(TQNDocumentManager* ADocumentManager);
    // The documents of the checked rows, in row order (the list is emptied first).
    void CollectCheckedDocuments(std::vector<TQNDocument*>& ADocuments) const;
    void SetAllDocumentsChecked(bool bChecked);

    // The cells of one document's row.
    static QString GetDocumentCaption(const TQNDocument* ADocument);
    static QString GetDocumentKind(const TQNDocument* ADocument);
    static QString GetDocumentLastWriteTimeText(const TQNDocument* ADocument);
    static QString GetDocumentPathText(const TQNDocument* ADocument);

    TQNSaveModifiedDialogResult DialogResult() const { return mDialogResult; }
    const std::vector<TQNDocument*>& Documents() const { return mDocuments; }
    QTreeView* DocumentList() const { return tvDocuments; }
    QPushButton* SaveSelectedButton() const { return btnSaveSelected; }
    QPushButton* DontSaveButton() const { return btnDontSave; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* CheckAllButton() const { return btnCheckAll; }
    QPushButton* ClearChecksButton() const { return btnClearChecks; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void LoadDocuments(TQNDocumentManager* ADocumentManager);
    void AddTreeColumns();
    void UpdateTreeColumnWidths();
    void UpdateSaveButton();
    void Finish(TQNSaveModifiedDialogResult AResult, int ACode);

    std::vector<TQNDocument*> mDocuments;
    TQNSaveModifiedDialogResult mDialogResult = smdrCancel;
    QStandardItemModel* mModel = nullptr;
    QWidget* pnlTreeHost = nullptr;
    QLabel* lblMessage = nullptr;
    QTreeView* tvDocuments = nullptr;
    QPushButton* btnSaveSelected = nullptr;
    QPushButton* btnDontSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnCheckAll = nullptr;
    QPushButton* btnClearChecks = nullptr;
};
