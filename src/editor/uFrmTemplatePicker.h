#pragma once
// The modal "Code Templates" dialog: the user filters the code templates by words, sees the
// focused template in a read-only preview that looks like the script editor, and confirms with
// Enter, a double-click or Insert. Created for one choice and freed after it; runs through
// QNRunModal.
//
// The template list is borrowed for the run; the dialog owns its filtered view of it and the
// preview's highlighter. UI thread only.

#include "QNDocumentTemplates.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeView;
class TQNHighlighterBase;

class TfrmTemplatePicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int TemplateColumnWidth = 170;
    static constexpr int GroupColumnWidth = 150;
    static constexpr int MinDescriptionColumnWidth = 120;

    explicit TfrmTemplatePicker(QWidget* Parent = nullptr);
    ~TfrmTemplatePicker() override;

    // Shows the dialog for the list, its preview dressed like ATemplateEdit (may be nullptr).
    // True with the chosen template when the user confirmed one; false and nullptr otherwise.
    bool Execute(const TQNTemplateList& ATemplates, const TQNCodeEditor* ATemplateEdit,
                 const TQNTemplateItem*& ATemplate);

    // Filters the list by the search words, focuses the first row and updates the preview,
    // the Insert button and the info line.
    void UpdateFilter();

    const std::vector<const TQNTemplateItem*>& FilteredTemplates() const { return mFilteredTemplates; }
    // The template under the list's focus; nullptr when none.
    const TQNTemplateItem* SelectedTemplate() const { return mSelectedTemplate; }
    QLineEdit* SearchEdit() const { return edtSearch; }
    QTreeView* TemplateList() const { return tvTemplates; }
    TQNCodeEditor* Preview() const { return SynPreview; }
    QLabel* InfoLabel() const { return lblInfo; }
    QPushButton* InsertButton() const { return btnInsert; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TTemplateModel;

    void CreateControls();
    void ConfigurePreviewEditor(const TQNCodeEditor* ATemplateEdit);
    void HandleFocusChanged();
    void UpdatePreview();
    void UpdateColumns();
    // Closes with the OK result when a row is focused (or selected).
    void AcceptTemplate();

    const TQNTemplateList* mTemplates = nullptr;
    std::vector<const TQNTemplateItem*> mFilteredTemplates;
    const TQNTemplateItem* mSelectedTemplate = nullptr;
    std::unique_ptr<TQNHighlighterBase> mPreviewHighlighter;
    TTemplateModel* mModel = nullptr;

    QLabel* lblSearch = nullptr;
    QLineEdit* edtSearch = nullptr;
    QTreeView* tvTemplates = nullptr;
    QSplitter* splPreview = nullptr;
    TQNCodeEditor* SynPreview = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnCancel = nullptr;
};
