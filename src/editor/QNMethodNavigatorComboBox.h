#pragma once
// The combo box above the editor that lists the script's functions and states: an editable box
// whose entries and text are drawn in the colours and font styles the script highlighter gives
// each token, on the editor's background, so a declaration looks as it does in the editor.
//
// While the box has the focus or its list is open, the line edit shows the typed text, coloured
// through text formats that change only the foreground (the edit keeps its own caret, selection
// and character widths). At all other times the line edit does not paint and the box paints the
// text itself, with the tokens' font styles added to the font's own, or the grey text hint when
// it is empty.
//
// Events are plain callbacks the owner sets (the method navigator); each may be empty. OnSelect
// fires for a selection the user makes (a pick in the open list, arrow keys or the wheel on the
// closed box), not for changes made through the API. While the list is open, editing keys go to
// the line edit, so typing keeps filtering.
//
// The highlighter is borrowed; the box tokenises with a private copy (so painting never disturbs
// the source) and follows the source's attribute changes. UI thread only.

#include <QColor>
#include <QComboBox>

#include <functional>
#include <memory>

class QPainter;
class TQNHighlighterAttribute;
class TQNHighlighterBase;

class TQNMethodNavigatorComboBox : public QComboBox {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TQNMethodNavigatorComboBox& Sender)>;
    // Setting Key to 0 takes the key.
    using TKeyEvent = std::function<void(TQNMethodNavigatorComboBox& Sender, int& Key)>;

    // Smallest list row and closed height, in pixels.
    static constexpr int MinimumHeight = 18;

    explicit TQNMethodNavigatorComboBox(QWidget* Parent = nullptr);
    ~TQNMethodNavigatorComboBox() override;

    TQNHighlighterBase* Highlighter() const { return mHighlighterSource; }
    void SetHighlighter(TQNHighlighterBase* Value);
    QColor SyntaxBackgroundColor() const { return mSyntaxBackgroundColor; }
    void SetSyntaxBackgroundColor(const QColor& Value);
    // The colour of tokens whose attribute has no foreground of its own.
    QColor SyntaxDefaultTextColor() const { return mSyntaxDefaultTextColor; }
    void SetSyntaxDefaultTextColor(const QColor& Value);
    // Wanted height of the closed box (at least MinimumHeight); the box keeps room for the text.
    int ClosedHeight() const { return mClosedHeight; }
    void SetClosedHeight(int Value);
    // Height of a list row: the font's text height plus 4, at least MinimumHeight.
    int ItemHeight() const { return mItemHeight; }
    // The grey text shown in the closed box while it has no text.
    QString TextHint() const;
    void SetTextHint(const QString& Value);

    // Whether the line edit is shown (focus in the box or list open) rather than the box's own text.
    bool NativeEditVisible() const { return bNativeEditVisible; }
    bool DroppedDown() const { return bDroppedDown; }
    void SetDroppedDown(bool Value);
    // The focus is on the box, its line edit, its list or anything else inside it.
    bool HasFocusWithin() const;
    // The selected entry: the highlighted row while the list is open, else the current one; -1
    // for none. Setting it fires no OnSelect.
    int ItemIndex() const;
    void SetItemIndex(int Value);

    void SetOnEnter(TNotifyEvent Value) { mOnEnter = std::move(Value); }
    void SetOnExit(TNotifyEvent Value) { mOnExit = std::move(Value); }
    void SetOnDropDown(TNotifyEvent Value) { mOnDropDown = std::move(Value); }
    void SetOnCloseUp(TNotifyEvent Value) { mOnCloseUp = std::move(Value); }
    // The user edited the text.
    void SetOnChange(TNotifyEvent Value) { mOnChange = std::move(Value); }
    void SetOnSelect(TNotifyEvent Value) { mOnSelect = std::move(Value); }
    void SetOnKeyDown(TKeyEvent Value) { mOnKeyDown = std::move(Value); }

    // Draws Text as script tokens into Rect, 5 pixels in, vertically centred: characters from
    // SelStart to SelEnd count as selected (highlight-text colour for tokens without a colour;
    // with bSelectionBackground on the highlight colour); bTokenStyles applies bold, italic and
    // underline. Stops once past the right edge.
    void DrawSyntaxTextWithSelection(QPainter& Canvas, const QRect& Rect, const QString& Text, int SelStart, int SelEnd,
                                     bool bSelectionBackground, bool bTokenStyles) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateOwnerDrawItemHeight();
    void UpdateNativeEditVisibility();
    // Colours the line edit's text through input-method text formats (foreground only).
    void ApplyEditFormats();
    void SourceAttributesChanged();
    void ApplySyntaxPalette();
    void ReleaseHighlighter();
    QRect TextArea() const;
    // The closed box's text (token styles, no selection) or its grey hint, on the syntax background.
    void PaintClosedText(QPainter& Canvas, const QRect& Area) const;
    QColor TokenColor(const TQNHighlighterAttribute* Attr, bool bSelected) const;
    // Key events of the open list: Enter and Escape go to OnKeyDown, editing keys to the line edit.
    bool HandleListKey(QKeyEvent* Event);
    bool HandleEditKey(QKeyEvent* Event);
    void SchedulePopupRelayout();
    // Ends a close-up begun by hidePopup: the box counts as closed and OnCloseUp fires.
    void FinishCloseUp();

    TQNHighlighterBase* mHighlighterSource = nullptr;
    std::unique_ptr<TQNHighlighterBase> mHighlighter;
    QColor mSyntaxBackgroundColor = QColor(Qt::black);
    QColor mSyntaxDefaultTextColor = QColor(192, 192, 192);
    int mClosedHeight = 0;
    int mItemHeight = MinimumHeight;
    bool bApplyingClosedHeight = false;
    bool bNativeEditVisible = false;
    bool bDroppedDown = false;
    bool bApplyingFormats = false;
    bool bSuppressNextActivated = false; // Qt reports a list pick again after the list closed
    bool bRelayoutPending = false;
    bool bSettingItemIndex = false;
    bool bCloseUpPending = false; // the list is hidden, the close-up not yet told
    // Cut in the destructor: ~QWidget still moves the focus once this box is only a QWidget.
    QMetaObject::Connection mFocusConnection;

    TNotifyEvent mOnEnter;
    TNotifyEvent mOnExit;
    TNotifyEvent mOnDropDown;
    TNotifyEvent mOnCloseUp;
    TNotifyEvent mOnChange;
    TNotifyEvent mOnSelect;
    TKeyEvent mOnKeyDown;
};
