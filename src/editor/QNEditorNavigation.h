#pragma once
// Go to by mouse for one editor. While Ctrl is held, the navigable text under the mouse is
// underlined and the cursor becomes a hand; a Ctrl+left click opens the target once the mouse
// button is up. Targets, first match wins: a colour literal (left to the colour-literal
// add-on), a Texture'...' or Font'...' reference, an argument of a Deus Ex event-manager call,
// and an identifier that resolves to a declaration (in a C++ file through the C++ resolver; in
// a script from a native function's declaration to its C++ implementation, else through the
// script resolver). What was clicked is reported through three events.
//
// Cost: hovering asks only what the index already holds (no script or C++ folder is read from
// disk, the editor text is not pushed); the click pushes the text and does the full lookup.
// The copy of the editor's lines the lookups read, and the resolver's parse of them, are made
// at the first lookup of a Ctrl press and go when Ctrl comes up or the text changes.
//
// Ownership: the editor and the index are borrowed (the editor may go first: the add-on then
// forgets it); both resolvers and the copy of a pending symbol are owned. Uninstalling or
// destroying the add-on drops a pending target, so no event fires afterwards. UI thread only.

#include "QNCodeEditor.h"
#include "QNDeusExEventManager.h"
#include "QNSymbols.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class TQNButtonReleaseTimer;
class TQNCppSymbolResolver;
class TQNProjectIndex;
class TQNSymbolResolver;

// The kind of resource reference a Ctrl+click reports.
enum TQNResourceNavigationKind : std::uint8_t {
    qnrnkTexture,
    qnrnkFont,
};

// The Sender is the object raising the event (the add-on, or the document manager passing
// the event on). The symbol is valid only during the call.
using TQNOpenSymbolEvent = std::function<void(QObject& Sender, const TQNSymbol& Symbol)>;
using TQNOpenResourceEvent =
    std::function<void(QObject& Sender, TQNResourceNavigationKind ResourceKind, const QString& ResourceReference)>;
using TQNOpenEventManagerEvent = std::function<void(QObject& Sender, const QString& AFileName, int ALine, int AColumn,
                                                    TQNEventManagerNavigationKind NavigationKind)>;

// A resource reference Type'Reference' whose apostrophes enclose Column (strictly): its kind,
// the trimmed text between the apostrophes and that text's first and last column.
bool TryGetResourceReferenceAt(const QString& LineText, int Column, TQNResourceNavigationKind& ResourceKind,
                               QString& ResourceReference, int& StartColumn, int& EndColumn);

class TQNEditorNavigation : public QObject {
    Q_OBJECT
public:
    // How often a pending target looks whether the mouse button is up.
    static constexpr int NavigateTimerInterval = 15;

    explicit TQNEditorNavigation(QObject* AOwner = nullptr);
    ~TQNEditorNavigation() override;

    // Nothing when already installed on this editor with this index. Otherwise uninstalls,
    // recreates both resolvers for the index and, with an editor, connects to its
    // paint-transient signal and registers the mouse-down, mouse-cursor, key-down and key-up
    // handlers.
    void Install(TQNCodeEditor* AEditor, TQNProjectIndex* AIndex);
    // Drops a pending target, clears the underline, disconnects and removes its handlers.
    void Uninstall();

    TQNCodeEditor* Editor() const { return mEditor; }
    void SetEditor(TQNCodeEditor* Value) { Install(Value, mIndex); }
    TQNProjectIndex* ProjectIndex() const { return mIndex; }
    void SetProjectIndex(TQNProjectIndex* Value);
    // The name under which the editor's text is known to the index.
    const QString& CurrentFileName() const { return mCurrentFileName; }
    void SetCurrentFileName(const QString& Value) { mCurrentFileName = Value; }
    // Push the editor text into the index before a click is resolved (default on).
    bool UpdateCurrentFileBeforeNavigate() const { return bUpdateCurrentFileBeforeNavigate; }
    void SetUpdateCurrentFileBeforeNavigate(bool Value) { bUpdateCurrentFileBeforeNavigate = Value; }
    // An invalid colour (the default) draws the underline in the editor's text colour.
    QColor HoverUnderlineColor() const { return mHoverUnderlineColor; }
    void SetHoverUnderlineColor(const QColor& Value);
    // The colour the underline is drawn in now.
    QColor ResolveHoverUnderlineColor() const;

    void SetOnOpenSymbol(TQNOpenSymbolEvent Value) { mOnOpenSymbol = std::move(Value); }
    void SetOnOpenResource(TQNOpenResourceEvent Value) { mOnOpenResource = std::move(Value); }
    void SetOnOpenEventManager(TQNOpenEventManagerEvent Value) { mOnOpenEventManager = std::move(Value); }

    // Brings the index up to the script texts of every open editor before a lookup, in place
    // of pushing only this editor's (its owner knows the other editors).
    void SetOnUpdateIndex(std::function<void()> Value) { mOnUpdateIndex = std::move(Value); }

