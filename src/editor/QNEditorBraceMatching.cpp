/*
 * Finds the innermost round, square or curly bracket pair around the caret and has the editor
 * highlight it. Each editor has one plug-in, which ConfigureBraceMatching creates and records in
 * the registry; SetBraceMatchingColors then gives it colours. A caret or selection change, or the
 * edit timer, runs UpdateActivePair. That calls FindActivePair, which scans bracket bytes onto a
 * stack from the nearest cached checkpoint up to the caret and then asks the editor for the
 * matching closer. The checkpoint stacks lie one after another in a single vector; edits cut them
 * back, and a highlighter change clears them.
 */
#include "QNEditorBraceMatching.h"

#include "QNHighlighterBase.h"

#include <QTimer>

#include <unordered_map>

namespace {

using TBracketRegistry = std::unordered_map<const TQNCodeEditor*, TQNEditorActiveBracketPlugin*>;

// Created on first use, gone at program end; it never owns the plug-ins.
TBracketRegistry& BracketPlugins()
{
    static TBracketRegistry registry;
    return registry;
}

// The scan stack starts with this capacity and, once full, grows by this many items at a time.
constexpr int InitialStackCapacity = 64;

// Opening brackets give their pair index, closing ones 3 + their pair index; -1 otherwise.
constexpr int BracketCode(unsigned char C)
{
    // For example, '(' gives 0 and ')' gives 3, so any code below 3 is an opener.
    switch (C) {
    case '(':
        return QNRoundBracketPair;
    case '[':
        return QNSquareBracketPair;
    case '{':
        return QNCurlyBracketPair;
    case ')':
        return 3 + QNRoundBracketPair;
    case ']':
        return 3 + QNSquareBracketPair;
    case '}':
        return 3 + QNCurlyBracketPair;
    default:
        return -1;
    }
}

// Any index other than square or curly, -1 included, falls back to the round-bracket colours.
const TQNBracketPairColors& PairColors(const TQNBraceMatchingColors& Colors, int PairIndex)
{
    switch (PairIndex) {
    case QNSquareBracketPair:
        return Colors.SquareBrackets;
    case QNCurlyBracketPair:
        return Colors.CurlyBrackets;
    default:
        return Colors.RoundBrackets;
    }
}

} // namespace

TQNEditorActiveBracketPlugin::TQNEditorActiveBracketPlugin(TQNCodeEditor& AOwner)
    : mEditor(&AOwner), mEditTimer(std::make_unique<QTimer>())
{
    mEditTimer->setSingleShot(true);
    mEditTimer->setInterval(0);
    // A zero-interval single-shot timer that is restarted while pending folds several edit
    // notifications into one update after control returns to the event loop.
    QObject::connect(mEditTimer.get(), &QTimer::timeout, [this] { UpdateActivePair(); });
    mStatusConnection = QObject::connect(&AOwner, &TQNCodeEditor::StatusChanged, &AOwner,
                                         [this](unsigned Changes) { HandleStatusChanged(Changes); });
}

TQNEditorActiveBracketPlugin::~TQNEditorActiveBracketPlugin()
{
    // Destroying the timer first keeps a pending timeout from calling into this object while it is
    // torn down.
    mEditTimer.reset();
    QObject::disconnect(mStatusConnection);
    mEditor->ClearBracketHighlight();
    TBracketRegistry& registry = BracketPlugins();
    const auto it = registry.find(mEditor);
    // Erases the entry only when it points at this plug-in, so a different plug-in registered for
    // the same editor is kept.
    if (it != registry.end() && it->second == this)
        registry.erase(it);
}

void TQNEditorActiveBracketPlugin::HandleStatusChanged(unsigned Changes)
{
    // A change carrying every scAll bit, or any caret or selection change, reruns the search;
    // other status changes are ignored.
    if ((Changes & scAll) == scAll || (Changes & (scCaretX | scCaretY | scSelection)) != 0)
        UpdateActivePair();
}

void TQNEditorActiveBracketPlugin::ApplyColors(const TQNBraceMatchingColors& AColors)
{
    mColors = AColors;
    bColorsConfigured = true;
    ShowActivePair();
}

void TQNEditorActiveBracketPlugin::ShowActivePair()
{
    // With no pair found or no colours set, any old highlight is removed rather than left stale.
    if (!bHaveActivePair || !bColorsConfigured) {
        mEditor->ClearBracketHighlight();
        return;
    }
    const TQNBracketPairColors& colors = PairColors(mColors, mLastPairIndex);
    mEditor->SetBracketHighlight(mLastOpenPosition, mLastClosePosition, QNColorToQColor(colors.TextColor),
                                 QNColorToQColor(colors.BackgroundColor));
}

// ---- edits ----------------------------------------------------------------------------------

