/*
 * Implements attribute change notification and the shared half of the scanning protocol. SetLine
 * keeps the original text for GetToken and gives subclasses a NUL-terminated scan copy,
 * lower-cased unit by unit when the highlighter ignores case, then resets the positions and calls
 * Next for the first token. Attributes added through AddAttribute send their changes to
 * DefHighlightChange, which tells the change listeners, and the destructor tells the free
 * listeners once. A process-wide map from language name to factory backs
 * CreatePlaceableHighlighter and CreateCopy.
 */
#include "QNHighlighterBase.h"

#include <QStringList>

#include <map>

namespace {

// Built on first use, so a registration made from another static initialiser never finds the map
// unconstructed.
std::map<QString, TQNHighlighterBase::TFactory>& PlaceableRegistry()
{
    static std::map<QString, TQNHighlighterBase::TFactory> registry;
    return registry;
}

// Lower-cases one unit at a time so that positions in the scanned copy match the displayed
// text: full case mapping can change the length (U+0130 becomes two units).
void LowerCaseKeepingLength(const QString& Source, QString& Target)
{
    Target.resize(Source.size());
    const QChar* src = Source.constData();
    QChar* dst = Target.data();
    const qsizetype n = Source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        // ASCII only changes A to Z, by adding 32: 'Q' (0x51) becomes 'q' (0x71).
        if (c < 0x80) {
            dst[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && src[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, src[i + 1].unicode());
            const char32_t lower = QChar::toLower(code);
            const bool keep = QChar::requiresSurrogates(lower);
            dst[i] = keep ? QChar(QChar::highSurrogate(lower)) : src[i];
            dst[i + 1] = keep ? QChar(QChar::lowSurrogate(lower)) : src[i + 1];
            ++i;
        } else {
            // A BMP unit, or an unpaired surrogate, is mapped through its code point and written
            // back as one unit.
            dst[i] = QChar(char16_t(QChar::toLower(char32_t(c))));
        }
    }
}

} // namespace

TQNHighlighterAttribute::TQNHighlighterAttribute(const QString& AName, const QString& AFriendlyName)
    : mName(AName), mFriendlyName(AFriendlyName)
{
}

void TQNHighlighterAttribute::SetForeground(const QColor& Value)
{
    // An equal value does nothing, so listeners hear only of real changes.
    if (mForeground == Value)
        return;
    mForeground = Value;
    Changed();
}

void TQNHighlighterAttribute::SetBackground(const QColor& Value)
{
    if (mBackground == Value)
        return;
    mBackground = Value;
    Changed();
}

void TQNHighlighterAttribute::SetStyle(unsigned Value)
{
    if (mStyle == Value)
        return;
    mStyle = Value;
    Changed();
}

void TQNHighlighterAttribute::Assign(const TQNHighlighterAttribute& Source)
{
    // All three are compared first, so copying identical settings raises no notification.
    if (mForeground == Source.mForeground && mBackground == Source.mBackground && mStyle == Source.mStyle)
        return;
    mForeground = Source.mForeground;
    mBackground = Source.mBackground;
    mStyle = Source.mStyle;
    Changed();
}

void TQNHighlighterAttribute::Changed()
{
    // OnChange is empty until a highlighter registers the attribute.
    if (OnChange)
        OnChange();
}

TQNHighlighterBase::TQNHighlighterBase()
{
    // Before the first SetLine, mLine points at a lone NUL, so a scan sees an empty line rather
    // than a null pointer.
    mLineScanned = QString(QChar(0));
    mLine = mLineScanned.constData();
}

TQNHighlighterBase::~TQNHighlighterBase()
{
    // The list is moved out before any listener runs, so a listener that removes itself cannot
    // disturb the loop. The change listeners are cleared first, so no one is told of changes made
    // during teardown.
    const auto listeners = std::move(mFreeListeners);
    mChangeListeners.clear();
    for (const auto& entry : listeners)
        entry.second();
}

void TQNHighlighterBase::SetLine(const QString& NewValue, int LineNumber)
{
    // The original is kept for GetToken. The scan copy keeps its length, so the offsets of both
    // agree.
    mLineOriginal = NewValue;
    if (mCaseSensitive)
        mLineScanned = NewValue;
    else
        LowerCaseKeepingLength(NewValue, mLineScanned);
    // The length is taken before the terminator is appended, so it counts only the text.
    mLineLength = static_cast<int>(NewValue.size());
    mLineScanned.append(QChar(0));
    mLine = mLineScanned.constData();
    mLineNumber = LineNumber;
    mRun = 0;
    mTokenPos = 0;
    // Scans the first token, so the token getters are valid right after SetLine.
    Next();
}