    // Pushes the editor text into the index: a .uc file into the script index (through
    // OnUpdateIndex when set), a C++ file into the C++ index; other files are not pushed.
    void UpdateCurrentFileInIndex();

    // The underlined range; line 0 when nothing is underlined.
    int HoverLine() const { return mHoverLine; }
    int HoverStartColumn() const { return mHoverStartColumn; }
    int HoverEndColumn() const { return mHoverEndColumn; }
    // A copy of the editor's lines is held: from the first lookup while Ctrl is down until Ctrl
    // goes up or the text changes (for a script of a million lines the copy is some 90 MB).
    bool HoldsEditorLines() const { return bLinesValid; }
    // A target is waiting for the mouse button to come up.
    bool TargetPending() const { return mPendingSymbol || bPendingResourceOpen || bPendingEventManagerOpen; }

    // Store a target and start waiting for the button; a new target replaces the pending one.
    void OpenSymbol(const TQNSymbol* ASymbol);
    void OpenResource(TQNResourceNavigationKind AKind, const QString& AReference);
    void OpenEventManagerReference(const QString& AFileName, int ALine, int AColumn,
                                   TQNEventManagerNavigationKind AKind);

private:
    enum class TTargetKind { None, ColorLiteral, Resource, EventManager, Symbol };
    // What lies at a position and the range to underline for it.
    struct TTarget {
        TTargetKind Kind = TTargetKind::None;
        int Line = 0;
        int StartColumn = 0;
        int EndColumn = 0;
        TQNResourceNavigationKind ResourceKind = qnrnkTexture;
        QString ResourceReference;
        TQNEventManagerNavigationKind EventManagerKind = emnkEventName;
        const TQNSymbol* Symbol = nullptr; // borrowed: copy before the next index change
    };
    // bHover: ask only what is indexed; otherwise the full lookup (may read from disk).
    TTarget FindTargetAt(const TQNBufferCoord& APosition, bool bHover);
    const TQNSymbol* CanResolveAt(const TQNBufferCoord& APosition, bool bHover);
    bool TryGetEventManagerReferenceAt(const TQNBufferCoord& APosition, bool bHover, TTarget& Target);
    // The editor's lines, built at the first lookup of a Ctrl press (the mouse may pass over
    // many words meanwhile) and kept until ReleaseEditorLines.
    const QStringList& EditorLines();
    void ReleaseEditorLines();
    static constexpr qsizetype LongTextLines = 100000;

    void HandleMouseDown(TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         const QPoint& Point);
    void HandleMouseCursor(TQNCodeEditor& Sender, const TQNBufferCoord& APosition, Qt::CursorShape& Cursor);
    void HandleKeyDown(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift);
    void HandleKeyUp(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift);
    void HandlePaintTransient(QPainter& Canvas, TQNTransientType TransientType);
    // The button is up after a Ctrl+click: the pending target's event.
    void HandleNavigateTimer();
    // Underlines what FindTargetAt finds for hovering; true when something is underlined.
    bool UpdateHoverIndicatorAt(const TQNBufferCoord& APosition);
    void SetHoverIndicator(int ALine, int AStartColumn, int AEndColumn);
    void ClearHoverIndicator();
    void ClearPendingTargets();
    void DoOpenSymbolNow(const TQNSymbol& ASymbol);

    QPointer<TQNCodeEditor> mEditor;
    TQNProjectIndex* mIndex = nullptr;
    std::unique_ptr<TQNSymbolResolver> mResolver;
    std::unique_ptr<TQNCppSymbolResolver> mCppResolver;
    QString mCurrentFileName;
    TQNOpenSymbolEvent mOnOpenSymbol;
    TQNOpenResourceEvent mOnOpenResource;
    TQNOpenEventManagerEvent mOnOpenEventManager;
    std::function<void()> mOnUpdateIndex;
    QMetaObject::Connection mPaintConnection;
    QColor mHoverUnderlineColor;
    TQNButtonReleaseTimer* mNavigateTimer = nullptr;
    std::optional<TQNSymbol> mPendingSymbol;
    TQNResourceNavigationKind mPendingResourceKind = qnrnkTexture;
    QString mPendingResourceReference;
    bool bPendingResourceOpen = false;
    QString mPendingEventManagerFileName;
    int mPendingEventManagerLine = 0;
    int mPendingEventManagerColumn = 0;
    TQNEventManagerNavigationKind mPendingEventManagerKind = emnkEventName;
    bool bPendingEventManagerOpen = false;
    bool bInstalled = false;
    bool bUpdateCurrentFileBeforeNavigate = true;
    int mHoverLine = 0;
    int mHoverStartColumn = 0;
    int mHoverEndColumn = 0;
    int mMouseDownHandlerId = 0;
    int mMouseCursorHandlerId = 0;
    int mKeyDownHandlerId = 0;
    int mKeyUpHandlerId = 0;
    QStringList mLines;
    bool bLinesValid = false;
    // Counts the editor's text changes; the underline remembers the count it was found at.
    std::uint64_t mTextRevision = 0;
    std::uint64_t mHoverRevision = 0;
    QMetaObject::Connection mTextChangedConnection;
};
