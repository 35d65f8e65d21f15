#pragma once
// Code insight for one script editor: the completion list (Ctrl+Space or ExecuteCompletion)
// and the parameter and symbol hints (after "(" and ",", while typing in a call, and when the
// mouse rests on a name).
//
// A completion request pushes the editor text into the index (only for a script: an index
// name ending in ".uc"), switches the index's on-demand loading and the resolver's blocking
// indexing off, and collects in this order: directive lines ("#") alone; nothing right after a
// blank, "#" or "=" unless Ctrl is held, nor after an apostrophe that does not follow "class";
// a class literal's word start; the type items inside array<...> and the other generic
// containers; else the resolver's items. Items are de-duplicated by name (any case; the first
// wins) and shown with their kind prefix drawn orange. Hints follow the same loading rule.
//
// Characters a completion inserted are not typed twice: a "(" typed right after a completed
// call, and the ")" or closing quote of a "()" or "\"\"" the completion left the caret in, typed
// right before it while the caret has stayed inside, move the caret over the one in place.
//
// Ownership: the editor and the index are borrowed (the editor is forgotten when destroyed);
// the resolver, the completion proposal, the hint window and the timers are owned. The hint
// window lives over the editor's top-level window, which frees it if it goes first. UI thread
// only.

#include "QNCodeEditor.h"
#include "QNCompletionItem.h"
#include "QNCompletionProposal.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQNManualClock;
class TQNParameterHintWindow;
class TQNProjectIndex;
class TQNSymbolResolver;
class TQNTimer;

// How a type name chosen inside or after a generic container word is inserted.
enum TQNGenericTypeCompletionInsertMode {
    ugcimNone,
    ugcimPlain,        // the name alone
    ugcimAppendAngles, // "<" name ">"
    ugcimCloseAngle,   // name ">"
};

class TQNDocumentCodeInsight : public QObject {
    Q_OBJECT
public:
    static constexpr int HoverHintDelay = 1000;  // ms of rest on one text position
    static constexpr int CallHintDelay = 60;     // ms after "(" or ","
    static constexpr int RefreshHintDelay = 120; // ms after other keys while a hint shows

    explicit TQNDocumentCodeInsight(QObject* AOwner = nullptr);
    ~TQNDocumentCodeInsight() override;

    // Installs on the editor with the index (nothing when both are already installed):
    // attaches the completion list and registers the mouse-cursor, mouse-down and key-down
    // handlers. A null editor leaves it uninstalled but keeps the index.
    void Install(TQNCodeEditor* AEdit, TQNProjectIndex* AIndex);
    // Hides the hint and gives the editor its handlers back; the index stays.
    void Uninstall();
    bool Installed() const { return bInstalled; }

    TQNCodeEditor* Editor() const { return mEditor; }
    void SetEditor(TQNCodeEditor* Value) { Install(Value, mIndex); }
    TQNProjectIndex* ProjectIndex() const { return mIndex; }
    // Takes the index and makes a new resolver for it, without reinstalling.
    void SetProjectIndex(TQNProjectIndex* Value);
    // The index name the editor text is pushed and resolved under.
    const QString& CurrentFileName() const { return mCurrentFileName; }
    void SetCurrentFileName(const QString& Value) { mCurrentFileName = Value; }
    bool UpdateCurrentFileBeforeCompletion() const { return bUpdateCurrentFileBeforeCompletion; }
    void SetUpdateCurrentFileBeforeCompletion(bool Value) { bUpdateCurrentFileBeforeCompletion = Value; }
    bool ShowParameterHints() const { return bShowParameterHints; }
    // False hides the hint at once and keeps every later one away.
    void SetShowParameterHints(bool Value);

    TQNCompletionProposal* Proposal() const { return mProposal; }
    // Created on first use (and again if the window it lived over went first).
    TQNParameterHintWindow* ParameterHintWindow();
    TQNSymbolResolver* Resolver() const { return mResolver.get(); }

    // Opens the completion list at the caret.
    void ExecuteCompletion();
    // Shows the hint for the caret at once.
    void ExecuteParameterHint();
    // Brings the index up to the script texts of every open editor before a lookup, in place
    // of pushing only this editor's (its owner knows the other editors).
    void SetOnUpdateIndex(std::function<void()> Value) { mOnUpdateIndex = std::move(Value); }
    // Pushes the editor text into the index under CurrentFileName (through OnUpdateIndex when
    // set), for a script only (an index name ending in ".uc"); other files are resolved
    // without a push.
    void UpdateCurrentFileInIndex();

    // Empties the proposal's item and insert lists with the per-row hints and caret deltas.
    void ClearProposalLists();
    // Appends items to the proposal, dropping names met before in this request (any case);
    // per row it keeps the hint and the caret delta, in item order.
    void AddProposalItems(const TQNCompletionItemList& Items);
    // The stored hint of a row (BuildProposalHintText, made when first asked for); empty
    // outside the rows.
    QString ProposalHintText(int Index) const;
    const std::vector<int>& ProposalCaretDeltas() const { return mProposalCaretDeltas; }
    // The row's tooltip: its stored hint text, else its display text when the row is wider
    // than the list; empty outside the rows.
    QString ProposalHintForIndex(int Index) const;