void TQNEditorActiveBracketPlugin::DropCheckpointsAfter(int Line)
{
    // Checkpoint k holds the state at line k * CheckpointLines + 1, which only earlier lines make.
    const std::size_t keep = Line < 1 ? 0 : static_cast<std::size_t>((Line - 1) / CheckpointLines + 1);
    if (mCheckpointEnds.size() > keep) {
        mCheckpointEnds.resize(keep);
        mCheckpointItems.resize(CheckpointBegin(keep));
    }
}

void TQNEditorActiveBracketPlugin::LoadCheckpoint(std::size_t Checkpoint, std::vector<TQNBracketStackItem>& Stack) const
{
    const auto items = mCheckpointItems.begin();
    // Replaces Stack's contents with checkpoint Checkpoint's slice of the flat item vector.
    Stack.assign(items + static_cast<std::ptrdiff_t>(CheckpointBegin(Checkpoint)),
                 items + static_cast<std::ptrdiff_t>(mCheckpointEnds[Checkpoint]));
}

void TQNEditorActiveBracketPlugin::LinesInserted(int FirstLine, int)
{
    // Checkpoints at line starts after FirstLine - 1 are dropped, because the lines from FirstLine
    // on have shifted.
    DropCheckpointsAfter(FirstLine - 1);
}

void TQNEditorActiveBracketPlugin::LinesDeleted(int FirstLine, int)
{
    DropCheckpointsAfter(FirstLine - 1);
}

void TQNEditorActiveBracketPlugin::LinePut(int Line)
{
    // The checkpoint at Line's own start depends only on earlier lines, so it stays; later ones
    // go.
    DropCheckpointsAfter(Line);
}

void TQNEditorActiveBracketPlugin::LinesChanged()
{
    mEditTimer->start();
}

// ---- the scan ---------------------------------------------------------------------------------

bool TQNEditorActiveBracketPlugin::IsRealBracketAt(int BytePos) const
{
    if (!mEditor->Highlighter())
        return true;
    const TQNHighlighterAttribute* attr = mEditor->HighlighterAttributeAtBytePos(BytePos);
    // A position with no attribute counts as real. The comment and string attributes compared here
    // are the ones FindEnclosingOpeningBracket cached before scanning.
    return !attr || (attr != mCommentAttribute && attr != mStringAttribute);
}

void TQNEditorActiveBracketPlugin::ScanBrackets(int From, int To, std::vector<TQNBracketStackItem>& Stack) const
{
    // Only the scanned bytes: they end at the caret, where the last edit left the control's gap.
    const std::string_view text = mEditor->Utf8Range(From, To);
    // To is reset from the returned length, so the loop never indexes past the bytes actually
    // returned.
    To = From + static_cast<int>(text.size());
    for (int pos = From; pos < To; ++pos) {
        const int code = BracketCode(static_cast<unsigned char>(text[static_cast<std::size_t>(pos - From)]));
        if (code < 0 || !IsRealBracketAt(pos))
            continue;
        if (code < 3) {
            if (Stack.size() == Stack.capacity())
                Stack.reserve(Stack.capacity() + InitialStackCapacity);
            Stack.push_back({pos, code});
            continue;
        }
        const int pairIndex = code - 3;
        // A closer with nothing open is ignored.
        if (Stack.empty())
            continue;
        if (Stack.back().PairIndex == pairIndex) {
            Stack.pop_back();
            continue;
        }
        // A stray closer: the nearest opener of its kind below the top goes with everything
        // above it; none leaves the stack alone.
        for (std::size_t i = Stack.size() - 1; i-- > 0;) {
            // The search starts just below the top. For example, with ( then [ on the stack, a ')'
            // matches at i = 0 and resize(0) drops both.
            if (Stack[i].PairIndex == pairIndex) {
                Stack.resize(i);
                break;
            }
        }
    }
}

