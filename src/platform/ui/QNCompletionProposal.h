#pragma once
// The completion list of the code editor. A component attached to one or more editors: its
// shortcut (Ctrl+Space) in an attached editor, or Execute, asks the OnExecute handler to fill
// the item list (display texts) and the insert list, then shows them in a frameless list
// window at the caret. The window never takes the focus: the editor keeps it and the list
// takes the navigation and completion keys from the editor's key handlers.
//
// Input and filter: the input starts as the identifier before the caret (OnExecute may set
// another, with another completion start) and follows what is typed and erased after it; the
// rows are the items whose insert text starts with it (any case), in list order. No row left, the caret leaving the word, a
// focus loss or a click elsewhere closes the list. Completing replaces completion start..caret
// with the chosen insert text as one undo step, leaving what is there already (the typed
// start of the text, the end OnKeptAfterCaret names) as it is; the caret goes after the text.
//
// Rows are drawn by OnPaintItem when it says it drew them (else as plain text) and get their
// tooltips from OnItemHint. Indexes handed to events are physical: positions in ItemList.
//
// Ownership: the editors are borrowed (forgotten when destroyed); the list window is owned
// and deleted with the component (or with the top-level it is shown over). UI thread only.

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QListView;
class QSizeGrip;
class TQNCodeEditor;
class TQNCompletionProposal;
class TQNCompletionRowModel;

enum TQNCompletionType { ctCode, ctHint, ctParams };

enum TQNCompletionOption : unsigned {
    scoLimitToMatchedText = 1, // rows are only the items that match the input
    scoUseInsertList = 2,      // the insert list, not the display text, is inserted and matched
    scoEndCharCompletion = 4,  // an end character completes, then is typed
    scoCompleteWithTab = 8,
    scoCompleteWithEnter = 16,
};
using TQNCompletionOptions = unsigned;

// The look of the list window.
struct TQNCompletionProposalLook {
    QColor ClBackground = QColor(255, 255, 255);
    QColor ClSelect = QColor(0, 120, 215);
    QColor ClSelectedText = QColor(255, 255, 255);
    QColor ClTitleBackground = QColor(240, 240, 240);
    int Width = 260;
    int NbLinesInWindow = 8;
    int ItemHeight = 0; // 0: the font's line height
    int Margin = 2;
    bool Resizeable = false;
    bool ShowGripper = false;
    bool PaintFormShadow = false;
    QString GripperText;
    QFont Font;
    QColor FontColor = QColor(0, 0, 0);
    QColor FormColor = QColor(255, 255, 255);
};

// The list window: a frameless Qt::Tool top-level that is shown without activation.
class TQNCompletionProposalForm : public QWidget {
    Q_OBJECT
public:
    QListView* List() const { return mList; }
    QSizeGrip* Gripper() const { return mGripper; }
    TQNCompletionProposal* Proposal() const { return mProposal; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    friend class TQNCompletionProposal;
    explicit TQNCompletionProposalForm(TQNCompletionProposal* AProposal);

    TQNCompletionProposal* mProposal;
    QListView* mList = nullptr;
    QSizeGrip* mGripper = nullptr;
    bool bPlacing = false; // the size is being set by the component, not by the user
};

class TQNCompletionProposal : public QObject {
    Q_OBJECT
public:
    // Kind; the input (may be changed); whether to show (starts True).
    using TQNExecuteEvent = std::function<void(TQNCompletionType Kind, QString& CurrentInput, bool& bCanExecute)>;
    // Draws row Index into Rect; setting bCustomDrawn keeps the default drawing out.
    using TQNPaintItemEvent =
        std::function<void(int Index, QPainter& Canvas, const QRect& Rect, bool bSelected, bool& bCustomDrawn)>;
    using TQNIndexEvent = std::function<void(int Index)>;
    using TQNNotifyEvent = std::function<void()>;
    // After an insertion: the inserted text, the item's index and the end character typed
    // (NUL for Enter, Tab or a call of Complete).
    using TQNAfterCompletionEvent = std::function<void(const QString& Value, int Index, QChar EndChar)>;
    // The tooltip of a row; empty for none.
    using TQNItemHintEvent = std::function<QString(int Index)>;
    // Before an insertion: how many characters right after the caret are already the end of
    // the insert text Value, given the caret line and the completion start and caret columns;
    // they stay and are not inserted again.
    using TQNKeptAfterCaretEvent =
        std::function<int(const QString& Line, int StartColumn, int CaretColumn, const QString& Value)>;

    explicit TQNCompletionProposal(QObject* AOwner = nullptr);
    ~TQNCompletionProposal() override;

    // --- Editors ----------------------------------------------------------------------------
    // The shortcut and the list keys work in every added editor. Adding makes it current.
    void AddEditor(TQNCodeEditor* AEditor);
    // False when the editor was not added. The list closes when it was shown for it.
    bool RemoveEditor(TQNCodeEditor* AEditor);
    int EditorCount() const;
    // The editor Execute works on and the list is shown for.
    TQNCodeEditor* Editor() const;
    void SetEditor(TQNCodeEditor* AEditor);

    // --- Settings ---------------------------------------------------------------------------
    TQNCompletionType DefaultType() const { return mDefaultType; }
    void SetDefaultType(TQNCompletionType Value) { mDefaultType = Value; }
    TQNCompletionOptions Options() const { return mOptions; }
    void SetOptions(TQNCompletionOptions Value) { mOptions = Value; }
    const QKeySequence& ShortCut() const { return mShortCut; }
    void SetShortCut(const QKeySequence& Value) { mShortCut = Value; }
    // Characters that complete with scoEndCharCompletion.
    const QString& EndOfTokenChr() const { return mEndOfTokenChr; }
    void SetEndOfTokenChr(const QString& Value) { mEndOfTokenChr = Value; }
    const TQNCompletionProposalLook& Look() const { return mLook; }
    void SetLook(const TQNCompletionProposalLook& Value);