    // --- Hints ---------------------------------------------------------------------------------
    bool ParameterHintVisible() const;
    void HideParameterHint();
    // Shows the caret's hint after Delay ms; a new request before then replaces it.
    void QueueParameterHintForCaret(int Delay);
    void ShowParameterHintForCaret();
    // The call signature at the position (the caret column first on the caret's line), else a
    // default-value hint, else the hint of the declaration there. With bRequireMouse the
    // editor must be the window under Anchor and Anchor on the character at Pos (else the hint
    // hides). A lookup that finds nothing changes nothing. A hint shown here hides when the
    // text scrolls (the caret's hint moves with the caret instead, see HandleEditorScrolled).
    void ShowParameterHintAtBufferCoord(const TQNBufferCoord& Pos, const QPoint& Anchor, bool bRequireMouse);
    // Timers, for tests; SetTimerClock runs them on Clock (borrowed; null: the event loop;
    // TQNTimer::SetClock).
    TQNTimer* ParameterHintTimer() const { return mParameterHintTimer; }
    TQNTimer* ParameterHintInvokeTimer() const { return mParameterHintInvokeTimer; }
    void SetTimerClock(TQNManualClock* Clock);
    // The character the mouse last moved onto; line 0 while it is over no character.
    const TQNBufferCoord& HoverBufferCoord() const { return mHoverBufferCoord; }
    // Hint lookups run since creation (for tests and tuning).
    int HintLookupCount() const { return mHintLookupCount; }

    // --- Pure routines -------------------------------------------------------------------------
    static QString SymbolKindPrefix(TQNSymbolKind Kind);
    // Prefix, two spaces, then the signature, state or name with type and owner.
    static QString BuildDisplayText(const TQNCompletionItem& Item);
    // Doc comment, then the signature (else the display text) after a blank line; empty for an
    // item with neither doc comment nor signature.
    static QString BuildProposalHintText(const TQNCompletionItem& Item, const QString& DisplayText);
    static QString BuildProposalHintText(const QString& DocComment, const QString& SignatureText,
                                         const QString& DisplayText);
    // A row's text split at its first two spaces into the prefix and the rest.
    static void SplitDisplayText(const QString& DisplayText, QString& Prefix, QString& Rest);
    // Inside Class'Pkg.Na|: the word start after the apostrophe or the last ".", and the input.
    static bool TryGetClassLiteralCompletionInputContext(const QString& S, int Column, int& StartColumn,
                                                         QString& CurrentInput);
    // Inside or right after array, lazyarray, map, class, typecast or construct "<...".
    static bool TryGetDynamicArrayElementTypeCompletionContext(const QString& S, int Column, int& StartColumn,
                                                               QString& CurrentInput,
                                                               TQNGenericTypeCompletionInsertMode& InsertMode);
    // Drops container and unusable names and sets how the rest are inserted.
    static void PrepareDynamicArrayElementTypeCompletionItems(TQNCompletionItemList& Items,
                                                              TQNGenericTypeCompletionInsertMode InsertMode);
    static bool CompletionItemsAreDefaultPropertiesValueItems(const TQNCompletionItemList& Items);
    // The 1-based position of the line's assignment "=" before the column; 0 when none.
    static int FindDefaultPropertiesCompletionAssignmentPosition(const QString& S, int Column);
    static bool TryGetDefaultPropertiesValueCompletionInputContext(const QString& S, int Column, int& StartColumn,
                                                                   QString& CurrentInput);
    // The caret at Column is on a called name (in it or right after it, "(" next after blanks),
    // not in the call's arguments.
    static bool CaretIsOnCalleeName(const QString& S, int Column);
    // The caret column after an insertion moved it by Delta (-1 only lands before a closing
    // double quote or parenthesis).
    static int CaretColumnAfterInsertion(const QString& Line, int CaretColumn, int Delta);
    // How many of the closing double quotes Value ends with, inserted over StartColumn..the
    // caret, are there already right after the caret (a path's "" completed between its
    // quotes): those are kept, not doubled.
    static int ClosingQuotesAtCaret(const QString& Line, int StartColumn, int CaretColumn, const QString& Value);

protected:
    // Follows the mouse onto no character of the text, and hides the hint when the mouse leaves
    // the editor's text area or the editor's window stops being the active one: the hint is a
    // window of its own and would stay over whatever the user turned to.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Turns the index's on-demand loading and the resolver's blocking indexing off for its
    // lifetime and restores both, whatever way the request ends.
    class TLoadingSwitchesOff {
    public:
        TLoadingSwitchesOff(TQNProjectIndex* AIndex, TQNSymbolResolver* AResolver);
        ~TLoadingSwitchesOff();
        TLoadingSwitchesOff(const TLoadingSwitchesOff&) = delete;
        TLoadingSwitchesOff& operator=(const TLoadingSwitchesOff&) = delete;

