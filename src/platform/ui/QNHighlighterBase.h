#pragma once
// The line-by-line scanning protocol every syntax highlighter implements, and the attributes
// (colours and font styles) its tokens are drawn with.
//
// Protocol: SetRange(range at the end of the previous line) or ResetRange() for the first line,
// SetLine(text, line) (which scans the first token), then while !GetEol(): read GetTokenKind(),
// GetTokenAttribute(), GetTokenPos(), GetToken(), and call Next(). GetRange() then gives the range
// value to store for the line and pass into the next one. Positions are UTF-16 offsets, 0-based.
// UI thread only; an instance scans one line at a time and is not shared between threads.

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TQNFontStyle : unsigned {
    fsNone = 0,
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
};

class TQNHighlighterAttribute {
public:
    // AName: the key settings are stored under; AFriendlyName: what the user sees.
    TQNHighlighterAttribute(const QString& AName, const QString& AFriendlyName);

    const QString& Name() const { return mName; }
    const QString& FriendlyName() const { return mFriendlyName; }
    // An invalid colour means "the editor's own colour".
    QColor Foreground() const { return mForeground; }
    QColor Background() const { return mBackground; }
    unsigned Style() const { return mStyle; }
    void SetForeground(const QColor& Value);
    void SetBackground(const QColor& Value);
    void SetStyle(unsigned Value);
    // Colours and style of Source; the names stay.
    void Assign(const TQNHighlighterAttribute& Source);

    // Called after every change; set by the highlighter that registers the attribute.
    std::function<void()> OnChange;

private:
    void Changed();

    QString mName;
    QString mFriendlyName;
    QColor mForeground;
    QColor mBackground;
    unsigned mStyle = fsNone;
};

enum TQNHighlighterCapability : unsigned {
    hcNone = 0,
    hcUserSettings = 1,
};

// Generic attribute slots asked of any highlighter by GetDefaultAttribute.
enum TQNDefaultAttributeIndex : int {
    SYN_ATTR_COMMENT = 0,
    SYN_ATTR_IDENTIFIER = 1,
    SYN_ATTR_KEYWORD = 2,
    SYN_ATTR_STRING = 3,
    SYN_ATTR_WHITESPACE = 4,
    SYN_ATTR_SYMBOL = 5,
};

class TQNHighlighterBase {
public:
    TQNHighlighterBase();
    virtual ~TQNHighlighterBase();

    TQNHighlighterBase(const TQNHighlighterBase&) = delete;
    TQNHighlighterBase& operator=(const TQNHighlighterBase&) = delete;

    // Scanning protocol (see the file comment).
    void SetLine(const QString& NewValue, int LineNumber);
    virtual void Next() = 0;
    virtual bool GetEol() const = 0;
    virtual int GetRange() const = 0;
    virtual void SetRange(int Value) = 0;
    virtual void ResetRange() = 0;
    virtual int GetTokenKind() const = 0;
    // The current token's attribute; nullptr for tokens drawn in the editor's default style.
    virtual TQNHighlighterAttribute* GetTokenAttribute() const = 0;
    int GetTokenPos() const { return mTokenPos; }
    int GetTokenLength() const { return mRun - mTokenPos; }
    // The token as written (original case), even when the scan saw a lower-cased copy.
    QString GetToken() const;

    // Description of the language.
    virtual TQNHighlighterAttribute* GetDefaultAttribute(int Index) const = 0;
    virtual QString GetSampleSource() const { return {}; }
    virtual QString GetLanguageName() const = 0;
    virtual QString GetFriendlyLanguageName() const { return GetLanguageName(); }
    virtual unsigned GetCapabilities() const { return hcNone; }
    virtual bool IsFilterStored() const { return true; }
    QString DefaultFilter() const { return mDefaultFilter; }
    void SetDefaultFilter(const QString& Value) { mDefaultFilter = Value; }
    bool CaseSensitive() const { return mCaseSensitive; }

    // Attributes in registration order; owned by the highlighter.
    int AttrCount() const { return static_cast<int>(mAttributes.size()); }
    TQNHighlighterAttribute* Attribute(int Index) const;
    // Index of Attr in the registration order, -1 when it is not one of ours.
    int IndexOfAttribute(const TQNHighlighterAttribute* Attr) const;
    // Copies every attribute's colours and style from Source, matched by storage name.
    void AssignAttributes(const TQNHighlighterBase& Source);
    // A new highlighter of the same registered class with this one's settings; nullptr when the
    // class is not registered as placeable.
    std::unique_ptr<TQNHighlighterBase> CreateCopy() const;

    // Listeners told after any attribute changed; keyed by Owner so each can remove its own.
    void AddChangeListener(const void* Owner, std::function<void()> Listener);
    void RemoveChangeListener(const void* Owner);
    // Listeners told once, from the destructor, so that borrowers can forget the highlighter.
    void AddFreeListener(const void* Owner, std::function<void()> Listener);
    void RemoveFreeListener(const void* Owner);

    // Highlighter classes the settings can offer, by language name.
    using TFactory = std::function<std::unique_ptr<TQNHighlighterBase>()>;
    static void RegisterPlaceableHighlighter(const QString& LanguageName, TFactory Factory);
    // nullptr when no class is registered under the name.
    static std::unique_ptr<TQNHighlighterBase> CreatePlaceableHighlighter(const QString& LanguageName);
    static QStringList PlaceableHighlighterNames();

protected:
    // Takes ownership; the attribute's changes reach DefHighlightChange.
    TQNHighlighterAttribute* AddAttribute(std::unique_ptr<TQNHighlighterAttribute> Attr);
    void DefHighlightChange();
    void SetCaseSensitive(bool Value) { mCaseSensitive = Value; }

    // The scanned copy of the line (lower case when the highlighter is not case-sensitive),
    // followed by one NUL so that a scan can look one character past the end.
    const QChar* mLine = nullptr;
    int mLineLength = 0;
    int mLineNumber = 0;
    int mRun = 0;
    int mTokenPos = 0;

private:
    QString mLineOriginal;
    QString mLineScanned;
    bool mCaseSensitive = true;
    QString mDefaultFilter;
    std::vector<std::unique_ptr<TQNHighlighterAttribute>> mAttributes;
    std::vector<std::pair<const void*, std::function<void()>>> mChangeListeners;
    std::vector<std::pair<const void*, std::function<void()>>> mFreeListeners;
};