    // --- Lists ------------------------------------------------------------------------------
    QStringList& ItemList() { return mItemList; }
    const QStringList& ItemList() const { return mItemList; }
    QStringList& InsertList() { return mInsertList; }
    const QStringList& InsertList() const { return mInsertList; }
    const QString& CurrentString() const { return mCurrentString; }
    // While shown, the rows are filtered anew.
    void SetCurrentString(const QString& Value);
    // 1-based column of the caret line where the completed word starts.
    int CompletionStart() const { return mCompletionStart; }
    void SetCompletionStart(int Value) { mCompletionStart = Value; }

    // --- Events -----------------------------------------------------------------------------
    void SetOnExecute(TQNExecuteEvent Value) { mOnExecute = std::move(Value); }
    void SetOnPaintItem(TQNPaintItemEvent Value) { mOnPaintItem = std::move(Value); }
    // The selected row changed; the physical index, -1 for none.
    void SetOnChange(TQNIndexEvent Value) { mOnChange = std::move(Value); }
    void SetOnShow(TQNNotifyEvent Value) { mOnShow = std::move(Value); }
    void SetOnClose(TQNNotifyEvent Value) { mOnClose = std::move(Value); }
    void SetOnAfterCodeCompletion(TQNAfterCompletionEvent Value) { mOnAfterCodeCompletion = std::move(Value); }
    void SetOnItemHint(TQNItemHintEvent Value) { mOnItemHint = std::move(Value); }
    void SetOnKeptAfterCaret(TQNKeptAfterCaretEvent Value) { mOnKeptAfterCaret = std::move(Value); }

    // --- Running ----------------------------------------------------------------------------
    // For the current editor: closes a shown list, takes the identifier before the caret as
    // input and its start as completion start, asks OnExecute, and shows the matching rows
    // when it may and any match. Nothing without an editor.
    void Execute();
    bool Visible() const;
    // Hides the list (OnClose when it was shown).
    void Close();
    // Rows shown (after filtering) and the selected one (-1 for none).
    int FilteredCount() const { return static_cast<int>(mRows.size()); }
    int Position() const;
    void SetPosition(int Row);
    // Row to physical index; -1 outside the rows.
    int PhysicalIndex(int Row) const;
    int SelectedIndex() const { return PhysicalIndex(Position()); }
    // Inserts the selected item and closes; False when nothing is shown.
    bool Complete(QChar EndChar = QChar());
    TQNCompletionProposalForm* Form() const { return mForm; }
    // The tooltip of a physical index, as OnItemHint gives it.
    QString ItemHint(int Index) const;
    // Paints a row as OnPaintItem says, else as plain text (the list's delegate calls it).
    void PaintRow(int Index, QPainter& Canvas, const QRect& Rect, bool bSelected) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TQNCompletionProposalForm;
    struct TEditorHook;

    void HandleEditorKeyDown(TQNCodeEditor& AEditor, int& Key, Qt::KeyboardModifiers Modifiers);
    void HandleCaretMoved(TQNCodeEditor* AEditor);
    void ApplyFilter();
    void ShowForm();
    void PlaceForm();
    void ApplyLook();
    void MoveSelection(int Delta);
    void UserResized(const QSize& Size);
    bool MatchesShortCut(int Key, Qt::KeyboardModifiers Modifiers) const;
    const QString& MatchText(int Index) const;
    void ForgetEditor(QObject* AEditor);

    // Editors are held as QObjects: they are compared while ~QWidget destroys them (their
    // destroyed signal, their last events), when they are no longer TQNCodeEditors.
    QPointer<QObject> mEditor;
    std::vector<TEditorHook> mHooks;
    TQNCompletionType mDefaultType = ctCode;
    TQNCompletionOptions mOptions =
        scoLimitToMatchedText | scoEndCharCompletion | scoCompleteWithTab | scoCompleteWithEnter;
    QKeySequence mShortCut = QKeySequence(Qt::CTRL | Qt::Key_Space);
    QString mEndOfTokenChr = QStringLiteral("()[]. ");
    TQNCompletionProposalLook mLook;

    QStringList mItemList;
    QStringList mInsertList;
    QString mCurrentString;
    int mCompletionStart = 1;
    int mCompletionLine = 0; // caret line the list was shown for
    QString mShownInput;     // the input and caret column when the list was shown
    int mShownCaretColumn = 1;
    std::vector<int> mRows; // physical indexes of the shown rows

    TQNExecuteEvent mOnExecute;
    TQNPaintItemEvent mOnPaintItem;
    TQNIndexEvent mOnChange;
    TQNNotifyEvent mOnShow;
    TQNNotifyEvent mOnClose;
    TQNAfterCompletionEvent mOnAfterCodeCompletion;
    TQNItemHintEvent mOnItemHint;
    TQNKeptAfterCaretEvent mOnKeptAfterCaret;

    QPointer<TQNCompletionProposalForm> mForm;
    TQNCompletionRowModel* mModel = nullptr; // owned by the list window
    bool bShown = false;
    bool bCompleting = false;
    bool bLookApplied = false; // the list window shows the current look
    bool bAppFilterInstalled = false;
};
