#pragma once
// The modal Settings dialog: the editor font (name, size, style), the ligature switch and the
// colour scheme, each shown at once in two read-only preview editors. Its pages are listed on
// the left and filtered by a search box.
//
// One instance serves the whole run (the tools controller's, made when Options > Settings first
// runs): each Execute starts from the caller's values, and the edits live only in the dialog
// until the caller reads EditorFont, EditorLigatures and ColorSchemeIndex after an OK. The
// dialog writes no file and changes no editor outside itself. The system's fonts are checked
// once, at the first showing that lists them. UI thread only.

#include <QDialog>
#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;
class TQNCodeEditor;
class TQNCodeSearchCloseButton;
class TQNEditorLineNumbers;
class TQNUnrealScriptHighlighter;

// One entry of the page list.
class TQNSettingsPageDescriptor {
public:
    TQNSettingsPageDescriptor(const QString& ACaption, const QString& ASearchText, QWidget* APage)
        : Caption(ACaption), SearchText(ASearchText), Page(APage)
    {
    }

    // An empty trimmed needle matches every page; otherwise the caption or the keywords must
    // contain it, in any case.
    bool Matches(const QString& ASearchText) const;

    QString Caption;
    QString SearchText;
    QWidget* Page = nullptr;
};

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinFontSize = 6;
    static constexpr int MaxFontSize = 200;

    explicit TfrmSettings(QWidget* Parent = nullptr);
    ~TfrmSettings() override;

    // Runs the dialog on the caller's font (nullptr: false at once), the editor the previews
    // copy their look from (may be nullptr), the ligature switch and the scheme index (an
    // index out of range counts as 0). True when closed with OK.
    bool Execute(const QFont* AEditorFont, const TQNCodeEditor* APreviewSource, bool bLigaturesEnabled,
                 int AColorSchemeIndex);

    // Results: the caller's values, or the edits once they passed the checks.
    const QFont& EditorFont() const { return mEditorFont; }
    bool EditorLigatures() const { return bEditorLigatures; }
    int ColorSchemeIndex() const { return mColorSchemeIndex; }

    // A name the editor can use: not empty, and accepted by the editor font check at size 10
    // with the preview's tab width and line spacing.
    bool IsUsableEditorFont(const QString& AFontName) const;
    // The shown page's list entry stays put when no entry matches.
    void RebuildSettingsList();

    QLineEdit* SearchEdit() const { return edtSearch; }
    TQNCodeSearchCloseButton* ClearSearchButton() const { return mClearSearchButton; }
    QListWidget* SettingsList() const { return lstSettings; }
    QStackedWidget* Pages() const { return pcSettings; }
    QWidget* FontPage() const { return tsEditorFont; }
    QWidget* ColorsPage() const { return tsEditorColors; }
    QListWidget* FontNameList() const { return lstFontNames; }
    QComboBox* FontSizeBox() const { return cmbFontSize; }
    QCheckBox* BoldBox() const { return chkBold; }
    QCheckBox* ItalicBox() const { return chkItalic; }
    QCheckBox* UnderlineBox() const { return chkUnderline; }
    QCheckBox* StrikeOutBox() const { return chkStrikeOut; }
    QCheckBox* LigaturesBox() const { return chkLigatures; }
    QComboBox* ColorSchemeBox() const { return cmbColorScheme; }
    QLabel* ColorSchemeDescription() const { return lblColorSchemeDescription; }
    TQNCodeEditor* FontPreview() const { return synPreview; }
    TQNCodeEditor* ColorPreview() const { return synColorPreview; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    QWidget* CreateFontPage();
    QWidget* CreateColorsPage();
    TQNCodeEditor* CreatePreviewEditor(QWidget* Parent, const QString& Name, TQNUnrealScriptHighlighter* AHighlighter,
                                       const QString& Text);
    void RegisterSettingsPage(const QString& ACaption, const QString& ASearchText, QWidget* APage);
    void SelectSettingsPage(const TQNSettingsPageDescriptor* ADescriptor);
    // The work of each showing: fonts listed once, controls filled, page list rebuilt.
    void FormShow();

    void EnsureFontListLoaded();
    void RefreshFontList();
    void SelectFontName(const QString& AFontName);
    void UpdateFontControls();
    // The trimmed size text as a whole number of points in 6..200.
    bool TryReadFontSize(int& ASize) const;
    void UpdateEditorFontFromControls();
    void RestoreFontSizeText();

    void PopulateColorSchemes();
    void UpdateColorSchemeControls();
    void ColorSchemeChanged();

    void UpdatePreview();
    void ConfigurePreviewEditor(TQNCodeEditor* ATarget, TQNUnrealScriptHighlighter* ATargetHighlighter,
                                const TQNCodeEditor* ASource);
    void ConfigurePreviewFrom(const TQNCodeEditor* AEditor);

    void OkClicked();

    std::vector<std::unique_ptr<TQNSettingsPageDescriptor>> mSettingsPages;
    QFont mEditorFont;
    const TQNCodeEditor* mPreviewSource = nullptr;
    std::unique_ptr<TQNEditorLineNumbers> mPreviewLineNumbers;
    std::unique_ptr<TQNEditorLineNumbers> mColorPreviewLineNumbers;
    bool bUpdatingControls = false;
    bool bFontListLoaded = false;
    bool bEditorLigatures = false;
    int mColorSchemeIndex = 0;

    QLineEdit* edtSearch = nullptr;
    TQNCodeSearchCloseButton* mClearSearchButton = nullptr;
    QListWidget* lstSettings = nullptr;
    QSplitter* splSettings = nullptr;
    QStackedWidget* pcSettings = nullptr;
    QWidget* tsEditorFont = nullptr;
    QWidget* tsEditorColors = nullptr;
    QListWidget* lstFontNames = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QCheckBox* chkStrikeOut = nullptr;
    QCheckBox* chkLigatures = nullptr;
    TQNCodeEditor* synPreview = nullptr;
    std::unique_ptr<TQNUnrealScriptHighlighter> synUnrealPreview;
    QComboBox* cmbColorScheme = nullptr;
    QLabel* lblColorSchemeDescription = nullptr;
    TQNCodeEditor* synColorPreview = nullptr;
    std::unique_ptr<TQNUnrealScriptHighlighter> synUnrealColorPreview;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
