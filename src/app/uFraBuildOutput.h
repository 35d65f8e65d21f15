#pragma once
// The Build Output panel: the program's common log in a read-only editor. It shows the raw
// output of ucc.exe as it arrives in chunks and the lines the rest of the program writes with
// AppendLine ("> " steps, "Warning: ", "Error: ", "Settings warning: "), keeps at most
// MaxOutputLines lines, remembers the compiler's error and warning lines of a run and repeats
// them at its end, searches its text, sends lines to the compiler's input, stops it, and opens
// the file a compiler message names on double-click (through OnOpenLocation).
//
// Invariant: the editor's last line is the open line the next chunk continues. A CR ending a
// chunk waits for the next one, so a CR LF split between two chunks is one line break.
// UI thread only.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TQNCodeEditor;
class TQNBuildOutputHighlighter;
class TfraBuildOutput;

using TQNBuildOutputInputEvent = std::function<void(TfraBuildOutput& Sender, const QString& AText)>;
using TQNBuildOutputNotifyEvent = std::function<void(TfraBuildOutput& Sender)>;
using TQNBuildOutputOpenLocationEvent =
    std::function<void(TfraBuildOutput& Sender, const QString& AFileName, int ALine, int AColumn)>;

class TfraBuildOutput : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxOutputLines = 5000;

    explicit TfraBuildOutput(QWidget* AOwner = nullptr);
    ~TfraBuildOutput() override;

    TQNCodeEditor* Editor() const { return synOutput; }
    TQNBuildOutputHighlighter* Highlighter() const { return mHighlighter.get(); }

    // Takes the template editor's font, background, selection and active-line colours, line
    // spacing and gutter colours, and shows line numbers.
    void ApplyEditorStyle(const TQNCodeEditor& ATemplateEditor);
    // Appends raw text that may hold several lines or end inside a line (CR LF, CR and LF are
    // line breaks), drops the oldest lines over the limit and puts the caret at the end.
    void AppendText(const QString& AText);
    // AppendText of the text and a line break: the way the rest of the program writes here.
    void AppendLine(const QString& AText);
    // Repeats the diagnostic lines captured in the current run after an empty line.
    void AppendUccDiagnosticsSummary();
    // Empties the log and the captured diagnostics.
    void Clear();
    // A run starts (input bar shown, completed lines captured) or ends.
    void SetRunning(bool bValue);
    bool Running() const { return bCapturingUccDiagnostics; }
    const QStringList& UccDiagnosticLines() const { return mUccDiagnosticLines; }
    void ResetUccDiagnostics() { mUccDiagnosticLines.clear(); }

    // Finds the search bar's text from the caret, once more from the other end when nothing
    // is found; beeps when there is nothing to find.
    void SearchOutput(bool bForward);
    void UpdateOutputSearchLayout();

    // A line naming a file and "(line)" or "(line,column)" after it, as the compiler's error
    // lines do; line and column are at least 1. False when the first parenthesised group is
    // no line number.
    static bool TryParseUccLocationLine(QStringView AText, QString& AFileName, int& ALine, int& AColumn);
    // The location on the caret's line.
    bool TryGetCurrentOutputLocation(QString& AFileName, int& ALine, int& AColumn) const;
    // A compiler error or warning line (not a step of ours, not a summary line).
    static bool IsUccDiagnosticLine(QStringView ALine, bool& bWarningLine);

    void SetOnSendInput(TQNBuildOutputInputEvent Value) { mOnSendInput = std::move(Value); }
    void SetOnStop(TQNBuildOutputNotifyEvent Value) { mOnStop = std::move(Value); }
    void SetOnOpenLocation(TQNBuildOutputOpenLocationEvent Value) { mOnOpenLocation = std::move(Value); }

    // Controls, for the window that hosts the panel and for tests.
    QLineEdit* SearchEdit() const { return edtOutputSearch; }
    QCheckBox* MatchCaseBox() const { return chkOutputSearchMatchCase; }
    QCheckBox* WholeWordBox() const { return chkOutputSearchWholeWord; }
    QToolButton* PreviousButton() const { return btnOutputSearchPrevious; }
    QToolButton* NextButton() const { return btnOutputSearchNext; }
    QWidget* InputPanel() const { return pnlUccInput; }
    QLineEdit* InputEdit() const { return edtInput; }
    QToolButton* SendButton() const { return btnSend; }
    QToolButton* StopButton() const { return btnStop; }

    // Double-click on the output: the caret's line, when it names a location, is opened.
    void synOutputDblClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    void CaptureCompletedOutputLine(QStringView ALine);
    void TrimOutputLines();
    void btnSendClick();

    TQNCodeEditor* synOutput = nullptr;
    QWidget* pnlInput = nullptr;
    QWidget* pnlOutputSearch = nullptr;
    QLabel* lblOutputSearch = nullptr;
    QLineEdit* edtOutputSearch = nullptr;
    QCheckBox* chkOutputSearchMatchCase = nullptr;
    QCheckBox* chkOutputSearchWholeWord = nullptr;
    QToolButton* btnOutputSearchPrevious = nullptr;
    QToolButton* btnOutputSearchNext = nullptr;
    QWidget* pnlUccInput = nullptr;
    QLineEdit* edtInput = nullptr;
    QToolButton* btnSend = nullptr;
    QToolButton* btnStop = nullptr;

    std::unique_ptr<TQNBuildOutputHighlighter> mHighlighter;
    TQNBuildOutputInputEvent mOnSendInput;
    TQNBuildOutputNotifyEvent mOnStop;
    TQNBuildOutputOpenLocationEvent mOnOpenLocation;
    QStringList mUccDiagnosticLines;
    QString mOpenLine; // text of the editor's last line
    bool bPendingCarriageReturn = false;
    bool bCapturingUccDiagnostics = false;
    bool bAppendingUccDiagnosticSummary = false;
};