bool TQNEditorActiveBracketPlugin::FindEnclosingOpeningBracket(TQNBufferCoord& Position, int& PairIndex)
{
    Position = {0, 0};
    PairIndex = -1;
    const TQNBufferCoord caret = mEditor->CaretXY();
    // A caret outside the text's lines has no enclosing bracket.
    if (caret.Line < 1 || caret.Line > mEditor->LineCount())
        return false;
    // Styling through the caret line first lets IsRealBracketAt read current comment and string
    // styles.
    mEditor->StyleThroughLine(caret.Line);
    const TQNHighlighterBase* highlighter = mEditor->Highlighter();
    // Checkpoints made under another highlighter may count different brackets as real, so they are
    // discarded.
    if (highlighter != mCheckpointHighlighter) {
        mCheckpointItems.clear();
        mCheckpointEnds.clear();
        mCheckpointHighlighter = highlighter;
    }
    mCommentAttribute = highlighter ? highlighter->GetDefaultAttribute(SYN_ATTR_COMMENT) : nullptr;
    mStringAttribute = highlighter ? highlighter->GetDefaultAttribute(SYN_ATTR_STRING) : nullptr;

    auto lineStart = [this](int Line) { return mEditor->BytePosition({1, Line}); };
    if (mCheckpointEnds.empty())
        mCheckpointEnds.push_back(0); // nothing is open before the first line
    const std::size_t wanted = static_cast<std::size_t>((caret.Line - 1) / CheckpointLines);
    std::vector<TQNBracketStackItem> stack;
    stack.reserve(InitialStackCapacity);
    while (mCheckpointEnds.size() <= wanted) {
        const std::size_t last = mCheckpointEnds.size() - 1;
        LoadCheckpoint(last, stack);
        const int firstLine = static_cast<int>(last) * CheckpointLines + 1;
        ScanBrackets(lineStart(firstLine), lineStart(firstLine + CheckpointLines), stack);
        // The stack after each block is appended as the next checkpoint; its end offset marks
        // where that checkpoint stops.
        mCheckpointItems.insert(mCheckpointItems.end(), stack.begin(), stack.end());
        mCheckpointEnds.push_back(mCheckpointItems.size());
    }
    LoadCheckpoint(wanted, stack);
    const int caretByte = mEditor->BytePosition(caret);
    // Only the part from the checkpoint's line start to the caret byte is scanned, so this stack
    // is not stored.
    ScanBrackets(lineStart(static_cast<int>(wanted) * CheckpointLines + 1), caretByte, stack);
    if (stack.empty())
        return false;
    // The top of the stack is the innermost opener still unclosed before the caret.
    Position = mEditor->CoordOfBytePosition(stack.back().Position);
    PairIndex = stack.back().PairIndex;
    return true;
}

bool TQNEditorActiveBracketPlugin::FindActivePair(TQNBufferCoord& OpenPosition, TQNBufferCoord& ClosePosition,
                                                  int& PairIndex)
{
    OpenPosition = ClosePosition = {0, 0};
    PairIndex = -1;
    if (mEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 0 || mEditor->SelAvail())
        return false;
    TQNBufferCoord open;
    int pairIndex = -1;
    if (!FindEnclosingOpeningBracket(open, pairIndex))
        return false;
    TQNBufferCoord close;
    // A closer at column 0 or below counts as no match.
    if (!mEditor->FindMatchingBracket(open, close) || close.Char <= 0)
        return false;
    const TQNBufferCoord caret = mEditor->CaretXY();
    // The opener must lie before the caret and the closer must not; a caret standing right at the
    // closer still counts.
    if (!QNIsBefore(open, caret) || QNIsBefore(close, caret))
        return false;
    OpenPosition = open;
    ClosePosition = close;
    PairIndex = pairIndex;
    return true;
}

void TQNEditorActiveBracketPlugin::UpdateActivePair()
{
    // Prevents a nested call while an update is running.
    if (bUpdating)
        return;
    bUpdating = true;
    TQNBufferCoord open;
    TQNBufferCoord close;
    int pairIndex = -1;
    const bool bFound = FindActivePair(open, close, pairIndex);
    // When the found pair equals the shown one, or nothing is found and nothing is shown, the
    // highlight is left untouched.
    const bool bSame = bFound ? bHaveActivePair && pairIndex == mLastPairIndex && open == mLastOpenPosition &&
                                    close == mLastClosePosition
                              : !bHaveActivePair;
    if (!bSame) {
        bHaveActivePair = bFound;
        mLastOpenPosition = bFound ? open : TQNBufferCoord{0, 0};
        mLastClosePosition = bFound ? close : TQNBufferCoord{0, 0};
        mLastPairIndex = bFound ? pairIndex : -1;
        ShowActivePair();
    }
    bUpdating = false;
}

// ---- registry ---------------------------------------------------------------------------------

TQNEditorActiveBracketPlugin* FindBraceMatching(const TQNCodeEditor* AEdit)
{
    const TBracketRegistry& registry = BracketPlugins();
    const auto it = registry.find(AEdit);
    return it == registry.end() ? nullptr : it->second;
}

void ConfigureBraceMatching(TQNCodeEditor* AEdit, const TQNHighlighterBase*)
{
    if (!AEdit)
        return;
    TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(AEdit);
    if (!plugin) {
        // The editor takes ownership of the new plug-in; the registry keeps only a pointer to it.
        plugin = static_cast<TQNEditorActiveBracketPlugin*>(
            AEdit->AddPlugin(std::make_unique<TQNEditorActiveBracketPlugin>(*AEdit)));
        BracketPlugins()[AEdit] = plugin;
    }
    plugin->UpdateActivePair();
}

void SetBraceMatchingColors(TQNCodeEditor* AEdit, const TQNBraceMatchingColors& AColors)
{
    if (!AEdit)
        return;
    // Makes sure the plug-in exists, so the colours always have somewhere to go.
    ConfigureBraceMatching(AEdit, nullptr);
    if (TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(AEdit))
        plugin->ApplyColors(AColors);
}