QString TQNHighlighterBase::GetToken() const
{
    // Both ends are clamped to the line. With mTokenPos 5 and mRun 12 on a 10-unit line, the token
    // is units 5 to 9. A start past the end gives an empty string.
    const int start = std::min(mTokenPos, mLineLength);
    const int end = std::min(mRun, mLineLength);
    return mLineOriginal.mid(start, std::max(0, end - start));
}

TQNHighlighterAttribute* TQNHighlighterBase::Attribute(int Index) const
{
    // Any index outside the list, negative included, gives nullptr.
    if (Index < 0 || Index >= AttrCount())
        return nullptr;
    return mAttributes[static_cast<std::size_t>(Index)].get();
}

int TQNHighlighterBase::IndexOfAttribute(const TQNHighlighterAttribute* Attr) const
{
    for (std::size_t i = 0; i < mAttributes.size(); ++i) {
        if (mAttributes[i].get() == Attr)
            return static_cast<int>(i);
    }
    return -1;
}

void TQNHighlighterBase::AssignAttributes(const TQNHighlighterBase& Source)
{
    // Attributes are matched by storage name, not position. The first namesake wins, and an
    // attribute with no namesake in Source keeps its values.
    for (const auto& own : mAttributes) {
        for (const auto& other : Source.mAttributes) {
            if (other->Name() == own->Name()) {
                own->Assign(*other);
                break;
            }
        }
    }
}

std::unique_ptr<TQNHighlighterBase> TQNHighlighterBase::CreateCopy() const
{
    // The copy comes from the factory registered under this language name. Only attribute settings
    // and the default filter carry over.
    std::unique_ptr<TQNHighlighterBase> copy = CreatePlaceableHighlighter(GetLanguageName());
    if (copy) {
        copy->AssignAttributes(*this);
        copy->SetDefaultFilter(mDefaultFilter);
    }
    return copy;
}

void TQNHighlighterBase::AddFreeListener(const void* Owner, std::function<void()> Listener)
{
    mFreeListeners.emplace_back(Owner, std::move(Listener));
}

void TQNHighlighterBase::RemoveFreeListener(const void* Owner)
{
    // Removes every listener registered under Owner, not just the first.
    std::erase_if(mFreeListeners, [Owner](const auto& entry) { return entry.first == Owner; });
}

void TQNHighlighterBase::AddChangeListener(const void* Owner, std::function<void()> Listener)
{
    mChangeListeners.emplace_back(Owner, std::move(Listener));
}

void TQNHighlighterBase::RemoveChangeListener(const void* Owner)
{
    std::erase_if(mChangeListeners, [Owner](const auto& entry) { return entry.first == Owner; });
}

TQNHighlighterAttribute* TQNHighlighterBase::AddAttribute(std::unique_ptr<TQNHighlighterAttribute> Attr)
{
    // The lambda captures this. The attribute is owned by mAttributes, so it cannot outlive the
    // highlighter.
    Attr->OnChange = [this] { DefHighlightChange(); };
    mAttributes.push_back(std::move(Attr));
    return mAttributes.back().get();
}

void TQNHighlighterBase::DefHighlightChange()
{
    // A listener may remove itself while being told.
    const auto listeners = mChangeListeners;
    for (const auto& entry : listeners)
        entry.second();
}

void TQNHighlighterBase::RegisterPlaceableHighlighter(const QString& LanguageName, TFactory Factory)
{
    // Registering the same name again replaces the earlier factory.
    PlaceableRegistry()[LanguageName] = std::move(Factory);
}

std::unique_ptr<TQNHighlighterBase> TQNHighlighterBase::CreatePlaceableHighlighter(const QString& LanguageName)
{
    const auto& registry = PlaceableRegistry();
    const auto it = registry.find(LanguageName);
    if (it == registry.end())
        return nullptr;
    // The factory runs on each call, so each call returns a new instance.
    return it->second();
}

QStringList TQNHighlighterBase::PlaceableHighlighterNames()
{
    QStringList names;
    // Names come out in std::map order, sorted by QString comparison.
    for (const auto& entry : PlaceableRegistry())
        names << entry.first;
    return names;
}