    private:
        TQNProjectIndex* mIndex;
        TQNSymbolResolver* mResolver;
        bool bAutoLoad = false;
        bool bBlockingIndexing = false;
    };

    void ConfigureProposal();
    void ApplyProposalStyle();
    void HandleExecute(TQNCompletionType Kind, QString& CurrentInput, bool& bCanExecute);
    void CollectItems(TQNCompletionItemList& Items, QString& CurrentInput);
    void HandlePaintItem(int Index, QPainter& Canvas, const QRect& Rect, bool bSelected, bool& bCustomDrawn) const;
    void HandleProposalShow();
    void HandleProposalChange(int Index);
    void HandleProposalClose();
    void HandleAfterCodeCompletion(const QString& Value, int Index);
    // For a "(" typed at the caret a completion left after inserting a call's "()": puts the
    // caret between the parentheses and says the "(" is not to be inserted. Forgets the place
    // in any case: only the first key after the completion types over.
    bool TypeOverInsertedParenthesis();
    // A key about to be typed whose character a completion has put at the caret already: the
    // "(" above, or the ")" or closing quote of a pair the caret has stayed inside. Moves the
    // caret past it and says the key is not to be typed.
    bool TypeOverInsertedCharacter(int Key);
    // Keeps the pair the caret stands in, when a completion (or the "(" typed over) left it
    // between the "()" of a call or the two quotes of a path.
    void RememberInsertedPair();
    // Drops the pairs the caret is no longer inside, for good: a pair left and entered again,
    // or one whose characters went, types over nothing.
    void ForgetLeftPairs();
    bool IsProposalItemClipped(const QString& Text) const;

    void HandleEditorKeyDown(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Modifiers);
    void HandleEditorMouseCursor(TQNCodeEditor& Sender, const TQNBufferCoord& Pos);
    void HandleEditorMouseDown();
    void RestartParameterHintTimer(const TQNBufferCoord& Pos);
    // Waits HoverHintDelay on Pos (line 0: on nothing, no wait) without touching the hint.
    void StartHoverRest(const TQNBufferCoord& Pos);
    void HandleParameterHintTimer();
    void HandleParameterHintInvokeTimer();
    // What a hint stands by: the mouse's character, the caret, or a point a caller gave.
    enum class THintAnchor { Mouse, Caret, Given };
    void ShowHint(const TQNBufferCoord& Pos, const QPoint& Anchor, THintAnchor Kind);
    // The text moved under the mouse and the caret (wheel, scroll bar, keys, a jump): a hint
    // would name or point at what is no longer there. The caret's hint moves with the caret
    // and goes with it out of view; any other hint hides, and a mouse resting on the text
    // starts its rest anew on the character now under it, as if it had moved there. A refresh
    // typing queued stays.
    void HandleEditorScrolled();
    bool PositionIsOverEditorWindow(const QPoint& ScreenPoint) const;
    // The character of the editor's text under a screen point; false over none.
    bool CharacterAtScreenPoint(const QPoint& ScreenPoint, TQNBufferCoord& Pos) const;
    QPoint GetCaretHintScreenPoint() const;
    void ApplyHintFont();

    QPointer<TQNCodeEditor> mEditor;
    TQNProjectIndex* mIndex = nullptr;
    std::unique_ptr<TQNSymbolResolver> mResolver;
    TQNCompletionProposal* mProposal = nullptr;    // child object
    TQNTimer* mParameterHintTimer = nullptr;       // child object
    TQNTimer* mParameterHintInvokeTimer = nullptr; // child object
    QPointer<TQNParameterHintWindow> mParameterHintWindow;
    TQNBufferCoord mHoverBufferCoord{0, 0};
    // The mouse has come to rest on the text (on a character or not) and nothing hid the hint
    // since: a scroll moves another character under it.
    bool bMouseResting = false;
    TQNBufferCoord mParenTypeOver{0, 0}; // the caret after a completion inserted "()"; line 0: none
    // A pair of characters a completion inserted around the caret, held by the line's text on
    // either side: up to and including the opening character, and from the closing one to the
    // line's end. Typing inside the pair changes neither.
    struct TInsertedPair {
        int Line = 0;
        QString Before;
        QString After;
    };
    std::vector<TInsertedPair> mInsertedPairs; // the innermost last
    QMetaObject::Connection mCaretConnection;
    QMetaObject::Connection mScrollConnection;
    THintAnchor mShownHintAnchor = THintAnchor::Given; // of the hint on screen
    QPoint mHoverScreenPoint;
    QString mCurrentFileName;
    QString mLastHintText;
    int mLastHintIndex = -1;
    struct TProposalRows;
    std::unique_ptr<TProposalRows> mProposalRows; // per-row hint sources and the names seen
    std::vector<int> mProposalCaretDeltas;
    int mHintLookupCount = 0;
    int mKeyDownHandlerId = 0;
    int mMouseDownHandlerId = 0;
    int mMouseCursorHandlerId = 0;
    bool bInstalled = false;
    bool bUpdateCurrentFileBeforeCompletion = true;
    std::function<void()> mOnUpdateIndex;
    bool bShowParameterHints = true;
};
